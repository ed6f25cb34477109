// Shapes that only move keep their recordings, replayed where the shapes are now, and their
// kept pixels while the move is whole device pixels. Whatever way a frame takes, it must show
// what an editor that opens the moved document paints for the same view.

#include "EditorTestEnv.h"
#include "FreshCanvasFixture.h"
#include "engine/editor/PagePainter.h"
#include "engine/editor/ShapeIndex.h"
#include "engine/model/shapes/Path.h"
#include "engine/view/CanvasWidget.h"

#include <QTest>
#include <cmath>
#include <memory>
#include <random>
#include <sstream>

namespace brivo::test {
namespace {

std::string textOf(const std::string& words)
{
    return R"("text":{"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":")" + words
        + R"("}]}]})";
}

// Plain, hand-drawn, turned and labelled shapes at places of two decimals, two boxes joined by a
// connector, a group and a freehand stroke. They lie where a move by a few units leaves every
// coordinate in [512, 1024), where doubles are evenly spaced.
std::string movingShapes()
{
    std::ostringstream out;
    out << rectJson("plain", 620.25, 600.5, 90, 50, R"("fillColor":"$blue5","strokeWidth":2)") << ","
        << rectJson("label", 740.4, 640.3, 80, 60, textOf("a label") + R"(,"fillColor":"$yellow3")") << ","
        << rectJson("turned", 660.7, 700.1, 80, 44,
               R"("rotate":27,"roughness":1.5,"fillStyle":"hachure","fillColor":"$red5",)" + textOf("turned"))
        << R"(,{"id":"e","type":"Ellipse","left":880.3,"top":610.6,"width":70,"height":46,"fillColor":"$green4",)"
           R"("roughness":1})"
        << "," << rectJson("a", 800.5, 720.25, 50, 40) << "," << rectJson("b", 930.75, 780.5, 50, 40) << ","
        << R"({"id":"c","type":"Connector","tail":"a","head":"b","tailAnchor":[1,0.5],"headAnchor":[0,0.5],)"
           R"("path":[[850.5,740.25],[930.75,800.5]],"left":850.5,"top":740.25,"width":80.25,"height":60.25})"
        << R"(,{"id":"g","type":"Group","left":640,"top":800,"width":130,"height":70,"children":[)"
        << rectJson("g1", 640, 800, 60, 30, R"("parent":"g","fillColor":"$violet4")") << ","
        << rectJson("g2", 710, 840, 60, 30, R"("parent":"g","roughness":1,"fillStyle":"cross-hatch")") << "]}"
        << R"(,{"id":"f","type":"Freehand","left":900.2,"top":660.4,"width":60,"height":50,"strokeWidth":3,)"
           R"("path":[[900.2,660.4],[920,700],[940,670.5],[960.2,710.4]],"thinning":0.5,"tailTaper":0.25})";
    return out.str();
}

class MovedShapesPaintTest : public FreshCanvasFixture {
protected:
    void SetUp() override
    {
        showCanvas(520, 360, pageJson(movingShapes()));
        view(1, -600, -580);
    }
    void view(double scale, double x, double y)
    {
        editor().setScale(scale);
        editor().setOrigin(x, y);
        editor().flushRepaint();
    }
    void select(std::initializer_list<const char*> ids)
    {
        editor().selection.select(shapes(ids));
        editor().flushRepaint();
    }
    QPoint onScreen(const std::string& id)
    {
        const Shape& s = *shape(id);
        const Canvas& c = editor().canvas;
        return QPointF(
            (s.left + s.width / 2 + c.origin[0]) * c.scale, (s.top + s.height / 2 + c.origin[1]) * c.scale)
            .toPoint();
    }
    void drag(const QPoint& from, const QPoint& by)
    {
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 3; ++i) {
            const QPoint at = from + by * i / 3;
            QMouseEvent move(
                QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(canvas, &move);
            frame();
        }
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, from + by);
    }
};

// Moves by whole units keep the recordings, at views where that is a fraction of a device pixel
// and where it is whole pixels; moves by a fraction and alignments record again. Undone and
// redone, each frame is what a fresh editor paints.
TEST_F(MovedShapesPaintTest, NudgesAlignmentsUndoAndRedoPaintAsAFreshEditor)
{
    struct View {
        double scale, x, y;
    };
    const View views[] = { { 1, -600, -580 }, { 1.37, -603.3, -572.9 }, { 0.61, -540.5, -520.25 } };
    for (const View& v : views) {
        SCOPED_TRACE("scale " + std::to_string(v.scale));
        view(v.scale, v.x, v.y);
        // Shapes away from the connector; the turned one and the group, which holds a
        // hatched box, are recorded again.
        select({ "plain", "label", "turned", "e", "g", "f" });
        editor().actions.move(1, 0);
        const PagePainterStats nudged = frame();
        EXPECT_EQ(nudged.recorded, 2u);
        EXPECT_EQ(nudged.moved, 4u);
        expectFreshPixels("nudged");
        select({ "plain", "label", "e", "g", "f" });
        editor().actions.move(-7, 3);
        EXPECT_EQ(frame().recorded, 1u);
        expectFreshPixels("moved by whole units");
        select({ "plain", "label", "e", "g", "f" });
        editor().actions.move(-0.5, 0.25);
        EXPECT_EQ(frame().moved, 0u);
        expectFreshPixels("moved by a fraction");
        editor().actions.alignLeft(shapes({ "label", "e", "f" }));
        expectFreshPixels("aligned left");
        editor().transform.undo();
        expectFreshPixels("alignment undone");
        editor().transform.undo();
        expectFreshPixels("fraction undone");
        editor().transform.undo();
        EXPECT_EQ(frame().recorded, 1u);
        expectFreshPixels("whole move undone");
        editor().transform.redo();
        EXPECT_EQ(frame().recorded, 1u);
        expectFreshPixels("whole move redone");
        editor().transform.undo();
        editor().transform.undo();
        expectFreshPixels("all undone");
    }
}

