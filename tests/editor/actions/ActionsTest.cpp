/*
 * Runs the editor's actions on small documents loaded from JSON text and checks the shapes, the
 * selection, the undo history and the clipboard afterwards. A test loads a page, calls an action
 * with a list of shapes or on the selection, and then finds the shapes again by id. Most changes
 * go through one helper that also undoes and redoes them, comparing the whole document as text, so
 * the checks that follow see the redone state. The system clipboard and the log sink outlive a
 * single test, so the fixture clears the first and swaps the second around each one.
 */
#include "engine/editor/Actions.h"

#include "engine/editor/Editor.h"
#include "engine/model/JsonWriter.h"
#include "engine/model/log.h"
#include "engine/model/shapes/Box.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Group.h"
#include "engine/model/shapes/Image.h"
#include "engine/model/shapes/Line.h"
#include "engine/model/shapes/Mirror.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Text.h"
#include "tests/editor/EditorTestEnv.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>

namespace brivo::test {
namespace {

class ActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application has to exist before the clipboard is touched, and the clipboard is
        // emptied so that a paste can't pick up what an earlier test in the same process left
        // there.
        ensureWidgetApplication();
        QGuiApplication::clipboard()->clear();
        // The sink captures this fixture, which is why TearDown has to replace it: a message
        // logged after the test would otherwise be written into a destroyed vector.
        log::setSink([this](log::Level, const std::string& text) { logged.push_back(text); });
        // A paste is placed by the centre of the view, so the view needs a size. The tests read
        // that centre from getCenter() instead of writing it out as numbers.
        editor.setSize(800, 600);
    }
    void TearDown() override
    {
        log::setSink([](log::Level, const std::string& text) { std::cerr << text << '\n'; });
    }

    void load(const std::string& children)
    {
        editor.loadFromJSON(pageJson(children));
        editor.setOrigin(0, 0);
    }
    std::string text() const { return toJsonText(editor.saveToJSON()); }
    ShapePtr shape(const std::string& id) { return shapeById(editor, id); }
    // The id must be in the document, as the pointer is dereferenced unchecked. A shape of another
    // type makes the reference cast throw std::bad_cast, which fails the test at that point.
    template <class T> T& as(const std::string& id) { return dynamic_cast<T&>(*shape(id)); }
    // Keeps the order of the ids as given, which matters to the callers: stacking, pasting and the
    // comparisons with the selection all depend on it.
    ShapeList shapes(std::initializer_list<const char*> ids)
    {
        ShapeList list;
        for (const char* id : ids)
            list.push_back(shape(id));
        return list;
    }
    size_t undoSteps() const { return editor.transform.undoHistory.size(); }
    std::string lastAction() const
    {
        // Index 0 is the newest step, and the pointer is null while the history is empty.
        auto action = editor.transform.undoHistory.get(0);
        return action ? action->name : "";
    }
    // Runs the change; it must be one undo step with that name, and undo
    // must give back the exact document text.
    void expectOneStep(const std::string& name, const std::function<void()>& change)
    {
        // The text is taken before the change and compared three ways: the change must alter it,
        // one undo must restore it exactly, and the final redo leaves the change in place for the
        // checks of the caller. A change that does nothing therefore fails here, and needs a plain
        // comparison of undoSteps() instead.
        std::string before = text();
        size_t steps = undoSteps();
        change();
        EXPECT_EQ(undoSteps(), steps + 1) << name;
        EXPECT_EQ(lastAction(), name);
        EXPECT_NE(text(), before) << name;
        editor.actions.undo();
        EXPECT_EQ(text(), before) << name;
        editor.actions.redo();
    }
    // Turns the callback of paste into a return value. The callback writes to locals of this
    // function, so it has to run before paste returns; the check on called catches a paste that
    // didn't report, which an empty list alone would not show.
    ShapeList pasteNow(const ObjPtr& page = nullptr)
    {
        ShapeList result;
        bool called = false;
        editor.actions.paste(page, [&](const ShapeList& list) {
            result = list;
            called = true;
        });
        EXPECT_TRUE(called);
        return result;
    }

    // googletest builds a new fixture object for each test, so every test starts with its own
    // editor and an empty log.
    Editor editor;
    std::vector<std::string> logged;
};

