/*
 * Lets the user drag out a rectangle and creates an embed from it only at the release. Until then
 * the drag lives in dragStartPoint and dragPoint alone: initialize and update snap them,
 * drawDragging outlines them and finalize turns them into the shape. Nothing is added to the page
 * during the drag, so there is no action to hold open between the steps.
 */
#include "engine/editor/tools/EmbedFactoryHandler.h"

#include "engine/editor/Editor.h"
#include "engine/model/Geometry.h"
#include "engine/model/shapes/Embed.h"

namespace brivo {

EmbedFactoryHandler::EmbedFactoryHandler()
    : Handler("Embed")
    , snapper(true, true)
{ }

void EmbedFactoryHandler::onActivate(Editor& editor)
{
    snapper.setReferences(editor);
    editor.setCursor("crosshair");
}

void EmbedFactoryHandler::onDeactivate(Editor& editor)
{
    // A drag cut short by a tool switch is simply forgotten, as there is no shape to keep or
    // cancel.
    reset();
    editor.setCursor("default");
}

void EmbedFactoryHandler::onActionPerformed(Editor& editor)
{
    snapper.setReferences(editor);
}

void EmbedFactoryHandler::updateHovering(Editor& editor, const CanvasPointerEvent& e)
{
    // The shift is ignored here; the pointer is not corrected while hovering.
    snapper.snap(editor, e.point);
}

void EmbedFactoryHandler::initialize(Editor& editor, const CanvasPointerEvent&)
{
    if (auto shift = snapper.snap(editor, dragStartPoint))
        dragStartPoint = geometry::move(dragStartPoint, (*shift)[0], (*shift)[1]);
}

void EmbedFactoryHandler::update(Editor& editor, const CanvasPointerEvent&)
{
    if (auto shift = snapper.snap(editor, dragPoint)) {
        dragPoint = geometry::move(dragPoint, (*shift)[0], (*shift)[1]);
        // Set only when the point snapped, and after dragPoint has moved, so the guide corners
        // match the corrected rectangle.
        snapper.guidePoints = geometry::rectToPolygon({ dragStartPoint, dragPoint }, false);
    }
}

void EmbedFactoryHandler::finalize(Editor& editor, const CanvasPointerEvent&)
{
    if (!editor.getCurrentPage())
        return;
    // The corners are put in order, so a drag from (50, 40) to (10, 20) gives the rectangle from
    // (10, 20) to (50, 40).
    auto embed = editor.factory.createEmbed(geometry::normalizeRect({ dragStartPoint, dragPoint }));
    editor.actions.insert(embed);
    editor.factory.triggerCreate(embed);
}

void EmbedFactoryHandler::drawHovering(Editor& editor, const CanvasPointerEvent&)
{
    snapper.draw(editor);
}

void EmbedFactoryHandler::drawDragging(Editor& editor, const CanvasPointerEvent&)
{
    Canvas& canvas = editor.canvas;
    // The corners are transformed first and ordered afterwards, so the outline is well formed in
    // the coordinates it is stroked in.
    Rect r = geometry::normalizeRect(
        { canvas.globalCoordTransform(dragStartPoint), canvas.globalCoordTransform(dragPoint) });
    // The stored state confines the stroke settings to this outline; the snapper is drawn after
    // they are restored.
    canvas.storeState();
    canvas.setStrokeColor("$blue10").setStrokeWidth(canvas.px).setStrokePattern({}).setRoughness(0).setAlpha(
        1);
    canvas.strokeRect(r[0][0], r[0][1], r[1][0], r[1][1]);
    canvas.restoreState();
    snapper.draw(editor);
}

} // namespace brivo
