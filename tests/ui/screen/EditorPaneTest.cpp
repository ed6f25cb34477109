/*
 * Follows one loop from several sides: a style the user applies is written to a styles store, and
 * shapes made later are filled from it. The first test drives that store alone over in-memory
 * storage. The toolbar fixture then wires a plain editor to the toolbar through listeners and a
 * shared store, so clicks travel to the editor and its state travels back. The last tests do the
 * same in a whole pane with simulated mouse and drop events, and compare shapes, undo steps and
 * stored text. Many steps build on values set by earlier ones, so their order within a test
 * matters.
 */
#include "../properties/PaneTestEnv.h"
#include "ScreenTestEnv.h"
#include "app/core/keymap/FormattedKeysStore.h"
#include "app/ui/editor/StylesStore.h"
#include "app/ui/editor/Toolbar.h"
#include "app/ui/kit/NumberField.h"
#include "app/ui/kit/Toggle.h"
#include "app/ui/kit/Tooltip.h"
#include "engine/editor/Editor.h"
#include "engine/editor/EditorOptions.h"
#include "engine/editor/tools/Handler.h"
#include "engine/editor/tools/ImageFactoryHandler.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Frame.h"
#include "engine/model/shapes/Freehand.h"
#include "engine/model/shapes/Highlighter.h"
#include "engine/model/shapes/Image.h"
#include "engine/model/shapes/Line.h"
#include "engine/view/CanvasWidget.h"

#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace brivo::ui {
namespace {

using app::Json;

TEST(StylesStoreTest, PresetsFollowTheLastStyleAndKeepTheirEnvelope)
{
    // Declared before the store so that it outlives it. The end of the test reads back from it
    // what the store has written.
    testing::MemoryStorage storage;
    StylesStore styles(&storage);
    const Json rect = styles.getStyleProps("Rectangle");
    EXPECT_EQ(rect["fillColor"], "$background");
    EXPECT_EQ(rect["fontFamily"], "Tessaline");
    EXPECT_EQ(styles.getStyleProps("Text")["fillColor"], "$transparent");
    EXPECT_EQ(styles.getStyleProps("Frame")["fillColor"], "$transparent");
    EXPECT_EQ(styles.getStyleProps("Connector")["headEndType"], "arrow");
    // Compares the whole object, so it also fails if common or text fields leak into the
    // highlighter's preset.
    EXPECT_EQ(styles.getStyleProps("Highlighter"),
        (Json { { "strokeWidth", 28 }, { "strokeColor", "$yellow9" }, { "opacity", 0.5 } }));
    // A type without a preset yields an empty object, not the common style.
    EXPECT_TRUE(styles.getStyleProps("Group").empty());

    // One call is split by field: strokeColor lands in the common style and fontColor in the text
    // style. That is why the stroke reaches lines and connectors, while the font colour is checked
    // on types that carry text.
    styles.setStyleProps("Rectangle", Json { { "strokeColor", "$red9" }, { "fontColor", "$red9" } });
    for (const char* type : { "Rectangle", "Ellipse", "Line", "Frame", "Connector" })
        EXPECT_EQ(styles.getStyleProps(type)["strokeColor"], "$red9") << type;
    for (const char* type : { "Rectangle", "Ellipse", "Text", "Frame" })
        EXPECT_EQ(styles.getStyleProps(type)["fontColor"], "$red9") << type;

    // Values that would make shapes invisible never become presets.
    styles.setStyleProps(
        "Rectangle", Json { { "strokeWidth", 0 }, { "opacity", 0 }, { "fillColor", "$transparent" } });
    // The rejected 0 leaves the former value in place, so the width is still 2 and the opacity
    // still 1.
    EXPECT_EQ(styles.getStyleProps("Rectangle")["strokeWidth"], 2);
    EXPECT_EQ(styles.getStyleProps("Rectangle")["opacity"], 1);
    EXPECT_EQ(styles.getStyleProps("Rectangle")["fillColor"], "$background");

    // A frame's fill leaves the rectangles alone.
    styles.setStyleProps("Frame", Json { { "fillColor", "$red4" } });
    // Without the exception for frames the shared common fill would now be $red4 here.
    EXPECT_EQ(styles.getStyleProps("Rectangle")["fillColor"], "$background");
    // A mixed selection changes the common preset only.
    styles.setStyleProps(std::nullopt, Json { { "strokeWidth", 4 }, { "headEndType", "arrow" } });
    // With no type given, the width of 4 still goes to the common style, which Line reads. The
    // arrow head belongs to type-specific presets and is dropped, so Line keeps "flat".
    EXPECT_EQ(styles.getStyleProps("Line")["strokeWidth"], 4);
    EXPECT_EQ(styles.getStyleProps("Line")["headEndType"], "flat");
    // The freehand preset takes only its own fields.
    styles.setStyleProps("Freehand", Json { { "opacity", 0.3 }, { "strokeWidth", 12 } });
    // The opacity of 0.3 is discarded and the 1 comes from the common style, whereas the width of
    // 12 replaces the 4 set there a moment ago.
    EXPECT_EQ(styles.getStyleProps("Freehand")["opacity"], 1);
    EXPECT_EQ(styles.getStyleProps("Freehand")["strokeWidth"], 12);

    // Each change has to be in storage by the time the setter returns, because nothing here waits
    // or flushes. A store that never saved would make at() throw.
    const Json stored = Json::parse(storage.items.at("styles"));
    EXPECT_EQ(stored["version"], 0);
    // The seven are the common, text, image, line, connector, freehand and highlighter styles.
    EXPECT_EQ(stored["state"].size(), 7u);
    EXPECT_EQ(stored["state"].begin().key(), "commonStyle");

    testing::MemoryStorage versionOne;
    // The stored width of 9 would show up below if the version were not checked. With it checked,
    // the built-in 2 remains.
    versionOne.items["styles"] = R"({"state":{"commonStyle":{"strokeWidth":9}},"version":1})";
    StylesStore ignored(&versionOne);
    EXPECT_EQ(ignored.getStyleProps("Rectangle")["strokeWidth"], 2) << "another version is not used";
}

// Closes the loop a toolbar needs: a click changes the editor, the editor's listeners update
// editorStore, and the toolbar redraws from that store. The handlers are plain ones that only
// carry an id and a lock, so no canvas is involved.
struct ToolbarTest : ::testing::Test, testing::ScreenEnv {
    app::FormattedKeysStore keys;
    Editor editor { nullptr, toolOptions() };

