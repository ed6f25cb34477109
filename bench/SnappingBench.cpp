// One snapping step of a box moved across a page of boxes: grid and object
// snapping as a move controller runs them, the references found through the
// editor's spatial index.

#include "BenchApp.h"
#include "engine/editor/Editor.h"
#include "engine/editor/manipulators/Controller.h"
#include "engine/editor/snapping/GridSnapper.h"
#include "engine/editor/snapping/MoveSnapper.h"
#include "engine/editor/snapping/PointSnapper.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Page.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <string>

namespace {

using namespace brivo;

class Drag : public Controller {
public:
    Drag()
        : Controller(nullptr)
    { }
};

void ensureApplication()
{
    bench::application<QGuiApplication>("SnappingBench");
}

// n boxes on a grid of 100 columns, 60 units apart, and the moved box "m".
std::unique_ptr<Editor> makeEditor(int n)
{
    ensureApplication();
    installDocumentFormat();
    std::string children = R"({"id":"m","type":"Rectangle","left":10,"top":10,"width":40,"height":30})";
    for (int i = 0; i < n; ++i) {
        const int x = (i % 100) * 60 + 3, y = (i / 100) * 60 + 3;
        children += R"(,{"id":"r)" + std::to_string(i) + R"(","type":"Rectangle","left":)" + std::to_string(x)
            + R"(,"top":)" + std::to_string(y) + R"(,"width":40,"height":30})";
    }
    auto editor = std::make_unique<Editor>();
    editor->setSize(1280, 800);
    editor->loadFromJSON(
        parseDocumentText(R"({"id":"doc","type":"Doc","children":[{"id":"page","type":"Page","children":[)"
            + children + "]}]}"));
    editor->setSnapToGrid(true);
    editor->setSnapToObjects(true);
    return editor;
}

void BM_SnapMoveStep(benchmark::State& state)
{
    auto editor = makeEditor(int(state.range(0)));
    Shape& m = *asShape(editor->store.getById("m").get());
    Drag drag;
    GridSnapper grid;
    MoveSnapper snapper;
    drag.dragging = true;
    drag.dragStartPointGCS = drag.dragPrevPointGCS = drag.dragPointGCS = { 20, 20 };
    drag.dragStartPoint = drag.dragPrevPoint = drag.dragPoint = { 20, 20 };
    grid.setPointToSnap(*editor, drag, { m.left, m.top });
    snapper.setRectToSnap(*editor, m, m.getBoundingRect());
    snapper.setReferencePoints(*editor, { &m });
    double step = 0;
    for (auto _ : state) {
        // Across the middle of the page, a different point every step.
        step += 7.3;
        const Point to { 20 + std::fmod(step, 4000), 1500 + std::fmod(step * 0.37, 1500) };
        drag.dragPrevPointGCS = drag.dragPointGCS;
        drag.dragPrevPoint = drag.dragPoint;
        drag.setDragPointGCS(*editor, m, to);
        grid.snap(*editor, m, drag);
        snapper.snap(*editor, m, drag);
        benchmark::DoNotOptimize(drag.dxGCS);
    }
}
BENCHMARK(BM_SnapMoveStep)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The guides of a snapped step, found through the index as well.
void BM_SnapMoveGuides(benchmark::State& state)
{
    auto editor = makeEditor(int(state.range(0)));
    Shape& m = *asShape(editor->store.getById("m").get());
    Drag drag;
    MoveSnapper snapper;
    drag.dragging = true;
    drag.dragStartPointGCS = drag.dragPrevPointGCS = drag.dragPointGCS = { 20, 20 };
    drag.dragStartPoint = drag.dragPrevPoint = drag.dragPoint = { 20, 20 };
    snapper.setRectToSnap(*editor, m, m.getBoundingRect());
    snapper.setReferencePoints(*editor, { &m });
    drag.setDragPointGCS(*editor, m, { 3014, 1514 });
    snapper.snap(*editor, m, drag);
    for (auto _ : state) {
        snapper.draw(*editor);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SnapMoveGuides)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A creation tool takes the page's references once per action.
void BM_PointSnapperReferences(benchmark::State& state)
{
    auto editor = makeEditor(int(state.range(0)));
    PointSnapper snapper;
    for (auto _ : state) {
        snapper.setReferences(*editor);
        benchmark::DoNotOptimize(&snapper);
    }
}
BENCHMARK(BM_PointSnapperReferences)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