TEST_F(ActionsTest, AlignmentsMoveBoxesAndPathsAlongOneAxis)
{
    // The three shapes together span 0-31 x 0-70, and the expected numbers follow from that. For
    // align-right the edge is 31: a goes to 31 - 10 = 21, b to 31 - 11 = 20 and the line to 31.
    // For align-center the middle is 15.5, which would put a at 10.5 and the line at 15.5; the
    // expected 11 and 16 are those halves rounded up.
    struct Case {
        const char* name;
        ShapeList (Actions::*op)(const OptionalShapes&);
        double aLeft, aTop, bLeft, bTop, lineX, lineY; // expected left-top of a, b and the line's first point
    } cases[] = {
        { "align-left", &Actions::alignLeft, 0, 0, 0, 50, 0, 20 },
        { "align-right", &Actions::alignRight, 21, 0, 20, 50, 31, 20 },
        { "align-center", &Actions::alignCenter, 11, 0, 10, 50, 16, 20 },
        { "align-top", &Actions::alignTop, 0, 0, 20, 0, 15, 0 },
        { "align-bottom", &Actions::alignBottom, 0, 60, 20, 50, 15, 50 },
        { "align-middle", &Actions::alignMiddle, 0, 30, 20, 25, 15, 25 },
    };
    // The page is loaded anew for each case, because expectOneStep leaves the shapes where the
    // redo put them and the next alignment has to start from the same places.
    for (const Case& c : cases) {
        // a spans 0-10 x 0-10, b 20-31 x 50-70, the line 15-15 x 20-40 (no width).
        load(rectJson("a", 0, 0, 10, 10) + "," + rectJson("b", 20, 50, 11, 20) + ","
            + R"({"id":"l","type":"Line","left":15,"top":20,"width":0,"height":20,"path":[[15,20],[15,40]]})");
        expectOneStep(c.name, [&] { (editor.actions.*c.op)(shapes({ "a", "b", "l" })); });
        EXPECT_EQ(as<Box>("a").left, c.aLeft) << c.name;
        EXPECT_EQ(as<Box>("a").top, c.aTop) << c.name;
        EXPECT_EQ(as<Box>("b").left, c.bLeft) << c.name;
        EXPECT_EQ(as<Box>("b").top, c.bTop) << c.name;
        // A line is checked by its path, as its points have to move along with its box.
        EXPECT_EQ(as<Line>("l").path[0][0], c.lineX) << c.name;
        EXPECT_EQ(as<Line>("l").path[0][1], c.lineY) << c.name;
    }
}

TEST_F(ActionsTest, DistributionSortsAndSpacesEvenly)
{
    // Horizontally the shapes span 0-110 and are 30 wide together, so the remaining 80 makes two
    // gaps of 40: a at 0, c at 50, b at 100. The outer two stay put. In the list b comes before c,
    // so without sorting by position the result would differ.
    load(rectJson("a", 0, 0, 10, 10) + "," + rectJson("b", 100, 5, 10, 10) + ","
        + rectJson("c", 30, 70, 10, 10));
    // The actions below are called without a list and so work on this selection.
    editor.selection.select(shapes({ "a", "b", "c" }));
    expectOneStep("distribute-horizontally", [&] { editor.actions.alignHorizontalSpaceAround(); });
    EXPECT_EQ(as<Box>("a").left, 0);
    EXPECT_EQ(as<Box>("c").left, 50);
    EXPECT_EQ(as<Box>("b").left, 100);
    // The selection's own order follows the sort.
    EXPECT_EQ(editor.selection.getShapes(), shapes({ "a", "c", "b" }));

    // Sorted by top the order is a, b, c. The span is 0-80, the heights take 30, and two gaps of
    // 25 put b at 35 between a at 0 and c at 70.
    expectOneStep("distribute-vertically", [&] { editor.actions.alignVerticalSpaceAround(); });
    EXPECT_EQ(as<Box>("a").top, 0);
    EXPECT_EQ(as<Box>("b").top, 35);
    EXPECT_EQ(as<Box>("c").top, 70);
}

TEST_F(ActionsTest, ShapesWithoutWidthOrHeightAlignToFiniteNumbers)
{
    // Every shape here has no width and no height, so any division by a size would give an
    // infinity or a NaN. Two boxes also share one position, which gives the sort equal keys.
    load(rectJson("a", 10, 10, 0, 0) + "," + rectJson("b", 10, 10, 0, 0) + ","
        + R"({"id":"l","type":"Line","left":40,"top":5,"width":0,"height":0,"path":[[40,5],[40,5]]},)"
        + R"({"id":"t","type":"Text","left":70,"top":5,"width":0,"height":0})");
    // The operations run one after another on the same shapes without a reload, so a bad number
    // from one of them would also be carried into the next.
    ShapeList all = shapes({ "a", "b", "l", "t" });
    for (auto op : { &Actions::alignLeft, &Actions::alignCenter, &Actions::alignMiddle, &Actions::alignBottom,
             &Actions::alignHorizontalSpaceAround, &Actions::alignVerticalSpaceAround })
        (editor.actions.*op)(all);
    for (const ShapePtr& s : all) {
        EXPECT_TRUE(std::isfinite(s->left) && std::isfinite(s->top)) << s->id;
        EXPECT_TRUE(std::isfinite(s->width) && std::isfinite(s->height)) << s->id;
    }
    // The points of the path are stored apart from left and top, so finite box values alone would
    // not vouch for them.
    for (const Point& p : as<Line>("l").path)
        EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]));
}

