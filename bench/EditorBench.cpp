// The editor's frame costs on large pages: panning (in the editor alone and
// in a shown canvas widget), repainting everything, hit-testing and opening
// a page up to its first frame.

#include "BenchApp.h"
#include "BenchRuns.h"
#include "PaintWait.h"
#include "engine/editor/Editor.h"
#include "engine/editor/PagePainter.h"
#include "engine/model/JsonWriter.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Ellipse.h"
#include "engine/model/shapes/Line.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"
#include "engine/model/shapes/Text.h"
#include "engine/view/CanvasWidget.h"
#include "tests/e2e/LargeDocument.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <random>

namespace {

using namespace brivo;

void ensureApplication()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets: the pan benchmark shows a canvas widget.
    bench::application<QApplication>("EditorBench");
}

// n shapes, rectangles, ellipses, texts, lines and connectors, one in ten
// hand-drawn, as densely as 100,000 in a 20,000 x 20,000 area: a view meets
// as many shapes on any page.
Json mixedPage(int n)
{
    installDocumentFormat();
    auto doc = newDocument();
    auto& page = doc->children.front();
    std::mt19937 random(7);
    std::uniform_real_distribution<double> at(0, 20000 * std::sqrt(n / 100000.0)), size(20, 120);
    for (int i = 0; i < n; ++i) {
        ShapePtr shape;
        const double x = at(random), y = at(random), w = size(random), h = size(random);
        switch (i % 5) {
        case 0:
            shape = std::make_shared<Rectangle>();
            break;
        case 1:
            shape = std::make_shared<Ellipse>();
            break;
        case 2: {
            auto text = std::make_shared<Text>();
            text->text = convertStringToTextNode("note " + std::to_string(i));
            shape = text;
            break;
        }
        case 3: {
            auto line = std::make_shared<Line>();
            line->path = { { x, y }, { x + w, y + h } };
            shape = line;
            break;
        }
        default: {
            auto c = std::make_shared<Connector>();
            c->path = { { x, y }, { x + w, y }, { x + w, y + h } };
            shape = c;
        }
        }
        shape->left = x;
        shape->top = y;
        shape->width = w;
        shape->height = h;
        if (i % 10 == 0) {
            shape->roughness = 1.5;
            shape->fillStyle = "hachure";
        }
        shape->parent = page.get();
        page->children.push_back(shape);
    }
    return doc->toJSON(true);
}

// n hand-drawn hachured rectangles filling a 1920 x 1080 view.
Json handDrawnGrid(int n)
{
    installDocumentFormat();
    auto doc = newDocument();
    auto& page = doc->children.front();
    const int columns = 125;
    for (int i = 0; i < n; ++i) {
        auto r = std::make_shared<Rectangle>();
        r->left = (i % columns) * 15.36 + 2;
        r->top = (i / columns) * 13.5 + 2;
        r->width = 11;
        r->height = 9;
        r->roughness = 1;
        r->fillStyle = "hachure";
        r->fillColor = "$blue9";
        r->parent = page.get();
        page->children.push_back(r);
    }
    Json json = doc->toJSON(true);
    json["children"][0]["pageOrigin"] = Json::array({ 0, 0 });
    return json;
}

struct Scene {
    Json json;
    std::unique_ptr<Editor> editor;
};

Scene& mixedScene(int n)
{
    // Never destroyed, as the application is not: see canvasScene.
    static auto& scenes = *new std::map<int, Scene>;
    Scene& scene = scenes[n];
    if (!scene.editor) {
        ensureApplication();
        scene.json = mixedPage(n);
        scene.editor = std::make_unique<Editor>();
        scene.editor->setSize(1920, 1080);
        scene.editor->loadFromJSON(scene.json);
        scene.editor->setOrigin(-9000, -9000);
    }
    return scene;
}

void BM_EditorPanFrame(benchmark::State& state)
{
    Editor& editor = *mixedScene(int(state.range(0))).editor;
    // Kept from run to run: a run of some other count than 200 frames would
    // leave the view elsewhere, and the next would pan over other shapes.
    static int step = 0;
    size_t drawn = 0;
    for (auto _ : state) {
        // Back and forth across the page, 50 pixels a frame.
        editor.moveOrigin((step++ / 100) % 2 ? 50 : -50, 0);
        drawn += editor.painterStats().drawn;
    }
    state.counters["drawn"] = double(drawn) / double(state.iterations());
}
BENCHMARK(BM_EditorPanFrame)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(brivo::bench::repetitions(3))
    ->ReportAggregatesOnly();

