// While a selection is dragged its bounds are worked out again after every step, and the
// drag's own controller is asked first whether the pointer is on the selection. After each
// step both must say what the plain way says: the union of each shape's outline taken to the
// document, and any controller of the selection hit.

#include "EditorTestEnv.h"
#include "FreshCanvasFixture.h"
#include "engine/editor/manipulators/Controller.h"
#include "engine/editor/manipulators/Manipulator.h"
#include "engine/editor/manipulators/ManipulatorManager.h"
#include "engine/editor/manipulators/Placement.h"
#include "engine/model/Geometry.h"
#include "engine/view/CanvasWidget.h"

#include <QTest>
#include <optional>
#include <sstream>

namespace brivo::test {
namespace {

// Plain and turned boxes, a group, a group in a group, a turned group and two boxes joined by a
// connector.
std::string shapesToDrag()
{
    std::ostringstream out;
    out << rectJson("plain", 100, 100, 80, 50) << "," << rectJson("turned", 220, 90, 70, 40, R"("rotate":33)")
        << "," << rectJson("a", 120, 220, 50, 40) << "," << rectJson("b", 260, 260, 50, 40) << ","
        << R"({"id":"c","type":"Connector","tail":"a","head":"b","tailAnchor":[1,0.5],"headAnchor":[0,0.5],)"
           R"("path":[[170,240],[260,280]],"left":170,"top":240,"width":90,"height":40})"
        << R"(,{"id":"g","type":"Group","left":340,"top":100,"width":130,"height":70,"children":[)"
        << rectJson("g1", 340, 100, 60, 30, R"("parent":"g")") << ","
        << rectJson("g2", 410, 140, 60, 30, R"("parent":"g")") << "]}"
        << R"(,{"id":"n","type":"Group","left":340,"top":220,"width":120,"height":90,"children":[)"
        << R"({"id":"ni","type":"Group","parent":"n","left":340,"top":220,"width":60,"height":90,"children":[)"
        << rectJson("n1", 340, 220, 60, 40, R"("parent":"ni")") << ","
        << rectJson("n2", 340, 270, 60, 40, R"("parent":"ni")") << "]},"
        << rectJson("n3", 420, 250, 40, 40, R"("parent":"n")") << "]}"
        << R"(,{"id":"tg","type":"Group","left":100,"top":340,"width":120,"height":60,"rotate":-21,"children":[)"
        << rectJson("t1", 100, 340, 50, 60, R"("parent":"tg")") << ","
        << rectJson("t2", 170, 340, 50, 60, R"("parent":"tg","rotate":12)") << "]}";
    return out.str();
}

bool turnedInDocument(const Shape& shape)
{
    for (const Shape* s = &shape; s; s = s->parentShape())
        if (s->rotate != 0)
            return true;
    return false;
}

// The union of the outlines, each made a list and taken to the document point by point.
Rect plainBounds(const std::vector<ShapePtr>& shapes)
{
    std::optional<Rect> box;
    for (const ShapePtr& s : shapes) {
        const Path outline = s->getOutline();
        if (outline.empty())
            continue;
        const Rect r = geometry::boundingRect(
            turnedInDocument(*s) ? s->localCoordTransformPath(outline, true) : outline);
        box = box ? geometry::unionRect(*box, r) : r;
    }
    return box ? *box : Rect { Point { 0, 0 }, Point { 0, 0 } };
}

class SelectionDragBoundsTest : public FreshCanvasFixture {
protected:
    void SetUp() override
    {
        showCanvas(640, 480, pageJson(shapesToDrag()));
        editor().setScale(1);
        editor().setOrigin(0, 0);
        editor().flushRepaint();
    }
    QPoint centreOf(const std::string& id)
    {
        const Rect r = plainBounds({ shape(id) });
        const Point at = editor().canvas.globalCoordTransform(geometry::center(r));
        return QPointF(at[0], at[1]).toPoint();
    }
    CanvasPointerEvent eventAt(const Point& canvasPoint)
    {
        return CanvasPointerEvent(editor().canvas, canvasPoint[0], canvasPoint[1], PointerEventSource {});
    }
    // Whatever controller of the selection is hit, each asked in turn.
    static bool anyControllerIn(Manipulator& m, Editor& editor, Shape& page, const CanvasPointerEvent& e)
    {
        for (const auto& c : m.controllers)
            if (c->active(editor, page) && c->mouseIn(editor, page, e))
                return true;
        return false;
    }
    // Manipulator::mouseIn at the pointer, at every handle of the bounds and at points a little
    // beside each, against each controller asked in turn; how many were hit.
    int expectPlainHits(
        Manipulator& manipulator, const Rect& bounds, const QPoint& pointer, const std::string& when)
    {
        // The corners hold handles, the middles of the sides none.
        static const char* const positions[] = { "lt", "rt", "rb", "lb", "t", "r", "b", "l" };
        std::vector<Point> probes { Point { double(pointer.x()), double(pointer.y()) } };
        for (const char* p : positions) {
            const Point handle = editor().canvas.globalCoordTransform(getRectControlPointPosition(bounds, p));
            for (const Point& by : { Point { 0, 0 }, Point { 4, -3 }, Point { -9, 7 }, Point { 30, 0 } })
                probes.push_back({ handle[0] + by[0], handle[1] + by[1] });
        }
        Page& page = *editor().getCurrentPage();
        int hits = 0;
        for (const Point& probe : probes) {
            const CanvasPointerEvent e = eventAt(probe);
            const bool in = anyControllerIn(manipulator, editor(), page, e);
            hits += in;
            EXPECT_EQ(manipulator.mouseIn(editor(), page, e), in)
                << when << " at " << probe[0] << "," << probe[1];
        }
        // The pointer is on what it grabbed; not every point beside the handles is on the selection.
        EXPECT_TRUE(anyControllerIn(manipulator, editor(), page, eventAt(probes[0]))) << when;
        EXPECT_LT(hits, int(probes.size())) << when;
        return hits;
    }
};

TEST_F(SelectionDragBoundsTest, BoundsAndHitsAfterEachStepAreThePlainOnes)
{
    const struct {
        const char* name;
        std::initializer_list<const char*> ids;
        const char* grab;
    } cases[] = {
        { "plain and turned", { "plain", "turned" }, "plain" },
        { "a group and a box", { "g", "plain" }, "plain" },
        { "a group in a group", { "n", "turned" }, "n3" },
        { "members of groups", { "g1", "n1", "plain" }, "plain" },
        { "a turned group", { "tg", "plain" }, "plain" },
        { "a connector with its ends", { "a", "b", "c" }, "a" },
        { "a connector without its ends", { "c", "plain", "turned" }, "plain" },
        { "everything", { "plain", "turned", "a", "b", "c", "g", "n", "tg" }, "b" },
    };
    Manipulator* manipulator = ManipulatorManager::getInstance().get("selections");
    ASSERT_NE(manipulator, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor().selection.select(shapes(c.ids));
        editor().flushRepaint();
        const QPoint from = centreOf(c.grab);
        // Before the press the handles are there to hit.
        EXPECT_GE(
            expectPlainHits(*manipulator, plainBounds(editor().selection.getShapes()), from, "before"), 5);
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
        bool dragged = false;
        for (int step = 1; step <= 4; ++step) {
            const QPoint at = from + QPoint(9, 6) * step;
            QMouseEvent move(
                QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(canvas, &move);
            frame();
            const std::string when = "step " + std::to_string(step);
            dragged = dragged || manipulator->isDragging();
            const Rect expected = plainBounds(editor().selection.getShapes());
            ASSERT_EQ(editor().selection.getBoundingRect(), expected) << when;
            {
                const SelectionManager::BoundsMemo memo(editor().selection);
                ASSERT_EQ(editor().selection.getBoundingRect(), expected) << when;
            }
            ASSERT_NO_FATAL_FAILURE(expectPlainHits(*manipulator, expected, at, when));
        }
        EXPECT_TRUE(dragged);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, from + QPoint(36, 24));
        frame();
        EXPECT_EQ(editor().selection.getBoundingRect(), plainBounds(editor().selection.getShapes()));
        editor().transform.undo();
        frame();
    }
}

} // namespace
} // namespace brivo::test