    // The tools as the toolbar knows them, with their default locks.
    static EditorOptions toolOptions()
    {
        EditorOptions options;
        for (const auto& group : TOOLBAR_GROUPS)
            for (const ToolbarTool& tool : group) {
                const std::string id = tool.id;
                // These four stay active after use by default. The rest start unlocked, which the
                // Rectangle check relies on.
                const bool locked = id == "Hand" || id == "Eraser" || id == "Freehand" || id == "Highlighter";
                options.handlers.push_back(std::make_unique<Handler>(id, HandlerOptions { locked }));
            }
        options.defaultHandlerId = "Select";
        return options;
    }

    ToolbarTest()
    {
        // Only these tools get a shortcut; the tooltips below are built from the entries for
        // Select and Ellipse.
        keys.setFormattedKeys({ { "tool:select", "V" }, { "tool:rectangle", "R" }, { "tool:ellipse", "O" },
            { "tool:freehand", "P" } });
        // Both listeners must be in place before the default handler is activated below. Otherwise
        // the store would miss that first change and the toolbar would not show Select as pressed.
        editor.onActiveHandlerChange.addListener(
            [this](const std::string& id) { editorStore.setActiveHandler(id); });
        editor.onActiveHandlerLockChange.addListener(
            [this](bool on) { editorStore.setActiveHandlerLock(on); });
        editor.newDoc();
        editor.activateDefaultHandler();
    }
};

TEST_F(ToolbarTest, ToolButtonsDriveTheEditorAndShowItsState)
{
    // The toolbar receives the editor through a callback, and asks the store for what to display.
    Toolbar toolbar(&editorStore, &keys, [this] { return &editor; });
    toolbar.show();
    // The tooltip joins the tool's title, which may differ from its id, with the formatted
    // shortcut: "Ellipse (Oval)" and "O".
    EXPECT_EQ(
        kit::Tooltip::of(toolbar.toolButton("Ellipse"))->text(), QString::fromUtf8("Ellipse (Oval) ⎯ O"));
    EXPECT_EQ(kit::Tooltip::of(toolbar.toolButton("Select"))->text(), QString::fromUtf8("Select ⎯ V"));
    EXPECT_TRUE(toolbar.toolButton("Select")->isPressed());
    EXPECT_EQ(kit::Tooltip::of(toolbar.lockToggle())->text(), "Lock Active Tool");

    // Goes the full way round: the editor switches handler, its listener updates the store, and
    // the store moves the pressed state from Select to Rectangle. No event loop turn is needed in
    // between.
    QTest::mouseClick(toolbar.toolButton("Rectangle"), Qt::LeftButton);
    EXPECT_EQ(editor.getActiveHandler()->id, "Rectangle");
    EXPECT_TRUE(toolbar.toolButton("Rectangle")->isPressed());
    EXPECT_FALSE(toolbar.toolButton("Select")->isPressed());
    EXPECT_FALSE(toolbar.lockToggle()->isPressed());

    // A plain toggle would release itself on the second click and leave no tool shown as pressed.
    QTest::mouseClick(toolbar.toolButton("Rectangle"), Qt::LeftButton);
    EXPECT_EQ(editor.getActiveHandler()->id, "Rectangle") << "pressing the pressed tool keeps it";
    EXPECT_TRUE(toolbar.toolButton("Rectangle")->isPressed());

    QTest::mouseClick(toolbar.lockToggle(), Qt::LeftButton);
    EXPECT_TRUE(editor.getActiveHandlerLock());
    // The text names what the next click will do, so it reads "Unlock" while the lock is on.
    EXPECT_EQ(kit::Tooltip::of(toolbar.lockToggle())->text(), "Unlock Active Tool");

    QTest::mouseClick(toolbar.toolButton("Freehand"), Qt::LeftButton);
    EXPECT_TRUE(toolbar.lockToggle()->isPressed()) << "freehand is locked by default";
}

// Runs against a complete pane. Its helpers send events straight to the canvas widget and then
// settle, so that deferred work is done before a test looks at the page.
struct EditorPaneTest : ::testing::Test, testing::PaneEnv {
    CanvasWidget* canvas() const { return pane->findChild<CanvasWidget*>(); }

