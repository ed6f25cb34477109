// What the selection holds after an undo or a redo took selected shapes off the page, met as
// a person meets it: keys and clicks on a shown canvas, then the edits that default to the
// selection. None of them may reach a shape that is no longer in the document.

#include "EditorTestEnv.h"
#include "engine/editor/EditorOptions.h"
#include "engine/model/JsonWriter.h"
#include "engine/view/CanvasWidget.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <functional>
#include <memory>
#include <set>

namespace brivo::test {
namespace {

// Keys the application binds to its commands, bound here to the same editor operations so
// that the test can press them on the canvas alone.
EditorOptions optionsWithAppKeys()
{
    EditorOptions options = createDefaultEditorOptions();
    options.keymap.push_back({ "left", [](Editor& e) { e.actions.move(-1, 0); } });
    options.keymap.push_back({ "shift-l", [](Editor& e) { e.actions.alignLeft(); } });
    options.keymap.push_back({ "shift-k", [](Editor& e) {
                                  e.actions.update(Json { { "strokeColor", "$red9" } });
                              } });
    return options;
}

class UndoSelectionTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ensureWidgetApplication();
        QGuiApplication::clipboard()->clear();
        holder = std::make_unique<QWidget>();
        holder->resize(480, 360);
        canvas = new CanvasWidget(holder.get(), optionsWithAppKeys());
        holder->show();
        editor().loadFromJSON(pageJson(rectJson("a", 100, 100, 80, 60) + "," + rectJson("b", 300, 100, 80, 60)
                + R"(,{"id":"g","type":"Group","left":100,"top":240,"width":200,"height":60,"children":[)"
                + rectJson("c", 100, 240, 60, 60) + "," + rectJson("d", 240, 240, 60, 60) + "]}",
            R"("pageOrigin":[0,0])"));
        editor().changeView([&] {
            editor().setScale(1);
            editor().setOrigin(0, 0);
        });
        editor().activateDefaultHandler();
        canvas->setFocus();
        drain();
        changes
            = editor().selection.onChange.addListener([this](const std::vector<ShapePtr>&) { ++changed; });
    }

    Editor& editor() { return canvas->editor(); }

    static void drain()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    QPoint onScreen(double x, double y)
    {
        const Point p = editor().canvas.globalCoordTransform({ x, y });
        return QPoint(int(std::lround(p[0])), int(std::lround(p[1])));
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(canvas, k, m);
        drain();
    }
    void click(double x, double y, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mouseClick(canvas, Qt::LeftButton, m, onScreen(x, y));
        drain();
    }
    void drag(Point from, Point to)
    {
        const QPoint a = onScreen(from[0], from[1]), b = onScreen(to[0], to[1]);
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, a);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(canvas, a + (b - a) * i / 4);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, b);
        drain();
    }

    std::string document() { return toJsonText(editor().saveToJSON()); }
    ShapePtr shape(const std::string& id) { return shapeById(editor(), id); }
    std::vector<std::string> selectedIds()
    {
        std::vector<std::string> ids;
        for (const ShapePtr& s : editor().selection.getShapes())
            ids.push_back(s->id);
        return ids;
    }
    std::vector<std::string> undoNames()
    {
        std::vector<std::string> names;
        for (size_t i = editor().transform.undoHistory.size(); i-- > 0;)
            names.push_back(editor().transform.undoHistory.get(i)->name);
        return names;
    }
    QImage shown()
    {
        drain();
        return canvas->grab().toImage();
    }

    // Every object of the tree is the one its id finds, no id twice, and the text of the
    // document reads back as itself.
    void expectSoundDocument()
    {
        std::set<std::string> ids;
        std::function<void(const ObjPtr&)> walk = [&](const ObjPtr& obj) {
            EXPECT_TRUE(ids.insert(obj->id).second) << "id twice: " << obj->id;
            EXPECT_EQ(editor().store.getById(obj->id).get(), obj.get())
                << "not indexed as itself: " << obj->id;
            for (const ObjPtr& child : obj->children)
                walk(child);
        };
        walk(editor().store.root);
        const std::string text = document();
        Editor again(nullptr, createDefaultEditorOptions());
        again.loadFromText(text);
        EXPECT_EQ(toJsonText(again.saveToJSON()), text);
    }

    void expectSelectionInDocument()
    {
        for (const ShapePtr& s : editor().selection.getShapes())
            EXPECT_TRUE(editor().store.has(*s)) << s->id << " is selected but not in the document";
    }

    // The window as it is against the window once the selection is set anew to the shapes it
    // holds that are still in the document: no handles or outlines of anything else. Setting
    // the selection is a choice of the user's: an undo or redo after it goes by that.
    void expectOnlyLiveSelectionDrawn()
    {
        const QImage before = shown();
        std::vector<ShapePtr> live;
        for (const ShapePtr& s : editor().selection.getShapes())
            if (editor().store.has(*s))
                live.push_back(s);
        const std::vector<ShapePtr> kept = editor().selection.getShapes();
        editor().selection.select(live);
        EXPECT_TRUE(shown() == before) << "the window draws the selection of shapes that are gone";
        editor().selection.select(kept);
        drain();
    }

    // Made once the application exists: a test may be the first of its process.
    std::unique_ptr<QWidget> holder;
    CanvasWidget* canvas = nullptr;
    int changed = 0;
    EventEmitter<std::vector<ShapePtr>>::Handle changes;
};

