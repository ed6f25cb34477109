/*
 * Keeps a toolbar beside the current selection by listening to the editor. Scroll, zoom, drag and
 * selection events update stored state and end in refresh(), which decides visibility and then
 * places the widget. The listeners capture this widget, so they are dropped before another editor
 * is taken and on destruction.
 */
#include "engine/view/FloatingToolbar.h"

#include "engine/editor/Editor.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Page.h"
#include "engine/view/ViewGeometry.h"

#include <QVBoxLayout>
#include <algorithm>

namespace brivo {

FloatingToolbar::FloatingToolbar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FloatingToolbar"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    hide();
}

FloatingToolbar::~FloatingToolbar()
{
    disconnectEditor();
}

void FloatingToolbar::disconnectEditor()
{
    for (auto& off : m_disconnect)
        off();
    m_disconnect.clear();
}

void FloatingToolbar::setEditor(Editor* editor)
{
    if (editor == m_editor)
        return;
    disconnectEditor();
    m_editor = editor;
    m_selection.clear();
    m_holdsPage = false;
    if (editor) {
        // Wraps each listener handle in a plain function, so handles of different event types fit
        // in one list for disconnectEditor().
        auto keep = [this](auto handle) { m_disconnect.push_back([handle]() mutable { handle.dispose(); }); };
        keep(editor->onScroll.addListener([this](const Point& origin) {
            m_origin = origin;
            refresh();
        }));
        keep(editor->onZoom.addListener([this](double scale) {
            m_scale = scale;
            refresh();
        }));
        keep(editor->onDragStart.addListener([this](const DragEvent&) {
            m_dragging = true;
            refresh();
        }));
        keep(editor->onDragEnd.addListener([this](const DragEvent&) {
            m_dragging = false;
            refresh();
        }));
        keep(editor->selection.onChange.addListener([this](const std::vector<ShapePtr>& shapes) {
            // The selection is known only from this event, so after setEditor() the toolbar counts
            // it as empty until the next change.
            m_selection = shapes;
            // Once a selection, not on each scroll and zoom.
            m_holdsPage = std::any_of(shapes.begin(), shapes.end(), [](const ShapePtr& shape) {
                return dynamic_cast<Page*>(shape.get()) || dynamic_cast<Doc*>(shape.get());
            });
            refresh();
        }));
    }
    refresh();
}

void FloatingToolbar::setToolbar(QWidget* toolbar)
{
    if (m_toolbar == toolbar)
        return;
    // The previous content is released without being deleted, so whoever supplied it has to
    // dispose of it.
    if (m_toolbar)
        m_toolbar->setParent(nullptr);
    m_toolbar = toolbar;
    if (toolbar) {
        layout()->addWidget(toolbar);
        toolbar->show();
    }
    adjustSize();
    refresh();
}

void FloatingToolbar::setDistance(double distance)
{
    m_distance = distance;
    refresh();
}

void FloatingToolbar::refresh()
{
    if (!m_editor || !m_editor->getCurrentPage())
        return;
    const QSizeF size = canvasLayoutSize(*m_editor);
    bool visible = !m_selection.empty() && !m_holdsPage;
    const Rect r = getSelectionRect(*m_editor);
    // The comparisons are strict, so a selection that just touches an edge still counts as on
    // screen: on a canvas 800 wide, a left edge at 800 passes and one at 801 hides the toolbar.
    if (r[1][0] < 0 || r[0][0] > size.width() || r[1][1] < 0 || r[0][1] > size.height())
        visible = false;
    if (m_dragging)
        visible = false;
    setVisible(visible && m_toolbar);
    if (visible)
        raise();
    // Placement depends on this widget's size, so the size is settled first. Placing and onMove
    // also happen while the toolbar is hidden.
    adjustSize();
    const bool below = placeFloatingElement(*m_editor, *this, r, m_distance);
    if (onMove)
        onMove(below);
}

} // namespace brivo
