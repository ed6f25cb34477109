#include "engine/render/text/QtFontMetrics.h"

#include "engine/render/CssFont.h"

#include <QGuiApplication>
#include <atomic>
#include <cmath>

namespace brivo::textLayout {

std::optional<ScaledFont> fontFromCss(const std::string& cssFont)
{
    std::optional<CssFont> css = parseCssFont(cssFont);
    if (!css || !(css->sizePx > 0) || !std::isfinite(css->sizePx))
        return std::nullopt;
    return referenceFont(*css);
}

ScaledFont referenceFont(const CssFont& css)
{
    QFont font = css.toQFont();
    font.setPixelSize(kReferencePixelSize);
    return ScaledFont { font, css.sizePx / kReferencePixelSize };
}

namespace {

struct ReferenceEntry {
    explicit ReferenceEntry(const ScaledFont& f)
        : metrics(f.font)
        , scale(f.scale)
    { }
    QFontMetricsF metrics;
    double scale;
    std::unordered_map<std::string, ::brivo::TextMetric> texts;
};

constexpr size_t kMaxCachedFonts = 256;
constexpr size_t kMaxCachedTexts = 8192;

// Counts changes of the font database: a face registered after a family was
// first measured would otherwise leave its fallback's widths cached.
std::atomic<unsigned> fontGeneration { 0 };

unsigned currentFontGeneration()
{
    static std::atomic<bool> connected { false };
    if (!connected.load() && qGuiApp && !connected.exchange(true))
        QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, [] { ++fontGeneration; });
    return fontGeneration.load();
}

} // namespace

::brivo::TextMetric measureAtReferenceSize(const std::string& cssFont, const std::string& text)
{
    // Layout measures word by word, so words and fonts repeat constantly.
    thread_local std::unordered_map<std::string, std::unique_ptr<ReferenceEntry>> cache;
    thread_local unsigned generation = 0;
    if (const unsigned g = currentFontGeneration(); g != generation) {
        cache.clear();
        generation = g;
    }
    auto it = cache.find(cssFont);
    if (it == cache.end()) {
        std::optional<ScaledFont> font = fontFromCss(cssFont);
        if (!font)
            return {};
        if (cache.size() >= kMaxCachedFonts)
            cache.clear();
        it = cache.emplace(cssFont, std::make_unique<ReferenceEntry>(*font)).first;
    }
    ReferenceEntry& e = *it->second;
    auto cached = e.texts.find(text);
    if (cached != e.texts.end())
        return cached->second;
    ::brivo::TextMetric m;
    const QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    m.width = e.metrics.horizontalAdvance(q) * e.scale;
    m.ascent = e.metrics.ascent() * e.scale;
    m.descent = e.metrics.descent() * e.scale;
    m.height = m.ascent + m.descent;
    if (!q.isEmpty()) {
        const QRectF ink = e.metrics.tightBoundingRect(q);
        m.actualAscent = -ink.top() * e.scale;
        m.actualDescent = ink.bottom() * e.scale;
    }
    if (e.texts.size() >= kMaxCachedTexts)
        e.texts.clear();
    e.texts.emplace(text, m);
    return m;
}

QtFontMetrics::QtFontMetrics()
{
    setFont("normal 400 13px sans-serif");
}

QtFontMetrics::~QtFontMetrics() = default;

void QtFontMetrics::setFont(const std::string& cssFont)
{
    auto it = m_valid.find(cssFont);
    if (it == m_valid.end())
        it = m_valid.emplace(cssFont, fontFromCss(cssFont).has_value()).first;
    if (it->second)
        m_font = cssFont; // an invalid font keeps the previous one
}

TextMetric QtFontMetrics::textMetric(const std::string& text)
{
    if (m_font.empty())
        return {};
    const ::brivo::TextMetric m = measureAtReferenceSize(m_font, text);
    return { m.width, m.ascent + m.descent, m.ascent, m.descent };
}

} // namespace brivo::textLayout
