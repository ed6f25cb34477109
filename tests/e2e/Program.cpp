/*
 * Runs the whole program inside the test process and drives it through its own window. A Home
 * points the environment at a folder, start() builds bridge, window, services and application in
 * that order, and the input methods then send synthetic pointer and key events to the window and
 * let the event loop run. The accessors dereference what start() and openNewFile() bring into
 * being, so those calls come first. Waits poll up to a time limit and report failure through their
 * result. The free functions at the end examine saved documents and images, and support a test
 * that runs as a child process.
 */
#include "Program.h"

#include "app/core/CoreStores.h"
#include "app/ui/editor/EditorPane.h"
#include "app/ui/headers/FolderHeader.h"
#include "app/ui/kit/Button.h"
#include "app/ui/kit/Toggle.h"
#include "app/ui/notifications/AppToaster.h"
#include "app/ui/screen/AppRoot.h"
#include "app/ui/screen/Screen.h"
#include "app/workspace/AutoSaver.h"
#include "engine/editor/Editor.h"
#include "engine/model/shapes/Page.h"
#include "engine/view/CanvasWidget.h"
#include "host/HostCommands.h"
#include "host/MainWindow.h"
#include "host/QuitSignals.h"
#include "host/config/HostConfig.h"
#include "host/config/PageCapability.h"
#include "host/services/EventHub.h"
#include "host/services/Services.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace brivo::e2e {

