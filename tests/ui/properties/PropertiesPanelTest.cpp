/*
 * Tests the properties panel inside a running editor pane: which rows appear for a tool or
 * selection, what they show for equal and differing values, and what an edit changes. With shapes
 * selected, an edit goes to those shapes and can be undone; with a drawing tool active it goes to
 * the tool's stored preset and leaves the undo history alone. Most tests select or activate
 * something first, then read widgets by object name, because a panel that has never been shown has
 * no rows to find.
 */
#include "PaneTestEnv.h"
#include "app/ui/kit/Button.h"
#include "app/ui/kit/NumberField.h"
#include "app/ui/kit/ScrollArea.h"
#include "app/ui/kit/Slider.h"
#include "app/ui/kit/Toggle.h"
#include "app/ui/kit/Tooltip.h"
#include "app/ui/properties/OpacityRow.h"
#include "engine/editor/ImageLoader.h"
#include "engine/editor/tools/ImageFactoryHandler.h"
#include "engine/model/shapes/Frame.h"
#include "engine/model/shapes/Freehand.h"
#include "engine/model/shapes/Group.h"
#include "engine/model/shapes/Image.h"
#include "engine/model/shapes/Line.h"

#include <QBuffer>
#include <QScrollBar>
#include <functional>

namespace brivo::ui {
namespace {

struct PropertiesPanelTest : ::testing::Test, testing::PaneEnv {
    // The image tool's chooser, held open by the test.
    std::function<void(std::optional<ImageFile>)> pendingChoice;

    // The environment is a base class, so the editor already exists here. The replaced chooser
    // keeps the callback without calling it, which leaves the image tool waiting for a file and
    // lets a test look at the panel meanwhile.
    PropertiesPanelTest()
    {
        auto* tool = dynamic_cast<ImageFactoryHandler*>(editor().getHandler("Image"));
        tool->chooser
            = [this](Editor&, const ImageFileFilter&, std::function<void(std::optional<ImageFile>)> done) {
                  pendingChoice = std::move(done);
              };
    }

    ShapePtr freehand(bool closed)
    {
        // The last point lies half a unit from the first, near enough for the stroke to count as
        // closed and get fill rows. The open stroke ends far from its start.
        Path points = { { 100, 100 }, { 200, 120 }, { 180, 220 }, { 100, 100.5 } };
        if (!closed)
            points = { { 100, 100 }, { 200, 120 }, { 260, 220 } };
        return add(editor().factory.createFreehand(points));
    }
    ShapePtr image()
    {
        // The picture is encoded to PNG in memory, so the factory gets real image bytes without a
        // file on disk.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "png");
        return add(editor().factory.createImage(ImageFile::fromBytes(png, "picture.png"), { 200, 200 }));
    }
    ShapePtr line() { return add(editor().factory.createLine({ { 300, 300 }, { 400, 380 } })); }