TEST_F(ActionsTest, StackingChangesFollowTheListOrder)
{
    load(rectJson("a", 0, 0, 10, 10) + "," + rectJson("b", 0, 0, 10, 10) + "," + rectJson("c", 0, 0, 10, 10));
    // Joins the ids of the page's children from the bottom of the stack to the top, so the last
    // letter is the topmost shape.
    auto order = [&] {
        std::string ids;
        for (const ObjPtr& child : editor.getCurrentPage()->children)
            ids += child->id;
        return ids;
    };
    // From abc, the listed a and b go on top in list order, giving cab. Each later step starts
    // from the order the previous one left: cab, bca, cba and back to cab.
    expectOneStep("bring-to-front", [&] { editor.actions.bringToFront(shapes({ "a", "b" })); });
    EXPECT_EQ(order(), "cab");
    expectOneStep("send-to-back", [&] { editor.actions.sendToBack(shapes({ "b" })); });
    EXPECT_EQ(order(), "bca");
    expectOneStep("bring-forward", [&] { editor.actions.bringForward(shapes({ "b" })); });
    EXPECT_EQ(order(), "cba");
    expectOneStep("send-backward", [&] { editor.actions.sendBackward(shapes({ "a" })); });
    EXPECT_EQ(order(), "cab");
    size_t steps = undoSteps();
    // An empty list is a valid argument: it raises no error and adds no undo step.
    editor.actions.bringToFront(ShapeList {});
    EXPECT_EQ(undoSteps(), steps);
}

TEST_F(ActionsTest, GroupNeedsTwoShapesAndSelectsTheGroup)
{
    load(rectJson("a", 0, 0, 10, 10) + "," + rectJson("b", 20, 0, 10, 10) + ","
        + rectJson("c", 40, 0, 10, 10));
    size_t steps = undoSteps();
    // A single shape makes no group: the result is null and the history stays as it was.
    EXPECT_EQ(editor.actions.group(shapes({ "a" })), nullptr);
    EXPECT_EQ(undoSteps(), steps);

    std::shared_ptr<Group> group;
    expectOneStep("group", [&] { group = editor.actions.group(shapes({ "a", "b", "c" })); });
    ASSERT_TRUE(group);
    EXPECT_EQ(group->children.size(), 3u);
    // This is read after the undo and the redo inside expectOneStep, so it also shows that the
    // redo brings back the same group object and selects it again.
    EXPECT_EQ(editor.selection.getShapes(), ShapeList { group });

    expectOneStep("ungroup", [&] { editor.actions.ungroup(ShapeList { group }); });
    EXPECT_EQ(editor.selection.getShapes(), shapes({ "a", "b", "c" }));
    steps = undoSteps();
    // Ungrouping a shape that is no group adds no step and leaves the selection as it is.
    editor.actions.ungroup(shapes({ "a" }));
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(editor.selection.getShapes(), shapes({ "a", "b", "c" }));
}

TEST_F(ActionsTest, DuplicateOfAShapeAndItsGroupCopiesTheGroupOnce)
{
    load(R"({"id":"g","type":"Group","left":0,"top":0,"width":30,"height":10,"children":[)"
        + rectJson("a", 0, 0, 10, 10) + "," + rectJson("b", 20, 0, 10, 10) + "]}");
    ShapeList copies;
    // The list names a and also g, which contains it. Copying both would give a second, loose copy
    // of a, so only the group is expected, once.
    expectOneStep("duplicate", [&] { copies = editor.actions.duplicate(shapes({ "a", "g" })); });
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0]->type, "Group");
    EXPECT_NE(copies[0]->id, "g");
    // The default offset is 30 both ways. It applies to the children too: b stood at 20 inside the
    // group and its copy stands at 50.
    EXPECT_EQ(copies[0]->left, 30);
    EXPECT_EQ(copies[0]->top, 30);
    EXPECT_EQ(asShape(copies[0]->children[1].get())->left, 50);
    EXPECT_EQ(editor.selection.getShapes(), copies);
    EXPECT_EQ(editor.getCurrentPage()->children.size(), 2u);
    editor.actions.undo();
    EXPECT_EQ(editor.getCurrentPage()->children.size(), 1u);

    // After the undo, a is once more only a child of g, so this asks for a copy of g to be placed
    // inside g's own child and has to be refused.
    EXPECT_THROW(editor.actions.duplicate(shapes({ "g" }), 30, 30, shape("a")), Error);
}