namespace {

// The program's windows are 1280 x 800, more than the offscreen platform's one screen of
// 800 x 600 holds, and a restored window is fitted into its screen: the tests run on a
// screen that holds them. Set before any application object exists.
const bool largeScreen = [] {
    // An unset variable counts as "offscreen". Any other value is left alone, including the
    // "offscreen:configfile=…" form set below, so a child process that inherits it keeps using its
    // parent's screen file.
    if (qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen") != "offscreen")
        return false;
    // The process id keeps test processes running side by side from writing the same file.
    const QString path = QStringLiteral(QT_TESTCASE_BUILDDIR "/e2e-screen-%1.json").arg(getpid());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(R"({"screens":[{"name":"e2e","x":0,"y":0,"width":1920,"height":1200}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).toLocal8Bit());
    return true;
}();

} // namespace

Home::Home()
    : m_dir(std::in_place)
{
    // Runs in the body because path() reads m_dir and m_existing, which must both be initialised
    // by then.
    useAsHome();
}

Home::Home(const QString& existing)
    : m_existing(existing)
{
    useAsHome();
}

void Home::useAsHome() const
{
    // The variables belong to the whole process, so the Home constructed last decides where HOME
    // and XDG_* point. Nothing restores the earlier values.
    const QByteArray h = path().toUtf8();
    qputenv("HOME", h);
    qputenv("XDG_CONFIG_HOME", h + "/config");
    qputenv("XDG_DATA_HOME", h + "/data");
    qputenv("XDG_CACHE_HOME", h + "/cache");
    qputenv("XDG_DOCUMENTS_DIR", h + "/Documents");
    qputenv("XDG_DOWNLOAD_DIR", h + "/Downloads");
    // mkpath also succeeds when the folder is already there, so this works for an existing home as
    // well as for a new temporary one.
    QDir(path()).mkpath("Documents");
    QDir(path()).mkpath("Downloads");
}

Program::Program(Home& home, TestClock& clock)
    : m_home(home)
    , m_clock(clock)
{ }

Program::~Program()
{
    // The application refers to the window's screen; the services refer to the bridge.
    m_quitSignals.reset();
    // The quit handler goes before this because its callback uses the hub and this object. The
    // application then goes before its window, and the bridge outlives both.
    m_started.reset();
    m_window.reset();
    m_bridge.reset();
    settle();
}

bool Program::start()
{
    // Commands, services and the permission check are all attached to this bridge before
    // startApp() receives it.
    m_bridge = std::make_unique<host::HostBridge>();
    const host::AppContext context = host::createContext();
    host::WindowConfig config;
    // Without a window labelled "main" the default WindowConfig stays in use; with several, the
    // last one wins.
    for (const host::WindowConfig& w : context.config.windows)
        if (w.label == "main")
            config = w;
    m_window = std::make_unique<host::MainWindow>(config);
    m_window->resize(1280, 800);
    host::ServiceOptions services;
    // Records the code instead of ending the process, which is also the test process. exitCode()
    // stays empty until this or the quit handler has run.
    services.exit = [this](int code) { m_exitCode = code; };
    services.startAgain = [] { return false; };
    m_hub = std::make_shared<host::EventHub>();
    // The hub is shared with the services so that catchQuitSignals() can later send its quit
    // request through the same one.
    services.hub = m_hub;
    host::registerHostServices(*m_bridge, context, m_window.get(), std::move(services));
    m_bridge->setCommandHandler(&host::handle_host_command);
    if (auto capability = context.capability)
        m_bridge->setPermissionCheck([capability](const std::string& label, const std::string& fullName) {
            return capability->checkCommand(label, fullName);
        });

    ui::ScreenOptions screen;
    // Captures a pointer to the test's clock, so moving `now` on is seen at the next reading. The
    // clock must therefore outlive the program.
    screen.autoSaveClock = [clock = &m_clock] { return clock->now; };
    app::StartOptions options = ui::screenStartOptionsWith(*m_bridge, *m_window, std::move(screen));
    options.checkForUpdates = false;
    m_started = app::startApp(*m_bridge, m_window.get(), std::move(options));
    m_window->show();
    // Keys go to the active window, as on a desktop after the window appears.
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        ADD_FAILURE() << "the window was not shown";
    // app(), editor() and root() dereference these three objects without a check, so start() may
    // only succeed once they all exist.
    const bool ready = QTest::qWaitFor(
        [this] {
            return app::App::instance() && app::App::instance()->editor
                && m_window->findChild<ui::AppRoot*>();
        },
        10000);
    if (!ready) {
        ADD_FAILURE() << "the program did not start";
        return false;
    }
    settle();
    m_window->activateWindow();
    if (!QTest::qWaitForWindowActive(m_window.get())) {
        ADD_FAILURE() << "the window did not become active";
        return false;
    }
    // Activation can queue further work, such as focus changes; it runs before the test sends its
    // first input.
    settle();
    return true;
}

bool Program::waitForFolderView()
{
    ui::AppRoot& r = root();
    return QTest::qWaitFor(
        [&] { return r.view() == ui::AppRoot::View::Folder && r.folderHeader()->folder(); }, 5000);
}

bool Program::openNewFile()
{
    ui::AppRoot& r = root();
    if (!waitForFolderView()) {
        ADD_FAILURE() << "no folder view";
        return false;
    }
    // Buttons are looked up by object name, here "New File", anywhere below the folder header.
    auto* newFile = r.folderHeader()->findChild<ui::kit::Button*>("New File");
    if (!newFile) {
        ADD_FAILURE() << "no New File in the folder header";
        return false;
    }
    clickWidget(*newFile);
    // Both conditions are needed: the view must have switched, and the store must name a working
    // file, which waitForAutoSave() relies on.
    if (!QTest::qWaitFor(
            [&] { return r.view() == ui::AppRoot::View::Editor && !workingFile().isEmpty(); }, 5000)) {
        ADD_FAILURE() << "New File opened no editor: " << toasts().join(" | ").toStdString();
        return false;
    }
    // Keys are sent to the window and reach its focused widget, so the canvas takes the focus
    // before a test types.
    canvas().setFocus();
    settle();
    return true;
}

bool Program::close()
{
    m_window->close();
    // The window's visibility decides, not the result of close(), because the window may stay open
    // while the document is being saved.
    const bool closed = QTest::qWaitFor([this] { return !m_window->isVisible(); }, 10000);
    if (!closed)
        ADD_FAILURE() << "the window stayed open: " << toasts().join(" | ").toStdString();
    return closed;
}

void Program::catchQuitSignals()
{
    // Call this after start(), which creates the hub. The handler ignores which signal arrived and
    // records exit code 0 when requestQuit() calls back.
    m_quitSignals = std::make_unique<host::QuitSignals>(
        [this](int) { host::requestQuit(*m_hub, [this] { m_exitCode = 0; }); });
}

app::App& Program::app() const
{
    return *app::App::instance();
}

Editor& Program::editor() const
{
    return *app().editor;
}

Page& Program::page() const
{
    return *editor().getCurrentPage();
}

ui::AppRoot& Program::root() const
{
    return *m_window->findChild<ui::AppRoot*>();
}

ui::EditorPane& Program::pane() const
{
    // The pane exists only while the window holds an editor, so call this, canvas() and the
    // methods built on them after openNewFile() has succeeded.
    return *m_window->findChild<ui::EditorPane*>();
}

CanvasWidget& Program::canvas() const
{
    return *pane().findChild<CanvasWidget*>();
}

QStringList Program::toasts() const
{
    auto* toaster = m_window->findChild<ui::AppToaster*>();
    return toaster ? toaster->visibleTexts() : QStringList();
}

QStringList Program::toastDescriptions() const
{
    auto* toaster = m_window->findChild<ui::AppToaster*>();
    return toaster ? toaster->visibleDescriptions() : QStringList();
}

QWidget* Program::findWidget(const QString& name) const
{
    if (auto* w = m_window->findChild<QWidget*>(name))
        return w;
    // Popups and dialogs may be windows of their own.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // findChild() searches below an object but not the object itself, so a top-level widget's
        // own name is compared separately.
        if (top->objectName() == name)
            return top;
        if (auto* w = top->findChild<QWidget*>(name))
            return w;
    }
    return nullptr;
}

QPoint Program::inWindow(const QWidget& widget, QPoint at) const
{
    // mapTo() needs the program's window to be an ancestor of the widget. Popups and dialogs with
    // a window of their own go through clickOn() instead.
    return widget.mapTo(m_window.get(), at);
}

// Input goes to the window, which hands it to the widget under the pointer (an open
// in-place editor's backdrop, a toolbar over the canvas) as the desktop would; the
// event loop runs between two events.
void Program::press(QPoint at, Qt::KeyboardModifiers mods)
{
    QTest::mousePress(m_window->windowHandle(), Qt::LeftButton, mods, inWindow(canvas(), at));
    QCoreApplication::processEvents();
}

void Program::moveTo(QPoint at, Qt::KeyboardModifiers mods)
{
    // The window variant keeps the pressed buttons; modifiers ride on the pointer event.
    QTest::mouseEvent(QTest::MouseMove, m_window->windowHandle(), Qt::NoButton, mods, inWindow(canvas(), at));
    QCoreApplication::processEvents();
}

void Program::release(QPoint at, Qt::KeyboardModifiers mods)
{
    QTest::mouseRelease(m_window->windowHandle(), Qt::LeftButton, mods, inWindow(canvas(), at));
    QCoreApplication::processEvents();
}

void Program::click(QPoint at, Qt::KeyboardModifiers mods)
{
    // The pointer arrives before the button goes down, so hover handling sees the position first,
    // as with a real mouse.
    moveTo(at, mods);
    press(at, mods);
    release(at, mods);
}

void Program::drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods, int steps)
{
    moveTo(from, mods);
    press(from, mods);
    // Multiplying before dividing makes the last step land exactly on `to`. A drag of (80, 60) in
    // 4 steps visits the offsets (20, 15), (40, 30), (60, 45) and (80, 60). `steps` must not be 0
    // if the pointer is to move before the release.
    for (int i = 1; i <= steps; ++i)
        moveTo(from + (to - from) * i / steps, mods);
    release(to, mods);
}