    QStringList shown() const { return panel().shownParts(); }
};

// Parts are compared as ordered lists, so these groups hold the rows in the order the panel
// reports them, dividers included. The fill group ends with its divider, while the others that
// have one start with it.
const QStringList kFill = { "fill-color-row", "fill-style-row", "fill-separator" };
const QStringList kStroke = { "stroke-color-row", "stroke-width-row", "stroke-pattern-row" };
const QStringList kLineEnds = { "line-ends-separator", "line-ends-row" };
const QStringList kFont = { "font-separator", "font-family-row", "font-size-row" };
const QStringList kCommon = { "opacity-separator", "opacity-row", "order-separator", "z-order-row" };
const QStringList kGeometry = { "geometry-separator", "geometry-rows" };

TEST_F(PropertiesPanelTest, RowsFollowTheActiveToolAndTheSelection)
{
    // setUp runs one after another on the same pane, and parts is the exact list expected
    // afterwards; an empty list also means that the panel is hidden.
    struct Case {
        const char* name;
        std::function<void()> setUp;
        QStringList parts;
    };
    const std::vector<Case> cases = {
        { "nothing selected with Select", [] {}, {} },
        // A divider never opens the panel.
        { "the image tool", [this] { activate("Image"); }, QStringList { "geometry-rows" } },
        { "an image", [this] { select({ image() }); },
            QStringList { "opacity-row", "order-separator", "z-order-row" } + kGeometry },
        { "the rectangle tool", [this] { activate("Rectangle"); },
            kFill + kStroke + QStringList { "corners-borders-row" } + kFont + QStringList { "text-align-row" }
                + kCommon + kGeometry },
        { "one freehand stroke", [this] { select({ freehand(false) }); },
            QStringList { "stroke-color-row", "pen-width-row" } + kCommon },
        { "a closed freehand stroke", [this] { select({ freehand(true) }); },
            kFill + QStringList { "stroke-color-row", "pen-width-row" } + kCommon },
        { "a rectangle and a line",
            [this] {
                // The rows are those of either shape: the rectangle brings fill, corners and text,
                // the line brings its ends. Having two shapes adds the align rows.
                select({ rect(10, 10, 50, 50), line() });
            },
            kFill + kStroke + QStringList { "corners-borders-row" } + kFont + QStringList { "text-align-row" }
                + kLineEnds + kCommon + QStringList { "align-distribute-rows" } + kGeometry },
        { "a frame",
            [this] {
                select({ add(editor().factory.createFrame({ { { 0, 0 }, { 300, 200 } } })) });
            },
            kFill + kStroke + QStringList { "corners-borders-row" } + kFont + kCommon + kGeometry },
        { "a group",
            [this] {
                // The selection is set directly and events are run once, after grouping, so the
                // panel is read for the group and not for its two members.
                editor().selection.select({ rect(10, 10, 20, 20), rect(50, 50, 20, 20) });
                editor().actions.group();
                settle();
            },
            QStringList { "opacity-row", "order-separator", "z-order-row" } },
    };
    for (const Case& c : cases) {
        // Each case starts from the select tool with nothing selected. Shapes from earlier cases
        // stay on the page, but they do not count while unselected.
        activate("Select");
        editor().selection.deselectAll();
        settle();
        c.setUp();
        EXPECT_EQ(shown(), c.parts) << c.name;
        EXPECT_EQ(panel().isVisible(), !c.parts.isEmpty()) << c.name;
    }
}

TEST_F(PropertiesPanelTest, GeometryShowsZeroAgainstMixedAndEditsEachShape)
{
    // A width of 0 is a real value and must be shown as "0", not as the blank that stands for
    // differing values.
    ShapePtr a = rect(0, 40, 0, 50);
    select({ a });
    auto* x = find<kit::NumberField>("X");
    auto* w = find<kit::NumberField>("Width");
    EXPECT_EQ(x->text(), "0");
    EXPECT_EQ(w->text(), "0");
    EXPECT_EQ(find<kit::NumberField>("Y")->text(), "40");

    ShapePtr b = rect(120.4, 40, 30, 80);
    a->setField("width", 100);
    select({ a, b });
    // The left sides are 0 and 120.4, so X is blank with a dash as placeholder, while both tops
    // are 40 and Y keeps its number.
    EXPECT_EQ(x->text(), "");
    EXPECT_EQ(x->placeholderText(), QString::fromUtf8("―"));
    EXPECT_EQ(find<kit::NumberField>("Y")->text(), "40") << "a shared value shows";

    // Each shape swaps its own sides in one step.
    const size_t before = undoSteps();
    // The swap works on each shape's own sides: 100 by 50 becomes 50 by 100, and 30 by 80 becomes
    // 80 by 30. Writing one shared pair to both would fail here.
    QTest::mouseClick(find<kit::Button>("Swap width and height"), Qt::LeftButton);
    EXPECT_EQ(a->getField("width"), 50);
    EXPECT_EQ(a->getField("height"), 100);
    EXPECT_EQ(b->getField("width"), 80);
    EXPECT_EQ(b->getField("height"), 30);
    EXPECT_EQ(undoSteps(), before + 1);
    // A single undo must bring back both shapes, which shows that the edit was not split by shape.
    editor().actions.undo();
    EXPECT_EQ(a->getField("width"), 100);
    EXPECT_EQ(b->getField("width"), 30);

    // A typed X moves both, unrounded.
    x->setFocus();
    x->selectAll();
    QTest::keyClicks(x, "12.5");
    QTest::keyClick(x, Qt::Key_Return);
    // The shapes keep 12.5 exactly; rounding to 13 belongs to the display alone.
    EXPECT_EQ(a->getField("left"), 12.5);
    EXPECT_EQ(b->getField("left"), 12.5);
    EXPECT_EQ(x->text(), "13") << "shown rounded";
}

TEST_F(PropertiesPanelTest, OrderAndAlignButtonsRunTheirCommands)
{
    select({ rect(0, 0, 10, 10), rect(40, 40, 10, 10) });
    auto* front = find<kit::Button>("align:bring-to-front");
    // The tooltip joins the button's title with the key text that the environment stored for the
    // same command id.
    EXPECT_EQ(kit::Tooltip::of(front)->text(), QString::fromUtf8("Bring to front ⎯ Ctrl+Shift+]"));
    EXPECT_EQ(kit::Tooltip::of(find<kit::Button>("align:align-left"))->text(),
        QString::fromUtf8("Align left ⎯ Alt+A"));
    QTest::mouseClick(front, Qt::LeftButton);
    QTest::mouseClick(find<kit::Button>("align:distribute-vertically"), Qt::LeftButton);
    // The commands are recorders here, so the order of the ids shows which button ran what, with
    // no shape being moved.
    EXPECT_EQ(ran, (std::vector<std::string> { "align:bring-to-front", "align:distribute-vertically" }));
}

// Drags the opacity slider from its right end to its middle.
void dragToMiddle(kit::Slider* slider)
{
    // The press lands 6 px inside the right end. Steps of 8 px rarely meet the middle, so a last
    // move goes there exactly: a slider 200 wide is pulled from 190 down to 102, then to 100. The
    // many moves matter to the undo test, which needs several changes to merge.
    const int y = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() - 6, y));
    for (int x = slider->width() - 10; x >= slider->width() / 2; x -= 8)
        QTest::mouseMove(slider, QPoint(x, y));
    QTest::mouseMove(slider, QPoint(slider->width() / 2, y));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, y));
}

