#include "engine/render/text/QtFontMetrics.h"

#include <QString>
#include <QStringList>
#include <cmath>

namespace brivo::textLayout {

namespace {

// Splits at white space outside quotes.
QStringList cssTokens(const QString& text)
{
    QStringList tokens;
    QString current;
    QChar quote;
    for (QChar c : text) {
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
        } else if (c == '"' || c == '\'') {
            quote = c;
            current += c;
        } else if (c.isSpace()) {
            if (!current.isEmpty())
                tokens << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        tokens << current;
    return tokens;
}

QString firstFamily(const QString& families)
{
    QString first = families.section(',', 0, 0).trimmed();
    if (first.size() >= 2 && (first.front() == '"' || first.front() == '\'') && first.back() == first.front())
        first = first.mid(1, first.size() - 2);
    return first;
}

} // namespace

std::optional<ScaledFont> fontFromCss(const std::string& cssFont)
{
    QStringList tokens = cssTokens(QString::fromStdString(cssFont));
    bool italic = false;
    int weight = 400;
    for (int i = 0; i < tokens.size(); ++i) {
        const QString& token = tokens[i];
        QString size = token.section('/', 0, 0);
        if (size.endsWith("px")) {
            bool ok = false;
            double px = size.chopped(2).toDouble(&ok);
            QString family = firstFamily(tokens.mid(i + 1).join(' '));
            if (!ok || !(px > 0) || !std::isfinite(px) || family.isEmpty())
                return std::nullopt;
            QFont font;
            if (family == "sans-serif")
                font.setStyleHint(QFont::SansSerif);
            else if (family == "serif")
                font.setStyleHint(QFont::Serif);
            else if (family == "monospace")
                font.setStyleHint(QFont::Monospace);
            else
                font.setFamilies({ family });
            font.setPixelSize(kReferencePixelSize);
            font.setWeight(static_cast<QFont::Weight>(weight));
            font.setItalic(italic);
            font.setHintingPreference(QFont::PreferNoHinting);
            font.setKerning(true);
            return ScaledFont { font, px / kReferencePixelSize };
        }
        bool isNumber = false;
        int value = token.toInt(&isNumber);
        if (token == "italic" || token == "oblique")
            italic = true;
        else if (token == "bold" || token == "bolder")
            weight = 700;
        else if (token == "lighter")
            weight = 300;
        else if (isNumber && value >= 1 && value <= 1000)
            weight = value;
        else if (token != "normal" && token != "small-caps")
            return std::nullopt;
    }
    return std::nullopt;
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
