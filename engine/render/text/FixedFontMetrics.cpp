#include "engine/render/text/FixedFontMetrics.h"

#include <charconv>
#include <sstream>
#include <vector>

namespace brivo::textLayout {

FixedFontMetrics::FixedFontMetrics(double advanceEm, double ascentEm, double descentEm, double boldFactor)
    : m_advanceEm(advanceEm)
    , m_ascentEm(ascentEm)
    , m_descentEm(descentEm)
    , m_boldFactor(boldFactor)
{ }

void FixedFontMetrics::setFont(const std::string& cssFont)
{
    std::istringstream in(cssFont);
    std::string token;
    bool bold = false;
    while (in >> token) {
        if (token.size() > 2 && token.compare(token.size() - 2, 2, "px") == 0) {
            double size = 0;
            auto [end, ec] = std::from_chars(token.data(), token.data() + token.size() - 2, size);
            if (ec != std::errc() || end != token.data() + token.size() - 2 || !(size > 0))
                return; // invalid font: keep the previous one
            m_size = size;
            m_bold = bold;
            ++m_fontCount;
            return;
        }
        int weight = 0;
        auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), weight);
        if (token == "bold" || (ec == std::errc() && end == token.data() + token.size() && weight >= 600))
            bold = true;
    }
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