TEST_F(PropertiesPanelTest, OneOpacityDragIsOneUndoStep)
{
    ShapePtr a = rect(0, 0, 50, 50, { { "opacity", 0 } });
    select({ a });
    auto* slider = find<kit::Slider>("Opacity");
    // An opacity of 0 must reach the slider as 0 and not be taken for a missing value.
    EXPECT_EQ(slider->values(), std::vector<double> { 0 });
    ShapePtr b = rect(100, 0, 50, 50, { { "opacity", 0.7 } });
    select({ a, b });
    EXPECT_EQ(slider->values(), std::vector<double> { 1 }) << "mixed shows 1";

    const size_t before = undoSteps();
    dragToMiddle(slider);
    EXPECT_EQ(a->getField("opacity"), 0.5);
    EXPECT_EQ(b->getField("opacity"), 0.5);
    EXPECT_EQ(undoSteps(), before + 1) << "the drag's steps are merged";
    editor().actions.undo();
    EXPECT_EQ(a->getField("opacity"), 0);
    EXPECT_EQ(b->getField("opacity"), 0.7);

    // The next drag is a step of its own.
    dragToMiddle(slider);
    // The undo took the count back to before, so a separate second drag makes it before + 1 again.
    // Had the drag been merged into an older step, the count would have stayed at before.
    EXPECT_EQ(undoSteps(), before + 1);
}

TEST_F(PropertiesPanelTest, PresetRowsThatThePresetCannotKeepAreDisabled)
{
    activate("Freehand");
    auto* opacity = find<OpacityRow>("opacity-row");
    EXPECT_FALSE(opacity->isEnabled()) << "the freehand preset has no opacity";
    dragToMiddle(opacity->slider());
    // The same drag is made on the disabled slider to prove that no change gets through: the
    // common style keeps its opacity of 1.
    EXPECT_EQ(styles->field("commonStyle")["opacity"], 1);

    activate("Highlighter");
    EXPECT_TRUE(opacity->isEnabled());
    dragToMiddle(opacity->slider());
    // The highlighter has an opacity of its own, so the drag is stored under that tool's style and
    // the slider reads it back from there.
    EXPECT_EQ(styles->getStyleProps("Highlighter")["opacity"], 0.5);
    EXPECT_EQ(opacity->slider()->values(), std::vector<double> { 0.5 }) << "the panel shows the preset";
    EXPECT_EQ(undoSteps(), 0u) << "presets are not document changes";

    activate("Frame");
    EXPECT_FALSE(find<QWidget>("fill-style-row")->isEnabled()) << "a frame's fill is not remembered";
    activate("Rectangle");
    EXPECT_TRUE(find<QWidget>("fill-style-row")->isEnabled());

    // A selected frame's fill changes the frame, never the next rectangle.
    activate("Select");
    // The shape is selected with the select tool active, so the click must reach the frame alone.
    // The rectangle made afterwards shows whether the stored preset was touched: it must still be
    // solid.
    auto frame = add(editor().factory.createFrame({ { { 0, 0 }, { 300, 200 } } }));
    select({ frame });
    QTest::mouseClick(find<kit::Toggle>(QString::fromUtf8("Fill style ⎯ Hachure")), Qt::LeftButton);
    EXPECT_EQ(frame->getField("fillStyle"), "hachure");
    EXPECT_EQ(rect(0, 300, 40, 40)->getField("fillStyle"), "solid");
}

