// Recording and replaying shapes: the editor's hot path is the replay.
#include "engine/render/Canvas.h"
#include "engine/render/CanvasElement.h"
#include "engine/render/MemoCanvas.h"
#include "engine/render/ThemeColorVariables.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace brivo;

namespace {

void ensureApplication()
{
    static int argc = 1;
    static char arg0[] = "RenderBench";
    static char* argv[] = { arg0, nullptr };
    // Never destroyed: a static one would outlive Qt's own teardown and crash at exit.
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

struct Screen {
    Screen()
        : element(1920, 1080)
        , canvas(element)
    {
        canvas.colorVariables = ThemeColorVariables::light();
    }
    RasterElement element;
    Canvas canvas;
};

// Shapes on a grid that covers the screen.
std::pair<double, double> cell(int i, int columns, double size)
{
    return { (i % columns) * size, (i / columns % columns) * size };
}

void recordHandDrawnRect(MemoCanvas& memo, Canvas& canvas, int i)
{
    auto [x, y] = cell(i, 100, 19.2);
    memo.clear();
    memo.setCanvas(&canvas);
    memo.roughness = 1;
    memo.fillStyle = "hachure";
    memo.fillColor = "$red9";
    memo.strokeColor = "$blue10";
    memo.rect(x + 2, y + 2, x + 17, y + 12, 1000 + i);
}

// The hand-drawn figures of a page as its shapes record them: boxes (round
// rectangles with square corners), ellipses, lines and elbow connectors of
// 20 to 120 units, roughness 1 to 2, filled with hatch, cross-hatch or solid.
void recordHandDrawnShape(MemoCanvas& memo, Canvas& canvas, int i)
{
    const double x = (i * 97) % 1800, y = (i * 61) % 960;
    const double w = 20 + (i * 37) % 100, h = 20 + (i * 53) % 100;
    const char* fills[] = { "hachure", "cross-hatch", "solid" };
    memo.clear();
    memo.setCanvas(&canvas);
    memo.roughness = 1 + (i % 3) * 0.5;
    memo.fillStyle = fills[i % 3];
    memo.fillColor = "$blue4";
    memo.strokeColor = "$foreground";
    const double seed = 1000 + i;
    switch (i % 5) {
    case 0:
    case 4:
        memo.roundRect(x, y, x + w, y + h, Radii(0), seed);
        break;
    case 1:
        memo.ellipse(x, y, x + w, y + h, seed);
        break;
    case 2:
        memo.line(x, y, x + w, y + h, seed);
        break;
    default:
        memo.polyline({ { x, y }, { x + w, y }, { x + w, y + h } }, seed);
    }
}

using Recorder = void (*)(MemoCanvas&, Canvas&, int);

void recordAll(benchmark::State& state, Recorder record)
{
    ensureApplication();
    Screen screen;
    std::vector<MemoCanvas> memos(state.range(0));
    for (auto _ : state)
        for (int i = 0; i < state.range(0); ++i)
            record(memos[i], screen.canvas, i);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void recordAndReplayAll(benchmark::State& state, Recorder record)
{
    ensureApplication();
    Screen screen;
    std::vector<MemoCanvas> memos(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i)
            record(memos[i], screen.canvas, i);
        for (const MemoCanvas& memo : memos)
            memo.draw(screen.canvas);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RecordHandDrawnRects(benchmark::State& state)
{
    recordAll(state, recordHandDrawnRect);
}
BENCHMARK(BM_RecordHandDrawnRects)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ReplayHandDrawnRects(benchmark::State& state)
{
    ensureApplication();
    Screen screen;
    std::vector<MemoCanvas> memos(state.range(0));
    for (int i = 0; i < state.range(0); ++i)
        recordHandDrawnRect(memos[i], screen.canvas, i);
    for (auto _ : state)
        for (const MemoCanvas& memo : memos)
            memo.draw(screen.canvas);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReplayHandDrawnRects)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RecordAndReplayHandDrawnRects(benchmark::State& state)
{
    recordAndReplayAll(state, recordHandDrawnRect);
}
BENCHMARK(BM_RecordAndReplayHandDrawnRects)->Arg(10000)->Unit(benchmark::kMillisecond);

// Generating the figures: what a first drawing pays before it paints.
void BM_RecordHandDrawnShapes(benchmark::State& state)
{
    recordAll(state, recordHandDrawnShape);
}
BENCHMARK(BM_RecordHandDrawnShapes)->Arg(1000)->Unit(benchmark::kMillisecond);

// Generating and painting each figure once, as a first drawing does.
void BM_RecordAndReplayHandDrawnShapes(benchmark::State& state)
{
    recordAndReplayAll(state, recordHandDrawnShape);
}
BENCHMARK(BM_RecordAndReplayHandDrawnShapes)->Arg(1000)->Unit(benchmark::kMillisecond);

// 100,000 plain shapes of the usual kinds (box, ellipse, line, polygon),
// each with its own recording, replayed onto a 1920 x 1080 image.
void BM_ReplayShapes(benchmark::State& state)
{
    ensureApplication();
    Screen screen;
    std::vector<MemoCanvas> memos(state.range(0));
    for (int i = 0; i < state.range(0); ++i) {
        auto [x, y] = cell(i, 316, 6.1);
        MemoCanvas& m = memos[i];
        m.setCanvas(&screen.canvas);
        m.fillColor = i % 3 ? "$blue4" : "$green9";
        m.strokeColor = "$foreground";
        switch (i % 4) {
        case 0:
            m.rect(x, y, x + 5, y + 5, i);
            break;
        case 1:
            m.ellipse(x, y, x + 5, y + 5, i);
            break;
        case 2:
            m.line(x, y, x + 5, y + 5, i);
            break;
        default:
            m.polygon({ { x, y + 5 }, { x + 2.5, y }, { x + 5, y + 5 } }, i);
        }
    }
    for (auto _ : state)
        for (const MemoCanvas& memo : memos) {
            screen.canvas.save();
            memo.draw(screen.canvas);
            screen.canvas.restore();
        }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReplayShapes)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