TEST_F(ActionsTest, PastedShapesAreCentredOnTheView)
{
    load(rectJson("a", 0, 0, 10, 10) + "," + rectJson("b", 30, 20, 10, 10));
    editor.actions.copy(shapes({ "a", "b" }));
    Point c = editor.getCenter();
    ShapeList pasted;
    expectOneStep("paste", [&] { pasted = pasteNow(); });
    ASSERT_EQ(pasted.size(), 2u);
    // The union 0-40 x 0-30 has its centre moved onto the view centre.
    EXPECT_EQ(pasted[0]->left, c[0] - 20);
    EXPECT_EQ(pasted[0]->top, c[1] - 15);
    // The centre of the union is 20,15, so everything shifts by the view centre minus that. For b,
    // 30 - 20 leaves it 10 to the right of the view centre, and the distance between the two
    // shapes is kept.
    EXPECT_EQ(pasted[1]->left, c[0] + 10);
    EXPECT_NE(pasted[0]->id, "a");
    // The first of the list ends up topmost.
    EXPECT_EQ(editor.getCurrentPage()->children.back(), pasted[0]);
    EXPECT_EQ(editor.selection.getShapes(), pasted);
}

TEST_F(ActionsTest, PastedReferencesFollowTheCopiesWhenCopiedAlong)
{
    load(rectJson("a", 0, 0, 10, 10) + "," + rectJson("b", 100, 0, 10, 10) + ","
        + R"({"id":"k","type":"Connector","tail":"a","head":"b","path":[[10,5],[100,5]],"left":10,"top":5,"width":90},)"
        + R"({"id":"m","type":"Mirror","subject":"a","left":0,"top":50,"width":10,"height":10})");

    // The connector is copied without the boxes it joins. Its copy ends up with both ends free,
    // although a and b are still in the document.
    editor.actions.copy(shapes({ "k" }));
    ShapeList alone = pasteNow();
    ASSERT_EQ(alone.size(), 1u);
    auto& free = dynamic_cast<Connector&>(*alone[0]);
    EXPECT_EQ(free.tailShape(), nullptr);
    EXPECT_EQ(free.headShape(), nullptr);

    // Now both ends travel along, and the copied connector has to join the copies. The pasted list
    // has the order of the copied one, so index 0 is a, 1 is b, 2 is k and 3 is m.
    editor.actions.copy(shapes({ "a", "b", "k", "m" }));
    ShapeList all = pasteNow();
    ASSERT_EQ(all.size(), 4u);
    auto& joined = dynamic_cast<Connector&>(*all[2]);
    EXPECT_EQ(joined.tailShape(), all[0].get());
    EXPECT_EQ(joined.headShape(), all[1].get());
    // The mirror's subject is still in the document: the mirror keeps showing it.
    EXPECT_EQ(dynamic_cast<Mirror&>(*all[3]).subjectShape(), shape("a").get());

    // Without its subject, a copied mirror keeps showing the original.
    editor.actions.copy(shapes({ "m" }));
    ShapeList mirror = pasteNow();
    ASSERT_EQ(mirror.size(), 1u);
    EXPECT_EQ(dynamic_cast<Mirror&>(*mirror[0]).subjectShape(), shape("a").get());
}

TEST_F(ActionsTest, AMirrorCopiedWithItsSubjectShowsTheShapeItShowed)
{
    const std::string doc = rectJson("a", 0, 0, 10, 10) + ","
        + R"({"id":"m","type":"Mirror","subject":"a","left":0,"top":50,"width":10,"height":10})";
    // Finds the mirror by its type, so that the checks don't depend on its place in the list: the
    // duplicate below names the mirror first. Throwing when there is none lets it return a
    // reference.
    auto mirrorOf = [](const ShapeList& list) -> Mirror& {
        for (const ShapePtr& s : list) {
            if (auto* m = dynamic_cast<Mirror*>(s.get()))
                return *m;
        }
        throw Error("no mirror among the copies");
    };

    load(doc);
    editor.actions.copy(shapes({ "a", "m" }));
    ShapeList pasted = pasteNow();
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(mirrorOf(pasted).subjectShape(), shape("a").get());

    // Loading again removes the shapes pasted above, so that the duplicate starts from the plain
    // pair.
    load(doc);
    ShapeList copies = editor.actions.duplicate(shapes({ "m", "a" }));
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(mirrorOf(copies).subjectShape(), shape("a").get());

    // Cut away, the subject is gone from the document: the pasted copy is shown.
    load(doc);
    editor.actions.cut(shapes({ "a", "m" }));
    // The rest of the test means something only if the cut really took the subject away, so it
    // stops here otherwise.
    ASSERT_FALSE(shape("a"));
    pasted = pasteNow();
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(mirrorOf(pasted).subjectShape(), pasted[0].get());
}

