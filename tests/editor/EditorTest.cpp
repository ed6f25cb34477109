/*
 * Drives a whole editor through its public calls and checks its state, the events it sends and the
 * pixels of its backing image. The main fixture makes an 800 x 600 editor without a document, so a
 * test first creates or loads one, then changes the view, pages or history. Tests of events add
 * their listeners before the calls they observe, and compare the recorded lists to catch missing,
 * repeated or misordered ones. Drawing is judged by single pixels against theme colours, with
 * expected positions following from page origin and scale.
 */
#include "EditorTestEnv.h"
#include "engine/editor/tools/Handler.h"
#include "engine/model/Constants.h"
#include "engine/model/JsonWriter.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"
#include "engine/render/ThemeColorVariables.h"

#include <QColor>

namespace brivo::test {
namespace {

// Widgets need a QApplication; made before any test of the program can make a plainer one.
class WidgetApplication : public ::testing::Environment {
public:
    void SetUp() override { ensureWidgetApplication(); }
};
// The variable only makes the registration run during static initialization, before the tests
// start. The test framework takes ownership of the environment, so it is not deleted here.
const auto* const widgetApplication = ::testing::AddGlobalTestEnvironment(new WidgetApplication);

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureWidgetApplication();
        editor = std::make_unique<Editor>();
        editor->setSize(800, 600);
    }
    std::unique_ptr<Editor> editor;
};

TEST_F(EditorTest, ScaleIsClampedAndAnnouncedAfterClamping)
{
    editor->newDoc();
    std::vector<double> zooms;
    editor->onZoom.addListener([&](const double& s) { zooms.push_back(s); });
    // The scale is held between 0.1 and 10, so 0.01 is raised to 0.1 and 25 lowered to 10, and
    // listeners get these values rather than the requested ones.
    editor->setScale(0.01);
    EXPECT_EQ(editor->getScale(), 0.1);
    editor->setScale(25);
    EXPECT_EQ(editor->getScale(), 10);
    // A scale that is not a number is ignored without an event, so only two zooms are recorded.
    editor->setScale(std::nan(""));
    EXPECT_EQ(editor->getScale(), 10);
    EXPECT_EQ(zooms, (std::vector<double> { 0.1, 10 }));
    EXPECT_EQ(editor->getCurrentPage()->pageScale, 10);
}

TEST_F(EditorTest, FitToScreenOnSizedAndUnsizedPages)
{
    editor->loadFromJSON(pageJson("", R"("size":[1000,500])"));
    editor->fitToScreen();
    // The view allows 800 / 1000 = 0.8 across and 600 / 500 = 1.2 down; the smaller one is taken
    // so that the whole page fits.
    EXPECT_DOUBLE_EQ(editor->getScale(), 0.8);
    EXPECT_NEAR(editor->getCenter()[0], 500, 1);
    EXPECT_NEAR(editor->getCenter()[1], 250, 1);

    editor->newDoc();
    editor->setScale(3);
    // With neither a page size nor shapes there is nothing to fit, so the scale goes back to 1 and
    // the view centres on (0, 0).
    editor->fitToScreen();
    EXPECT_EQ(editor->getScale(), 1);
    EXPECT_NEAR(editor->getCenter()[0], 0, 1);
    EXPECT_NEAR(editor->getCenter()[1], 0, 1);
}

TEST_F(EditorTest, ZoomKeepsTheViewCentre)
{
    editor->newDoc();
    // With this origin at scale 1 the centre is (400 + 120, 300 - 40) = (520, 260). Doubling the
    // scale alone would move it to (320, 110), so zooming has to shift the origin too.
    editor->setOrigin(-120, 40);
    const Point before = editor->getCenter();
    editor->zoom(2);
    EXPECT_NEAR(editor->getCenter()[0], before[0], 1);
    EXPECT_NEAR(editor->getCenter()[1], before[1], 1);
}

