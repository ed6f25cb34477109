#include "engine/render/text/QtFontMetrics.h"

#include "engine/render/CssFont.h"

#include <cmath>

namespace brivo::textLayout {

std::optional<ScaledFont> fontFromCss(const std::string& cssFont)
{
    std::optional<CssFont> css = parseCssFont(cssFont);
    if (!css || !(css->sizePx > 0) || !std::isfinite(css->sizePx))
        return std::nullopt;
    QFont font = css->toQFont();
    font.setPixelSize(kReferencePixelSize);
    return ScaledFont { font, css->sizePx / kReferencePixelSize };
}

struct QtFontMetrics::Entry {
    explicit Entry(const ScaledFont& f)
        : metrics(f.font)
        , scale(f.scale)
        , ascent(metrics.ascent() * scale)
        , descent(metrics.descent() * scale)
    { }
    QFontMetricsF metrics;
    double scale;
    double ascent;
    double descent;
    // Words repeat; shaping them again is most of the cost of a layout.
    std::unordered_map<std::string, double> widths;
};

namespace {
constexpr size_t kMaxCachedWidths = 8192;
}

QtFontMetrics::QtFontMetrics()
{
    setFont("normal 400 13px sans-serif");
}

QtFontMetrics::~QtFontMetrics() = default;

void QtFontMetrics::setFont(const std::string& cssFont)
{
    auto it = m_cache.find(cssFont);
    if (it == m_cache.end()) {
        std::optional<ScaledFont> font = fontFromCss(cssFont);
        if (!font)
            return; // an invalid font keeps the previous one
        it = m_cache.emplace(cssFont, std::make_unique<Entry>(*font)).first;
    }
    m_current = it->second.get();
}

TextMetric QtFontMetrics::textMetric(const std::string& text)
{
    TextMetric m;
    if (!m_current)
        return m;
    auto cached = m_current->widths.find(text);
    if (cached != m_current->widths.end()) {
        m.width = cached->second;
    } else {
        QString qtext = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        m.width = m_current->metrics.horizontalAdvance(qtext) * m_current->scale;
        if (m_current->widths.size() >= kMaxCachedWidths)
            m_current->widths.clear();
        m_current->widths.emplace(text, m.width);
    }
    m.ascent = m_current->ascent;
    m.descent = m_current->descent;
    m.height = m.ascent + m.descent;
    return m;
}

} // namespace brivo::textLayout