// The box at one end of a connector moves: the connector is drawn again from its new route,
// the box from its recording; both ends moving carry the connector along whole.
TEST_F(MovedShapesPaintTest, AConnectorFollowsTheBoxesItJoins)
{
    view(1.37, -603.3, -572.9);
    select({ "a" });
    editor().actions.move(5, 2);
    const PagePainterStats one = frame();
    EXPECT_EQ(one.recorded, 1u); // the connector, on its new route
    EXPECT_EQ(one.moved, 1u); // the box
    expectFreshPixels("one end moved");
    select({ "a", "b" });
    editor().actions.move(-4, 6);
    const PagePainterStats both = frame();
    EXPECT_EQ(both.recorded, 0u);
    EXPECT_EQ(both.moved, 3u);
    expectFreshPixels("both ends moved");
    editor().transform.undo();
    expectFreshPixels("both ends undone");
    editor().transform.undo();
    expectFreshPixels("one end undone");
}

// A drag by a shape, as a person makes it: at 100 % every step is whole units and whole pixels,
// and kept pixels are copied, not painted again; zoomed, no step is either. Then undone and redone.
TEST_F(MovedShapesPaintTest, DragsPaintAsAFreshEditor)
{
    struct View {
        double scale, x, y;
        bool whole;
    };
    const View views[] = { { 1, -600, -580, true }, { 1.37, -603.3, -572.9, false } };
    for (const View& v : views) {
        SCOPED_TRACE("scale " + std::to_string(v.scale));
        view(v.scale, v.x, v.y);
        select({ "label", "e", "f", "g" });
        const size_t steps = editor().transform.undoHistory.size();
        drag(onScreen("e"), QPoint(21, 12));
        const PagePainterStats released = frame();
        EXPECT_EQ(editor().transform.undoHistory.size(), steps + 1);
        if (v.whole) {
            EXPECT_EQ(released.recorded, 0u);
        }
        expectFreshPixels("dragged");
        if (v.whole) {
            // The hand-drawn and labelled shapes show their kept pixels where they are now;
            // only the group, which holds a hatched box, is recorded and its pixels kept again.
            select({ "label", "e", "f", "g" });
            editor().actions.move(3, -2);
            const PagePainterStats moved = frame();
            EXPECT_EQ(moved.recorded, 1u);
            EXPECT_EQ(moved.kept, 1u);
            EXPECT_GE(moved.copied, 4u);
            expectFreshPixels("moved by whole pixels");
            editor().transform.undo();
            expectFreshPixels("whole move undone");
        }
        editor().transform.undo();
        expectFreshPixels("drag undone");
        editor().transform.redo();
        expectFreshPixels("drag redone");
        editor().transform.undo();
    }
}

// Anything but a move records the shape again, even when it moves too, and a shape changed
// and changed back is not taken for one that only moved.
TEST_F(MovedShapesPaintTest, OtherChangesRecordAgain)
{
    view(1, -600, -580);
    struct Edit {
        const char* id;
        const char* field;
        Json value;
    };
    const Edit edits[] = {
        { "plain", "fillColor", "$red6" },
        { "label", "width", 70 },
        { "plain", "rotate", 40 },
        { "label", "text", parseDocumentText("{" + textOf("another label") + "}")["text"] },
        { "e", "roughness", 2 },
        { "g2", "fillColor", "$blue3" },
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(std::string(e.id) + "." + e.field);
        editor().transform.startAction("edit");
        editor().transform.transact([&](Transaction& tx) {
            tx.assign(shape(e.id), "left", shape(e.id)->left + 2);
            tx.assign(shape(e.id), e.field, e.value);
        });
        editor().transform.endAction();
        EXPECT_EQ(frame().recorded, 1u);
        expectFreshPixels("changed and moved");
    }
    editor().transform.startAction("edit");
    editor().transform.transact([&](Transaction& tx) {
        tx.assign(shape("plain"), "strokeWidth", 6);
        tx.assign(shape("plain"), "strokeWidth", 2);
        tx.assign(shape("plain"), "top", shape("plain")->top + 3);
    });
    editor().transform.endAction();
    EXPECT_EQ(frame().recorded, 1u);
    expectFreshPixels("changed back");
}

