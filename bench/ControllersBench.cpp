// One drag step of the selection tools through the canvas widget's real
// input path, from the pointer move to the repainted backing image: a
// group of 1,000 shapes resized by its corner (its members scaled with it),
// and 1,000 selected shapes moved with their connectors on a page of 10,000.

#include "BenchApp.h"
#include "BenchRuns.h"
#include "engine/editor/Editor.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Page.h"
#include "engine/view/CanvasWidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace brivo {
namespace {

QApplication& app()
{
    return bench::application<QApplication>("ControllersBench");
}

Json rect(const std::string& id, double left, double top, double width, double height)
{
    return { { "id", id }, { "type", "Rectangle" }, { "left", left }, { "top", top }, { "width", width },
        { "height", height } };
}

Json doc(const Json& children)
{
    return { { "id", "doc" }, { "type", "Doc" }, { "version", 1 },
        { "children",
            Json::array({ { { "id", "p" }, { "type", "Page" }, { "name", "Page 1" },
                { "children", children } } }) } };
}

void send(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// The application exists before the widget is made.
struct Application {
    Application()
    {
        app();
        installDocumentFormat();
    }
};

struct View : Application {
    View()
    {
        widget.resize(1200, 800);
        widget.show();
    }
    Editor& editor() { return widget.editor(); }
    void load(const Json& json)
    {
        editor().fit();
        editor().loadFromJSON(json);
        editor().setOrigin(0, 0);
        editor().setScale(1);
        editor().activateDefaultHandler();
        editor().repaint();
    }
    ShapePtr shape(const std::string& id)
    {
        for (const ObjPtr& obj : editor().getCurrentPage()->children)
            if (obj->id == id)
                return asShapePtr(obj);
        return nullptr;
    }
    // Pressed at from, the pointer goes back and forth by (dx, dy) once per iteration.
    void drag(benchmark::State& state, QPointF from, double dx, double dy)
    {
        send(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        int n = 0;
        for (auto _ : state) {
            const double k = (n++ % 2) ? 0 : 1;
            send(widget, QEvent::MouseMove, from + QPointF(dx * k + 1, dy * k + 1), Qt::NoButton,
                Qt::LeftButton);
        }
        send(widget, QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton);
        state.counters["steps"] = n;
        // One drag, one step in the history: the drag really ran.
        if (editor().transform.undoHistory.size() != 1)
            state.SkipWithError("the drag left no undo step");
    }
    CanvasWidget widget;
};

void BM_ResizeGroupStep(benchmark::State& state)
{
    View view;
    const int members = int(state.range(0));
    Json children = Json::array();
    // 40 columns of 20 x 15 boxes, 25 x 20 apart, from (50, 50).
    for (int i = 0; i < members; ++i)
        children.push_back(rect("m" + std::to_string(i), 50 + (i % 40) * 25.0, 50 + (i / 40) * 20.0, 20, 15));
    const double width = 40 * 25 - 5, height = ((members + 39) / 40) * 20 - 5;
    Json group = { { "id", "g" }, { "type", "Group" }, { "left", 50 }, { "top", 50 }, { "width", width },
        { "height", height }, { "children", children } };
    view.load(doc(Json::array({ group })));
    view.editor().selection.select(view.shape("g"));
    view.drag(state, { 50 + width, 50 + height }, 40, 30);
}
BENCHMARK(BM_ResizeGroupStep)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brivo::bench::iterations(200));

void BM_MoveSelectionStep(benchmark::State& state)
{
    View view;
    const int shapes = int(state.range(0));
    const int selected = 1000;
    Json children = Json::array();
    for (int i = 0; i < shapes; ++i)
        children.push_back(rect("r" + std::to_string(i), (i % 100) * 60.0, (i / 100) * 40.0, 40, 30));
    // Every other selected box is connected to the next one; the connectors
    // follow the boxes they hold.
    for (int i = 0; i + 1 < selected; i += 2)
        children.push_back({ { "id", "c" + std::to_string(i) }, { "type", "Connector" },
            { "tail", "r" + std::to_string(i) }, { "head", "r" + std::to_string(i + 1) },
            { "path",
                Json::array({ Json::array({ (i % 100) * 60.0 + 40, (i / 100) * 40.0 + 15 }),
                    Json::array({ ((i + 1) % 100) * 60.0, ((i + 1) / 100) * 40.0 + 15 }) }) },
            { "constraints", Json::array({ { { "id", "adjust-route" } } }) } });
    view.load(doc(children));
    std::vector<ShapePtr> chosen;
    for (int i = 0; i < selected; ++i)
        chosen.push_back(view.shape("r" + std::to_string(i)));
    view.editor().selection.select(chosen);
    view.drag(state, { 20, 15 }, 30, 20);
}
BENCHMARK(BM_MoveSelectionStep)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brivo::bench::iterations(100));

} // namespace
} // namespace brivo