    void drawWithMouse(QPoint from, QPoint to)
    {
        QTest::mousePress(canvas(), Qt::LeftButton, {}, from);
        // The halfway move makes this a drag with steps and not one jump: from (200, 150) to (320,
        // 240) it passes (260, 195).
        QTest::mouseMove(canvas(), (from + to) / 2);
        QTest::mouseMove(canvas(), to);
        QTest::mouseRelease(canvas(), Qt::LeftButton, {}, to);
        settle();
    }

    void drop(const QList<QUrl>& urls, QPointF at)
    {
        QMimeData data;
        data.setUrls(urls);
        // A drop target is first asked whether it accepts the data, so the enter event has to
        // precede the drop. Both events point at the local data, which is fine because sendEvent
        // returns only after the event has been handled.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas(), &enter);
        QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas(), &event);
        settle();
    }
};

TEST_F(EditorPaneTest, NewShapesCarryTheirPresets)
{
    QTest::mouseClick(pane->toolbar()->toolButton("Rectangle"), Qt::LeftButton);
    drawWithMouse({ 200, 150 }, { 320, 240 });
    // Has to stop the test on failure, since front() on an empty list is undefined.
    ASSERT_EQ(page().children.size(), 1u);
    const auto rectangle = std::dynamic_pointer_cast<Shape>(page().children.front());
    const Json expected
        = { { "fillColor", "$background" }, { "fillStyle", "solid" }, { "strokeColor", "$foreground" },
              { "strokeWidth", 2 }, { "roughness", 1 }, { "fontFamily", "Tessaline" }, { "fontSize", 20 },
              { "horzAlign", "center" }, { "vertAlign", "middle" }, { "wordWrap", true } };
    // Checks only the listed fields and names the one that differs, so a new field on rectangles
    // does not break the test.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(rectangle->getField(it.key()), *it) << it.key();
    EXPECT_TRUE(pane->toolbar()->toolButton("Select")->isPressed()) << "after one rectangle Select is back";

    // Shapes made directly by the factory get presets as well, so the remaining types need no
    // drawing.
    auto text = editor().factory.createText({ { { 0, 0 }, { 100, 40 } } }, "Hi");
    EXPECT_EQ(text->getField("fillColor"), "$transparent");
    EXPECT_EQ(text->getField("horzAlign"), "center") << "the preset overrides the factory's left";
    EXPECT_EQ(text->getField("vertAlign"), "middle");
    EXPECT_EQ(text->getField("wordWrap"), false) << "the text preset's wrapping is the text shape's";
    auto ellipse = editor().factory.createEllipse(Rect { Point { 0, 0 }, Point { 100, 40 } });
    // The stored text style holds wordWrap false, yet rectangles and ellipses report true:
    // wrapping is decided per type and not copied from the shared text style.
    EXPECT_EQ(ellipse->getField("wordWrap"), true) << "an ellipse's label wraps";
    auto highlighter = editor().factory.createHighlighter({ { 0, 0 }, { 50, 10 } });
    EXPECT_EQ(highlighter->getField("strokeColor"), "$yellow9");
    EXPECT_EQ(highlighter->getField("strokeWidth"), 28);
    EXPECT_EQ(highlighter->getField("opacity"), 0.5);
    auto connector
        = editor().factory.createConnector(nullptr, { 0, 0 }, nullptr, { 0, 0 }, { { 0, 0 }, { 80, 40 } });
    // Connectors have their own end types, so the arrow here does not come from the line preset,
    // whose ends are both flat.
    EXPECT_EQ(connector->getField("headEndType"), "arrow");
    EXPECT_EQ(connector->getField("tailEndType"), "flat");
    auto freehand = editor().factory.createFreehand({ { 0, 0 }, { 30, 30 }, { 60, 0 } });
    EXPECT_EQ(freehand->getField("strokeWidth"), 8);
    EXPECT_EQ(freehand->getField("strokeColor"), "$foreground");
}

