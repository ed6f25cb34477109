// What a person does to many shapes at once, in the whole program on a page of rectangles in a
// grid (one in ten labelled), every shape selected: each gesture is given as the menu and keys
// give it (a command of the application object, or pointer input at the window) and timed from
// that input to the painted window. Undo and redo of each edit are timed the same way. The page
// is shown fitted, as it opens.

#include "BenchRuns.h"
#include "app/core/App.h"
#include "app/core/CommandManager.h"
#include "app/core/StartApp.h"
#include "app/ui/screen/Screen.h"
#include "engine/editor/Editor.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"
#include "engine/view/CanvasWidget.h"
#include "engine/view/DiagramEditorComposite.h"
#include "engine/view/RichTextSurface.h"
#include "engine/view/TextInplaceEditor.h"
#include "host/HostCommands.h"
#include "host/MainWindow.h"
#include "tests/HostTestEnv.h"
#include "tests/e2e/LargeDocument.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

namespace brivo {
namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "GesturesBench";
    static char* argv[] = { name, nullptr };
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: Qt must not be torn down among the static destructors.
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// `shapes` rectangles of 40 x 30 in a grid about as wide as it is high, one in ten labelled.
std::string gridDocumentText(int shapes)
{
    installDocumentFormat();
    std::shared_ptr<Doc> doc = newDocument();
    auto& page = doc->children.front();
    const int columns = int(std::ceil(std::sqrt(shapes * 0.75)));
    for (int i = 0; i < shapes; ++i) {
        auto box = std::make_shared<Rectangle>();
        if (i % 10 == 0)
            box->text = convertStringToTextNode("box " + std::to_string(i));
        box->id = "r" + std::to_string(i);
        box->left = (i % columns) * 60.0;
        box->top = (i / columns) * 45.0;
        box->width = 40;
        box->height = 30;
        box->parent = page.get();
        page->children.push_back(box);
    }
    return documentText(*doc);
}

// Counts the frames the canvas paints.
struct FrameCounter : QObject {
    int frames = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        frames += event->type() == QEvent::Paint;
        return false;
    }
};

// The program as `brivo` starts it, on a home whose working file it reopens; documents of
// other sizes are opened as a person opens a file.
class Program {
public:
    Program()
    {
        application();
        testing::useTemporaryHome(m_home.path());
        // The program lives until the process ends; its home goes with it.
        static const QString home = m_home.path();
        std::atexit([] { QDir(home).removeRecursively(); });
        QCoreApplication::setApplicationName("app.brivo");
        m_ok = e2e::makeWorkingFile(fileOf(10000), gridDocumentText(10000));
        const host::AppContext context = host::createContext();
        host::WindowConfig config;
        for (const host::WindowConfig& w : context.config.windows)
            if (w.label == "main")
                config = w;
        m_window = std::make_unique<host::MainWindow>(config);
        m_window->resize(1280, 800);
        host::registerHostServices(m_bridge, context, m_window.get(), testing::stayingOptions());
        m_bridge.setCommandHandler(&host::handle_host_command);
        if (auto capability = context.capability)
            m_bridge.setPermissionCheck([capability](const std::string& label, const std::string& fullName) {
                return capability->checkCommand(label, fullName);
            });
        app::StartOptions options = ui::screenStartOptions(m_bridge, *m_window);
        options.checkForUpdates = false;
        m_started = app::startApp(m_bridge, m_window.get(), std::move(options));
        m_window->show();
        m_ok = m_ok && QTest::qWaitFor([this] { return shapes() == 10000 && canvasShown(); }, 120000);
        if (m_ok) {
            m_canvas = m_window->findChild<CanvasWidget*>("canvas");
            m_canvas->installEventFilter(&m_frames);
            m_window->activateWindow();
            QCoreApplication::processEvents();
        }
    }
    ~Program()
    {
        m_started.reset();
        m_window.reset();
    }

    bool ok() const { return m_ok; }
    app::App& app() const { return *app::App::instance(); }
    Editor& editor() const { return *app().editor; }
    Page& page() const { return *editor().getCurrentPage(); }
    CanvasWidget& canvas() const { return *m_canvas; }
    QWindow* window() const { return m_window->windowHandle(); }
    size_t undoSteps() const { return editor().transform.undoHistory.size(); }

