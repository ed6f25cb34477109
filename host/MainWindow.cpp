/*
 * Builds the application's top-level window and replaces the system's resize borders with eight
 * invisible child strips. The configuration sets flags, limits, geometry and state in that order.
 * A press on a strip asks the windowing system to take over the resize, so no pointer movement is
 * tracked here. The strips are placed again, raised and shown or hidden whenever the size, the
 * window state, the content or the resizable setting changes.
 */
#include "host/MainWindow.h"

#include "host/config/HostConfig.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

namespace brivo::host {

// An invisible strip along one edge or corner that starts the system's resize.
class ResizeGrip : public QWidget {
public:
    ResizeGrip(Qt::Edges edges, MainWindow* window)
        : QWidget(window)
        , m_edges(edges)
        , m_window(window)
    {
        setAttribute(Qt::WA_NoSystemBackground);
        setCursor(cursorFor(edges));
    }

    Qt::Edges edges() const { return m_edges; }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // An ignored press travels on to the parent widget, so other buttons and refused resizes
        // are not swallowed by the strip.
        if (event->button() == Qt::LeftButton && m_window->startResizing(m_edges))
            event->accept();
        else
            event->ignore();
    }

private:
    static Qt::CursorShape cursorFor(Qt::Edges edges)
    {
        // Corners are compared as exact pairs and must come first; the single-edge test below
        // would also match them and give a horizontal cursor.
        if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge))
            return Qt::SizeFDiagCursor;
        if (edges == (Qt::TopEdge | Qt::RightEdge) || edges == (Qt::BottomEdge | Qt::LeftEdge))
            return Qt::SizeBDiagCursor;
        if (edges & (Qt::LeftEdge | Qt::RightEdge))
            return Qt::SizeHorCursor;
        return Qt::SizeVerCursor;
    }

    Qt::Edges m_edges;
    MainWindow* m_window;
};

MainWindow::MainWindow(QWidget* parent)
    : MainWindow(WindowConfig {}, parent)
{ }

MainWindow::MainWindow(const WindowConfig& config, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const std::array<Qt::Edges, 8> edges = {
        Qt::TopEdge,
        Qt::BottomEdge,
        Qt::LeftEdge,
        Qt::RightEdge,
        Qt::TopEdge | Qt::LeftEdge,
        Qt::TopEdge | Qt::RightEdge,
        Qt::BottomEdge | Qt::LeftEdge,
        Qt::BottomEdge | Qt::RightEdge,
    };
    // The window is the parent of the strips and deletes them. They must exist before applyConfig,
    // which lays them out.
    for (std::size_t i = 0; i < edges.size(); ++i)
        m_grips[i] = new ResizeGrip(edges[i], this);

    applyConfig(config);
}

void MainWindow::applyConfig(const WindowConfig& config)
{
    auto toPixels = [](double v) { return static_cast<int>(std::lround(v)); };
    setObjectName(QString::fromStdString(config.label));
    setWindowTitle(QString::fromStdString(config.title));

    Qt::WindowFlags flags = windowFlags() | Qt::Window;
    flags.setFlag(Qt::FramelessWindowHint, !config.decorations);
    flags.setFlag(Qt::WindowStaysOnTopHint, config.alwaysOnTop);
    // Qt hides a visible window when its flags are set, so applying a configuration to a shown
    // window needs a show() afterwards.
    setWindowFlags(flags);
    setAttribute(Qt::WA_TranslucentBackground, config.transparent);
    // Drops are left to the widgets that accept them.
    setAcceptDrops(false);

    // A missing minimum becomes 0 and a missing maximum Qt's largest widget size, so a limit from
    // an earlier configuration does not linger. Limits go in before resize(), which is clamped to
    // them.
    setMinimumSize(
        config.minWidth ? toPixels(*config.minWidth) : 0, config.minHeight ? toPixels(*config.minHeight) : 0);
    setMaximumSize(config.maxWidth ? toPixels(*config.maxWidth) : QWIDGETSIZE_MAX,
        config.maxHeight ? toPixels(*config.maxHeight) : QWIDGETSIZE_MAX);
    resize(toPixels(config.width), toPixels(config.height));
    // A position needs both coordinates; with only one of them it is ignored and centring decides.
    if (config.x && config.y) {
        move(toPixels(*config.x), toPixels(*config.y));
    } else if (config.center) {
        // On an available area of 1920x1040 at 0,0 the centre is (959,519); an 800x600 window has
        // its own at (399,299), so it moves to (560,220).
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    setResizable(config.resizable);

    Qt::WindowStates states = Qt::WindowNoState;
    if (config.maximized)
        states |= Qt::WindowMaximized;
    if (config.fullscreen)
        states |= Qt::WindowFullScreen;
    // Set after the geometry, so that the configured size and position are what the window returns
    // to when it leaves the maximized or full-screen state.
    setWindowState(states);
}

void MainWindow::setContent(QWidget* content)
{
    // Without this test, passing the current content again would delete it and then add the dead
    // pointer to the layout.
    if (m_content == content)
        return;
    delete m_content;
    m_content = content;
    if (content)
        layout()->addWidget(content);
    // A newly added child may lie above the strips and take their mouse presses, so they are
    // raised again. A null content leaves the window empty and paintEvent fills it.
    layoutGrips();
}

bool MainWindow::startDragging()
{
    // The native handle is null until the window has been created on the platform, and the system
    // may also refuse the move; both give false.
    QWindow* handle = windowHandle();
    return handle && handle->startSystemMove();
}

bool MainWindow::startResizing(Qt::Edges edges)
{
    QWindow* handle = windowHandle();
    return m_resizable && handle && handle->startSystemResize(edges);
}

void MainWindow::toggleMaximize()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void MainWindow::setResizable(bool resizable)
{
    m_resizable = resizable;
    layoutGrips();
}

void MainWindow::paintEvent(QPaintEvent*)
{
    // Until the application's screen covers it, the window needs a visible body.
    if (m_content)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutGrips();
}

void MainWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Maximizing need not come with a useful resize event, so the state change itself updates
    // which strips are shown.
    if (event->type() == QEvent::WindowStateChange)
        layoutGrips();
}

void MainWindow::layoutGrips()
{
    // A maximized or full-screen window has no edge to pull, so its strips are hidden even while
    // resizing is allowed.
    const bool active = m_resizable && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    const int w = width(), h = height(), g = gripWidth;
    for (ResizeGrip* grip : m_grips) {
        if (!grip)
            continue;
        const Qt::Edges e = grip->edges();
        // For an 800x600 window with strips of 6, the right edge gets x 794, y 6, 6 wide and 588
        // high; the top-left corner gets 0,0 and 6x6. The edges stop short of the corners, so the
        // strips do not overlap.
        const int x = e & Qt::LeftEdge ? 0 : (e & Qt::RightEdge ? w - g : g);
        const int y = e & Qt::TopEdge ? 0 : (e & Qt::BottomEdge ? h - g : g);
        const int gw = e & (Qt::LeftEdge | Qt::RightEdge) ? g : w - 2 * g;
        const int gh = e & (Qt::TopEdge | Qt::BottomEdge) ? g : h - 2 * g;
        grip->setGeometry(x, y, gw, gh);
        grip->setVisible(active);
        grip->raise();
    }
}

} // namespace brivo::host
