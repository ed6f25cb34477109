/*
 * Turns shape boxes from canvas coordinates into widget pixels and joins the selected ones into
 * one box. Floating elements are placed within a layout size that is the editor's size divided by
 * the canvas ratio.
 */
#include "engine/view/ViewGeometry.h"

#include "engine/editor/Editor.h"
#include "engine/model/Geometry.h"
#include "engine/render/Coords.h"

#include <QWidget>

namespace brivo {

Rect getRectInDCS(const Canvas& canvas, const Shape& shape, bool includeAnchors)
{
    const Rect r = shape.getBoundingRect(includeAnchors);
    return { coords::gcs2dcs(canvas, r[0]), coords::gcs2dcs(canvas, r[1]) };
}

Rect getSelectionRect(Editor& editor)
{
    const auto& shapes = editor.selection.getShapes();
    if (shapes.empty())
        return { Point { 0, 0 }, Point { 0, 0 } };
    // Seeded with the first box, as a zero rect would stretch the union to the origin.
    Rect out = getRectInDCS(editor.canvas, *shapes.front(), true);
    for (size_t i = 1; i < shapes.size(); ++i)
        out = geometry::unionRect(out, getRectInDCS(editor.canvas, *shapes[i], true));
    return out;
}

QSizeF canvasLayoutSize(const Editor& editor)
{
    const Point size = editor.getSize();
    // A ratio of zero or less counts as 1; 1600 by 1200 at ratio 2 gives 800 by 600.
    const double ratio = editor.canvas.ratio > 0 ? editor.canvas.ratio : 1;
    return { size[0] / ratio, size[1] / ratio };
}

bool placeFloatingElement(Editor& editor, QWidget& element, const Rect& rect, double distance)
{
    return placeFloatingElement(canvasLayoutSize(editor), editor.getScale(), element, rect, distance);
}

} // namespace brivo
