/*
 * Creates a canvas with its editor once, forwards the editor's events to the view's callbacks and
 * keeps the view's switches. The first show or mount() creates the canvas; until then the switch
 * setters only store their value. Mounting connects the callbacks, fits and paints the editor,
 * calls onMount and then pushes the stored switches, so options, plugins and callbacks must be set
 * beforehand.
 */
#include "engine/view/DiagramEditor.h"

#include "engine/view/CanvasWidget.h"

#include <QResizeEvent>

namespace brivo {

namespace {

// The property as it is now; a later change of the property is not seen.
template <typename T, typename F> void forward(EventEmitter<T>& emitter, const F& property)
{
    // An empty property gets no listener, so one filled in after mounting is not called either.
    if (!property)
        return;
    emitter.addListener([fn = property](const T& value) { fn(value); });
}

} // namespace

DiagramEditor::DiagramEditor(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DiagramEditor"));
}

DiagramEditor::~DiagramEditor() = default;

Editor* DiagramEditor::editor() const
{
    return m_canvas ? &m_canvas->editor() : nullptr;
}

void DiagramEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    mount();
}

void DiagramEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_canvas)
        m_canvas->setGeometry(rect());
}

void DiagramEditor::mount()
{
    // Each show event comes through here, so later shows must find the canvas and stop. A mount()
    // called from within onMount stops here too.
    if (m_canvas)
        return;
    m_canvas = new CanvasWidget(this, createDefaultEditorOptions(options), plugins);
    m_canvas->setObjectName(QStringLiteral("canvas"));
    m_canvas->setGeometry(rect());
    // Overlays such as the composite's toolbar are already children of this widget, so the canvas
    // has to go beneath them.
    m_canvas->lower();
    m_canvas->show();
    Editor& e = m_canvas->editor();
    // The listeners are connected before fit() and the default handler below, so events raised by
    // those steps already reach the callbacks.
    forward(e.selection.onChange, onSelectionChange);
    forward(e.onCurrentPageChange, onCurrentPageChange);
    forward(e.onActiveHandlerChange, onActiveHandlerChange);
    forward(e.onActiveHandlerLockChange, onActiveHandlerLockChange);
    forward(e.factory.onCreate, onShapeCreate);
    forward(e.factory.onShapeInitialize, onShapeInitialize);
    forward(e.transform.onTransaction, onTransaction);
    forward(e.transform.onAction, onAction);
    forward(e.transform.onUndo, onUndo);
    forward(e.transform.onRedo, onRedo);
    forward(e.onDblClick, onDblClick);
    forward(e.onZoom, onZoom);
    forward(e.onScroll, onScroll);
    forward(e.onDragStart, onDragStart);
    forward(e.onDrag, onDrag);
    forward(e.onDragEnd, onDragEnd);
    forward(e.onFileDrop, onFileDrop);
    e.fit();
    e.activateDefaultHandler();
    e.repaint();
    if (onMount)
        onMount(e);
    // Runs after onMount, so the stored switches replace values which that callback set directly
    // on the editor. Values set there through the view's setters are kept.
    pushSwitches();
}

void DiagramEditor::pushSwitches()
{
    if (Editor* e = editor()) {
        e->setEnabled(m_enabled);
        e->setDarkMode(m_darkMode);
        e->setShowGrid(m_showGrid);
        e->setSnapToGrid(m_snapToGrid);
        e->setSnapToObjects(m_snapToObjects);
    }
}

void DiagramEditor::setEnabledSwitch(bool value)
{
    // The comparison is with the view's stored value, not with the editor's own state.
    if (value == m_enabled)
        return;
    m_enabled = value;
    if (Editor* e = editor())
        e->setEnabled(value);
}

void DiagramEditor::setDarkMode(bool value)
{
    if (value == m_darkMode)
        return;
    m_darkMode = value;
    if (Editor* e = editor())
        e->setDarkMode(value);
}

void DiagramEditor::setShowGrid(bool value)
{
    if (value == m_showGrid)
        return;
    m_showGrid = value;
    if (Editor* e = editor())
        e->setShowGrid(value);
}

void DiagramEditor::setSnapToGrid(bool value)
{
    if (value == m_snapToGrid)
        return;
    m_snapToGrid = value;
    if (Editor* e = editor())
        e->setSnapToGrid(value);
}

void DiagramEditor::setSnapToObjects(bool value)
{
    if (value == m_snapToObjects)
        return;
    m_snapToObjects = value;
    if (Editor* e = editor())
        e->setSnapToObjects(value);
}

} // namespace brivo
