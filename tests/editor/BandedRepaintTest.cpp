/*
 * Checks that a canvas painted in several bands ends up with the same pixels as one painted on a
 * single thread. Each test loads one generated page into two windows, sends the same calls and key
 * presses to both, flushes their repaints, and then compares painter statistics and backing
 * images. The statistics matter as much as the pixels, because they show that the first window
 * really used several bands and the second none. Shape kinds follow from the shape's index, so a
 * selection can be made by kind with only the number in the id. Both tests skip when Qt reports
 * fewer than two ideal threads.
 */
#include "EditorTestEnv.h"
#include "FreshCanvasFixture.h"
#include "engine/editor/PagePainter.h"
#include "engine/model/shapes/Page.h"

#include <QTest>
#include <QThread>
#include <algorithm>
#include <functional>
#include <random>
#include <sstream>
#include <vector>

namespace brivo::test {
namespace {

// What a shape of the page is, for picking which ones a gesture takes.
enum class Kind { Plain, Text, Rough, Turned, Freehand, Line };

// The page builder and the selections both go through this function, so an index means the same
// kind when a shape is written and when it is picked.
Kind kindOf(int i)
{
    // The cycle has seven plain entries, all the odd places and place 0, with each other kind once
    // at an even place. A step of 2 therefore meets every kind, while a step of 3 lands on places
    // 0, 3, 6 and 9, which are plain and turned shapes.
    static const Kind kinds[] = { Kind::Plain, Kind::Plain, Kind::Text, Kind::Plain, Kind::Rough, Kind::Plain,
        Kind::Turned, Kind::Plain, Kind::Freehand, Kind::Plain, Kind::Line, Kind::Plain };
    return kinds[i % 12];
}

// Many small shapes of every kind over a page about twice the view.
std::string manyShapes(int count)
{
    // The seed is fixed so that a failing run can be repeated. Turned shapes draw one number more
    // than the others, so changing the table of kinds or the order of the draws moves every later
    // shape.
    std::mt19937 random(2026);
    // Draws whole quarters: n(8, 50) picks an integer from 32 to 200 and divides it by 4, giving 8
    // to 50 in steps of 0.25. Many edges thus fall between whole units.
    auto n = [&](int a, int b) { return std::uniform_int_distribution<int>(a * 4, b * 4)(random) / 4.0; };
    std::ostringstream out;
    for (int i = 0; i < count; ++i) {
        const double l = n(0, 1200), t = n(0, 900), w = n(8, 50), h = n(8, 40);
        out << (i ? "," : "") << R"({"id":"s)" << i << R"(","left":)" << l << R"(,"top":)" << t
            << R"(,"width":)" << w << R"(,"height":)" << h << R"(,"strokeWidth":)" << 1 + i % 3
            << R"(,"fillColor":"$blue)" << 3 + i % 6 << R"(")";
        // The fields written so far leave the JSON object open. Each case must add its own type
        // and fields and also close the brace.
        switch (kindOf(i)) {
        case Kind::Plain:
            out << R"(,"type":")" << (i % 3 ? "Rectangle" : "Ellipse") << R"("})";
            break;
        case Kind::Text:
            out << R"(,"type":"Text","text":{"type":"doc","content":[{"type":"paragraph","content":[)"
                << R"({"type":"text","text":"t)" << i << R"("}]}]}})";
            break;
        case Kind::Rough:
            out << R"(,"type":"Rectangle","roughness":1.5,"fillStyle":"hachure"})";
            break;
        case Kind::Turned:
            out << R"(,"type":"Rectangle","rotate":)" << n(5, 355) << "}";
            break;
        case Kind::Freehand:
        case Kind::Line:
            // The path has three points: the top left corner, the middle of the bottom edge, and
            // the right edge a third of the way down. Only the freehand variant adds thinning.
            out << R"(,"type":")" << (kindOf(i) == Kind::Line ? "Line" : "Freehand") << R"(","path":[[)" << l
                << "," << t << "],[" << l + w / 2 << "," << t + h << "],[" << l + w << "," << t + h / 3
                << "]]" << (kindOf(i) == Kind::Freehand ? R"(,"thinning":0.5})" : "}");
            break;
        }
    }
    return out.str();
}

// Sets both how many shapes are written and how many ids selectWhere looks up, s0 to s1499, so the
// two can't drift apart.
constexpr int SHAPES = 1500;

// Two windows of the same page; the second one's painter draws every shape
// on one thread, in paint order, which the first must match pixel for pixel
// when it draws a part of the view in bands.
class BandedRepaintTest : public FreshCanvasFixture {
protected:
    // Can be called again within a test: the new windows replace the earlier pair, so nothing
    // painted for one case is left for the next.
    void showBoth(const Json& document)
    {
        showCanvas(640, 480, document);
        // Assigning the holder deletes the one from an earlier call, and with it the canvas that
        // is its child. The size must equal that of the first window, or the images could not be
        // compared pixel by pixel.
        oneHolder = std::make_unique<QWidget>();
        oneHolder->resize(640, 480);
        one = new CanvasWidget(oneHolder.get());
        oneHolder->show();
        // Banding is turned off before the document is loaded, so that this window's painting of
        // the page is the single-threaded reference from the start.
        one->editor().painter().setDrawInBands(false);
        one->editor().loadFromJSON(document);
        one->editor().activateDefaultHandler();
    }
    void TearDown() override
    {
        oneHolder.reset();
        FreshCanvasFixture::TearDown();
    }
    // Runs the step on both canvases and then flushes both, so that the statistics and backing
    // images read afterwards belong to this step. Two steps that need separate frames need two
    // calls.
    void onBoth(const std::function<void(CanvasWidget&)>& fn)
    {
        fn(*canvas);
        fn(*one);
        editor().flushRepaint();
        one->editor().flushRepaint();
    }

