// Drawing a freehand stroke of 1,000 points over a page of 10,000 shapes:
// the time of one pointer move, from the input event through the canvas
// widget's real input path and the event loop to the painted window.

#include "BenchApp.h"
#include "BenchRuns.h"
#include "PaintWait.h"
#include "engine/editor/Editor.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Page.h"
#include "engine/view/CanvasWidget.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QTest>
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

// Boxes of 40 x 30 stand in rows of 100, 60 apart across and 40 apart down. Shape 250 is in column
// 50 of row 2, at (3000, 80); 10,000 shapes fill 100 rows.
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

using bench::PaintCounter;
using bench::waitForPaint;

void BM_FreehandMove(benchmark::State& state)
{
    // Qt needs the application object before any widget is made.
    app();
    installDocumentFormat();
    QWidget window;
    window.resize(1200, 800);
    // The window is the parent and deletes the canvas widget, so there is no delete here.
    auto* widget = new CanvasWidget(&window);
    PaintCounter counter;
    widget->installEventFilter(&counter);
    window.show();
    Editor& editor = widget->editor();
    editor.fit();
    editor.loadFromJSON(page(int(state.range(0))));
    editor.setOrigin(0, 0);
    // Done ahead of the timed loop, so that painting the newly loaded page is not charged to the
    // first move.
    waitForPaint(counter, true);
    editor.activateHandler("Freehand");
    const QPoint centre(600, 400);
    const int strokePoints = 1000;
    int n = 0;
    int painted = 0;
    QPoint last;
    for (auto _ : state) {
        // After 1,000 moves the stroke is ended and a new one pressed at the centre, with the
        // clock stopped. On the very first pass no button is down yet, so the release is skipped.
        if (n % strokePoints == 0) {
            state.PauseTiming();
            if (n > 0)
                QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, last);
            QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, centre);
            waitForPaint(counter, true);
            last = centre;
            state.ResumeTiming();
        }
        // An outward spiral, one whole pixel or more a step.
        const double k = double(n % strokePoints + 1) / strokePoints;
        // The radius grows with k up to 300, which keeps the stroke inside the 1200 x 800 window.
        // At n = 249, k is 0.25, the radius 75 and the angle 15 radians, which puts the pointer at
        // (543, 449).
        const double a = 30 * std::sqrt(k);
        QPoint at = centre
            + QPoint(int(std::lround(300 * k * std::cos(a))), int(std::lround(300 * k * std::sin(a))));
        // Near the centre, rounding can give the same pixel twice: the first step has a radius of
        // 0.3 and rounds to the centre itself. Moving one pixel right makes it a real move.
        if (at == last)
            at += QPoint(1, 0);
        last = at;
        const int before = counter.paints;
        QTest::mouseMove(widget, at);
        waitForPaint(counter, true);
        painted += counter.paints - before;
        ++n;
    }
    // Ends the stroke still open when the loop stops, outside the measured time.
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, last);
    state.counters["moves"] = n;
    // The average number of paints counted per move, to be read beside the time: 1 means one paint
    // for each move.
    state.counters["painted"] = double(painted) / n;
}
BENCHMARK(BM_FreehandMove)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brivo::bench::iterations(1000));

} // namespace
} // namespace brivo
