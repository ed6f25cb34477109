/*
 * Turns mouse presses on a strip of the window into window commands and lets chosen areas opt out.
 * The region handles the presses that reach it; keepPressesFrom puts a filter on a child area, so
 * that a press its widgets ignore ends there and does not bubble up to the region.
 */
#include "app/ui/headers/WindowDragRegion.h"

#include "host/HostBridge.h"

#include <QMouseEvent>

namespace brivo::ui {

WindowCommand hostWindowCommand(host::HostBridge& bridge)
{
    // The bridge is captured by reference and must outlive the returned function. "minimize" is
    // sent as "plugin:window|minimize".
    return [&bridge](const std::string& command) {
        // A refusal has no visible effect, so the answer is dropped.
        bridge.invoke("plugin:window|" + command, host::Json { { "label", "main" } }, [](host::HostReply) {});
    };
}

WindowDragRegion::WindowDragRegion(WindowCommand windowCommand, QWidget* parent)
    : QWidget(parent)
    , m_windowCommand(std::move(windowCommand))
{
    setObjectName(QStringLiteral("window-drag-region"));
    setAttribute(Qt::WA_StyledBackground);
}

void WindowDragRegion::mousePressEvent(QMouseEvent* event)
{
    // buttons() is the set held down, so a left press while another button is held starts no drag.
    if (event->buttons() == Qt::LeftButton && m_windowCommand)
        m_windowCommand("start_dragging");
    event->accept();
}

// Replaces Qt's default, which handles a double click as another press and would start a drag.
void WindowDragRegion::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_windowCommand)
        m_windowCommand("toggle_maximize");
    event->accept();
}

namespace {

class PressSwallower : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The area's own children have handled what they want by now; what bubbles up stops here.
        if (watched == parent()
            && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
            // Accepting stops Qt from offering the event to the parent widget; returning true
            // keeps it from the area itself.
            event->accept();
            return true;
        }
        return false;
    }
};

} // namespace

void keepPressesFrom(QWidget* area)
{
    // The area owns the filter, so it goes when the area does.
    area->installEventFilter(new PressSwallower(area));
}

} // namespace brivo::ui