    std::unique_ptr<QWidget> oneHolder;
    // Owned by oneHolder through Qt's parent link, so it must not be deleted on its own and is
    // valid only as long as that holder.
    CanvasWidget* one = nullptr;
};

using Pick = std::function<bool(int, const Shape&)>;

// Looks up every id from s0 on and dereferences the result, so it must run while the page still
// holds all its shapes, before a gesture deletes or replaces some.
void selectWhere(Editor& editor, const Pick& pick)
{
    std::vector<ShapePtr> list;
    for (int i = 0; i < SHAPES; ++i)
        if (ShapePtr s = shapeById(editor, "s" + std::to_string(i)); pick(i, *s))
            list.push_back(s);
    editor.selection.select(list);
}

// Every selected shape changed by one action.
void editSelected(Editor& editor, const std::function<void(Transaction&, const ShapePtr&)>& fn)
{
    editor.transform.startAction("edit");
    editor.transform.transact([&](Transaction& tx) {
        for (const ShapePtr& s : editor.selection.getShapes())
            fn(tx, s);
    });
    editor.transform.endAction();
}

// Parts of the view repainted after an edit of many shapes: moved ones (kept
// recorded), recoloured and turned ones and copies (recorded in the very pass
// that draws them), shapes back from an undo, text, hand-drawn figures and a
// group, fitted and zoomed, light and dark.
TEST_F(BandedRepaintTest, APartRepaintedInBandsEqualsOneThreadsPaint)
{
    // With one thread there would be no second band, and the expectation of more than one band
    // below could not hold.
    if (QThread::idealThreadCount() < 2)
        GTEST_SKIP() << "one thread paints every view here";
    Editor saved;
    saved.loadFromJSON(pageJson(manyShapes(SHAPES), R"("pageOrigin":[0,0])"));
    const Json document = saved.saveToJSON();
    auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        return [k, m](CanvasWidget& w) { QTest::keyClick(&w, k, m); };
    };
    struct Case {
        const char* name;
        Pick pick;
        std::function<void(CanvasWidget&)> setUp; // before the frame held
        std::function<void(CanvasWidget&)> gesture;
    };
    auto every = [](int k) { return [k](int i, const Shape&) { return i % k == 0; }; };
    // The list is copied into a vector because the array behind an initializer_list is gone by the
    // time the returned predicate runs.
    auto of = [](std::initializer_list<Kind> list) {
        return [kinds = std::vector<Kind>(list)](int i, const Shape&) {
            return std::find(kinds.begin(), kinds.end(), kindOf(i)) != kinds.end();
        };
    };
    // A group of some of the shapes of the page's upper left, a part of the view also when zoomed.
    auto upperLeft = [](int k, bool plainOnly) {
        // Positions are in document units, so the same shapes are picked fitted and zoomed. With k
        // = 2 and plainOnly false this takes the even-numbered shapes of all kinds; with k = 1 and
        // true, every plain one in that corner.
        return [k, plainOnly](int i, const Shape& s) {
            return i % k == 0 && s.left < 500 && s.top < 420 && (!plainOnly || kindOf(i) == Kind::Plain);
        };
    };
    // A null setUp means the gesture acts on the page as loaded. The undo case deletes in setUp,
    // so that its gesture brings shapes back into a frame that lacked them.
    const Case cases[] = {
        { "moved", every(2), nullptr, key(Qt::Key_Right) },
        { "recoloured", every(3), nullptr,
            [](CanvasWidget& w) {
                editSelected(w.editor(),
                    [](Transaction& tx, const ShapePtr& s) { tx.assign(s, "fillColor", "$red6"); });
            } },
        { "turned", every(3), nullptr,
            [](CanvasWidget& w) {
                editSelected(w.editor(),
                    [](Transaction& tx, const ShapePtr& s) { tx.assign(s, "rotate", s->rotate + 30); });
            } },
        { "back from an undo", every(3), key(Qt::Key_Delete), key(Qt::Key_Z, Qt::ControlModifier) },
        { "text moved", of({ Kind::Text, Kind::Plain }), nullptr, key(Qt::Key_Down) },
        { "hand-drawn moved", of({ Kind::Rough, Kind::Freehand, Kind::Plain }), nullptr, key(Qt::Key_Left) },
        { "grouped", upperLeft(2, false), nullptr, key(Qt::Key_G, Qt::ControlModifier) },
        { "a group moved", upperLeft(2, false), key(Qt::Key_G, Qt::ControlModifier), key(Qt::Key_Up) },
        { "a group of plain shapes moved", upperLeft(1, true), key(Qt::Key_G, Qt::ControlModifier),
            key(Qt::Key_Up) },
    };
    // Nine cases, fitted and zoomed, light and dark, make 36 runs, each with two new windows.
    for (const Case& c : cases) {
        for (const bool zoomed : { false, true }) {
            for (const bool dark : { false, true }) {
                const std::string when = std::string(c.name) + (zoomed ? ", zoomed" : ", fitted")
                    + (dark ? ", dark" : ", light");
                SCOPED_TRACE(when);
                showBoth(document);
                onBoth([&](CanvasWidget& w) {
                    Editor& e = w.editor();
                    e.setDarkMode(dark);
                    e.fitToScreen();
                    if (zoomed) {
                        e.setScale(e.canvas.scale * 1.7);
                        // The quarter and half fractions shift the page off whole pixels, so
                        // antialiased edges are compared too.
                        e.setOrigin(-20.25, -10.5);
                    }
                    selectWhere(e, c.pick);
                    // With nothing selected the gesture would change nothing, and the comparison
                    // would say nothing about banding.
                    EXPECT_FALSE(e.selection.getShapes().empty());
                });
                if (c.setUp)
                    onBoth(c.setUp);
                onBoth(c.gesture);
                const PagePainterStats banded = editor().painterStats();
                const PagePainterStats alone = one->editor().painterStats();
                // These guard the pixel check: something was repainted, it was less than the whole
                // view, both painters covered the same area, and only the first split it into
                // bands.
                EXPECT_FALSE(banded.painted.isEmpty());
                EXPECT_FALSE(banded.full);
                EXPECT_EQ(banded.painted, alone.painted);
                EXPECT_GT(banded.bands, 1u);
                EXPECT_EQ(alone.bands, 0u);
                expectSamePixels(editor().backingImage(), one->editor().backingImage(), when);
                expectFreshPixels(when);
            }
        }
    }
}

// The only shapes in the part repainted are the members of one group: its
// members are shared out among the bands, each drawn as the group draws it.
TEST_F(BandedRepaintTest, AGroupsMembersAreSharedOutAmongTheBands)
{
    if (QThread::idealThreadCount() < 2)
        GTEST_SKIP() << "one thread paints every view here";
    std::ostringstream members;
    // Lays 600 members out in 30 columns and 20 rows. The last one, 599, stands at 430.5, 261.75
    // and ends at 441.5, 270.75, inside the group's box, which reaches 456, 277. Every ninth
    // member is turned.
    for (int i = 0; i < 600; ++i)
        members << (i ? "," : "")
                << rectJson("m" + std::to_string(i), 10 + (i % 30) * 14.5, 10 + (i / 30) * 13.25, 11, 9,
                       std::string(R"("parent":"g","strokeWidth":)") + std::to_string(1 + i % 3)
                           + R"(,"fillColor":"$blue)" + std::to_string(3 + i % 6) + R"(")"
                           + (i % 9 ? "" : R"(,"rotate":25)"));
    // The lone shape far to the lower right lies outside the group, so the fitted view holds more
    // than the group and moving the group need not repaint all of it.
    const std::string shapes
        = R"({"id":"g","type":"Group","left":10,"top":10,"width":446,"height":267,"children":[)"
        + members.str() + "]}," + rectJson("far", 900, 700, 40, 30, R"("fillColor":"$red5")");
    // The windows are shown once for both themes, so the dark round moves the group on from where
    // the light round left it.
    showBoth(pageJson(shapes, R"("pageOrigin":[0,0])"));
    for (const bool dark : { false, true }) {
        const std::string when = dark ? "dark" : "light";
        SCOPED_TRACE(when);
        onBoth([&](CanvasWidget& w) {
            w.editor().setDarkMode(dark);
            w.editor().fitToScreen();
            w.editor().selection.select(shapeById(w.editor(), "g"));
        });
        onBoth([](CanvasWidget& w) { QTest::keyClick(&w, Qt::Key_Right); });
        EXPECT_FALSE(editor().painterStats().full);
        EXPECT_GT(editor().painterStats().bands, 1u);
        EXPECT_EQ(one->editor().painterStats().bands, 0u);
        expectSamePixels(editor().backingImage(), one->editor().backingImage(), when);
        expectFreshPixels(when);
    }
    // Zoomed into the group, grouped again: a whole view whose one shape was recorded in
    // the pass that draws it.
    onBoth([](CanvasWidget& w) {
        w.editor().setScale(w.editor().canvas.scale * 4);
        w.editor().setOrigin(-100.25, -60.5);
        w.editor().selection.select(shapeById(w.editor(), "g"));
    });
    // No selection is made between the two key presses, so the second one groups whatever the
    // first left selected.
    onBoth([](CanvasWidget& w) { QTest::keyClick(&w, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier); });
    onBoth([](CanvasWidget& w) { QTest::keyClick(&w, Qt::Key_G, Qt::ControlModifier); });
    EXPECT_TRUE(editor().painterStats().full);
    // The count is 1 although the group holds 600 members: the group is recorded as one shape, and
    // its members are still spread over several bands.
    EXPECT_EQ(editor().painterStats().recorded, 1u);
    EXPECT_GT(editor().painterStats().bands, 1u);
    EXPECT_EQ(one->editor().painterStats().bands, 0u);
    expectSamePixels(editor().backingImage(), one->editor().backingImage(), "grouped again, zoomed in");
    expectFreshPixels("grouped again, zoomed in");
}

} // namespace
} // namespace brivo::test