void Program::clickWidget(QWidget& widget, Qt::KeyboardModifiers mods)
{
    const QPoint centre = inWindow(widget, widget.rect().center());
    QTest::mouseMove(m_window->windowHandle(), centre);
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, mods, centre);
    QCoreApplication::processEvents();
}

void Program::key(Qt::Key key, Qt::KeyboardModifiers mods)
{
    QTest::keyClick(m_window->windowHandle(), key, mods);
    QCoreApplication::processEvents();
}

void Program::type(const QString& text)
{
    for (const QChar c : text) {
        QTest::keyClick(m_window->windowHandle(), c.toLatin1());
        QCoreApplication::processEvents();
    }
}

bool Program::chooseTool(const QString& id)
{
    // The id is part of the object name: "Rectangle" finds the toggle "tool-Rectangle". Success
    // means the button was clicked; whether the tool became active is left to the caller.
    auto* button = pane().findChild<ui::kit::Toggle*>("tool-" + id);
    if (!button) {
        ADD_FAILURE() << "no tool " << id.toStdString() << " in the toolbar";
        return false;
    }
    clickWidget(*button);
    return true;
}

bool Program::waitForAutoSave()
{
    const QString path = workingFile();
    if (path.isEmpty()) {
        ADD_FAILURE() << "no working file to save";
        return false;
    }
    // The bytes are read before the clock moves, so the comparison below cannot mistake the new
    // save for the old content. An unreadable file counts as empty.
    const QByteArray old = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // One unit past the idle time. An edit must be pending: if the file's bytes never change, the
    // wait below runs out and the result is false.
    m_clock.now += workspace::AUTOSAVE_IDLE_TIME + 1;
    // The saver checks once a second on its own timer.
    const bool saved = QTest::qWaitFor(
        [&] {
            // A cleared modified flag alone is not enough; the file on disk must also differ from
            // what it held before.
            if (app().stores().editor.modified())
                return false;
            QFile f(path);
            return f.open(QIODevice::ReadOnly) && f.readAll() != old;
        },
        5000);
    if (!saved)
        ADD_FAILURE() << "no auto-save: " << toasts().join(" | ").toStdString();
    return saved;
}