TEST_F(ActionsTest, PastedTextBecomesATextAtTheViewCentre)
{
    load("");
    // 360 characters on one line, long enough to reach the width of 600 at which pasted text stops
    // growing and starts to wrap.
    QString line;
    for (int i = 0; i < 60; ++i)
        line += "words ";
    QGuiApplication::clipboard()->setText(line);
    Point c = editor.getCenter();
    ShapeList pasted;
    expectOneStep("paste", [&] { pasted = pasteNow(); });
    ASSERT_EQ(pasted.size(), 1u);
    auto& text = dynamic_cast<Text&>(*pasted[0]);
    // Unlike pasted shapes and images, the text has its left-top corner at the view centre, not
    // its middle.
    EXPECT_EQ(text.left, c[0]);
    EXPECT_EQ(text.top, c[1]);
    EXPECT_EQ(text.width, 600);
    EXPECT_TRUE(text.wordWrap);
    EXPECT_GT(text.height, 0);

    QGuiApplication::clipboard()->setText("short");
    auto small = pasteNow();
    ASSERT_EQ(small.size(), 1u);
    // Text that fits stays narrower than the limit and doesn't wrap.
    EXPECT_LT(small[0]->width, 600);
    EXPECT_FALSE(dynamic_cast<Text&>(*small[0]).wordWrap);
}

TEST_F(ActionsTest, PastedImageIsInsertedAndAnOversizedOneRefused)
{
    load("");
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QGuiApplication::clipboard()->setImage(picture);
    Point c = editor.getCenter();
    ShapeList pasted;
    expectOneStep("paste", [&] { pasted = pasteNow(); });
    ASSERT_EQ(pasted.size(), 1u);
    auto& image = dynamic_cast<Image&>(*pasted[0]);
    EXPECT_EQ(image.width, 300);
    EXPECT_EQ(image.height, 200);
    // Half of 300 x 200 is taken off the view centre, so the middle of the picture lies on it.
    EXPECT_EQ(image.left, c[0] - 150);
    EXPECT_EQ(image.top, c[1] - 100);

    // A header announcing 20000 x 6000 pixels.
    QByteArray bmp(54, '\0');
    // Writes the n low bytes of v, lowest byte first, as the BMP format stores its numbers. For
    // example, 20000 is 0x4E20 and becomes 20 4E 00 00.
    auto put = [&](int at, quint32 v, int n) {
        for (int i = 0; i < n; ++i)
            bmp[at + i] = char((v >> (8 * i)) & 0xff);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    // The fields in turn: where the pixels start, the size of the info header, the width, the
    // height, the number of planes and the bits per pixel. No pixels follow the 54 bytes, so the
    // size can be known from the header alone; 20000 x 6000 is 120 million pixels, above the limit
    // of 100 million.
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, 20000, 4);
    put(22, 6000, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    // The clipboard takes ownership of the object in setMimeData, so it is not deleted here.
    auto* data = new QMimeData;
    data->setData("image/png", bmp);
    QGuiApplication::clipboard()->setMimeData(data);
    std::string before = text();
    size_t steps = undoSteps();
    // Emptied so that the message checked below can only come from this paste.
    logged.clear();
    EXPECT_TRUE(pasteNow().empty());
    EXPECT_EQ(text(), before);
    EXPECT_EQ(undoSteps(), steps);
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged.back().find("more than 100 megapixels"), std::string::npos) << logged.back();
}

TEST_F(ActionsTest, CutDeletesAfterWritingAndPasteBringsItBack)
{
    load(rectJson("a", 0, 0, 10, 10, R"("fillColor":"$red9")"));
    editor.selection.select(shapes({ "a" }));
    // Called without a list, the cut takes the selection. Its single step covers the deletion; the
    // undo and redo in expectOneStep don't touch the clipboard, so the paste below still finds the
    // box.
    expectOneStep("cut", [&] { editor.actions.cut(); });
    EXPECT_TRUE(editor.getCurrentPage()->children.empty());
    EXPECT_EQ(editor.selection.size(), 0u);
    auto pasted = pasteNow();
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(pasted[0]->fillColor, "$red9");
}

TEST_F(ActionsTest, CopyInOneEditorAndPasteInAnotherKeepsEveryField)
{
    load(rectJson("a", 10, 20, 30, 40,
        R"("name":"box","tags":["x"],"fillColor":"$red9","strokeWidth":3,"corners":[1,2,3,4],)"
        R"("text":{"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"hi"}]}]})"));
    Json original = shape("a")->toJSON(true);
    editor.actions.copy(shapes({ "a" }));

    // A second editor with its own document, so the shape can only reach it through the clipboard
    // they share.
    Editor other;
    other.setSize(800, 600);
    other.loadFromJSON(pageJson(""));
    ShapeList pasted;
    other.actions.paste(nullptr, [&](const ShapeList& list) { pasted = list; });
    ASSERT_EQ(pasted.size(), 1u);
    Json copy = pasted[0]->toJSON(true);
    // These four are bound to differ: the copy has its own id, lies on the other editor's page and
    // is centred in its view. All the other fields must be equal.
    for (const char* moved : { "id", "parent", "left", "top" }) {
        original.erase(moved);
        copy.erase(moved);
    }
    EXPECT_EQ(toJsonText(copy), toJsonText(original));
}

