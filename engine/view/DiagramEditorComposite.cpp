/*
 * Builds the diagram view and its three overlays up front, then hands them the editor once the
 * diagram has mounted. Overlay events pass through small lambdas to the composite's own callbacks,
 * while toolbar and distance setters go straight to the overlay concerned.
 */
#include "engine/view/DiagramEditorComposite.h"

#include "engine/view/FloatingToolbar.h"
#include "engine/view/FrameNameInplaceEditor.h"
#include "engine/view/TextInplaceEditor.h"

#include <QResizeEvent>

namespace brivo {

DiagramEditorComposite::DiagramEditorComposite(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DiagramEditorComposite"));
    m_diagram = new DiagramEditor(this);
    m_text = new TextInplaceEditor(m_diagram);
    // The callback is looked up when the event fires, so it can be set or replaced after
    // construction, unlike the event properties of DiagramEditor.
    m_text->onOpen = [this](const ShapePtr& shape) {
        if (onTextInplaceEditorOpen)
            onTextInplaceEditorOpen(shape);
    };
    m_toolbar = new FloatingToolbar(m_diagram);
    m_toolbar->onMove = [this](bool below) {
        if (onFloatingToolbarMove)
            onFloatingToolbarMove(below);
    };
    m_frameName = new FrameNameInplaceEditor(m_diagram);
    m_frameName->onOpen = [this](const ShapePtr& frame) {
        if (onFrameNameInplaceEditorOpen)
            onFrameNameInplaceEditorOpen(frame);
    };
    // This takes the diagram's single onMount slot. Assigning diagramEditor().onMount elsewhere
    // would leave the overlays without an editor; outside code uses the composite's onMount, which
    // runs once they have it.
    m_diagram->onMount = [this](Editor& editor) {
        m_editor = &editor;
        m_text->setEditor(&editor);
        m_toolbar->setEditor(&editor);
        m_frameName->setEditor(&editor);
        if (onMount)
            onMount(editor);
    };
}

DiagramEditorComposite::~DiagramEditorComposite() = default;

void DiagramEditorComposite::mount()
{
    // Sized first, because mounting gives the canvas the diagram's current rectangle and fits the
    // editor to it.
    m_diagram->setGeometry(rect());
    m_diagram->mount();
}

void DiagramEditorComposite::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_diagram->setGeometry(rect());
}

void DiagramEditorComposite::setTextInplaceEditorToolbar(QWidget* toolbar)
{
    m_text->setToolbar(toolbar);
}

void DiagramEditorComposite::setOnTextInplaceEditorMount(std::function<void(RichTextSurface&)> onMount)
{
    m_text->setOnMount(std::move(onMount));
}

void DiagramEditorComposite::setFloatingToolbar(QWidget* toolbar)
{
    m_toolbar->setToolbar(toolbar);
}

void DiagramEditorComposite::setFloatingToolbarDistance(std::optional<double> distance)
{
    m_toolbar->setDistance(distance.value_or(kFloatingDistance));
}

} // namespace brivo
