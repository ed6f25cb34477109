#include "EditorTestEnv.h"
#include "engine/editor/PagePainter.h"
#include "engine/model/JsonWriter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <string>
#include <utility>
#include <vector>

namespace brivo::test {
namespace {

// Opening a page shows one frame, painted at the page's own origin and
// scale, with the view events in their order, and it is the frame a full
// repaint gives.
TEST(EditorLoadTest, AnOpenedPageIsDrawnOnceAtItsOwnOriginAndScale)
{
    ensureWidgetApplication();
    Editor editor;
    editor.setSize(300, 200);
    std::vector<std::pair<Point, double>> frames;
    std::vector<std::string> events;
    editor.onRepaint.addListener(
        [&](const RepaintEvent&) { frames.emplace_back(editor.getOrigin(), editor.getScale()); });
    editor.onScroll.addListener([&](const Point&) { events.push_back("scroll"); });
    editor.onZoom.addListener([&](double) { events.push_back("zoom"); });
    editor.onCurrentPageChange.addListener([&](Page*) { events.push_back("page"); });

    editor.loadFromJSON(pageJson(rectJson("a", 10, 10, 20, 20), R"("pageOrigin":[40,30],"pageScale":2)"));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].first, (Point { 40, 30 }));
    EXPECT_EQ(frames[0].second, 2);
    EXPECT_EQ(events, (std::vector<std::string> { "scroll", "zoom", "page" }));
    EXPECT_TRUE(editor.painterStats().full);
    EXPECT_EQ(editor.painterStats().drawn, 1u);
    const QImage opened = editor.backingImage().copy();
    // The shape's left edge is at (10 + 40) x 2 = 100 pixels.
    EXPECT_NE(opened.pixel(100, 100), opened.pixel(5, 5));
    editor.repaintAll();
    EXPECT_EQ(editor.backingImage(), opened);

    // A page without a stored origin is centred, then drawn once at its scale.
    frames.clear();
    events.clear();
    editor.loadFromText(R"({"id":"doc2","type":"Doc","version":1,"children":[{"id":"page2","type":"Page",)"
                        R"("name":"Page 1","pageScale":0.5,"children":[)"
        + rectJson("b", 0, 0, 100, 100) + "]}]}");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].second, 0.5);
    EXPECT_EQ(frames[0].first, editor.getOrigin());
    EXPECT_EQ(events, (std::vector<std::string> { "scroll", "zoom", "page" }));
    const QImage centred = editor.backingImage().copy();
    editor.repaintAll();
    EXPECT_EQ(editor.backingImage(), centred);
}

// Every object of the shown document, and only those, is found by its id.
void expectIndexIsTheDocument(Editor& editor, const std::string& when)
{
    size_t count = 0;
    editor.store.root->traverse([&](Obj& o, Obj*) {
        ++count;
        EXPECT_EQ(editor.store.getById(o.id).get(), &o) << when << " " << o.id;
        EXPECT_TRUE(editor.store.has(o)) << when << " " << o.id;
    });
    EXPECT_EQ(editor.store.idIndex.size(), count) << when;
    EXPECT_TRUE(editor.store.idIndex.consistent()) << when;
}

// Ids stay with their objects through copies, removal and its undo, and a
// document opened over another (also one that fails to open); the replaced
// document is freed once the event loop runs, and its objects are not in it.
TEST(EditorLoadTest, IdsFindTheirObjectsAcrossCopiesUndoAndOpens)
{
    ensureWidgetApplication();
    QGuiApplication::clipboard()->clear();
    Editor editor;
    editor.setSize(300, 200);
    editor.loadFromJSON(pageJson(rectJson("a", 0, 0, 10, 10) + "," + rectJson("b", 30, 0, 10, 10)));
    expectIndexIsTheDocument(editor, "opened");
    const ShapePtr a = shapeById(editor, "a");

    const ShapeList copies = editor.actions.duplicate(ShapeList { a });
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NE(copies[0]->id, "a");
    expectIndexIsTheDocument(editor, "duplicated");
    editor.actions.copy(ShapeList { shapeById(editor, "b") });
    ShapeList pasted;
    editor.actions.paste(nullptr, [&](const ShapeList& list) { pasted = list; });
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_NE(pasted[0]->id, "b");
    expectIndexIsTheDocument(editor, "pasted");

    editor.actions.remove(ShapeList { a });
    EXPECT_EQ(editor.store.getById("a"), nullptr);
    EXPECT_FALSE(editor.store.has(*a));
    expectIndexIsTheDocument(editor, "removed");
    editor.actions.undo();
    EXPECT_EQ(editor.store.getById("a"), a);
    expectIndexIsTheDocument(editor, "removal undone");
    editor.actions.redo();
    EXPECT_EQ(editor.store.getById("a"), nullptr);
    editor.actions.undo();

    // Another document, holding an object of the same id.
    std::weak_ptr<Page> oldPage = std::static_pointer_cast<Page>(editor.getCurrentPage()->self());
    editor.loadFromText(toJsonText(pageJson(rectJson("a", 50, 50, 10, 10))));
    const ShapePtr newA = shapeById(editor, "a");
    ASSERT_TRUE(newA);
    EXPECT_NE(newA, a);
    EXPECT_FALSE(editor.store.has(*a));
    expectIndexIsTheDocument(editor, "opened over");
    EXPECT_FALSE(editor.transform.canUndo());
    const std::string opened = toJsonText(editor.saveToJSON());
    editor.actions.undo();
    EXPECT_EQ(toJsonText(editor.saveToJSON()), opened);
    EXPECT_FALSE(oldPage.expired()); // freed after the new page is shown
    QCoreApplication::processEvents();
    EXPECT_TRUE(oldPage.expired());
    // a outlived its page: asking about it reads nothing of the freed tree.
    EXPECT_FALSE(editor.store.has(*a));

    Page* shown = editor.getCurrentPage();
    EXPECT_THROW(editor.loadFromText("{\"id\":\"x\",\"type\":\"Doc\",\"children\":["), Error);
    EXPECT_EQ(editor.getCurrentPage(), shown);
    EXPECT_EQ(shapeById(editor, "a"), newA);
    expectIndexIsTheDocument(editor, "failed open");

    // What was copied from the first document pastes into this one under a new id.
    editor.actions.paste(nullptr, [&](const ShapeList& list) { pasted = list; });
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_NE(pasted[0]->id, "b");
    expectIndexIsTheDocument(editor, "pasted into the other");
}

} // namespace
} // namespace brivo::test
