#pragma once

// The whole program as a person starts it, inside the test process: the host's own context,
// its main window and services, the application and its screen, over a temporary home
// folder. A program can be closed and a new one started on the same home.

#include "../ui/UiTestApp.h"
#include "app/core/App.h"
#include "app/core/StartApp.h"
#include "engine/model/core.h"
#include "host/HostBridge.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>

class QMimeData;
class QWidget;

namespace brivo {
class CanvasWidget;
class Editor;
class Page;
} // namespace brivo

namespace brivo::host {
class EventHub;
class MainWindow;
class QuitSignals;
} // namespace brivo::host

namespace brivo::ui {
class AppRoot;
class EditorPane;
} // namespace brivo::ui

namespace brivo::e2e {

// The home folder of every start within one test; HOME and XDG_* point into it.
class Home {
public:
    Home();
    // An existing home folder, kept after the test; a child process works in its parent's.
    explicit Home(const QString& existing);
    QString path() const { return m_dir ? m_dir->path() : m_existing; }
    QString workspace() const { return path() + "/Documents/Brivo"; }
    QString drafts() const { return workspace() + "/Drafts"; }
    QString trash() const { return workspace() + "/.trash"; }
    QString downloads() const { return path() + "/Downloads"; }

private:
    void useAsHome() const;

    std::optional<QTemporaryDir> m_dir;
    QString m_existing;
};

// What the auto-saver reads as the time; a test moves it on instead of waiting.
struct TestClock {
    qint64 now = 1'800'000'000'000;
};

class Program : ui::testing::AppReady {
public:
    Program(Home& home, TestClock& clock);
    ~Program();

    // Starts and waits until the editor exists and the screen is shown.
    [[nodiscard]] bool start();
    // "New File" in the folder header, as on a first start; waits for the editor.
    // Waits until the folder view shows with its folder set, as after a start or Back.
    [[nodiscard]] bool waitForFolderView();
    [[nodiscard]] bool openNewFile();
    // SIGTERM and SIGHUP from now on ask the program to quit, as they do in `brivo`.
    void catchQuitSignals();
    // Closes the window as its close button would: the document is saved first.
    [[nodiscard]] bool close();

    host::MainWindow& window() const { return *m_window; }
    app::App& app() const;
    Editor& editor() const;
    Page& page() const;
    ui::AppRoot& root() const;
    ui::EditorPane& pane() const;
    CanvasWidget& canvas() const;
    // The exit code the program asked the host for, once it did.
    std::optional<int> exitCode() const { return m_exitCode; }
    QStringList toasts() const;
    // The description lines of the toasts, in the same order.
    QStringList toastDescriptions() const;

    // A widget of the window by its object name, of type T.
    template <typename T> T* find(const QString& name) const { return findIn<T>(name); }

    // Pointer input on the canvas, in its widget coordinates.
    void press(QPoint at, Qt::KeyboardModifiers mods = {});
    // Buttons pressed before stay pressed.
    void moveTo(QPoint at, Qt::KeyboardModifiers mods = {});
    void release(QPoint at, Qt::KeyboardModifiers mods = {});
    void click(QPoint at, Qt::KeyboardModifiers mods = {});
    // A drag in `steps` moves along the straight line.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}, int steps = 4);
    // A click in the middle of a widget of the window.
    void clickWidget(QWidget& widget, Qt::KeyboardModifiers mods = {});
    // A key, or typed text, as the focused widget of the window receives it.
    void key(Qt::Key key, Qt::KeyboardModifiers mods = {});
    void type(const QString& text);
    // Clicks a tool of the toolbar by its id ("Rectangle", "Select", …).
    [[nodiscard]] bool chooseTool(const QString& id);

    // Lets the idle time pass on the clock and waits for the auto-saver's check to write.
    [[nodiscard]] bool waitForAutoSave();
    // The working file's path, empty while none is open.
    QString workingFile() const;
    // The canvas as drawn now.
    QImage canvasImage() const;
    // Lets queued work and posted events run.
    static void settle(int rounds = 5);

    // Pointer input on any widget, popups and dialogs included, through the window it is
    // shown in; `at` is in the widget's coordinates, its middle when left out.
    void clickOn(QWidget& widget, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {},
        std::optional<QPoint> at = std::nullopt);
    void doubleClickOn(QWidget& widget, std::optional<QPoint> at = std::nullopt);
    // A wheel turn over the canvas; 120 is one notch.
    void wheel(QPoint at, QPoint angleDelta, Qt::KeyboardModifiers mods = {});
    // What the window system does with a drag the program started: the data is carried
    // over the window and dropped on whatever is under the pointer at `target`.
    Qt::DropAction dropOn(const QMimeData* data, QWidget& target);
    // Clicks the item of an open menu by its text; false when there is none to click.
    [[nodiscard]] bool chooseMenuItem(const QString& text);
    // Answers the open message box by the text of one of its buttons.
    [[nodiscard]] bool answerMessageBox(const QString& button);

private:
    template <typename T> T* findIn(const QString& name) const;
    QPoint inWindow(const QWidget& widget, QPoint at) const;
    QWidget* findWidget(const QString& name) const;

    Home& m_home;
    TestClock& m_clock;
    std::unique_ptr<host::HostBridge> m_bridge;
    std::shared_ptr<host::EventHub> m_hub;
    std::unique_ptr<host::QuitSignals> m_quitSignals;
    std::unique_ptr<host::MainWindow> m_window;
    std::shared_ptr<app::Started> m_started;
    std::optional<int> m_exitCode;
};

template <typename T> T* Program::findIn(const QString& name) const
{
    return qobject_cast<T*>(findWidget(name));
}

// The document text of a ".brivo" file on disk, parsed; null when it does not parse.
Json readDocument(const QString& path);
// Every shape below `node` (depth first), documents and pages left out.
std::vector<Json> shapesOf(const Json& node);
// The share of pixels whose channels differ by more than `tolerance`, 0…1.
double differingShare(const QImage& a, const QImage& b, int tolerance);
// Whether `image` holds a pixel within `tolerance` of `color` in every channel.
bool hasColor(const QImage& image, QColor color, int tolerance = 8);

// In a test program started as a child by another test: the program's own application
// object, made once (the fonts are registered once, by the program, as when it runs alone).
void startChildApplication();
// A line for the parent test, which reads the child's output: "<who>: <line>".
void tellParent(const char* who, const std::string& line);

} // namespace brivo::e2e