// Selects a and b, duplicates them, adds b to the copies' selection and undoes the duplicate:
// the copies leave the document, b stays.
class DuplicateUndone : public UndoSelectionTest {
public:
    void SetUp() override
    {
        UndoSelectionTest::SetUp();
        click(140, 130);
        click(340, 130, Qt::ShiftModifier);
        ASSERT_EQ(selectedIds(), (std::vector<std::string> { "a", "b" }));
        key(Qt::Key_D, Qt::ControlModifier);
        copies = editor().selection.getShapes();
        ASSERT_EQ(copies.size(), 2u);
        // The copies sit 30,30 further; b is picked where no copy covers it.
        click(310, 110, Qt::ShiftModifier);
        ASSERT_EQ(editor().selection.size(), 3u);
        changed = 0;
        key(Qt::Key_Z, Qt::ControlModifier);
        for (const ShapePtr& copy : copies)
            copyJson.push_back(toJsonText(copy->toJSON(true)));
        afterUndo = document();
        namesAfterUndo = undoNames();
    }

    // The copies were left as the undo left them.
    void expectCopiesUntouched()
    {
        for (size_t i = 0; i < copies.size(); ++i) {
            EXPECT_FALSE(editor().store.has(*copies[i]));
            EXPECT_EQ(toJsonText(copies[i]->toJSON(true)), copyJson[i])
                << "a copy that the undo removed changed";
        }
    }

    std::vector<ShapePtr> copies;
    std::vector<std::string> copyJson;
    std::string afterUndo;
    std::vector<std::string> namesAfterUndo;
};

TEST_F(DuplicateUndone, TheCopiesLeaveTheSelectionInOneChangeAndNoHandlesAreDrawnForThem)
{
    EXPECT_EQ(selectedIds(), std::vector<std::string> { "b" });
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(editor().transform.redoHistory.isEmpty());
    expectOnlyLiveSelectionDrawn();
    expectSoundDocument();
}

struct EditCase {
    const char* name;
    std::function<void(DuplicateUndone&)> edit;
    // The undo step the edit adds, or none.
    const char* step;
    std::function<void(DuplicateUndone&)> check;
};

void PrintTo(const EditCase& c, std::ostream* out)
{
    *out << c.name;
}

class EditAfterUndo : public DuplicateUndone, public ::testing::WithParamInterface<EditCase> { };