// The copies' records are their originals' with the originals' ids in place of their own:
// every field kept, links among them kept among them.
void expectCopiesOf(const ShapeList& originals, const ShapeList& copies)
{
    ASSERT_EQ(copies.size(), originals.size());
    std::vector<std::pair<std::string, std::string>> ids;
    // Walks original and copy side by side, children included, and notes which id stands for
    // which. A failed ASSERT leaves only the current call of this lambda, but it still marks the
    // test as failed.
    std::function<void(const Obj&, const Obj&)> pair = [&](const Obj& a, const Obj& b) {
        ids.emplace_back(b.id, a.id);
        ASSERT_EQ(a.children.size(), b.children.size());
        for (size_t i = 0; i < a.children.size(); ++i)
            pair(*a.children[i], *b.children[i]);
    };
    // All pairs are gathered before any text is compared, because a record can name a shape from
    // another entry: the copy of a connector holds the id of the copy of its tail.
    for (size_t i = 0; i < copies.size(); ++i)
        pair(*originals[i], *copies[i]);
    for (size_t i = 0; i < copies.size(); ++i) {
        std::string copy = toJsonText(copies[i]->toJSON(true));
        for (const auto& [from, to] : ids) {
            // The search goes on behind the inserted id, so it can't find a match within what it
            // just wrote and loop forever. This is plain text replacement, so it needs ids that
            // appear in a record only as ids.
            for (size_t at = copy.find(from); at != std::string::npos; at = copy.find(from, at + to.size()))
                copy.replace(at, from.size(), to);
        }
        EXPECT_EQ(copy, toJsonText(originals[i]->toJSON(true))) << i;
    }
}

