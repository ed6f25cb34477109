/*
 * Strokes the path at its plain freehand width; the shadow repeats this on the shifted path inside
 * a saved canvas state, so its colours do not leak out.
 */
#include "engine/model/shapes/Highlighter.h"

namespace brivo {

Highlighter::Highlighter()
{
    type = atom<"Highlighter">();
}

void Highlighter::renderDefault(ShapeCanvas& canvas)
{
    if (strokeWidth > 0)
        canvas.strokeFreehand(path, 0, 0, 0);
}

void Highlighter::renderShadow(ShapeCanvas& canvas)
{
    if (!shadow || strokeWidth <= 0)
        return;
    canvas.storeState();
    canvas.setFillColor(shadowColor);
    canvas.setStrokeColor(shadowColor);
    canvas.strokeFreehand(shadowPath(), 0, 0, 0);
    canvas.restoreState();
}

} // namespace brivo
