/*
 * Turns text drawing into data that a test can read back. Setters keep the current font, colours
 * and stroke, and each drawing call copies that state into a TextOp at the end of ops, so later
 * changes don't alter earlier records.
 */
#pragma once

// A recorder that keeps the text operations as plain records, measuring with
// the fixed-width metric.

#include "engine/render/text/FixedFontMetrics.h"
#include "engine/render/text/TextRender.h"

#include <memory>
#include <string>
#include <vector>

namespace brivo::textLayout::testing {

struct TextOp {
    std::string text; // empty for a line
    double x = 0, y = 0;
    double x2 = 0, y2 = 0;
    std::string font, color;
    double strokeWidth = 0;
    double seed = 0;
    // Empty text is the sole mark of a line, so a text operation must carry some text to be listed
    // by texts().
    bool isLine() const { return text.empty(); }
};

class FakeTextRecorder : public TextRecorder {
public:
    // Takes ownership of the metrics, which must not be null because setFont and textMetric use
    // them unchecked.
    explicit FakeTextRecorder(std::unique_ptr<FontMetrics> metrics = std::make_unique<FixedFontMetrics>())
        : m_metrics(std::move(metrics))
    { }

    void setFont(const std::string& cssFont) override
    {
        // Kept here for the records and passed on below so that measuring follows the same font.
        m_font = cssFont;
        m_metrics->setFont(cssFont);
    }
    TextMetric textMetric(const std::string& text) override { return m_metrics->textMetric(text); }
    // Only the nesting is counted: restoring does not bring back earlier fonts or colours.
    // Balanced calls leave depth at 0.
    void storeState() override { ++depth; }
    void restoreState() override { --depth; }
    void setFontColor(const std::string& color) override { m_fontColor = color; }
    void setStrokeColor(const std::string& color) override { m_strokeColor = color; }
    void setStrokeWidth(double width) override { m_strokeWidth = width; }
    void setStrokePattern(const std::vector<double>& pattern) override { m_pattern = pattern; }
    void fillText(double x, double y, const std::string& text) override
    {
        ops.push_back({ text, x, y, 0, 0, m_font, m_fontColor, 0, 0 });
    }
    void line(double x1, double y1, double x2, double y2, double seed) override
    {
        ops.push_back({ "", x1, y1, x2, y2, m_font, m_strokeColor, m_strokeWidth, seed });
        // Grows with lines alone, so its index follows the order of lines and not the index in
        // ops.
        patterns.push_back(m_pattern);
    }

    std::vector<TextOp> texts() const
    {
        std::vector<TextOp> out;
        for (const TextOp& op : ops)
            if (!op.isLine())
                out.push_back(op);
        return out;
    }
    std::vector<TextOp> lines() const
    {
        std::vector<TextOp> out;
        for (const TextOp& op : ops)
            if (op.isLine())
                out.push_back(op);
        return out;
    }

    std::vector<TextOp> ops;
    std::vector<std::vector<double>> patterns;
    int depth = 0;

private:
    std::unique_ptr<FontMetrics> m_metrics;
    std::string m_font, m_fontColor, m_strokeColor;
    double m_strokeWidth = 1;
    // A line drawn before setStrokePattern records { 9 }, which tells a missing call from an empty
    // pattern.
    std::vector<double> m_pattern { 9 };
};

} // namespace brivo::textLayout::testing
