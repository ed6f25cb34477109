#pragma once

// Records laid-out text: runs on their baselines, list markers, underlines
// and strikes. Lines go through the recorder's line operation, so a shape
// with roughness gets hand-drawn underlines.

#include "engine/render/text/TextLayout.h"

#include <string>
#include <vector>

namespace brivo::textLayout {

// What recording text needs of a recorder. Measuring goes through the
// recorder too (its bound canvas, in the recorder's font).
class TextRecorder : public FontMetrics {
public:
    virtual void storeState() = 0;
    virtual void restoreState() = 0;
    virtual void setFontColor(const std::string& color) = 0;
    virtual void setStrokeColor(const std::string& color) = 0;
    virtual void setStrokeWidth(double width) = 0;
    virtual void setStrokePattern(const std::vector<double>& pattern) = 0;
    virtual void fillText(double x, double y, const std::string& text) = 0;
    virtual void line(double x1, double y1, double x2, double y2, double seed) = 0;
};

// Records a laid-out node with its top-left at (x, y) in a box of the given width.
void renderTextDocNode(TextRecorder& recorder, const PreprocessedTextNode& node, const TextShape& shape,
    double x, double y, double width, double indentEm);

// Measures and records the shape's text in its inner box, placed by vertAlign.
void renderTextShape(TextRecorder& recorder, const TextShape& shape);

// The baseline of a line whose top is at y.
double lineBaseline(const PreprocessedLine& line, double y);

} // namespace brivo::textLayout
