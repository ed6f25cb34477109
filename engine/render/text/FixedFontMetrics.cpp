/*
 * Computes text sizes by arithmetic alone, with no font files: setFont reads size and weight from
 * a CSS font, and textMetric multiplies them by the factors given at construction. Until a valid
 * font is set, the header's defaults of 13 and not bold apply.
 */
#include "engine/render/text/FixedFontMetrics.h"

#include <charconv>
#include <optional>
#include <sstream>
#include <vector>

namespace brivo::textLayout {

FixedFontMetrics::FixedFontMetrics(double advanceEm, double ascentEm, double descentEm, double boldFactor)
    : m_advanceEm(advanceEm)
    , m_ascentEm(ascentEm)
    , m_descentEm(descentEm)
    , m_boldFactor(boldFactor)
{ }

namespace {

struct FixedFont {
    double size = 0;
    bool bold = false;
};

// Reads tokens up to the first one ending in px, so a weight counts only before the size: "bold
// 16px" gives 16 and bold. Without a size there is no font.
std::optional<FixedFont> readFont(const std::string& cssFont)
{
    std::istringstream in(cssFont);
    std::string token;
    bool bold = false;
    while (in >> token) {
        if (token.size() > 2 && token.compare(token.size() - 2, 2, "px") == 0) {
            double size = 0;
            auto [end, ec] = std::from_chars(token.data(), token.data() + token.size() - 2, size);
            // The whole number must parse; !(size > 0) also refuses NaN.
            if (ec != std::errc() || end != token.data() + token.size() - 2 || !(size > 0))
                return std::nullopt;
            return FixedFont { size, bold };
        }
        int weight = 0;
        auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), weight);
        if (token == "bold" || (ec == std::errc() && end == token.data() + token.size() && weight >= 600))
            bold = true;
    }
    return std::nullopt;
}

} // namespace

void FixedFontMetrics::setFont(const std::string& cssFont)
{
    const std::optional<FixedFont> font = readFont(cssFont);
    if (!font)
        return; // invalid font: keep the previous one
    m_size = font->size;
    m_bold = font->bold;
    // Counts accepted fonts only, including repeats of the same one.
    ++m_fontCount;
}

bool FixedFontMetrics::takesFont(const std::string& cssFont)
{
    return readFont(cssFont).has_value();
}

TextMetric FixedFontMetrics::textMetric(const std::string& text)
{
    size_t codePoints = 0;
    for (unsigned char c : text)
        if ((c & 0xc0) != 0x80)
            ++codePoints;
    double advance = m_advanceEm * m_size * (m_bold ? m_boldFactor : 1.0);
    TextMetric m;
    m.width = static_cast<double>(codePoints) * advance;
    m.ascent = m_ascentEm * m_size;
    m.descent = m_descentEm * m_size;
    m.height = m.ascent + m.descent;
    return m;
}

} // namespace brivo::textLayout