    // The document of `n` shapes opened, fitted and nothing selected; false if it never opens.
    bool show(int n)
    {
        if (!m_ok)
            return false;
        if (m_size != n || shapes() != size_t(n)) {
            const QString path = fileOf(n);
            if (!QFile::exists(path)) {
                QFile file(path);
                const std::string text = gridDocumentText(n);
                if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size()))
                    return false;
            }
            if (!command("file:open", { { "filePath", path.toStdString() } }))
                return false;
            if (!QTest::qWaitFor([&] { return shapes() == size_t(n); }, 300000))
                return false;
            m_size = n;
        }
        editor().activateHandler("Select");
        editor().selection.deselectAll();
        editor().fitToScreen();
        settle();
        return true;
    }

    // Runs a command as the menu and keys do and waits for its answer; false when it fails.
    bool command(const std::string& id, const Json& args = Json::object())
    {
        std::optional<app::Outcome> result;
        app().commands.execute(id, args, [&](app::Outcome o) { result = o; });
        while (!result)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
        return result->ok();
    }

    // Runs the event loop until the canvas has painted after the `before`th frame. A step
    // that may change no pixel (`orIdle`) also ends when nothing is left to do; any other
    // gives up after ten seconds.
    void waitForFrame(int before, bool orIdle = false)
    {
        QAbstractEventDispatcher* events = QAbstractEventDispatcher::instance();
        QCoreApplication::sendPostedEvents();
        if (orIdle) {
            while (m_frames.frames == before && events->processEvents(QEventLoop::AllEvents)) { }
            return;
        }
        QTimer wake;
        wake.start(5);
        QElapsedTimer waited;
        waited.start();
        while (m_frames.frames == before && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }
    int frames() const { return m_frames.frames; }
    // A command, to its painted window.
    void commandToFrame(const std::string& id)
    {
        const int before = frames();
        command(id);
        waitForFrame(before);
    }
    // Lets queued work and posted events run to the end.
    void settle()
    {
        QAbstractEventDispatcher* events = QAbstractEventDispatcher::instance();
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            while (events->processEvents(QEventLoop::AllEvents)) { }
        }
    }

    // A document point in the window's coordinates.
    QPoint inWindow(Point at) const
    {
        const Canvas& c = editor().canvas;
        const QPointF local((at[0] + c.origin[0]) * c.scale, (at[1] + c.origin[1]) * c.scale);
        return m_canvas->mapTo(m_window.get(), local.toPoint());
    }
    QPoint canvasInWindow(QPoint at) const { return m_canvas->mapTo(m_window.get(), at); }
    // Pointer input at the window, to its painted frame.
    void mouse(QTest::MouseAction action, QPoint at)
    {
        const int before = frames();
        if (action == QTest::MouseMove)
            QTest::mouseEvent(action, window(), Qt::NoButton, {}, at);
        else
            QTest::mouseEvent(action, window(), Qt::LeftButton, {}, at);
        // A press or a release may change no pixel.
        waitForFrame(before, action != QTest::MouseMove);
    }

private:
    size_t shapes() const
    {
        auto* app = app::App::instance();
        return app && app->editor && app->editor->getCurrentPage() ? app->editor->getCurrentPage()->children.size()
                                                                   : 0;
    }
    bool canvasShown() const
    {
        auto* canvas = m_window->findChild<CanvasWidget*>("canvas");
        return canvas && canvas->isVisible();
    }
    QString fileOf(int n) const
    {
        return m_home.path() + "/Documents/Brivo/Drafts/Grid " + QString::number(n) + ".brivo";
    }

    QTemporaryDir m_home;
    bool m_ok = false;
    int m_size = 10000;
    host::HostBridge m_bridge;
    std::unique_ptr<host::MainWindow> m_window;
    std::shared_ptr<app::Started> m_started;
    CanvasWidget* m_canvas = nullptr;
    FrameCounter m_frames;
};

Program& program()
{
    static Program* p = new Program;
    return *p;
}

