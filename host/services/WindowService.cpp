/*
 * Answers the page's window commands for one main widget and decides whether a close of that
 * widget goes through. Control runs from invoke through answerLater into run, which turns away
 * refused names, then serves the screen and cursor queries that need no window, and from there on
 * insists on the label "main" and a living widget. Geometry is multiplied by a device pixel ratio
 * before it leaves, since Qt works in logical pixels. run and eventFilter share m_destroying,
 * which is how "destroy" gets past the filter that can hold back a plain "close".
 */
#include "host/services/WindowService.h"

#include "host/services/EventHub.h"
#include "host/services/ServiceSupport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <set>

namespace brivo::host {

namespace {
// run looks here before anything else, so these names fail with their own message even when the
// widget is gone or the label is wrong. A command must leave this set before a branch for it in
// run can be reached.
const std::set<std::string> unavailable = { "create", "show", "hide", "center", "maximize", "unmaximize",
    "unminimize", "request_user_attention", "start_resize_dragging", "set_title", "set_size", "set_position",
    "set_fullscreen", "set_decorations", "set_always_on_top", "set_focus" };

// Each side is scaled and rounded by itself: 801 x 600 at ratio 1.25 gives 1001.25 and 750,
// answered as 1001 and 750.
Json physicalSize(QSizeF size, qreal ratio)
{
    return Json { { "width", qRound(size.width() * ratio) }, { "height", qRound(size.height() * ratio) } };
}

// The whole coordinate is scaled, the screen's origin included: a screen that starts at x 1920
// with ratio 2 answers 3840.
Json physicalPoint(QPointF point, qreal ratio)
{
    return Json { { "x", qRound(point.x() * ratio) }, { "y", qRound(point.y() * ratio) } };
}

Json monitorJson(const QScreen* screen)
{
    // No screen becomes JSON null instead of an error, which lets the monitor queries pass on
    // whatever pointer Qt gives them.
    if (!screen)
        return nullptr;
    const qreal ratio = screen->devicePixelRatio();
    return Json { { "name", toStdString(screen->name()) },
        { "size", physicalSize(screen->geometry().size(), ratio) },
        { "position", physicalPoint(screen->geometry().topLeft(), ratio) },
        { "workArea",
            Json { { "position", physicalPoint(screen->availableGeometry().topLeft(), ratio) },
                { "size", physicalSize(screen->availableGeometry().size(), ratio) } } },
        { "scaleFactor", ratio } };
}

// Expects a resolved theme name. An empty string would take the style's standard palette even on a
// dark system, which is why applyTheme passes the result of theme() and not its argument.
QPalette paletteFor(const std::string& theme)
{
    if (theme != "dark")
        return QApplication::style()->standardPalette();
    QPalette p;
    const QColor window(32, 32, 36), base(24, 24, 27), text(236, 236, 240), mid(63, 63, 70);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Mid, mid);
    p.setColor(QPalette::Highlight, QColor(5, 136, 240));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(160, 160, 170));
    return p;
}
} // namespace

WindowService::WindowService(QWidget* mainWindow, std::shared_ptr<EventHub> hub)
    : m_window(mainWindow)
    , m_hub(std::move(hub))
{
    if (m_window)
        m_window->installEventFilter(this);
}

WindowService::~WindowService()
{
    // The QPointer turns null by itself when the widget dies first, so this check keeps the
    // destructor from touching a destroyed widget.
    if (m_window)
        m_window->removeEventFilter(this);
}

// Lightness runs from 0 to 255, so a window colour such as (32, 32, 36), with lightness 34, counts
// as dark. applyTheme changes the palette of the widget only, so the application palette read here
// still tells the system's theme after another one was set.
std::string WindowService::theme() const
{
    if (!m_theme.empty())
        return m_theme;
    // Qt 6.4 has no colour-scheme query; a dark system palette tells it.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128 ? "dark" : "light";
}