TEST_F(EditorTest, OnlyANewPixelSizeMakesANewImageAndRepaints)
{
    editor->newDoc();
    int repaints = 0;
    editor->onRepaint.addListener([&](const RepaintEvent&) { ++repaints; });
    struct Case {
        double w, h, ratio;
        QSize pixels;
        bool remade;
    };
    // The cases run in turn on one editor, so the last field tells whether the image is remade
    // compared with the case before; the first case repeats the size from the fixture. Fractions
    // of a pixel are cut off, and a width of 0 also empties the height.
    const Case cases[] = {
        { 800, 600, 1, { 800, 600 }, false },
        { 800.6, 600.2, 1, { 800, 600 }, false }, // the same pixels
        { 801, 600, 1, { 801, 600 }, true },
        { 801, 600, 2, { 1602, 1200 }, true }, // the same size on a denser screen
        { 0, 600, 2, { 0, 0 }, true },
        { 0, 600, 2, { 0, 0 }, false },
        { 400, 300, 2, { 800, 600 }, true },
    };
    for (const Case& c : cases) {
        // The address of the pixel data identifies the image, and reading it through the const
        // call does not make the image copy its data.
        const void* before = editor->backingImage().constBits();
        const int repaintsBefore = repaints;
        // Changing the ratio does nothing visible by itself here; the following call to set the
        // size works out the pixels from it.
        editor->canvas.ratio = c.ratio;
        editor->setSize(c.w, c.h);
        const std::string name
            = std::to_string(c.w) + " x " + std::to_string(c.h) + " at " + std::to_string(c.ratio);
        EXPECT_EQ(editor->backingImage().size(), c.pixels) << name;
        EXPECT_EQ(repaints - repaintsBefore, c.remade ? 1 : 0) << name;
        // Only kept images are compared by address, since a new one could happen to get the memory
        // of the old.
        if (!c.remade) {
            EXPECT_EQ(editor->backingImage().constBits(), before) << name << ": the image is kept";
        }
    }
}

TEST_F(EditorTest, NewDocHasOnePageAndNoHistory)
{
    std::vector<Page*> changes;
    editor->onCurrentPageChange.addListener([&](Page* const& p) { changes.push_back(p); });
    editor->newDoc();
    ASSERT_EQ(editor->getPages().size(), 1u);
    EXPECT_EQ(editor->getPages()[0]->name, "Page 1");
    EXPECT_EQ(editor->getCurrentPage(), editor->getPages()[0].get());
    EXPECT_FALSE(editor->transform.canUndo());
    // One entry means that the new page was announced exactly once.
    EXPECT_EQ(changes, (std::vector<Page*> { editor->getCurrentPage() }));
    EXPECT_EQ(editor->saveToJSON()["children"][0]["name"], "Page 1");
}

TEST_F(EditorTest, ViewFieldsNeverHoldNegativeZeroOrNonFiniteNumbers)
{
    editor->newDoc();
    editor->setOrigin(-0.0, -0.0);
    // One unusable coordinate rejects the whole call: the 5 is not taken for y either, and
    // likewise the 1 in the next call is not added.
    editor->setOrigin(std::numeric_limits<double>::infinity(), 5);
    editor->moveOrigin(std::nan(""), 1);
    const Json page = editor->saveToJSON()["children"][0];
    EXPECT_EQ(toJsonText(page["pageOrigin"]), "[0,0]");
    // Negative zero compares equal to zero, so only the sign bit can tell them apart.
    EXPECT_FALSE(std::signbit((*editor->getCurrentPage()->pageOrigin)[0]));
}

TEST_F(EditorTest, ADocumentWithoutPagesLeavesNoCurrentPage)
{
    // A document with a page is opened first, so that there is a current page which the next load
    // has to clear.
    editor->newDoc();
    editor->loadFromJSON(parseDocumentText(R"({"id":"d","type":"Doc","version":1,"children":[]})"));
    EXPECT_EQ(editor->getCurrentPage(), nullptr);
    // These calls work on the current page and must cope with having none.
    editor->repaint();
    editor->scrollToCenter();
    editor->fitToScreen();
    editor->selection.selectAll();
    EXPECT_EQ(editor->selection.size(), 0u);
}

TEST_F(EditorTest, UndoingTheAddedCurrentPageFallsBackToTheFirstPage)
{
    editor->newDoc();
    auto page = std::make_shared<Page>();
    page->name = "Page 2";
    editor->transform.startAction("add-page");
    editor->transform.transact([&](Transaction& tx) {
        tx.appendObj(page);
        tx.insertChild(editor->store.root, page);
    });
    editor->transform.endAction();
    // The added page is made current before the undo, so the undo takes away the very page being
    // shown.
    editor->setCurrentPage(page);
    editor->transform.undo();
    EXPECT_EQ(editor->getCurrentPage(), editor->getPages()[0].get());
}

TEST_F(EditorTest, RemovingTheLastPageLeavesNoCurrentPage)
{
    editor->newDoc();
    // Holding the page here keeps it alive while it is out of the document, so the address
    // compared at the end is still that of the same object.
    ObjPtr page = editor->getPages()[0];
    editor->transform.startAction("delete-page");
    editor->transform.transact([&](Transaction& tx) {
        // The page is first detached from its parent and then deleted, both in one transaction, so
        // a single undo restores them together.
        tx.removeChild(editor->store.root, page);
        tx.deleteObj(page);
    });
    editor->transform.endAction();
    EXPECT_EQ(editor->getCurrentPage(), nullptr);
    editor->transform.undo();
    // Undo brings back the same object, not a copy, and makes it current again.
    EXPECT_EQ(editor->getCurrentPage(), page.get());
}