using bench::PaintCounter;
using bench::waitForPaint;

// A canvas shown at 1920 x 1080 on a page of n shapes, one per size.
struct CanvasScene {
    std::unique_ptr<QWidget> holder;
    CanvasWidget* canvas = nullptr;
    PaintCounter counter;
    int row = 0;
};

CanvasScene& canvasScene(int n)
{
    // Never destroyed, as the application is not: the exit handlers run after
    // the platform's statics are gone, and a shown widget torn down there
    // writes into freed memory.
    static auto& scenes = *new std::map<int, CanvasScene>;
    CanvasScene& scene = scenes[n];
    if (!scene.holder) {
        ensureApplication();
        // Only one page is kept alive at a time: a million shapes take a lot of memory.
        for (auto& [size, other] : scenes) {
            if (size != n)
                other.holder.reset();
        }
        scene.holder = std::make_unique<QWidget>();
        scene.holder->resize(1920, 1080);
        scene.canvas = new CanvasWidget(scene.holder.get());
        scene.canvas->installEventFilter(&scene.counter);
        scene.holder->show();
        scene.canvas->editor().fit();
        scene.canvas->editor().loadFromJSON(mixedPage(n));
        waitForPaint(scene.counter);
    }
    return scene;
}

// From the scroll to the painted window: a shown canvas at 1920 x 1080
// pans by 50 pixels a frame. Each repetition pans along a row of its own,
// so every frame meets shapes and ground never drawn before. "editor" is
// the part of a frame spent in the editor's own repaint.
void BM_CanvasPanFrame(benchmark::State& state)
{
    CanvasScene& scene = canvasScene(int(state.range(0)));
    Editor& editor = scene.canvas->editor();
    editor.setOrigin(-500, -500 - 1300 * (scene.row++ % 14));
    waitForPaint(scene.counter);
    size_t drawn = 0;
    std::chrono::steady_clock::duration inEditor {};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        editor.moveOrigin(-50, 0);
        inEditor += std::chrono::steady_clock::now() - start;
        drawn += editor.painterStats().drawn;
        waitForPaint(scene.counter);
    }
    const double frames = double(state.iterations());
    state.counters["drawn"] = double(drawn) / frames;
    state.counters["editor"] = std::chrono::duration<double, std::milli>(inEditor).count() / frames;
}
BENCHMARK(BM_CanvasPanFrame)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brivo::bench::iterations(150))
    ->Repetitions(brivo::bench::repetitions(5))
    ->ReportAggregatesOnly();

// One repaint of the whole view, every hand-drawn shape on screen, to the
// painted image.
void BM_EditorRepaintAll(benchmark::State& state)
{
    ensureApplication();
    Editor editor;
    editor.setSize(1920, 1080);
    editor.loadFromJSON(handDrawnGrid(int(state.range(0))));
    for (auto _ : state) {
        editor.repaintAll();
        benchmark::DoNotOptimize(editor.backingImage().constBits());
    }
    state.counters["drawn"] = double(editor.painterStats().drawn);
    if (editor.painterStats().drawn != size_t(state.range(0)) || !editor.painterStats().full)
        state.SkipWithError("not every shape was painted");
}
BENCHMARK(BM_EditorRepaintAll)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(brivo::bench::repetitions(5))
    ->ReportAggregatesOnly();

// n hand-drawn shapes of the usual kinds (hatched and cross-hatched boxes and
// ellipses, solid boxes, lines, connectors, labelled boxes) sized 20 to 120,
// in a side x side area.
Json handDrawnPage(int n, double side)
{
    installDocumentFormat();
    auto doc = newDocument();
    auto& page = doc->children.front();
    std::mt19937 random(11);
    std::uniform_real_distribution<double> at(0, side), size(20, 120);
    const char* fills[] = { "hachure", "cross-hatch", "solid" };
    for (int i = 0; i < n; ++i) {
        ShapePtr shape;
        const double x = at(random), y = at(random), w = size(random), h = size(random);
        switch (i % 5) {
        case 0:
            shape = std::make_shared<Rectangle>();
            break;
        case 4: {
            auto box = std::make_shared<Rectangle>();
            if (i % 10 == 4)
                box->text = convertStringToTextNode("label " + std::to_string(i));
            shape = box;
            break;
        }
        case 1:
            shape = std::make_shared<Ellipse>();
            break;
        case 2: {
            auto line = std::make_shared<Line>();
            line->path = { { x, y }, { x + w, y + h } };
            shape = line;
            break;
        }
        default: {
            auto c = std::make_shared<Connector>();
            c->path = { { x, y }, { x + w, y }, { x + w, y + h } };
            shape = c;
        }
        }
        shape->left = x;
        shape->top = y;
        shape->width = w;
        shape->height = h;
        shape->roughness = 1 + (i % 3) * 0.5;
        shape->fillStyle = fills[i % 3];
        shape->fillColor = "$blue4";
        shape->parent = page.get();
        page->children.push_back(shape);
    }
    return doc->toJSON(true);
}