TEST_F(EditorPaneTest, AStrokeColourOnTwoRectanglesIsOneStepAndBecomesThePreset)
{
    ShapePtr a = rect(0, 0, 60, 40);
    ShapePtr b = rect(100, 0, 60, 40);
    select({ a, b });
    // Taken after both rectangles exist, so that creating them is not counted as part of the
    // colour change.
    const size_t before = undoSteps();
    // Toggles are looked up by their label text. One click here sets both strokeColor and
    // fontColor on both shapes, which must still be a single undo step.
    QTest::mouseClick(find<kit::Toggle>(QString::fromUtf8("Stroke color ⎯ Red")), Qt::LeftButton);
    EXPECT_EQ(a->getField("strokeColor"), "$red9");
    EXPECT_EQ(b->getField("fontColor"), "$red9");
    EXPECT_EQ(undoSteps(), before + 1);
    EXPECT_TRUE(stores->editor.modified());

    auto& f = editor().factory;
    // New shapes of these types read the common stroke, which the click has just made red. The
    // freehand check further down is the counterpart with a preset of its own.
    const std::vector<ShapePtr> stroked
        = { f.createRectangle({ { { 0, 0 }, { 9, 9 } } }), f.createEllipse({ { { 0, 0 }, { 9, 9 } } }),
              f.createLine({ { 0, 0 }, { 9, 9 } }), f.createFrame({ { { 0, 0 }, { 90, 90 } } }),
              f.createConnector(nullptr, { 0, 0 }, nullptr, { 0, 0 }, { { 0, 0 }, { 9, 9 } }) };
    for (const ShapePtr& shape : stroked)
        EXPECT_EQ(shape->getField("strokeColor"), "$red9") << shape->type;
    const std::vector<ShapePtr> lettered
        = { f.createRectangle({ { { 0, 0 }, { 9, 9 } } }), f.createEllipse({ { { 0, 0 }, { 9, 9 } } }),
              f.createText({ { { 0, 0 }, { 9, 9 } } }), f.createFrame({ { { 0, 0 }, { 90, 90 } } }) };
    for (const ShapePtr& shape : lettered)
        EXPECT_EQ(shape->getField("fontColor"), "$red9") << shape->type;
    EXPECT_EQ(f.createFreehand({ { 0, 0 }, { 9, 9 } })->getField("strokeColor"), "$foreground")
        << "the freehand preset keeps its own colour";

    // Comparing raw text pins down key order and the set of fields as well as values. Only
    // strokeColor in the common style and fontColor in the text style differ from the defaults.
    EXPECT_EQ(stores->pageStorage.item("styles").value_or(""),
        R"({"state":{"commonStyle":{"fillColor":"$background","fillStyle":"solid","strokeWidth":2,)"
        R"("strokeColor":"$red9","strokePattern":[],"opacity":1,"roughness":1},"textStyle":{"fillColor":)"
        R"("$transparent","fontColor":"$red9","fontFamily":"Tessaline","fontSize":20,"fontStyle":"normal",)"
        R"("fontWeight":400,"horzAlign":"center","vertAlign":"middle","lineHeight":1.2,"paragraphSpacing":0,)"
        R"("wordWrap":false},"imageStyle":{"corners":[0,0,0,0]},"lineStyle":{"headEndType":"flat",)"
        R"("tailEndType":"flat"},"connectorStyle":{"headEndType":"arrow","tailEndType":"flat","headMargin":0,)"
        R"("tailMargin":0},"freehandStyle":{"strokeWidth":8,"strokeColor":"$foreground","thinning":0,)"
        R"("tailTaper":0,"headTaper":0},"highlighterStyle":{"strokeWidth":28,"strokeColor":"$yellow9",)"
        R"("opacity":0.5}},"version":0})");

    // What would hide a shape changes the shape but never the presets.
    auto* width = find<kit::NumberField>("Stroke width");
    // The selected shape takes the width of 0, but the store refuses it and stays at 2, so the
    // next rectangle drawn is still visible.
    width->choosePreset(0);
    EXPECT_EQ(a->getField("strokeWidth"), 0);
    EXPECT_EQ(styles->getStyleProps("Rectangle")["strokeWidth"], 2);
    QTest::mouseClick(find<kit::Toggle>(QString::fromUtf8("Fill color ⎯ Light Blue")), Qt::LeftButton);
    EXPECT_EQ(styles->getStyleProps("Rectangle")["fillColor"], "$blue4");

    // With the rectangle tool and nothing selected the panel edits the preset alone.
    activate("Rectangle");
    // Read after the tool change, so only the click that follows is measured.
    const size_t steps = undoSteps();
    QTest::mouseClick(find<kit::Toggle>(QString::fromUtf8("Fill color ⎯ Light Red")), Qt::LeftButton);
    EXPECT_EQ(undoSteps(), steps);
    // The first rectangle is no longer selected, so it keeps the blue it got above. The toggle's
    // pressed state and the next new rectangle both come from the preset.
    EXPECT_EQ(a->getField("fillColor"), "$blue4");
    EXPECT_TRUE(find<kit::Toggle>(QString::fromUtf8("Fill color ⎯ Light Red"))->isPressed());
    EXPECT_EQ(f.createRectangle({ { { 0, 0 }, { 9, 9 } } })->getField("fillColor"), "$red4");
}

