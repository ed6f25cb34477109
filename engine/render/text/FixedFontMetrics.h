#pragma once

#include "engine/render/text/FontMetrics.h"

namespace brivo::textLayout {

// Every character (code point) advances advanceEm x the font size; the font
// box is ascentEm and descentEm x the size. Bold advances boldFactor times
// wider, so tests can see which weight measured a piece.
class FixedFontMetrics : public FontMetrics {
public:
    explicit FixedFontMetrics(
        double advanceEm = 0.5, double ascentEm = 0.8, double descentEm = 0.2, double boldFactor = 1.0);

    void setFont(const std::string& cssFont) override;
    bool takesFont(const std::string& cssFont) override;
    TextMetric textMetric(const std::string& text) override;

    double fontSize() const { return m_size; }
    bool isBold() const { return m_bold; }
    int fontCount() const { return m_fontCount; }

private:
    double m_advanceEm, m_ascentEm, m_descentEm, m_boldFactor;
    double m_size = 13;
    bool m_bold = false;
    int m_fontCount = 0;
};

} // namespace brivo::textLayout
