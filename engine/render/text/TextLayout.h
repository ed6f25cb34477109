#pragma once

// Lays out a rich-text document: words wrapped to a width, lines with their
// heights and baselines, justification, list indents and numbering.

#include "engine/model/core.h"
#include "engine/render/text/FontMetrics.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brivo::textLayout {

// Font of a run or of a whole shape. The weight is CSS text ("400", "bold").
struct FontSettings {
    std::string fontFamily = "Inter";
    double fontSize = 16;
    std::string fontColor = "$foreground";
    std::string fontWeight = "400";
    std::string fontStyle = "normal";
};

// The fields of a box-family shape that its text layout reads.
struct TextShape {
    Json text;
    std::string fontFamily = "Inter";
    double fontSize = 16;
    std::string fontColor = "$foreground";
    double fontWeight = 400;
    std::string fontStyle = "normal";
    double lineHeight = 1.2;
    double paragraphSpacing = 0;
    bool wordWrap = false;
    std::string vertAlign = "middle";
    double innerLeft = 0;
    double innerTop = 0;
    double innerWidth = 0;
    double innerHeight = 0;
    double seed = 1;

    double innerBottom() const { return innerTop + innerHeight; }
    FontSettings font() const;
};

// style weight size "family", as in normal 400 16px "Inter".
std::string toCssFont(const FontSettings& font);

// The base's font changed by the node's marks in list order.
FontSettings getTextNodeFont(const Json& node, const FontSettings& base);

struct PreprocessedRun {
    std::string text;
    Json marks; // as in the document, null when absent
    FontSettings font;
    bool underline = false;
    bool strike = false;
    double _width = 0;
    double _height = 0;
    double _ascent = 0;
    double _descent = 0;
    int _spaces = 0;
    double _spaceWidth = 0;
    double _gap = 0;
};

struct PreprocessedLine {
    double _width = 0;
    double _height = 0;
    double _ascent = 0;
    double _descent = 0;
    std::string _align = "left";
    double _gap = 0;
    double _spaceSum = 0;
    bool _last = false;
    std::vector<PreprocessedRun> content;
};

// A laid-out copy of a document node. Paragraphs hold lines; containers hold
// laid-out children; a node of unknown type is kept untouched and takes no space.
struct PreprocessedTextNode {
    std::string type;
    Json attrs;
    double _width = 0;
    double _height = 0;
    double _minWidth = 0;
    std::string _list; // "bullet" or "ordered" for list items
    double _order = 0;
    std::vector<PreprocessedTextNode> content;
    std::vector<PreprocessedLine> lines;
    Json untouched; // the original node when its type is unknown

    bool isParagraph() const { return type == "paragraph"; }
    bool isContainer() const;
};

struct TextMeasure {
    double width = 0;
    double height = 0;
    double minWidth = 0;
    double lineHeight = 0;
    PreprocessedTextNode preprocessedDoc;
};

constexpr double kListIndentEm = 1.5;

PreprocessedTextNode preprocessTextNode(FontMetrics& metrics, const Json& node, const TextShape& shape,
    bool wordWrap, double width, double indentEm);

// Lays out doc with the shape's word wrap, inner width and the list indent.
TextMeasure measureText(FontMetrics& metrics, const TextShape& shape, const Json& doc);
// The same, a document of many blocks laid out in pieces on several threads: each helper
// measures with metrics of its own from makeMetrics, made on its thread. The result is
// measureText's; a document with a font the metrics may refuse is laid out as by measureText.
TextMeasure measureTextInPieces(FontMetrics& metrics,
    const std::function<std::unique_ptr<FontMetrics>()>& makeMetrics, const TextShape& shape,
    const Json& doc);

// What a document holds that bounds where its text paints, counted without
// laying it out, for shapes not yet drawn.
struct TextCounts {
    double bytes = 0; // UTF-8 bytes of every run
    double pieces = 0; // the pieces the layout cuts runs into
    double longestPiece = 0; // in bytes
    double lines = 0; // paragraphs and hard breaks: lines begun whatever the width
    double largestFont = 0; // the largest font size a run sets
    double listDepth = 0; // list items within list items
    double markerBytes = 0; // the longest list marker with its blank
};
TextCounts countText(const Json& doc);
// The same from a document's written text, unparsed; none when it holds lists
// or font sizes, or names it cannot read plainly: the parsed document tells those.
std::optional<TextCounts> countWrittenText(std::string_view text);
// Where text with these counts, laid out in the shape's inner box, may paint,
// in the shape's unturned frame; none when it has no runs or the box is not
// finite. shape.text is not read.
std::optional<Rect> textBound(const TextShape& shape, const TextCounts& counts);

} // namespace brivo::textLayout
