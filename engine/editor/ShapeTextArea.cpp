#include "engine/editor/ShapeTextArea.h"

#include "engine/model/Geometry.h"
#include "engine/model/shapes/Box.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Ellipse.h"
#include "engine/model/shapes/Freehand.h"
#include "engine/model/shapes/Line.h"
#include "engine/model/shapes/Rectangle.h"
#include "engine/model/shapes/Text.h"
#include "engine/render/shapes/ShapeRecording.h"
#include "engine/render/shapes/ShapeTextMeasure.h"
#include "engine/render/text/QtFontMetrics.h"
#include "engine/render/text/TextLayout.h"

#include <cmath>
#include <typeinfo>

namespace brivo {

namespace {

// The union of the text a recording draws, in the shape's own frame, the
// recording replayed moved by offset; none when it draws no text, or text in
// a font that does not read (drawn in whatever font came before, so of no
// known size).
std::optional<Rect> recordedText(const MemoCanvas& memo, const Point& offset, bool& readable)
{
    std::optional<Rect> area;
    for (const DrawOp& d : memo.ops) {
        const auto* text = std::get_if<op::FillText>(&d);
        if (!text || text->text.empty())
            continue;
        const TextMetric m = textLayout::advanceAtReferenceSize(text->font, text->text);
        const double height = m.ascent + m.descent;
        if (!(height > 0) || !std::isfinite(m.width)) {
            readable = false;
            return std::nullopt;
        }
        // As the painter's own bounds of text: accents and italics reach past the advance.
        // Each place as the moved shape, recorded again, would draw it.
        const double x = text->x + offset[0], y = text->y + offset[1];
        const Rect r = geometry::expandRect(
            Rect { Point { x, y - m.ascent }, Point { x + m.width, y + m.descent } }, height / 2);
        area = area ? geometry::unionRect(*area, r) : r;
    }
    return area;
}

std::optional<Rect> boundOfText(const Box& box)
{
    // The default text has no runs.
    if (box.text.sameAs(sharedDefaultBoxText()))
        return std::nullopt;
    // A document's text is parsed only when first looked at; counting its written form keeps it so.
    std::optional<textLayout::TextCounts> counts;
    if (const std::optional<std::string_view> written = box.text.text())
        counts = textLayout::countWrittenText(*written);
    if (!counts)
        counts = textLayout::countText(box.text.get());
    std::optional<Rect> bound = textLayout::textBound(boxTextShape(box, BoxText::Left), *counts);
    // A text shadow is the text again, moved.
    if (bound && box.shadow) {
        const Point d = box.shadowOffset;
        bound = geometry::unionRect(*bound,
            Rect { Point { (*bound)[0][0] + d[0], (*bound)[0][1] + d[1] },
                Point { (*bound)[1][0] + d[0], (*bound)[1][1] + d[1] } });
    }
    return bound;
}

// Every shape of a page passes here when its index is built: the usual
// kinds are told by their exact type, as a cast through the class tree is slow.
const Box* asBox(const Shape& shape)
{
    const std::type_info& type = typeid(shape);
    if (type == typeid(Rectangle) || type == typeid(Ellipse) || type == typeid(Text))
        return static_cast<const Box*>(&shape);
    if (type == typeid(Line) || type == typeid(Connector) || type == typeid(Freehand))
        return nullptr;
    return dynamic_cast<const Box*>(&shape);
}

// Most shapes are not turned, nor their parents: their frame is the document's.
bool turned(const Shape& shape)
{
    for (const Shape* s = &shape; s; s = s->parentShape()) {
        if (s->rotate != 0)
            return true;
    }
    return false;
}

} // namespace

std::optional<Rect> shapeTextArea(const Shape& shape)
{
    std::optional<Rect> local;
    bool known = false;
    // A recording is emptied when its shape changes and complete once drawn again; one that
    // may be kept through a move is measured as if emptied until it is found to have only
    // moved. Kept, it is measured where it is replayed, as the crop of its pixels and the
    // cull take the area to be what recording it again would give.
    if (const auto* recording = dynamic_cast<const ShapeRecording*>(shape.memoCanvas.get());
        recording && !recording->memo.ops.empty() && !recording->placement.changed) {
        known = true;
        local = recordedText(recording->memo, recording->placement.offset, known);
    }
    if (!known) {
        const Box* box = asBox(shape);
        local = box ? boundOfText(*box) : std::nullopt;
    }
    if (!local)
        return std::nullopt;
    // The text turns with the shape and its parents.
    Rect area = *local;
    if (turned(shape)) {
        const Rect& r = *local;
        const Path corners { r[0], { r[1][0], r[0][1] }, r[1], { r[0][0], r[1][1] } };
        area = geometry::boundingRect(shape.localCoordTransformPath(corners, true));
    }
    for (const Point& p : area) {
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]))
            return std::nullopt;
    }
    return area;
}

} // namespace brivo