TEST_F(EditorPaneTest, ToolbarOrderSizesTooltipsAndLock)
{
    Toolbar* toolbar = pane->toolbar();
    const std::vector<const char*> order = { "Select", "Hand", "Eraser", "Rectangle", "Ellipse", "Text",
        "Image", "Frame", "Connector", "Line", "Freehand", "Highlighter" };
    // Holds the left edge of the previous item. Each button must start strictly to the right of
    // it, which checks the order without fixing any spacing.
    int x = toolbar->lockToggle()->x();
    EXPECT_EQ(toolbar->lockToggle()->size(), QSize(32, 32));
    for (const char* id : order) {
        ToolButton* button = toolbar->toolButton(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_GT(button->x(), x) << id;
        x = button->x();
        EXPECT_EQ(button->size(), QSize(32, 32)) << id;
    }
    EXPECT_EQ(kit::Tooltip::of(toolbar->toolButton("Rectangle"))->text(), QString::fromUtf8("Rectangle ⎯ R"));
    EXPECT_EQ(
        kit::Tooltip::of(toolbar->toolButton("Ellipse"))->text(), QString::fromUtf8("Ellipse (Oval) ⎯ O"));
    // Mapped into the pane's coordinates, because the bar's own position is relative to its
    // parent.
    const QRect bar(toolbar->bar()->mapTo(pane.get(), QPoint(0, 0)), toolbar->bar()->size());
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1. In a pane 600 high,
    // a bar whose last row is 583 leaves 600 - 583 - 1 = 16.
    EXPECT_EQ(pane->height() - bar.bottom() - 1, 16);
    // Integer halves can round differently for odd and even widths, so one pixel of difference is
    // allowed.
    EXPECT_LE(std::abs(bar.center().x() - pane->width() / 2), 1) << "centred";

    QTest::mouseClick(toolbar->toolButton("Freehand"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(toolbar->lockToggle()->isPressed());
    EXPECT_EQ(kit::Tooltip::of(toolbar->lockToggle())->text(), "Unlock Active Tool");
    // Two strokes after a single click on the tool: the second one only lands if the lock kept
    // Freehand active.
    drawWithMouse({ 100, 100 }, { 200, 160 });
    drawWithMouse({ 100, 200 }, { 200, 260 });
    EXPECT_EQ(page().children.size(), 2u) << "a locked tool draws on";
    EXPECT_TRUE(toolbar->toolButton("Freehand")->isPressed());

    // The image chooser cancelled: back to Select, nothing inserted.
    std::function<void(std::optional<ImageFile>)> answer;
    // Replaces the file dialog with a function that keeps the completion callback, so the test
    // decides when and how the user answers.
    dynamic_cast<ImageFactoryHandler*>(editor().getHandler("Image"))->chooser
        = [&](Editor&, const ImageFileFilter& filter, std::function<void(std::optional<ImageFile>)> done) {
              EXPECT_EQ(filter.description, "Image files");
              answer = std::move(done);
          };
    QTest::mouseClick(toolbar->toolButton("Image"), Qt::LeftButton);
    settle();
    // Calling an empty std::function would throw, so the test stops here if the chooser was never
    // opened.
    ASSERT_TRUE(answer);
    // Counted while the chooser is open. The two children expected afterwards are the freehand
    // strokes from above.
    const size_t steps = undoSteps();
    answer(std::nullopt);
    settle();
    EXPECT_EQ(page().children.size(), 2u);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_TRUE(toolbar->toolButton("Select")->isPressed());
}

TEST_F(EditorPaneTest, OnlyOneDroppedImageFileIsInsertedAtTheDropPoint)
{
    const QString webp = home.filePath("dot.webp");
    // The sides differ, so the width of 40 checked at the end cannot be confused with the height
    // of 20.
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // Saving returns false when Qt has no writer for the format, and without the file the later
    // drops would prove nothing.
    ASSERT_TRUE(picture.save(webp, "WEBP"));
    const QString png = home.filePath("dot.png");
    ASSERT_TRUE(picture.save(png, "PNG"));
    const QString note = home.filePath("note.txt");
    QFile file(note);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    // Closing flushes the text to disk before the drop reads the file.
    file.close();

    // Each of these two files is a valid image, so it is their number that causes the refusal.
    drop({ QUrl::fromLocalFile(webp), QUrl::fromLocalFile(png) }, { 300, 200 });
    drop({ QUrl::fromLocalFile(note) }, { 300, 200 });
    EXPECT_TRUE(page().children.empty()) << "two files or a text file insert nothing";
    EXPECT_EQ(undoSteps(), 0u);

    drop({ QUrl::fromLocalFile(webp) }, { 300, 200 });
    ASSERT_EQ(page().children.size(), 1u);
    auto image = std::dynamic_pointer_cast<Image>(page().children.front());
    ASSERT_TRUE(image);
    // The drop position is in widget pixels, so it is scaled by the canvas ratio before being
    // mapped back to document coordinates. With a ratio of 2, (300, 200) becomes (600, 400).
    const Point at = editor().canvas.globalCoordTransformRev(
        { 300 * editor().canvas.ratio, 200 * editor().canvas.ratio });
    // The image is centred on the drop point, so its middle is compared and not its corner.
    EXPECT_NEAR(image->left + image->width / 2, at[0], 0.5);
    EXPECT_NEAR(image->top + image->height / 2, at[1], 0.5);
    EXPECT_EQ(image->width, 40);
    EXPECT_EQ(editor().selection.size(), 0u) << "the new image is not selected";
}

} // namespace
} // namespace brivo::ui