// Duplicates of shapes of every kind (rich text, links inside and outside the copied set, a
// group, a frame, an image, scripts), then of those together with their originals, whose
// values they share; and the same through the clipboard, whose kept shapes paste as its
// text decoded does. Each change undoes and redoes to the exact document text.
TEST_F(ActionsTest, DuplicatesAndPastesOfSharedValuesKeepEveryFieldAndUndoExactly)
{
    const std::string richText
        = R"("text":{"type":"doc","content":[{"type":"paragraph","attrs":{"textAlign":"left"},"content":[)"
          R"({"type":"text","text":"big","marks":[{"type":"textStyle","attrs":{"fontSize":"30px"}}]},)"
          R"({"type":"text","text":" and small"}]}]})";
    load(
        rectJson("a", 0, 0, 40, 30, richText + R"(,"tags":["x","y"],"corners":[1,2,3,4],"fillColor":"$red9")")
        + "," + rectJson("b", 100, 0, 40, 30, R"("scripts":[{"event":"click","code":"1"}],"name":"b")") + ","
        + R"({"id":"k","type":"Connector","tail":"a","head":"b","path":[[40,15],[100,15]],"left":40,"top":15,"width":60},)"
        + R"({"id":"out","type":"Connector","tail":"a","head":"z","path":[[0,0],[5,80]],"left":0,"top":0,"width":5,"height":80},)"
        + R"({"id":"g","type":"Group","left":0,"top":100,"width":40,"height":10,"children":[)"
        + rectJson("g1", 0, 100, 10, 10, richText) + "," + rectJson("g2", 30, 100, 10, 10) + "]},"
        + R"({"id":"f","type":"Frame","name":"F","left":200,"top":0,"width":100,"height":100,"children":[)"
        + rectJson("f1", 210, 10, 10, 10, R"("reference":"b")") + "]},"
        + R"({"id":"i","type":"Image","left":0,"top":200,"width":20,"height":20},)"
        + R"({"id":"m","type":"Mirror","subject":"a","left":60,"top":200,"width":10,"height":10},)"
        + rectJson("z", 300, 300, 10, 10, R"("shadow":true,"shadowOffset":[3,4])"));
    // Like expectOneStep, but without a name, with the text after the redo compared as well, and
    // handing on the shapes that the change made.
    auto step = [&](const std::function<ShapeList()>& change) {
        const std::string before = text();
        const size_t steps = undoSteps();
        ShapeList made = change();
        EXPECT_EQ(undoSteps(), steps + 1);
        const std::string after = text();
        editor.actions.undo();
        EXPECT_EQ(text(), before);
        editor.actions.redo();
        EXPECT_EQ(text(), after);
        return made;
    };

    // All but the far end of "out", which then links out of the copied set.
    const ShapeList firsts = shapes({ "a", "b", "k", "out", "g", "f", "i", "m" });
    // The offset is 0,0 so that left, top and the path points equal those of the originals and the
    // records can be compared whole.
    const ShapeList copies = step([&] { return editor.actions.duplicate(firsts, 0, 0); });
    {
        ShapeList rest, restCopies;
        for (size_t i = 0; i < firsts.size(); ++i) {
            // "out" is left out of the general comparison since its copy differs from it by
            // design: its head z is not among the copied shapes. It is checked by itself below, at
            // index 3, its place in the list.
            if (firsts[i]->id != "out") {
                rest.push_back(firsts[i]);
                restCopies.push_back(copies[i]);
            }
        }
        expectCopiesOf(rest, restCopies);
        // The copy of "out" keeps its tail, on the copy of "a", and loses its head.
        const Json copied = copies[3]->toJSON(true);
        // A null end may be left out of the record.
        EXPECT_EQ(toJsonText(copied.value("head", Json())), "null");
        EXPECT_EQ(copied.value("tail", Json()), copies[0]->id);
    }

    // The originals and their copies, sharing their values, all at once.
    ShapeList all;
    for (const ObjPtr& obj : editor.getCurrentPage()->children)
        all.push_back(asShapePtr(obj));
    // Now 17 shapes are duplicated at once: the nine loaded ones and the eight copies. This time z
    // is among them, so "out" keeps both its ends and needs no exception.
    const ShapeList again = step([&] { return editor.actions.duplicate(all, 0, 0); });
    expectCopiesOf(all, again);

    editor.actions.copy(all);
    // What a paste builds from the shapes kept at the copy is what the text decodes to.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    // This manager has made no copy itself, so it has only the text on the clipboard to go by,
    // while the editor's own manager still has the shapes from the copy. Both read the same data
    // and must agree.
    ClipboardManager reader(editor.store);
    const ClipboardContent decoded = reader.readMimeData(*data, keepStoreReferences);
    const ClipboardContent kept = editor.clipboard.readMimeData(*data, keepStoreReferences);
    ASSERT_TRUE(decoded.objs && kept.objs);
    ShapeList decodedShapes, keptShapes;
    for (const ObjPtr& obj : *decoded.objs)
        decodedShapes.push_back(asShapePtr(obj));
    for (const ObjPtr& obj : *kept.objs)
        keptShapes.push_back(asShapePtr(obj));
    expectCopiesOf(decodedShapes, keptShapes);

    const ShapeList pasted = step([&] { return pasteNow(); });
    EXPECT_EQ(pasted.size(), all.size());
}

TEST_F(ActionsTest, UpdateAppliesKeysInOrderWithTheirTextRules)
{
    load(
        rectJson("a", 0, 0, 10, 10,
            R"("text":{"type":"doc","content":[{"type":"paragraph","attrs":{"textAlign":"center"},"content":[)"
            R"({"type":"text","text":"big","marks":[{"type":"textStyle","attrs":{"fontSize":"30px","color":"red"}}]}]}]})")
        + R"(,{"id":"l","type":"Line","path":[[0,0],[10,0]],"width":10})");
    // Setting the size on the shape has to drop the size marked within its rich text, or the old
    // 30px would go on overriding it. The colour in the same mark has to survive.
    expectOneStep("update", [&] { editor.actions.update({ { "fontSize", 20 } }, shapes({ "a", "l" })); });
    std::string boxText = as<Box>("a").text.dump();
    EXPECT_EQ(boxText.find("30px"), std::string::npos) << boxText;
    EXPECT_NE(boxText.find("red"), std::string::npos) << boxText;
    EXPECT_EQ(as<Box>("a").fontSize, 20);
    EXPECT_EQ(as<Line>("l").fontSize, 20);

    // The plain string becomes a document with one paragraph per line, and both paragraphs carry
    // the alignment given by the key before it, not the centring of the old text.
    editor.actions.update({ { "horzAlign", "right" }, { "text", "one\ntwo" } }, shapes({ "a" }));
    EXPECT_EQ(as<Box>("a").horzAlign, "right");
    EXPECT_EQ(toJsonText(as<Box>("a").text),
        R"({"type":"doc","content":[{"type":"paragraph","attrs":{"textAlign":"right"},"content":[{"type":"text","text":"one"}]},)"
        R"({"type":"paragraph","attrs":{"textAlign":"right"},"content":[{"type":"text","text":"two"}]}]})");

    size_t steps = undoSteps();
    editor.actions.update({ { "fontSize", 20 } }, shapes({ "l" }));
    EXPECT_EQ(undoSteps(), steps); // nothing changed, no step
    // A value of the wrong type raises an error and leaves no step behind.
    EXPECT_THROW(editor.actions.update({ { "left", "far" } }, shapes({ "a" })), Error);
    EXPECT_EQ(undoSteps(), steps);
}