TEST_F(EditorTest, SwitchingPagesStoresAndRestoresTheView)
{
    editor->loadFromJSON(parseDocumentText(R"({"id":"d","type":"Doc","version":1,"children":[
        {"id":"p1","type":"Page","name":"A","pageOrigin":[10,20],"pageScale":2},
        {"id":"p2","type":"Page","name":"B","children":[{"id":"r","type":"Rectangle","left":0,"top":0,"width":100,"height":100}]}]})"));
    EXPECT_EQ(editor->getOrigin(), (Point { 10, 20 }));
    EXPECT_EQ(editor->getScale(), 2);
    auto pages = editor->getPages();
    editor->setCurrentPage(pages[1]);
    // The second page came without an origin; showing it computes one and stores it in the page.
    ASSERT_TRUE(pages[1]->pageOrigin);
    EXPECT_EQ(*pages[1]->pageOrigin, editor->getOrigin());
    // A page never viewed is centred at its own scale, not at the last page's.
    EXPECT_EQ(editor->getScale(), 1);
    // The only shape spans 0 to 100 both ways, so its middle is at 50.
    EXPECT_NEAR(editor->getCenter()[0], 50, 1e-9);
    EXPECT_NEAR(editor->getCenter()[1], 50, 1e-9);
    editor->setCurrentPage(pages[0]);
    // Going back gives the first page its own origin and scale again, untouched by the view of the
    // other page.
    EXPECT_EQ(editor->getOrigin(), (Point { 10, 20 }));
    EXPECT_EQ(editor->getScale(), 2);
}

// Records what the editor calls on a tool.
class RecordingHandler : public Handler {
public:
    // The tool keeps a reference to the caller's list, which therefore has to outlive it.
    RecordingHandler(std::string id, bool lock, std::vector<std::string>& log)
        : Handler(std::move(id), HandlerOptions { lock })
        , log(log)
    { }
    void onActivate(Editor&) override { log.push_back(id + ":activate"); }
    void onDeactivate(Editor&) override { log.push_back(id + ":deactivate"); }
    std::vector<std::string>& log;
};

TEST_F(EditorTest, HandlersActivateInOrderAndSetTheirLock)
{
    // Declared before the editor that owns the tools, so it is destroyed after them.
    std::vector<std::string> log;
    EditorOptions options;
    options.handlers.push_back(std::make_unique<RecordingHandler>("Select", false, log));
    options.handlers.push_back(std::make_unique<RecordingHandler>("Hand", true, log));
    // The options are moved because they own the tools through unique pointers, which cannot be
    // copied.
    Editor e(nullptr, std::move(options));
    // With no default named, the first tool in the list becomes it, but none is active until asked
    // for.
    EXPECT_EQ(e.options.defaultHandlerId, "Select");
    EXPECT_EQ(e.getActiveHandler(), nullptr);
    std::vector<std::string> events;
    e.onActiveHandlerChange.addListener([&](const std::string& id) { events.push_back("change:" + id); });
    e.onActiveHandlerLockChange.addListener(
        [&](const bool& l) { events.push_back(l ? "lock:on" : "lock:off"); });

    e.activateDefaultHandler();
    e.activateHandler("Hand");
    // Activating the active tool again or an unknown one changes nothing, and setting a lock that
    // is already on sends no event, so these three calls leave no trace in the lists.
    e.activateHandler("Hand");
    e.activateHandler("Nope");
    e.setActiveHandlerLock(true);
    e.activateHandler("Select");
    EXPECT_EQ(log,
        (std::vector<std::string> {
            "Select:activate", "Select:deactivate", "Hand:activate", "Hand:deactivate", "Select:activate" }));
    // A tool brings its own lock setting, announced before the tool change and only when it
    // differs: Select starts with the lock off as it already was, Hand turns it on, and Select
    // turns it off again.
    EXPECT_EQ(events,
        (std::vector<std::string> {
            "change:Select", "lock:on", "change:Hand", "lock:off", "change:Select" }));
    EXPECT_EQ(e.getActiveHandler()->id, "Select");
}

TEST_F(EditorTest, CursorTextTakesTheAngle)
{
    editor->setCursor("grab");
    EXPECT_EQ(editor->getCursor(), "grab");
    editor->setCursor(Cursor::ROTATE, 45);
    // The rotate cursor is a text with a placeholder for the angle; 45 has to appear in its place,
    // with no placeholder left over.
    EXPECT_NE(editor->getCursor().find("rotate(45 9 9)"), std::string::npos);
    EXPECT_EQ(editor->getCursor().find("{{angle}}"), std::string::npos);
}

