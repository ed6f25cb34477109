/*
 * Builds a pointer event by mapping canvas pixels back to a document point once, at construction.
 */
#include "engine/render/CanvasPointerEvent.h"

#include "engine/render/Canvas.h"

namespace brivo {

CanvasPointerEvent::CanvasPointerEvent(
    const Canvas& canvas, double x, double y, const PointerEventSource& source)
    : CanvasPointerEvent(x, y, canvas.globalCoordTransformRev({ x, y }), source)
{ }

} // namespace brivo