TEST_F(ActionsTest, ErrorsAreRaisedBeforeAnythingChanges)
{
    load(R"({"id":"m","type":"Mirror","left":0,"top":0,"width":10,"height":10,"children":[)"
        + rectJson("inner", 0, 0, 5, 5) + "]}");
    std::string before = text();
    // Returns the text of the error, or an empty string when none is raised, so that a missing
    // error shows up as a failed comparison.
    auto message = [](const std::function<void()>& fn) -> std::string {
        try {
            fn();
        } catch (const Error& e) {
            return e.what();
        }
        return "";
    };
    EXPECT_EQ(message([&] { editor.actions.insert(shape("m"), shape("inner")); }),
        "Cannot insert a shape into itself or its descendants");
    EXPECT_EQ(message([&] {
        editor.actions.update({ { "subject", "inner" } }, shapes({ "m" }));
    }),
        "Cannot set a subject to itself or its descendants");
    EXPECT_EQ(text(), before);
    // Zero rather than a difference: loading adds no step either.
    EXPECT_EQ(undoSteps(), 0u);

    // An editor without a document has no page. The error is expected even for empty lists, so the
    // page has to be looked up before an empty list ends the action early.
    Editor empty;
    for (auto fn : std::vector<std::function<void()>> {
             [&] { empty.actions.remove(ShapeList {}); },
             [&] { empty.actions.move(1, 1, ShapeList {}); },
             [&] { empty.actions.alignLeft(ShapeList {}); },
             [&] { empty.actions.paste(); },
             [&] { empty.actions.group(ShapeList {}); },
         })
        EXPECT_EQ(message(fn), "No page found");
}

TEST_F(ActionsTest, PagesAreAddedNamedDuplicatedAndRemoved)
{
    editor.loadFromJSON(parseDocumentText(R"({"id":"doc","type":"Doc","version":1,"children":[)"
                                          R"({"id":"p1","type":"Page","name":"Page 1"},)"
                                          R"({"id":"p2","type":"Page","name":"Page 2","size":[800,600]}]})"));
    std::shared_ptr<Page> third;
    expectOneStep("add-page", [&] { third = editor.actions.addPage(); });
    EXPECT_EQ(third->name, "Page 3");
    // The current page p1 has no size, so 800 x 600 comes from p2, the last page before the new
    // one. The page added at position 0 below has no page before it and stays without a size.
    ASSERT_TRUE(third->size);
    EXPECT_EQ(*third->size, (Point { 800, 600 }));
    EXPECT_EQ(editor.getPages().back(), third);
    EXPECT_EQ(editor.getCurrentPage()->id, "p1");

    auto first = editor.actions.addPage({ { "name", "Cover" } }, 0);
    EXPECT_EQ(editor.getPages().front(), first);
    EXPECT_EQ(first->name, "Cover");
    EXPECT_FALSE(first->size);

    ObjPtr copy;
    expectOneStep("duplicate-page", [&] { copy = editor.actions.duplicatePage(editor.store.getById("p2")); });
    EXPECT_EQ(asShape(copy.get())->name, "Page 2");
    // The pages are now Cover, p1, p2, the copy and Page 3: the duplicate goes directly behind its
    // original and keeps its name.
    EXPECT_EQ(editor.getPages()[3], copy);

    editor.actions.reorderPage(copy, 0);
    EXPECT_EQ(editor.getPages()[0], copy);

    // p1 is the current page, so removing it forces the editor to another one, here the first in
    // the list.
    editor.actions.removePage(editor.store.getById("p1"));
    EXPECT_EQ(editor.getCurrentPage(), editor.getPages()[0].get());
}

TEST_F(ActionsTest, MoveOfAnchoredLabelsSlidesAroundTheAnchor)
{
    // The label is 10 x 10 at -5,-5, so its middle lies on the box's corner at 0,0. Moved down by
    // 20, it is 20 away from that point, and the move is kept as an anchor length of 20.
    load(rectJson("box", 0, 0, 100, 100,
        R"("children":[{"id":"label","type":"Text","anchored":true,)"
        R"("anchorPosition":0,"left":-5,"top":-5,"width":10,"height":10}])"));
    shape("box")->update(&editor.renderTarget());
    expectOneStep("move", [&] { editor.actions.move(0, 20, shapes({ "label" })); });
    EXPECT_EQ(as<Box>("label").anchorLength, 20);
}

} // namespace
} // namespace brivo::test