double secondsOf(const std::function<void()>& step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

enum Phase { Do, Undo, Redo };

// A gesture on the whole selection: what comes before it (untimed), the gesture itself, and
// whether it makes an undo step.
struct Gesture {
    std::function<void(Program&)> before;
    std::function<void(Program&)> act;
};

void selectAll(Program& p)
{
    p.commandToFrame("edit:select-all");
}

// Times the gesture, its undo or its redo; every iteration starts from the page as it opened.
void runGesture(benchmark::State& state, const Gesture& gesture)
{
    Program& p = program();
    const int n = int(state.range(0));
    const auto phase = Phase(state.range(1));
    if (!p.show(n)) {
        state.SkipWithError("the program did not open the document");
        return;
    }
    const size_t base = p.undoSteps();
    size_t steps = 0, selected = 0;
    for (auto _ : state) {
        if (gesture.before)
            gesture.before(p);
        double seconds = 0;
        if (phase == Do)
            seconds = secondsOf([&] { gesture.act(p); });
        else
            gesture.act(p);
        steps = p.undoSteps() - base;
        selected = p.editor().selection.getShapes().size();
        if (phase == Undo)
            seconds = secondsOf([&] { p.commandToFrame("edit:undo"); });
        else if (phase == Redo) {
            p.commandToFrame("edit:undo");
            seconds = secondsOf([&] { p.commandToFrame("edit:redo"); });
        }
        state.SetIterationTime(seconds);
        // Back to the page as it opened.
        while (p.undoSteps() > base)
            p.editor().actions.undo();
        p.editor().selection.deselectAll();
        p.settle();
    }
    state.counters["undo_steps"] = double(steps);
    state.counters["selected"] = double(selected);
    if (p.page().children.size() != size_t(n))
        state.SkipWithError("the page did not come back to its shapes");
}

// Every gesture at both sizes; the edits also as undo (phase 1) and redo (phase 2). The large
// page gets one iteration: what is slow there is slow by seconds.
// A run that only shows the gestures end well (the test stages) takes smaller pages.
int shapesFor(int n)
{
    return bench::smokeRun() ? n / 50 : n;
}
void sizes(benchmark::internal::Benchmark* b, int n, bool undoable)
{
    b->ArgNames({ "shapes", "phase" });
    for (int phase = Do; phase <= (undoable ? Redo : Do); ++phase)
        b->Args({ shapesFor(n), phase });
    b->Iterations(bench::iterations(n > 10000 ? 1 : 3))->UseManualTime()->Unit(benchmark::kMillisecond);
}
void edits(benchmark::internal::Benchmark* b) { sizes(b, 10000, true); }
void views(benchmark::internal::Benchmark* b) { sizes(b, 10000, false); }
void largeEdits(benchmark::internal::Benchmark* b) { sizes(b, 100000, true); }
void largeViews(benchmark::internal::Benchmark* b) { sizes(b, 100000, false); }

void BM_SelectAll(benchmark::State& state) { runGesture(state, { nullptr, selectAll }); }
BENCHMARK(BM_SelectAll)->Apply(views);
BENCHMARK(BM_SelectAll)->Apply(largeViews);

void BM_Delete(benchmark::State& state)
{
    runGesture(state, { selectAll, [](Program& p) { p.commandToFrame("edit:delete"); } });
}
BENCHMARK(BM_Delete)->Apply(edits);
BENCHMARK(BM_Delete)->Apply(largeEdits);

void BM_Group(benchmark::State& state)
{
    runGesture(state, { selectAll, [](Program& p) { p.commandToFrame("shape:group"); } });
}
BENCHMARK(BM_Group)->Apply(edits);
BENCHMARK(BM_Group)->Apply(largeEdits);

void BM_Ungroup(benchmark::State& state)
{
    runGesture(state,
        { [](Program& p) {
             selectAll(p);
             p.commandToFrame("shape:group");
             selectAll(p);
         },
            [](Program& p) { p.commandToFrame("shape:ungroup"); } });
}
BENCHMARK(BM_Ungroup)->Apply(edits);
BENCHMARK(BM_Ungroup)->Apply(largeEdits);

void BM_Nudge(benchmark::State& state)
{
    runGesture(state, { selectAll, [](Program& p) { p.commandToFrame("shape:move-right-1px"); } });
}
BENCHMARK(BM_Nudge)->Apply(edits);
BENCHMARK(BM_Nudge)->Apply(largeEdits);

void BM_AlignLeft(benchmark::State& state)
{
    runGesture(state, { selectAll, [](Program& p) { p.commandToFrame("align:align-left"); } });
}
BENCHMARK(BM_AlignLeft)->Apply(edits);
BENCHMARK(BM_AlignLeft)->Apply(largeEdits);

void BM_Duplicate(benchmark::State& state)
{
    runGesture(state, { selectAll, [](Program& p) { p.commandToFrame("edit:duplicate"); } });
}
BENCHMARK(BM_Duplicate)->Apply(edits);
BENCHMARK(BM_Duplicate)->Apply(largeEdits);

void BM_CopyPaste(benchmark::State& state)
{
    runGesture(state, { selectAll, [](Program& p) {
                           p.command("edit:copy");
                           p.commandToFrame("edit:paste");
                       } });
}
BENCHMARK(BM_CopyPaste)->Apply(edits);
BENCHMARK(BM_CopyPaste)->Apply(largeEdits);

// A shape in the middle of the page shown at 100 % around it, in the window's coordinates:
// a grab there is a grab of a shape however many there are, away from the selection's handles.
QPoint grabPoint(Program& p)
{
    const Shape& grabbed = static_cast<const Shape&>(*p.page().children[p.page().children.size() / 2]);
    const Point centre { grabbed.left + grabbed.width / 2, grabbed.top + grabbed.height / 2 };
    p.editor().setScale(1);
    p.editor().scrollCenterTo(centre);
    p.settle();
    return p.inWindow(centre);
}

// A drag of the whole selection by a shape in four steps of 8 pixels.
void dragSelection(Program& p, int steps)
{
    const QPoint from = grabPoint(p);
    p.mouse(QTest::MousePress, from);
    for (int i = 1; i <= steps; ++i)
        p.mouse(QTest::MouseMove, from + QPoint(8 * i, 8 * i));
    p.mouse(QTest::MouseRelease, from + QPoint(8 * steps, 8 * steps));
}

// The drag's undo and redo.
void BM_DragMove(benchmark::State& state) { runGesture(state, { selectAll, [](Program& p) { dragSelection(p, 4); } }); }
BENCHMARK(BM_DragMove)->Apply(edits);
BENCHMARK(BM_DragMove)->Apply(largeEdits);

// One pointer move of a drag of the whole selection, to its frame, at 100 %.
void BM_DragMoveStep(benchmark::State& state)
{
    Program& p = program();
    const int n = int(state.range(0));
    if (!p.show(n)) {
        state.SkipWithError("the program did not open the document");
        return;
    }
    const size_t base = p.undoSteps();
    selectAll(p);
    const QPoint from = grabPoint(p);
    p.mouse(QTest::MousePress, from);
    // Past the drag threshold first: the moves timed are moves of the shapes.
    const int before = p.frames();
    p.mouse(QTest::MouseMove, from + QPoint(10, 10));
    if (p.frames() == before) {
        p.mouse(QTest::MouseRelease, from + QPoint(10, 10));
        state.SkipWithError("the drag painted nothing");
        return;
    }
    // Every step lands somewhere new (the first one too: a move to where the pointer is
    // changes no pixel and would wait for a frame that never comes).
    int step = 0;
    const auto stepPoint = [&] { return from + QPoint(10 + 3 * (step % 40 + 1), 10 + 2 * (step % 40 + 1)); };
    for (auto _ : state) {
        const QPoint at = stepPoint();
        ++step;
        state.SetIterationTime(secondsOf([&] { p.mouse(QTest::MouseMove, at); }));
    }
    --step;
    p.mouse(QTest::MouseRelease, stepPoint());
    while (p.undoSteps() > base)
        p.editor().actions.undo();
    p.editor().selection.deselectAll();
    p.settle();
}
BENCHMARK(BM_DragMoveStep)
    ->ArgName("shapes")
    ->Arg(shapesFor(10000))
    ->Arg(shapesFor(100000))
    ->Iterations(bench::iterations(10))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A rubber band from the canvas's top left corner to its bottom right, in four moves,
// released: over every shape the window shows. The page's top left corner is shown a little
// inside the canvas's, so the band starts beside the shapes (a page of 100,000 does not fit
// the window even at the least zoom, and its corner would grab a shape).
void BM_RubberBand(benchmark::State& state)
{
    runGesture(state, { [](Program& p) {
                           p.editor().fitToScreen(0.9);
                           const double margin = 30 / p.editor().canvas.scale;
                           p.editor().setOrigin(margin, margin);
                           p.settle();
                       },
                           [](Program& p) {
                           const QRect area = p.canvas().rect().adjusted(3, 3, -3, -3);
                           p.mouse(QTest::MousePress, p.canvasInWindow(area.topLeft()));
                           for (int i = 1; i <= 4; ++i)
                               p.mouse(QTest::MouseMove,
                                   p.canvasInWindow(area.topLeft()
                                       + QPoint(area.width() * i / 4, area.height() * i / 4)));
                           p.mouse(QTest::MouseRelease, p.canvasInWindow(area.bottomRight()));
                       } });
}
BENCHMARK(BM_RubberBand)->Apply(views);
BENCHMARK(BM_RubberBand)->Apply(largeViews);

} // namespace
} // namespace brivo