QString Program::workingFile() const
{
    const auto path = app().stores().editor.workingFilePath();
    return path ? QString::fromStdString(*path) : QString();
}

QImage Program::canvasImage() const
{
    settle();
    // A fixed pixel format lets images from separate grabs be compared channel by channel.
    return canvas().grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

void Program::settle(int rounds)
{
    // Handling one event may post another, so a single pass could leave a chain of work half done.
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void Program::clickOn(
    QWidget& widget, Qt::MouseButton button, Qt::KeyboardModifiers mods, std::optional<QPoint> at)
{
    // window() gives the top-level widget that holds this one, so a menu or dialog receives the
    // click in its own window and not in the program's.
    QWidget* top = widget.window();
    const QPoint inTop = widget.mapTo(top, at.value_or(widget.rect().center()));
    QTest::mouseMove(top->windowHandle(), inTop);
    QTest::mouseClick(top->windowHandle(), button, mods, inTop);
    QCoreApplication::processEvents();
}

void Program::doubleClickOn(QWidget& widget, std::optional<QPoint> at)
{
    QWidget* top = widget.window();
    const QPoint inTop = widget.mapTo(top, at.value_or(widget.rect().center()));
    QTest::mouseMove(top->windowHandle(), inTop);
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, inTop);
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, inTop);
    QCoreApplication::processEvents();
}

void Program::wheel(QPoint at, QPoint angleDelta, Qt::KeyboardModifiers mods)
{
    const QPoint inWin = inWindow(canvas(), at);
    // Only the angle delta is filled in; the pixel delta stays null, as with an ordinary wheel
    // mouse. The event carries both window and screen positions.
    QWheelEvent event(QPointF(inWin), QPointF(m_window->mapToGlobal(inWin)), QPoint(), angleDelta,
        Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_window->windowHandle(), &event);
    QCoreApplication::processEvents();
}