// Opening a page of 10,000 hand-drawn shapes up to its first painted frame at
// 1920 x 1080, with about 700 of them on screen (1) or none (0): the
// difference is the first drawing of the shapes on screen.
void BM_EditorOpenToFirstFrame(benchmark::State& state)
{
    ensureApplication();
    const double side = 6000;
    static std::map<int, Json> pages;
    Json& json = pages[int(state.range(0))];
    if (json.is_null())
        json = handDrawnPage(int(state.range(0)), side);
    const bool onScreen = state.range(1) != 0;
    json["children"][0]["pageOrigin"] = onScreen ? Json::array({ -(side / 2 - 960), -(side / 2 - 540) })
                                                 : Json::array({ -2 * side, -2 * side });
    Editor editor;
    editor.setSize(1920, 1080);
    size_t drawn = 0;
    for (auto _ : state) {
        editor.loadFromJSON(json);
        benchmark::DoNotOptimize(editor.backingImage().constBits());
        drawn = editor.painterStats().drawn;
    }
    state.counters["drawn"] = double(drawn);
}
BENCHMARK(BM_EditorOpenToFirstFrame)
    ->Args({ 10000, 1 })
    ->Args({ 10000, 0 })
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(brivo::bench::repetitions(5))
    ->ReportAggregatesOnly();

// The first drawing of the shapes on screen alone: the same page opened with
// the view away from its shapes, then moved onto about 700 of them, which
// records and paints them. per_shape is the time per shape on screen.
void BM_EditorFirstDrawing(benchmark::State& state)
{
    ensureApplication();
    const double side = 6000;
    static std::map<int, Json> pages;
    Json& json = pages[int(state.range(0))];
    if (json.is_null())
        json = handDrawnPage(int(state.range(0)), side);
    json["children"][0]["pageOrigin"] = Json::array({ -2 * side, -2 * side });
    Editor editor;
    editor.setSize(1920, 1080);
    size_t drawn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        editor.loadFromJSON(json);
        state.ResumeTiming();
        editor.setOrigin(-(side / 2 - 960), -(side / 2 - 540));
        benchmark::DoNotOptimize(editor.backingImage().constBits());
        drawn = editor.painterStats().drawn;
        if (editor.painterStats().recorded != drawn)
            state.SkipWithError("shapes on screen were recorded before");
    }
    state.counters["drawn"] = double(drawn);
    state.counters["per_shape"] = benchmark::Counter(double(drawn) * double(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EditorFirstDrawing)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(brivo::bench::repetitions(5))
    ->ReportAggregatesOnly();

void BM_EditorHitTest(benchmark::State& state)
{
    Editor& editor = *mixedScene(int(state.range(0))).editor;
    std::mt19937 random(3);
    std::uniform_real_distribution<double> at(0, 20000);
    for (auto _ : state) {
        ShapePtr hit = editor.getShapeAt({ at(random), at(random) });
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_EditorHitTest)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_EditorLoad(benchmark::State& state)
{
    Scene& scene = mixedScene(int(state.range(0)));
    Editor editor;
    editor.setSize(1920, 1080);
    for (auto _ : state) {
        editor.loadFromJSON(scene.json);
        benchmark::DoNotOptimize(editor.backingImage());
    }
}
BENCHMARK(BM_EditorLoad)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(brivo::bench::iterations(3));

// The editor's part of a theme switch on the program's working file of
// 10,000 shapes, fitted into 1280 x 720 (some 8,000 of them on screen):
// from setDarkMode to the repainted image.
void BM_EditorThemeSwitch(benchmark::State& state)
{
    ensureApplication();
    Editor editor;
    editor.setSize(1280, 720);
    editor.loadFromText(e2e::largeDocumentText(10000));
    editor.fitToScreen();
    // Both themes met once: the benchmark times the switches that follow.
    editor.setDarkMode(true);
    editor.setDarkMode(false);
    PagePainterStats stats;
    for (auto _ : state) {
        editor.setDarkMode(!editor.getDarkMode());
        benchmark::DoNotOptimize(editor.backingImage().constBits());
        stats = editor.painterStats();
    }
    state.counters["drawn"] = double(stats.drawn);
    state.counters["kept"] = double(stats.kept);
    state.counters["bands"] = double(stats.bands);
    state.counters["recorded"] = double(stats.recorded);
    if (!stats.full)
        state.SkipWithError("the switch did not repaint the whole view");
}
BENCHMARK(BM_EditorThemeSwitch)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brivo::bench::iterations(20))
    ->Repetitions(brivo::bench::repetitions(3));

} // namespace

