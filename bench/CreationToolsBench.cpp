// Drawing a freehand stroke of 1,000 points over a page of 10,000 shapes:
// the time of one pointer move, from the input event to the repainted
// backing image, through the canvas widget's real input path.

#include "BenchApp.h"
#include "engine/editor/Editor.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Page.h"
#include "engine/view/CanvasWidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace brivo {
namespace {

QApplication& app()
{
    return bench::application<QApplication>("CreationToolsBench");
}

Json page(int shapes)
{
    Json children = Json::array();
    for (int i = 0; i < shapes; ++i) {
        children.push_back({ { "id", "r" + std::to_string(i) }, { "type", "Rectangle" },
            { "left", (i % 100) * 60.0 }, { "top", (i / 100) * 40.0 }, { "width", 40 }, { "height", 30 } });
    }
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

void BM_FreehandMove(benchmark::State& state)
{
    app();
    installDocumentFormat();
    CanvasWidget widget;
    widget.resize(1200, 800);
    widget.show();
    Editor& editor = widget.editor();
    editor.fit();
    editor.loadFromJSON(page(int(state.range(0))));
    editor.setOrigin(0, 0);
    editor.repaint();
    editor.activateHandler("Freehand");
    const int strokePoints = 1000;
    int n = 0;
    for (auto _ : state) {
        if (n % strokePoints == 0) {
            state.PauseTiming();
            if (n > 0)
                send(widget, QEvent::MouseButtonRelease, { 600, 400 }, Qt::LeftButton, Qt::NoButton);
            send(widget, QEvent::MouseButtonPress, { 600, 400 }, Qt::LeftButton, Qt::LeftButton);
            state.ResumeTiming();
        }
        double a = n * 0.05;
        send(widget, QEvent::MouseMove,
            { 600 + 300 * std::cos(a) * (n % strokePoints) / strokePoints,
                400 + 300 * std::sin(a) * (n % strokePoints) / strokePoints },
            Qt::NoButton, Qt::LeftButton);
        ++n;
    }
    send(widget, QEvent::MouseButtonRelease, { 600, 400 }, Qt::LeftButton, Qt::NoButton);
    state.counters["moves"] = n;
}
BENCHMARK(BM_FreehandMove)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1000);

} // namespace
} // namespace brivo