Qt::DropAction Program::dropOn(const QMimeData* data, QWidget& target)
{
    QWindow* window = target.window()->windowHandle();
    const QPointF at = target.mapTo(target.window(), target.rect().center());
    // The window hands these to the widget under the pointer, as the platform's own would.
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(window, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::MoveAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(window, &move);
    // A refused move ends the drag with a leave event, so the target can drop its hover state, and
    // no drop is sent. An example is a target that does not take the data's format.
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(window, &leave);
        return Qt::IgnoreAction;
    }
    QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(window, &drop);
    QCoreApplication::processEvents();
    // The result reads like that of a real drag: the action the target settled on, or IgnoreAction
    // when it did not accept the drop.
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

bool Program::chooseMenuItem(const QString& text)
{
    // The menu may already be open or may still be on its way, so polling for up to 3 seconds
    // starts only when none is there.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu
        && !QTest::qWaitFor(
            [&] { return menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 3000))
        return false;
    for (QAction* action : menu->actions()) {
        // The text must match exactly, including any "&" mnemonic. Disabled and hidden items are
        // passed over, and a later item with the same text can still be chosen.
        if (action->text() != text || !action->isEnabled() || !action->isVisible())
            continue;
        clickOn(*menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        settle();
        return true;
    }
    return false;
}

bool Program::answerMessageBox(const QString& button)
{
    QMessageBox* box = nullptr;
    const bool open = QTest::qWaitFor(
        [&] {
            // When several boxes are visible, the last one in the list is answered.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(top); b && b->isVisible())
                    box = b;
            return box != nullptr;
        },
        3000);
    if (!open)
        return false;
    for (QAbstractButton* b : box->buttons()) {
        if (b->text() == button) {
            clickOn(*b);
            settle();
            return true;
        }
    }
    return false;
}

Json readDocument(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Json();
    // Parsing runs without exceptions and marks bad input as discarded, which becomes null below.
    // An unreadable file gives null too, and shapesOf() turns null into an empty list.
    const Json doc = Json::parse(file.readAll().toStdString(), nullptr, false);
    return doc.is_discarded() ? Json() : doc;
}

std::vector<Json> shapesOf(const Json& node)
{
    std::vector<Json> found;
    if (!node.is_object() || !node.contains("children"))
        return found;
    for (const Json& child : node["children"]) {
        const std::string type = child.value("type", "");
        // Documents and pages are not reported themselves, but their children are still visited. A
        // Page holding a group with one rectangle gives the group, then the rectangle.
        if (type != "Doc" && type != "Page")
            found.push_back(child);
        for (Json& below : shapesOf(child))
            found.push_back(std::move(below));
    }
    return found;
}

double differingShare(const QImage& a, const QImage& b, int tolerance)
{
    // Images of different size count as wholly different. Refusing null images here also keeps the
    // division at the end from being by zero.
    if (a.size() != b.size() || a.isNull())
        return 1.0;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    qint64 differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int d
                = std::max({ std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                    std::abs(qBlue(p[col]) - qBlue(q[col])), std::abs(qAlpha(p[col]) - qAlpha(q[col])) });
            // The largest channel difference decides, alpha included. With a tolerance of 8, a
            // pixel off by 8 in one channel counts as equal and one off by 9 as differing.
            differing += d > tolerance;
        }
    }
    return double(differing) / double(qint64(x.width()) * x.height());
}

bool hasColor(const QImage& image, QColor color, int tolerance)
{
    const QImage x = image.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        // The tolerance includes its limits: red 200 with tolerance 8 accepts 192 to 208. The
        // alpha of `color` is ignored, but the pixel itself must be nearly opaque, so faint traces
        // do not match.
        for (int col = 0; col < x.width(); ++col)
            if (std::abs(qRed(p[col]) - color.red()) <= tolerance
                && std::abs(qGreen(p[col]) - color.green()) <= tolerance
                && std::abs(qBlue(p[col]) - color.blue()) <= tolerance && qAlpha(p[col]) > 200)
                return true;
    }
    return false;
}

void startChildApplication()
{
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so all of
    // these are static. The application object is never deleted.
    static int argc = 1;
    static char name[] = "brivo";
    static char* argv[] = { name, nullptr };
    static auto* application = new QApplication(argc, argv);
    (void)application;
    QCoreApplication::setApplicationName("app.brivo");
}

void tellParent(const char* who, const std::string& line)
{
    std::printf("%s: %s\n", who, line.c_str());
    // Output to a pipe is buffered, and the parent waits for this line while the child is still
    // running, so it must leave the buffer now.
    std::fflush(stdout);
}

} // namespace brivo::e2e
