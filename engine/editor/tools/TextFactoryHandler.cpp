/*
 * Creates a text at the press, with its points adjusted by one snapper that hovering, pressing and
 * dragging share. Activation and each performed action give the snapper its references; the hover
 * and drag steps then query it, and the draw methods show its guides. The press inserts the text
 * before announcing it.
 */
#include "engine/editor/tools/TextFactoryHandler.h"

#include "engine/editor/Editor.h"
#include "engine/model/Geometry.h"
#include "engine/model/shapes/Text.h"

namespace brivo {

TextFactoryHandler::TextFactoryHandler()
    : Handler("Text")
    , snapper(true, true)
{ }

void TextFactoryHandler::onActivate(Editor& editor)
{
    snapper.setReferences(editor);
    editor.setCursor("crosshair");
}

void TextFactoryHandler::onDeactivate(Editor& editor)
{
    editor.setCursor("default");
}

void TextFactoryHandler::onActionPerformed(Editor& editor)
{
    // The action may have changed the page, so references taken at activation could be out of
    // date.
    snapper.setReferences(editor);
}

void TextFactoryHandler::updateHovering(Editor& editor, const CanvasPointerEvent& e)
{
    // The returned shift is dropped because hovering has no point to move.
    snapper.snap(editor, e.point);
}

void TextFactoryHandler::initialize(Editor& editor, const CanvasPointerEvent&)
{
    // A start of (98, 50) with a shift of (2, 0) becomes (100, 50); without a shift it stays put.
    if (auto shift = snapper.snap(editor, dragStartPoint))
        dragStartPoint = geometry::move(dragStartPoint, (*shift)[0], (*shift)[1]);
    if (!editor.getCurrentPage())
        return;
    auto text = editor.factory.createText(geometry::normalizeRect({ dragStartPoint, dragPoint }));
    editor.actions.insert(text);
    editor.factory.triggerCreate(text);
    complete(editor);
    // Unlocked, the rest of this press goes to the tool that took over.
    if (editor.getActiveHandler() != this)
        reset();
}

void TextFactoryHandler::update(Editor& editor, const CanvasPointerEvent&)
{
    if (auto shift = snapper.snap(editor, dragPoint)) {
        // The point moves first, so the guide rectangle ends at the snapped corner.
        dragPoint = geometry::move(dragPoint, (*shift)[0], (*shift)[1]);
        snapper.guidePoints = geometry::rectToPolygon({ dragStartPoint, dragPoint }, false);
    }
}

void TextFactoryHandler::drawHovering(Editor& editor, const CanvasPointerEvent&)
{
    snapper.draw(editor);
}

void TextFactoryHandler::drawDragging(Editor& editor, const CanvasPointerEvent&)
{
    if (dragging)
        snapper.draw(editor);
}

} // namespace brivo
