// The whole program on its reopened working file of 10,000 shapes, as a person uses it:
// a freehand stroke of 500 points and a pan with the wheel. Each step is timed from the
// input event at the window to the painted frame of the canvas widget. The page is shown
// as it opens (fitted, every shape on screen) and at 100 %, where a few hundred are.
// The theme switch is timed from its key to the painted window.

#include "BenchRuns.h"
#include "app/core/App.h"
#include "app/core/CoreStores.h"
#include "app/core/StartApp.h"
#include "app/ui/kit/Toggle.h"
#include "app/ui/screen/Screen.h"
#include "engine/editor/Editor.h"
#include "engine/editor/PagePainter.h"
#include "engine/editor/tools/Handler.h"
#include "engine/model/shapes/Page.h"
#include "engine/view/CanvasWidget.h"
#include "host/HostCommands.h"
#include "host/MainWindow.h"
#include "tests/HostTestEnv.h"
#include "tests/e2e/LargeDocument.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>

namespace brivo {
namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "WorkingFileBench";
    static char* argv[] = { name, nullptr };
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: Qt must not be torn down among the static destructors.
    static auto* app = new QApplication(argc, argv);
    return *app;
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

// The program as `brivo` starts it, on a home whose working file it reopens.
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
        m_ok = e2e::makeWorkingFile(
            m_home.path() + "/Documents/Brivo/Drafts/Plans.brivo", e2e::largeDocumentText(10000));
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
        m_ok = m_ok && QTest::qWaitFor([this] { return opened(); }, 60000);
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
    Editor& editor() const { return *app::App::instance()->editor; }
    CanvasWidget& canvas() const { return *m_canvas; }
    QWindow* window() const { return m_window->windowHandle(); }
    QPoint inWindow(QPointF at) const { return m_canvas->mapTo(m_window.get(), at.toPoint()); }

    int frames() const { return m_frames.frames; }
    // Runs the event loop until the canvas has painted a frame after the
    // `before`th (by default a new one); false if it never does.
    bool waitForFrame(int before = -1)
    {
        if (before < 0)
            before = m_frames.frames;
        for (int round = 0; round < 50 && m_frames.frames == before; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        return m_frames.frames != before;
    }

    // The page as it opened (fitted), or at 100 % around its middle.
    void showAt(bool actualSize)
    {
        editor().fitToScreen();
        if (actualSize) {
            editor().setScale(1);
            editor().scrollCenterTo();
        }
        waitForFrame();
    }

private:
    bool opened() const
    {
        auto* app = app::App::instance();
        auto* canvas = m_window->findChild<CanvasWidget*>("canvas");
        return app && app->editor && app->editor->getCurrentPage()
            && app->editor->getCurrentPage()->children.size() >= 10000 && canvas && canvas->isVisible();
    }

    QTemporaryDir m_home;
    bool m_ok = false;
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

void BM_FreehandStrokePointToFrame(benchmark::State& state)
{
    Program& p = program();
    if (!p.ok()) {
        state.SkipWithError("the program did not open its working file");
        return;
    }
    p.showAt(state.range(0) == 1);
    auto* tool = p.canvas().window()->findChild<ui::kit::Toggle*>("tool-Freehand");
    if (!tool) {
        state.SkipWithError("no freehand tool in the toolbar");
        return;
    }
    const QPoint toolAt = tool->mapTo(tool->window(), tool->rect().center());
    QTest::mouseClick(p.window(), Qt::LeftButton, {}, toolAt);
    const QPointF centre = QRectF(p.canvas().rect()).center();
    const size_t before = p.editor().getCurrentPage()->children.size();
    QTest::mousePress(p.window(), Qt::LeftButton, {}, p.inWindow(centre));
    int point = 0;
    int missed = 0;
    for (auto _ : state) {
        // A spiral out from the middle, a few pixels a point, as a hand moves.
        const double a = point * 0.06, r = 20 + point * 0.6;
        ++point;
        QTest::mouseEvent(QTest::MouseMove, p.window(), Qt::NoButton, {},
            p.inWindow(centre + QPointF(r * std::cos(a), r * std::sin(a))));
        missed += !p.waitForFrame();
    }
    QTest::mouseRelease(p.window(), Qt::LeftButton, {}, p.inWindow(centre));
    p.waitForFrame();
    state.counters["missed_frames"] = missed;
    if (p.editor().getCurrentPage()->children.size() != before + 1)
        state.SkipWithError("the stroke made no shape");
    // The next run starts from the same page.
    p.editor().actions.undo();
}
BENCHMARK(BM_FreehandStrokePointToFrame)
    ->ArgName("actual_size")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(brivo::bench::iterations(500))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_WheelPanFrame(benchmark::State& state)
{
    Program& p = program();
    if (!p.ok()) {
        state.SkipWithError("the program did not open its working file");
        return;
    }
    p.showAt(state.range(0) == 1);
    const QPointF at = QRectF(p.canvas().rect()).center();
    int step = 0;
    int missed = 0;
    for (auto _ : state) {
        // Back and forth, 40 pixels a frame, as a touchpad scrolls.
        const int dx = (step++ / 50) % 2 ? 40 : -40;
        QWheelEvent wheel(at, p.canvas().mapToGlobal(at), QPoint(dx, 0), QPoint(dx * 3, 0), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&p.canvas(), &wheel);
        missed += !p.waitForFrame();
    }
    state.counters["missed_frames"] = missed;
}
BENCHMARK(BM_WheelPanFrame)
    ->ArgName("actual_size")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(brivo::bench::iterations(200))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ThemeSwitch(benchmark::State& state)
{
    Program& p = program();
    if (!p.ok()) {
        state.SkipWithError("the program did not open its working file");
        return;
    }
    p.showAt(false);
    p.canvas().setFocus();
    const bool dark = app::App::instance()->stores().settings.darkMode();
    int missed = 0;
    size_t recorded = 0;
    for (auto _ : state) {
        const int before = p.frames();
        QTest::keyClick(p.window(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        missed += !p.waitForFrame(before);
        recorded += p.editor().painterStats().recorded;
    }
    state.counters["missed_frames"] = missed;
    state.counters["recorded"] = double(recorded) / double(state.iterations());
    if (app::App::instance()->stores().settings.darkMode() == dark && state.iterations() % 2)
        state.SkipWithError("the key did not switch the theme");
}
BENCHMARK(BM_ThemeSwitch)
    ->Iterations(brivo::bench::iterations(20))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace brivo