bool WindowService::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Close && !m_destroying
        && m_hub->hasListeners(EventHub::closeRequested)) {
        // A close event starts out accepted. Ignoring it makes QWidget::close() keep the window,
        // and returning true stops the widget from handling the event itself; both are needed.
        event->ignore();
        m_hub->dispatch(EventHub::closeRequested, nullptr, "main");
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// The member is stored first because theme() reads it: with an empty string both calls below
// resolve to the system's theme, and the property holds "light" or "dark", never the empty text.
// The widget must exist, which run has checked by then.
void WindowService::applyTheme(const std::string& theme)
{
    m_theme = theme;
    m_window->setPalette(paletteFor(this->theme()));
    m_window->setProperty("theme", QString::fromStdString(this->theme()));
}

void WindowService::invoke(const std::string& command, const Json& args, Responder respond)
{
    answerLater(respond, [&]() -> Json { return run(command, args); });
}

Json WindowService::run(const std::string& command, const Json& args)
{
    if (unavailable.count(command))
        throw CommandError(unavailableCommand(name(), command));
    if (command == "get_all_windows")
        return m_window ? Json::array({ "main" }) : Json::array();
    if (command == "available_monitors") {
        Json list = Json::array();
        for (const QScreen* screen : QGuiApplication::screens())
            list.push_back(monitorJson(screen));
        return list;
    }
    if (command == "primary_monitor")
        return monitorJson(QGuiApplication::primaryScreen());
    if (command == "cursor_position") {
        // Between screens screenAt finds nothing and the position goes out unscaled; on a screen
        // with ratio 2, (100, 50) becomes (200, 100).
        const QPoint pos = QCursor::pos();
        const QScreen* screen = QGuiApplication::screenAt(pos);
        return physicalPoint(pos, screen ? screen->devicePixelRatio() : 1.0);
    }
    if (command == "monitor_from_point") {
        auto x = numberArg(args, "x");
        auto y = numberArg(args, "y");
        if (!x || !y)
            throw CommandError("monitor_from_point needs `x` and `y`");
        // The reverse of physicalPoint. Which ratio applies is unknown until the screen is found,
        // so each screen tries the point with its own: for 1280 x 720 at ratio 1.5, (1900, 900)
        // becomes (1267, 600) and lies inside. The first match wins, and a point on no screen
        // answers null.
        for (const QScreen* screen : QGuiApplication::screens()) {
            const qreal ratio = screen->devicePixelRatio();
            if (screen->geometry().contains(QPoint(qRound(*x / ratio), qRound(*y / ratio))))
                return monitorJson(screen);
        }
        return nullptr;
    }

    // Everything below uses the widget without further checks, so a command that must work without
    // a window belongs above this line. A missing label means "main".
    const std::string label = stringArg(args, "label").value_or("main");
    if (label != "main" || !m_window)
        throw CommandError("window not found: " + label);
    QWidget* w = m_window;
    const qreal ratio = w->devicePixelRatioF();

    if (command == "start_dragging") {
        QWindow* handle = w->windowHandle();
        // The handle is null until the widget has a native window, and startSystemMove answers
        // false where the platform cannot do it.
        if (!handle || !handle->startSystemMove())
            throw CommandError("The system cannot move the window now");
        return nullptr;
    }
    if (command == "toggle_maximize" || command == "internal_toggle_maximize") {
        if (w->isMaximized())
            w->showNormal();
        else
            w->showMaximized();
        return nullptr;
    }
    if (command == "minimize") {
        w->showMinimized();
        return nullptr;
    }
    if (command == "set_theme") {
        const Json& value = objectMember(args, "value");
        if (value.is_null() || (value.is_object() && value.empty())) {
            applyTheme({});
        } else if (value == "light" || value == "dark") {
            applyTheme(value.get<std::string>());
        } else {
            throw CommandError("unknown theme " + value.dump() + ": expected \"light\", \"dark\" or null");
        }
        return nullptr;
    }
    if (command == "theme")
        return theme();
    if (command == "destroy" || command == "close") {
        // "close" asks (listeners may keep the window); "destroy" does not.
        m_destroying = command == "destroy";
        // close() delivers its event before it returns, so eventFilter sees the flag during this
        // call. Clearing it afterwards lets a later close ask the listeners again.
        w->close();
        m_destroying = false;
        return nullptr;
    }
    if (command == "title")
        return toStdString(w->windowTitle());
    if (command == "scale_factor")
        return ratio;
    if (command == "inner_position")
        return physicalPoint(w->mapToGlobal(QPoint(0, 0)), ratio);
    if (command == "outer_position")
        return physicalPoint(w->frameGeometry().topLeft(), ratio);
    if (command == "inner_size")
        return physicalSize(w->size(), ratio);
    if (command == "outer_size")
        return physicalSize(w->frameGeometry().size(), ratio);
    if (command == "current_monitor")
        return monitorJson(w->screen());
    if (command == "is_maximized")
        return w->isMaximized();
    if (command == "is_minimized")
        return w->isMinimized();
    if (command == "is_fullscreen")
        return w->isFullScreen();
    if (command == "is_focused")
        return w->isActiveWindow();
    if (command == "is_visible")
        return w->isVisible();
    if (command == "is_enabled")
        return w->isEnabled();
    if (command == "is_decorated")
        return !w->windowFlags().testFlag(Qt::FramelessWindowHint);
    if (command == "is_always_on_top")
        return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    // A fixed size is a minimum equal to the maximum. A minimum of 600 x 480 under Qt's huge
    // default maximum therefore counts as resizable.
    if (command == "is_resizable")
        return w->minimumSize() != w->maximumSize();
    if (command == "is_maximizable")
        return w->minimumSize() != w->maximumSize();
    if (command == "is_minimizable")
        return true;
    if (command == "is_closable")
        return true;
    // Reached only after the label check, so an unknown command with a wrong label reports the
    // window instead.
    throw CommandError(unknownCommand(name(), command));
}

} // namespace brivo::host