namespace brivo {
namespace {

// About 5 MB of plain text in lines of some 100 bytes, as a long log or a book is pasted.
QString longText()
{
    static const char* const words[] = { "diagram", "board", "shape", "arrow", "note", "frame", "line",
        "text", "colour", "page", "sketch", "layout", "a", "of", "the" };
    std::string text;
    const size_t size = bench::smokeRun() ? 100000 : 5000000;
    text.reserve(size + 128);
    size_t line = 0, word = 0;
    while (text.size() < size) {
        text += words[(word * 7 + line) % 15];
        ++word;
        if (text.size() - line >= 96) {
            text += '\n';
            line = text.size();
        } else {
            text += ' ';
        }
    }
    return QString::fromStdString(text);
}

// The in-place text editor of the program's view.
TextInplaceEditor& inplaceEditor(Program& p)
{
    return p.canvas().window()->findChild<DiagramEditorComposite*>()->textInplaceEditor();
}

// The shape in the middle of the page opened for typing, at 100 % around it.
RichTextSurface& openMiddleShape(Program& p)
{
    const ShapePtr shape = asShapePtr(p.page().children[p.page().children.size() / 2]);
    p.editor().setScale(1);
    p.editor().scrollCenterTo(Point { shape->left + shape->width / 2, shape->top + shape->height / 2 });
    TextInplaceEditor& inplace = inplaceEditor(p);
    inplace.open(shape);
    p.settle();
    inplace.surface().setFocus();
    inplace.surface().selectAllText();
    p.settle();
    return inplace.surface();
}

// Ctrl+V of the long text into the open editor, to the painted window.
void pasteLongText(Program& p, RichTextSurface& surface)
{
    const int before = p.frames();
    QTest::keyClick(&surface, Qt::Key_V, Qt::ControlModifier);
    p.waitForFrame(before);
}

void closeEditor(Program& p)
{
    inplaceEditor(p).close();
    p.settle();
}

// Ctrl+V of 5 MB of text into a box being edited, to the painted window; each time into a
// box as the page opened.
void BM_PasteLongText(benchmark::State& state)
{
    Program& p = program();
    if (!p.show(shapesFor(10000))) {
        state.SkipWithError("the program did not open the document");
        return;
    }
    QGuiApplication::clipboard()->setText(longText());
    const size_t base = p.undoSteps();
    for (auto _ : state) {
        RichTextSurface& surface = openMiddleShape(p);
        state.SetIterationTime(secondsOf([&] { pasteLongText(p, surface); }));
        // The next opening starts from a short text, as the first did.
        surface.selectAllText();
        QTest::keyClick(&surface, Qt::Key_Delete);
        p.settle();
        closeEditor(p);
        if (p.undoSteps() == base)
            state.SkipWithError("the paste made no undo step");
        while (p.undoSteps() > base)
            p.editor().actions.undo();
        p.settle();
    }
}
BENCHMARK(BM_PasteLongText)->Iterations(bench::iterations(3))->UseManualTime()->Unit(benchmark::kMillisecond);

// With 5 MB of text in a box at the middle of the page and the page shown at 100 % around it
// (pasted as above: the editor is opened once, on a short text),
// each of these is timed from its input to the painted window: a zoom step of the menu (in
// and out in turn), a notch of the Ctrl wheel at the window's centre (in and out in turn) and
// a switch of the theme.
enum LongTextStep { ZoomStep, WheelNotch, ThemeSwitch };
void BM_LongTextView(benchmark::State& state)
{
    Program& p = program();
    if (!p.show(shapesFor(10000))) {
        state.SkipWithError("the program did not open the document");
        return;
    }
    QGuiApplication::clipboard()->setText(longText());
    const size_t base = p.undoSteps();
    pasteLongText(p, openMiddleShape(p));
    closeEditor(p);
    const auto step = LongTextStep(state.range(0));
    int turn = 0;
    for (auto _ : state) {
        const bool forth = turn++ % 2 == 0;
        state.SetIterationTime(secondsOf([&] {
            if (step == ZoomStep) {
                p.commandToFrame(forth ? "view:zoom-in" : "view:zoom-out");
            } else if (step == ThemeSwitch) {
                p.commandToFrame("view:dark-mode");
            } else {
                const int before = p.frames();
                const QPointF at = QRectF(p.canvas().rect()).center();
                QWheelEvent wheel(at, p.canvas().mapToGlobal(at), {}, QPoint(0, forth ? 120 : -120),
                    Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(&p.canvas(), &wheel);
                p.waitForFrame(before);
            }
        }));
    }
    if (step == ThemeSwitch && turn % 2 == 1)
        p.command("view:dark-mode");
    while (p.undoSteps() > base)
        p.editor().actions.undo();
    p.settle();
}
BENCHMARK(BM_LongTextView)
    ->ArgName("step")
    ->DenseRange(ZoomStep, ThemeSwitch)
    ->Iterations(bench::iterations(6))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace brivo