QColor pixel(const Editor& e, int x, int y)
{
    return QColor(e.backingImage().pixel(x, y));
}

TEST_F(EditorTest, GridIsDrawnWithMinorLinesOnlyFromHalfScale)
{
    editor->newDoc();
    // With the origin at 0 and scale 1, document units and image pixels coincide.
    editor->setOrigin(0, 0);
    editor->setShowGrid(true);
    const QColor background(QString::fromStdString(editor->canvas.resolveColor("$background")));
    // At scale 1 a dashed minor line at x = 32 and a solid major line at x = 128.
    EXPECT_NE(pixel(*editor, 32, 2), background);
    EXPECT_NE(pixel(*editor, 128, 300), background);
    // Column 20 lies between the lines at 0 and 32, and row 300 between those at 288 and 320, so
    // the plain background must show.
    EXPECT_EQ(pixel(*editor, 20, 300), background);
    // Minor lines are dashed 4 on, 4 off, one pixel wide: a dash lights its 4
    // rows and, with its caps, one more at each end, so 6 of every 8 rows; the
    // crossing lines (y = 0 and 32) may light a row more each. A solid line
    // lights all 64 and has no gap.
    const int on = 4, off = 4, ends = 2, rows = 64, crossings = 2;
    // 64 rows hold 64 / 8 = 8 dashes, so from 8 x 6 = 48 to 50 rows may be lit, against 64 for a
    // solid line.
    const int periods = rows / (on + off);
    int dashed = 0, gaps = 0;
    bool lit = false;
    for (int y = 0; y < rows; ++y) {
        const bool now = pixel(*editor, 32, y) != background;
        dashed += now;
        // A gap is counted where a lit row is followed by an unlit one, so its length does not
        // matter.
        gaps += lit && !now;
        lit = now;
    }
    EXPECT_GE(dashed, periods * (on + ends));
    EXPECT_LE(dashed, periods * (on + ends) + crossings);
    EXPECT_EQ(gaps, periods);

    // At 0.4 only lines every 128 units remain, 4.5 units wide.
    editor->setScale(0.4);
    // The minor line would fall at 32 x 0.4 = 12.8 and is gone. The major one at 51.2 is 4.5 x 0.4
    // = 1.8 pixels wide, enough to cover column 51.
    EXPECT_EQ(pixel(*editor, int(32 * 0.4), 300), background);
    EXPECT_NE(pixel(*editor, int(128 * 0.4), 300), background);
    editor->setShowGrid(false);
    EXPECT_EQ(pixel(*editor, int(128 * 0.4), 300), background);
}

TEST_F(EditorTest, ASizedPageShowsBlankAroundAndItsAreaAndBorder)
{
    editor->loadFromJSON(pageJson("", R"("size":[200,100],"pageOrigin":[10,10])"));
    const ColorVariables& light = ThemeColorVariables::light();
    // The page covers columns 10 to 210 and rows 10 to 110, so (5, 5) lies outside it, (100, 50)
    // inside, and (10, 50) on its left border.
    EXPECT_EQ(pixel(*editor, 5, 5), QColor(QString::fromStdString(light.at("slate2"))));
    EXPECT_EQ(pixel(*editor, 100, 50), QColor(QString::fromStdString(light.at("background"))));
    EXPECT_NE(pixel(*editor, 10, 50), QColor(QString::fromStdString(light.at("background"))));
}

TEST_F(EditorTest, HitTestFindsTheTopmostShapeThroughTheIndex)
{
    editor->loadFromJSON(pageJson(rectJson("a", 0, 0, 100, 100) + "," + rectJson("b", 50, 50, 100, 100)));
    // Both shapes cover (75, 75), and b wins because it comes later in the page and is drawn above
    // a.
    EXPECT_EQ(editor->getShapeAt({ 75, 75 })->id, "b");
    EXPECT_EQ(editor->getShapeAt({ 25, 25 })->id, "a");
    EXPECT_EQ(editor->getShapeAt({ 500, 500 }), nullptr);
    // The rectangle from 120 to 130 lies inside b, which reaches to 150, and beyond a, which ends
    // at 100.
    const auto inRect = editor->getShapesInRect({ Point { 120, 120 }, Point { 130, 130 } });
    ASSERT_EQ(inRect.size(), 1u);
    EXPECT_EQ(inRect[0]->id, "b");
}

} // namespace
} // namespace brivo::test