// Shapes of every kind at random places of two decimals, moved by random offsets, whole units
// and not, over and over, turned or not, wherever they are: each frame as a fresh editor paints it.
TEST(MovedShapesPaintRandomTest, RandomMovesPaintAsAFreshEditor)
{
    ensureWidgetApplication();
    std::mt19937 random(77);
    auto place
        = [&](int a, int b) { return std::uniform_int_distribution<int>(a * 100, b * 100)(random) / 100.0; };
    std::ostringstream shapes;
    const char* kinds[] = { "Rectangle", "Ellipse", "Text", "Line", "Freehand", "Highlighter", "Rough" };
    for (int i = 0; i < 42; ++i) {
        const std::string kind = kinds[i % 7];
        const double l = place(-20, 480), t = place(-20, 330), w = place(10, 90), h = place(10, 70);
        std::ostringstream s;
        s << R"({"id":"s)" << i << R"(","left":)" << l << R"(,"top":)" << t << R"(,"width":)" << w
          << R"(,"height":)" << h << R"(,"strokeWidth":)" << (1 + i % 3) << R"(,"fillColor":"$blue4")";
        if (i % 5 == 0)
            s << R"(,"rotate":)" << place(0, 359);
        if (kind == "Line" || kind == "Freehand" || kind == "Highlighter") {
            s << R"(,"type":")" << kind << R"(","path":[[)" << l << "," << t << "],[" << l + w / 2 << ","
              << t + h << "],[" << l + w << "," << t + h / 3 << "],[" << l + w * 0.8 << "," << t + h * 0.9
              << "]]";
            if (kind == "Line")
                s << R"(,"lineType":")" << (i % 2 ? "curve" : "straight") << R"(","headEndType":"arrow")";
            if (kind == "Freehand")
                s << R"(,"thinning":0.5,"tailTaper":0.25)";
        } else if (kind == "Rough") {
            s << R"(,"type":")" << (i % 2 ? "Ellipse" : "Rectangle") << R"(","roughness":1.5,"fillStyle":")"
              << (i % 3 ? "hachure" : "cross-hatch") << R"(")";
        } else {
            s << R"(,"type":")" << kind << R"(",)" << textOf("label " + std::to_string(i));
        }
        shapes << (i ? "," : "") << s.str() << "}";
    }
    for (const double scale : { 1.0, 1.37, 0.73 }) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        Editor editor;
        editor.setSize(480, 340);
        editor.loadFromJSON(pageJson(shapes.str()));
        editor.setScale(scale);
        editor.setOrigin(3.25, 4.5);
        editor.repaint();
        std::vector<ShapePtr> all;
        for (const ObjPtr& child : editor.getCurrentPage()->children)
            all.push_back(asShapePtr(child));
        size_t moved = 0;
        for (int step = 0; step < 16; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            std::vector<ShapePtr> some;
            for (const ShapePtr& s : all)
                if (std::uniform_int_distribution<int>(0, 2)(random))
                    some.push_back(s);
            const bool whole = step % 2 == 0;
            const double dx = whole ? std::round(place(-9, 9)) : place(-9, 9);
            const double dy = whole ? std::round(place(-9, 9)) : place(-9, 9);
            // Without a screen the editor paints as it moves them.
            editor.actions.move(dx, dy, some);
            moved += editor.painterStats().moved;
            Editor fresh;
            fresh.setSize(480, 340);
            Json document = editor.saveToJSON();
            withExactPlaces(editor, document);
            fresh.loadFromJSON(document);
            fresh.setScale(scale);
            fresh.setOrigin(3.25, 4.5);
            fresh.repaint();
            expectSamePixels(editor.backingImage(), fresh.backingImage(), "moved");
        }
        EXPECT_GT(moved, 0u);
    }
}

} // namespace
} // namespace brivo::test

namespace brivo::test {
namespace {

// Text reaching far out of a narrow box moves with it: what a move paints over takes the text
// where it was and where it is now.
TEST(MovedShapesOverflowTest, TextBeyondItsBoxMovesWithIt)
{
    ensureWidgetApplication();
    Editor editor;
    editor.setSize(400, 200);
    editor.loadFromJSON(
        pageJson(R"({"id":"t","type":"Text","left":2800.5,"top":2820.25,"width":20,"height":30,)"
            + textOf("a label far wider than its box") + "}"));
    editor.setOrigin(-2760, -2780);
    editor.repaint();
    const ShapePtr t = shapeById(editor, "t");
    for (int step = 0; step < 3; ++step) {
        editor.actions.move(7, 3, std::vector<ShapePtr> { t });
        EXPECT_EQ(editor.painterStats().recorded, 0u);
        Editor fresh;
        fresh.setSize(400, 200);
        fresh.loadFromJSON(editor.saveToJSON());
        fresh.setOrigin(-2760, -2780);
        fresh.repaint();
        expectSamePixels(editor.backingImage(), fresh.backingImage(), "moved " + std::to_string(step + 1));
    }
}

} // namespace
} // namespace brivo::test