TEST_F(PropertiesPanelTest, PlacementAndScrolling)
{
    select({ rect(0, 0, 10, 10), rect(40, 40, 10, 10) });
    const QRect box = panel().geometry();
    EXPECT_EQ(box.top(), 16);
    // QRect::right() is the last column inside the rectangle, so 1 more is taken off to get the
    // gap to the edge.
    EXPECT_EQ(pane->width() - box.right() - 1, 16);
    EXPECT_LE(box.bottom(), pane->height() - 16);
    EXPECT_EQ(panel().scrollArea()->verticalScrollBar()->maximum(), 0) << "tall enough: no scrolling";

    pane->resize(1100, 300);
    settle();
    EXPECT_EQ(panel().geometry().top(), 16);
    // In a pane 300 high the panel may run from 16 to 283, as 300 - 283 - 1 = 16. The rows need
    // more than that, so they must scroll.
    EXPECT_EQ(pane->height() - panel().geometry().bottom() - 1, 16) << "keeps 16 px from the bottom";
    EXPECT_GT(panel().scrollArea()->verticalScrollBar()->maximum(), 0) << "the rows scroll";
}

// Every shown control's name and title; titles carry the shortcut keys.
QStringList controlTitles(const QWidget& panel)
{
    QStringList titles;
    // Visibility is asked relative to the panel, so rows hidden inside it are left out whether or
    // not the panel itself is on screen. Widgets without an object name are skipped as they are
    // not controls to compare.
    for (const QWidget* w : panel.findChildren<QWidget*>())
        if (w->isVisibleTo(&panel) && !w->objectName().isEmpty())
            titles << w->objectName() + QStringLiteral(" | ") + w->accessibleName();
    return titles;
}

TEST_F(PropertiesPanelTest, RowsFirstShownAfterChangesShowWhatRowsBuiltBeforeThemShow)
{
    // Rows are built when the panel first has something to show. The test depends on this, as
    // otherwise there would be no late rows to look at.
    EXPECT_EQ(pane->findChild<QWidget*>("fill-color-row"), nullptr) << "a hidden panel builds no rows";

    // The program is styled before it builds a screen; a first styling of built widgets is
    // not what this compares.
    Theme::instance().apply(false);
    // A second pane on the same stores, whose rows are built now and follow every change.
    EditorPane early(*stores, *styles, &commands, EditorPane::Hooks {});
    early.resize(pane->size());
    early.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&early));
    // rect() inserts the shape into the first pane's page without selecting it, so the first panel
    // stays hidden while the second, given the record directly, builds its rows at once.
    early.propertiesPanel()->setInput({ PanelRecord(rect(500, 500, 20, 20)) }, std::nullopt);
    ASSERT_NE(early.findChild<QWidget*>("fill-color-row"), nullptr);

    // Changed before the first pane's panel was ever shown.
    stores->settings.setDarkMode(true);
    Theme::instance().apply(true);
    stores->formattedKeys.setFormattedKeys({ { "align:bring-to-front", "Ctrl+Alt+F" },
        { "align:align-left", "Shift+L" }, { "tool:select", "S" } });
    const auto a = rect(40, 40, 120, 80, { { "fillColor", "$red4" }, { "strokeWidth", 4 } });
    const auto b = add(editor().factory.createEllipse({ { { 200, 60 }, { 300, 160 } } }));
    select({ a, b });

    PropertiesPanel& late = panel();
    ASSERT_TRUE(late.isVisible());
    EXPECT_EQ(late.shownParts(), early.propertiesPanel()->shownParts());
    EXPECT_EQ(late.geometry(), early.propertiesPanel()->geometry());
    EXPECT_EQ(controlTitles(late), controlTitles(*early.propertiesPanel()));
    EXPECT_TRUE(controlTitles(late).join('\n').contains("Ctrl+Alt+F")) << "the shortcut set before is shown";
    EXPECT_EQ(late.grab().toImage(), early.propertiesPanel()->grab().toImage());
}

} // namespace
} // namespace brivo::ui
