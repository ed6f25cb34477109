/*
 * Turns a laid-out text tree into recorder calls. renderTextShape measures the shape's text, picks
 * the top edge and hands the tree to renderNode, which moves y down by the height of each child or
 * line it has passed. Lines then place their runs from left to right, and each run records its
 * words and decoration strokes. The recorder holds the current font, so the font must be set
 * before anything is measured or filled. One RunFonts is passed through the whole walk, so runs in
 * the same font reuse its text.
 */
#include "engine/render/text/TextRender.h"

#include "engine/model/JsonWriter.h"
#include "engine/render/text/RichText.h"

#include <cmath>

namespace brivo::textLayout {

namespace {

// Keeps empty pieces, so the pieces are always one more than the blanks: "a  b" gives "a", "" and
// "b". Empty text gives one empty piece.
std::vector<std::string> splitAtBlanks(const std::string& text)
{
    std::vector<std::string> words;
    size_t start = 0;
    while (true) {
        size_t blank = text.find(' ', start);
        words.push_back(text.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
        if (blank == std::string::npos)
            return words;
        start = blank + 1;
    }
}

// The font text of the run before: the runs of a long text are thousands in a few fonts, and
// writing a font's text costs more than drawing a run the painter culls.
struct RunFonts {
    FontSettings font;
    std::string css;
    bool set = false;

    // Colour is left out of the comparison because the CSS text does not hold it; renderRun sets
    // it separately. The returned reference changes its content at the next call with another
    // font.
    const std::string& of(const FontSettings& f)
    {
        if (!set || f.fontSize != font.fontSize || f.fontFamily != font.fontFamily
            || f.fontWeight != font.fontWeight || f.fontStyle != font.fontStyle) {
            font = f;
            css = toCssFont(f);
            set = true;
        }
        return css;
    }
};

void renderRun(TextRecorder& recorder, RunFonts& fonts, const PreprocessedRun& run, const TextShape& shape,
    double x, double baseline, double width, double gap)
{
    recorder.setFont(fonts.of(run.font));
    recorder.setFontColor(run.font.fontColor);
    if (gap > 0) {
        std::vector<std::string> words = splitAtBlanks(run.text);
        // The gap is shared among the run's blanks: "a b c" with a gap of 6 has two blanks, so
        // each grows by 3.
        double step = words.size() > 1 ? gap / static_cast<double>(words.size() - 1) : 0;
        double cx = x;
        for (size_t i = 0; i < words.size(); ++i) {
            if (!words[i].empty())
                recorder.fillText(cx, baseline, words[i]);
            // Measures in the font set at the top of this function. An empty piece still moves cx
            // on, which keeps the room of doubled blanks.
            if (i + 1 < words.size())
                cx += recorder.textMetric(words[i]).width + run._spaceWidth + step;
        }
    } else if (!run.text.empty()) {
        recorder.fillText(x, baseline, run.text);
    }
    if (!run.underline && !run.strike)
        return;
    // Thickness follows the shape's font size, not the run's, so decorations match across runs of
    // mixed size: 16 gives 1.6.
    double t = 0.1 * shape.fontSize;
    recorder.setStrokeColor(run.font.fontColor);
    recorder.setStrokeWidth(t);
    recorder.setStrokePattern({});
    if (run.underline)
        recorder.line(x, baseline + t, x + width, baseline + t, shape.seed);
    if (run.strike) {
        double y = baseline - run._ascent / 3;
        recorder.line(x, y, x + width, y, shape.seed);
    }
}

void renderLine(TextRecorder& recorder, RunFonts& fonts, const PreprocessedLine& line, const TextShape& shape,
    double x, double y, double width)
{
    if (line._align == "right")
        x += width - line._width;
    else if (line._align == "center")
        x += (width - line._width) / 2;
    double baseline = lineBaseline(line, y);
    for (const PreprocessedRun& run : line.content) {
        // The last line keeps its natural spacing, and a gap that is not finite counts as none,
        // since it would spoil x for the runs that follow.
        double gap = line._last || !std::isfinite(run._gap) ? 0 : run._gap;
        double widened = run._width + gap;
        renderRun(recorder, fonts, run, shape, x, baseline, widened, gap);
        x += widened;
    }
}

void renderMarker(TextRecorder& recorder, const PreprocessedTextNode& item, const TextShape& shape, double x,
    double y, double indent)
{
    // The marker sits on the baseline of the item's first line, so an item whose first child has
    // no lines gets no marker.
    if (item.content.empty() || item.content.front().lines.empty())
        return;
    std::string marker = item._list == "ordered" ? jsNumberText(item._order) + "." : "•";
    recorder.setFont(toCssFont(shape.font()));
    recorder.setFontColor(shape.fontColor);
    double markerWidth = recorder.textMetric(marker + " ").width;
    // The marker and its blank end where the item's text begins: with an indent of 24 and a width
    // of 20, it starts at x + 4.
    recorder.fillText(x + indent - markerWidth, lineBaseline(item.content.front().lines.front(), y), marker);
}

void renderNode(TextRecorder& recorder, RunFonts& fonts, const PreprocessedTextNode& node,
    const TextShape& shape, double x, double y, double width, double indentEm)
{
    if (node.isParagraph()) {
        for (const PreprocessedLine& line : node.lines) {
            renderLine(recorder, fonts, line, shape, x, y, width);
            y += line._height;
        }
        return;
    }
    if (!node.isContainer())
        return;
    if (node.type == "listItem") {
        double indent = indentEm * shape.fontSize;
        if (!node._list.empty())
            renderMarker(recorder, node, shape, x, y, indent);
        // Nested items indent again from here, each taking the same amount off the width.
        x += indent;
        width -= indent;
    }
    for (const PreprocessedTextNode& child : node.content) {
        renderNode(recorder, fonts, child, shape, x, y, width, indentEm);
        y += child._height;
    }
}

} // namespace

// Spare height is split evenly above and below the glyphs: height 24, ascent 15 and descent 5
// leave 2 on each side, so the baseline is y + 17.
double lineBaseline(const PreprocessedLine& line, double y)
{
    return y + (line._height - (line._ascent + line._descent)) / 2 + line._ascent;
}

void renderTextDocNode(TextRecorder& recorder, const PreprocessedTextNode& node, const TextShape& shape,
    double x, double y, double width, double indentEm)
{
    RunFonts fonts;
    renderNode(recorder, fonts, node, shape, x, y, width, indentEm);
}

void renderTextShape(TextRecorder& recorder, const TextShape& shape)
{
    recorder.storeState();
    TextMeasure measure = measureText(recorder, shape, shape.text);
    double top = shape.innerTop;
    // Text taller than the box gives a negative offset and spills evenly over both edges: 140 in a
    // box of 100 starts 20 above it.
    if (shape.vertAlign == "middle")
        top = shape.innerTop + (shape.innerHeight - measure.height) / 2;
    else if (shape.vertAlign == "bottom")
        top = shape.innerBottom() - measure.height;
    renderTextDocNode(
        recorder, measure.preprocessedDoc, shape, shape.innerLeft, top, shape.innerWidth, kListIndentEm);
    recorder.restoreState();
}

} // namespace brivo::textLayout