namespace {

// The first repaint after a zoom step: every hand-drawn shape on screen is
// painted into its kept pixels again at the new scale. The steps go between
// two scales at which all of them stay on screen.
void BM_EditorZoomRepaint(benchmark::State& state)
{
    ensureApplication();
    Editor editor;
    editor.setSize(1920, 1080);
    editor.loadFromJSON(handDrawnGrid(int(state.range(0))));
    const double scales[] = { 0.9, 1 };
    size_t step = 0;
    for (auto _ : state) {
        editor.setScale(scales[step++ % 2]);
        benchmark::DoNotOptimize(editor.backingImage().constBits());
    }
    const PagePainterStats& stats = editor.painterStats();
    state.counters["drawn"] = double(stats.drawn);
    state.counters["kept"] = double(stats.kept);
    if (stats.drawn != size_t(state.range(0)) || stats.kept != stats.drawn || !stats.full)
        state.SkipWithError("not every shape was painted into its kept pixels");
}
BENCHMARK(BM_EditorZoomRepaint)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(brivo::bench::repetitions(5))
    ->ReportAggregatesOnly();

} // namespace

namespace {

// A box of some 5 MB of text, 52,000 lines of 100 characters, in a
// 1920 x 1080 view that shows a few dozen of them, and what a person does
// next: 0 moves a small box beside it (a repaint of a small area), 1 zooms
// a step in or out, 2 switches the theme. Each from the change to the
// painted image.
void BM_EditorLongText(benchmark::State& state)
{
    ensureApplication();
    const int lines = bench::smokeRun() ? 500 : 52000;
    std::string text;
    text.reserve(size_t(lines) * 101);
    for (int i = 0; i < lines; ++i) {
        std::string line = "line " + std::to_string(i) + " ";
        while (line.size() < 100)
            line += "lorem ipsum dolor sit amet ";
        line.resize(100);
        text += line;
        text += '\n';
    }
    installDocumentFormat();
    auto doc = newDocument();
    auto& page = doc->children.front();
    auto box = std::make_shared<Rectangle>();
    box->left = 10;
    box->top = 10;
    box->width = 1200;
    box->height = lines * 24.0;
    box->text = convertStringToTextNode(text, "left");
    box->parent = page.get();
    page->children.push_back(box);
    auto mover = std::make_shared<Rectangle>();
    mover->left = 1400;
    mover->top = 100;
    mover->width = 40;
    mover->height = 30;
    mover->parent = page.get();
    page->children.push_back(mover);
    Editor editor;
    editor.setSize(1920, 1080);
    editor.loadFromJSON(doc->toJSON(true));
    benchmark::DoNotOptimize(editor.backingImage().constBits());
    // Both themes and both scales met once: what follows is timed.
    editor.setDarkMode(true);
    editor.setDarkMode(false);
    editor.setScale(0.9);
    editor.setScale(1);
    benchmark::DoNotOptimize(editor.backingImage().constBits());
    const ObjPtr pageObj = editor.getCurrentPagePtr();
    const std::vector<ObjPtr> moved { pageObj ? pageObj->children.back() : nullptr };
    const double scales[] = { 0.9, 1 };
    size_t step = 0;
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0: {
            Transaction tx(editor.store);
            operations::moveShapes(tx, pageObj, moved, step++ % 2 ? -4 : 4, 0);
            break;
        }
        case 1:
            editor.setScale(scales[step++ % 2]);
            break;
        default:
            editor.setDarkMode(!editor.getDarkMode());
        }
        editor.repaint();
        benchmark::DoNotOptimize(editor.backingImage().constBits());
    }
    state.counters["recorded"] = double(editor.painterStats().recorded);
    state.counters["textBytes"] = double(text.size());
}
BENCHMARK(BM_EditorLongText)
    ->ArgName("gesture")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brivo::bench::iterations(10))
    ->Repetitions(brivo::bench::repetitions(3))
    ->ReportAggregatesOnly();

} // namespace