// Each edit after the undo acts on b alone, as it would had the copies never been selected.
TEST_P(EditAfterUndo, ReachesOnlyShapesInTheDocument)
{
    ASSERT_EQ(selectedIds(), std::vector<std::string> { "b" });
    GetParam().edit(*this);
    std::vector<std::string> names = namesAfterUndo;
    if (GetParam().step)
        names.push_back(GetParam().step);
    EXPECT_EQ(undoNames(), names);
    if (!GetParam().step) {
        EXPECT_EQ(document(), afterUndo);
    }
    GetParam().check(*this);
    expectCopiesUntouched();
    expectSelectionInDocument();
    expectSoundDocument();
    expectOnlyLiveSelectionDrawn();
    // The edit's own undo gives the document back as the first undo left it.
    if (GetParam().step) {
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(document(), afterUndo);
        EXPECT_EQ(undoNames(), namesAfterUndo);
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, EditAfterUndo,
    ::testing::Values(EditCase { "Delete", [](DuplicateUndone& t) { t.key(Qt::Key_Delete); }, "delete",
                          [](DuplicateUndone& t) {
                              EXPECT_EQ(t.shape("b"), nullptr);
                              EXPECT_NE(t.shape("a"), nullptr);
                              EXPECT_EQ(t.editor().getCurrentPage()->children.size(), 2u);
                          } },
        EditCase { "Nudge", [](DuplicateUndone& t) { t.key(Qt::Key_Left); }, "move",
            [](DuplicateUndone& t) {
                EXPECT_EQ(t.shape("b")->left, 299);
                EXPECT_EQ(t.shape("a")->left, 100);
            } },
        EditCase { "Group", [](DuplicateUndone& t) { t.key(Qt::Key_G, Qt::ControlModifier); }, nullptr,
            [](DuplicateUndone& t) { EXPECT_EQ(t.editor().getCurrentPage()->children.size(), 3u); } },
        EditCase { "CopyAndPaste",
            [](DuplicateUndone& t) {
                t.key(Qt::Key_C, Qt::ControlModifier);
                t.key(Qt::Key_V, Qt::ControlModifier);
            },
            "paste",
            [](DuplicateUndone& t) {
                const auto& children = t.editor().getCurrentPage()->children;
                ASSERT_EQ(children.size(), 4u);
                const ShapePtr pasted = asShapePtr(children.back());
                EXPECT_EQ(t.selectedIds(), std::vector<std::string> { pasted->id });
                EXPECT_EQ(pasted->width, 80);
                EXPECT_EQ(pasted->height, 60);
            } },
        // Where the bottom-left handle of the copies and b together stood; now empty canvas.
        EditCase { "DragAtTheHandles",
            [](DuplicateUndone& t) {
                t.drag({ 130, 190 }, { 110, 225 });
            },
            nullptr, [](DuplicateUndone&) {} },
        // Alone, b is already aligned with itself.
        EditCase { "AlignLeft", [](DuplicateUndone& t) { t.key(Qt::Key_L, Qt::ShiftModifier); }, nullptr,
            [](DuplicateUndone& t) { EXPECT_EQ(t.shape("b")->left, 300); } },
        EditCase { "StrokeColour", [](DuplicateUndone& t) { t.key(Qt::Key_K, Qt::ShiftModifier); }, "update",
            [](DuplicateUndone& t) {
                EXPECT_EQ(t.shape("b")->strokeColor, "$red9");
                EXPECT_NE(t.shape("a")->strokeColor, "$red9");
            } }),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST_F(DuplicateUndone, RedoSelectsTheCopiesAgainUnlessTheUserChoseOtherShapes)
{
    const std::vector<std::string> beforeUndo { copies[0]->id, copies[1]->id, "b" };
    changed = 0;
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    for (const ShapePtr& copy : copies)
        EXPECT_TRUE(editor().store.has(*copy));
    EXPECT_EQ(selectedIds(), beforeUndo);
    EXPECT_EQ(changed, 1);
    expectSoundDocument();

    // Undone once more, then the user picks b anew: the selection is the same list as the
    // undo left, but it is the user's, and the redo leaves it alone.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(document(), afterUndo);
    EXPECT_EQ(selectedIds(), std::vector<std::string> { "b" });
    click(250, 200);
    ASSERT_TRUE(selectedIds().empty());
    click(310, 110);
    ASSERT_EQ(selectedIds(), std::vector<std::string> { "b" });
    changed = 0;
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(editor().store.has(*copies[0]));
    EXPECT_EQ(selectedIds(), std::vector<std::string> { "b" });
    EXPECT_EQ(changed, 0);
    expectOnlyLiveSelectionDrawn();
}

TEST_F(UndoSelectionTest, ShapesThatStayInTheDocumentStaySelectedWithoutAChange)
{
    // An undone nudge: a stays where the undo puts it, still selected.
    click(140, 130);
    key(Qt::Key_Left);
    changed = 0;
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shape("a")->left, 100);
    EXPECT_EQ(selectedIds(), std::vector<std::string> { "a" });
    EXPECT_EQ(changed, 0);

    // An undone ungroup puts c and d back into their group; inside it they are still on the
    // page, and the selection keeps them.
    click(130, 270);
    ASSERT_EQ(selectedIds(), std::vector<std::string> { "g" });
    key(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(selectedIds(), (std::vector<std::string> { "c", "d" }));
    changed = 0;
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shape("c")->parent, shape("g").get());
    EXPECT_EQ(selectedIds(), (std::vector<std::string> { "c", "d" }));
    EXPECT_EQ(changed, 0);
    expectSoundDocument();
}

TEST_F(UndoSelectionTest, RedoneDeletionTakesTheShapesOutOfTheSelection)
{
    click(140, 130);
    click(340, 130, Qt::ShiftModifier);
    key(Qt::Key_Delete);
    const std::string deleted = document();
    key(Qt::Key_Z, Qt::ControlModifier);
    // What the undo brought back is not selected.
    EXPECT_TRUE(selectedIds().empty());
    click(140, 130);
    click(340, 130, Qt::ShiftModifier);
    click(130, 270, Qt::ShiftModifier);
    ASSERT_EQ(selectedIds(), (std::vector<std::string> { "a", "b", "g" }));
    changed = 0;
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(document(), deleted);
    EXPECT_EQ(selectedIds(), std::vector<std::string> { "g" });
    EXPECT_EQ(changed, 1);
    expectOnlyLiveSelectionDrawn();
    // g alone makes no group; with the shapes that are gone it made one as large as all of them.
    const std::vector<std::string> names = undoNames();
    key(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(undoNames(), names);
    EXPECT_EQ(document(), deleted);
    expectSoundDocument();
}

TEST_F(UndoSelectionTest, UndoneGroupLeavesTheSelectionUntilItsRedo)
{
    click(140, 130);
    click(340, 130, Qt::ShiftModifier);
    const std::string before = document();
    key(Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(editor().selection.size(), 1u);
    const ShapePtr group = editor().selection.getShapes().front();
    changed = 0;
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(document(), before);
    EXPECT_TRUE(selectedIds().empty());
    EXPECT_EQ(changed, 1);
    // Delete with the group gone deletes nothing and adds no step.
    const std::vector<std::string> names = undoNames();
    key(Qt::Key_Delete);
    EXPECT_EQ(undoNames(), names);
    EXPECT_EQ(document(), before);

    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(editor().store.has(*group));
    EXPECT_EQ(selectedIds(), std::vector<std::string> { group->id });
    expectSoundDocument();
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(selectedIds().empty());
    expectOnlyLiveSelectionDrawn();
}

} // namespace
} // namespace brivo::test
