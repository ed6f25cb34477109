/*
 * Drives the properties panel of a real pane with mouse and keyboard, then checks what its style
 * rows show, which JSON changes they send and which values the shapes end up with. A test
 * typically makes shapes, selects them, finds a control by object name and acts on it. The change
 * passes through the fixture's two wrappers, which log it in `sent` and hand it on to the callback
 * the panel had before. Both wrappers write to the same log, so its order is the order of sending.
 * Controls inside a popover are clicked after that popover has been opened.
 */
#include "PaneTestEnv.h"
#include "app/ui/kit/Button.h"
#include "app/ui/kit/Checkbox.h"
#include "app/ui/kit/NumberField.h"
#include "app/ui/kit/Popover.h"
#include "app/ui/kit/Select.h"
#include "app/ui/kit/Tabs.h"
#include "app/ui/kit/TextField.h"
#include "app/ui/kit/Toggle.h"
#include "app/ui/kit/Tooltip.h"
#include "app/ui/palettes/ColorPalette.h"
#include "app/ui/palettes/ColorPicker.h"
#include "app/ui/palettes/ColorSwatch.h"
#include "app/ui/properties/ColorChoiceRows.h"
#include "app/ui/properties/CornersBordersRow.h"
#include "app/ui/properties/StrokeColorRow.h"
#include "app/ui/properties/StrokePatternRow.h"
#include "app/ui/properties/StrokeWidthRow.h"
#include "app/ui/properties/TextAlignRow.h"

namespace brivo::ui {
namespace {

// Through the real pane, with every change the panel sends recorded on its way.
struct StyleRowsTest : ::testing::Test, testing::PaneEnv {
    // A change for the whole selection is logged as an object, a per-record change as an array.
    // Selecting shapes does not empty the log, so exact comparisons count from the start of the
    // test or from the last clear().
    std::vector<Json> sent;

    StyleRowsTest()
    {
        // The callback is copied before it is replaced. Reading panel().onChange inside the lambda
        // instead would find the lambda itself and recurse without end.
        auto forward = panel().onChange;
        panel().onChange = [this, forward](const Json& change) {
            sent.push_back(change);
            forward(change);
        };
        auto forwardEach = panel().onChangeEach;
        panel().onChangeEach = [this, forwardEach](const RecordChanges& changes) {
            // One call becomes one log entry, however many records it covers. The records are
            // dropped and just their changes kept, in the order given.
            Json each = Json::array();
            for (const auto& [record, change] : changes)
                each.push_back(change);
            sent.push_back(each);
            forwardEach(changes);
        };
    }

    kit::Toggle* toggle(const char* title) const { return find<kit::Toggle>(QString::fromUtf8(title)); }
    void press(const char* title) { QTest::mouseClick(toggle(title), Qt::LeftButton); }
    // Selecting the old text first makes the typed text replace it: "6" typed over "0" gives "6",
    // not a mix of both. Return then commits the entry.
    void type(kit::NumberField* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // `trigger` is the object name of the button that opens the popover. A popover that stays shut
    // is reported here, but the test goes on, so later failures may only follow from this one.
    void open(kit::Popover* popover, const QString& trigger)
    {
        QTest::mouseClick(find<kit::Button>(trigger), Qt::LeftButton);
        EXPECT_TRUE(popover->isOpen()) << trigger.toStdString();
    }
};

TEST_F(StyleRowsTest, StrokeWidthAndPatternShowTheirFallbacks)
{
    // The two shapes share a stroke pattern but differ in width, so one selection shows both a
    // common value and a mixed one.
    ShapePtr a = rect(0, 0, 40, 40, { { "strokePattern", Json::array({ 3, 4 }) }, { "roughness", 1.5 } });
    ShapePtr b = rect(60, 0, 40, 40, { { "strokeWidth", 6 }, { "strokePattern", Json::array({ 3, 4 }) } });
    select({ a, b });
    EXPECT_TRUE(toggle("Thin stroke")->isPressed()) << "mixed widths show 2";
    EXPECT_FALSE(toggle("Thick stroke")->isPressed());
    EXPECT_EQ(find<StrokeWidthRow>("stroke-width-row")->field()->text(), "2");
    EXPECT_TRUE(toggle("Dashed stroke")->isPressed());

    select({ a });
    auto* pattern = find<StrokePatternRow>("stroke-pattern-row");
    // A roughness of 1.5 matches none of the three toggles, so none is pressed, yet the trigger's
    // tooltip still puts it under High.
    EXPECT_EQ(kit::Tooltip::of(pattern->roughnessTrigger())->text(), QString::fromUtf8("Roughness ⎯ High"));
    for (const char* title : { "No roughness", "Low roughness", "High roughness" })
        EXPECT_FALSE(toggle(title)->isPressed()) << title;

    // [5, 5] is none of the three patterns on offer, so no toggle may claim it. The value is
    // written on the shape itself and therefore adds nothing to `sent`.
    a->setField("strokePattern", Json::array({ 5, 5 }));
    select({ a });
    for (const char* title : { "Solid stroke", "Dotted stroke", "Dashed stroke" })
        EXPECT_FALSE(toggle(title)->isPressed()) << title;

    // Every press of these sends, also when pressed already.
    select({ b });
    // b is already 6 wide, which is what this toggle stands for, and the press still has to send
    // 6.
    press("Thick stroke");
    press("Solid stroke");
    open(pattern->roughnessPopover(), pattern->roughnessTrigger()->objectName());
    press("No roughness");
    EXPECT_TRUE(pattern->roughnessPopover()->isOpen()) << "stays open after a choice";
    // Solid is sent as an empty array, not as null or a missing field. Exactly three entries also
    // means that selecting shapes and opening the popover sent nothing.
    EXPECT_EQ(sent,
        (std::vector<Json> {
            { { "strokeWidth", 6 } }, { { "strokePattern", Json::array() } }, { { "roughness", 0 } } }));
    EXPECT_EQ(b->getField("roughness"), 0);
}

TEST_F(StyleRowsTest, PressingAPressedQuickColourSendsNothing)
{
    ShapePtr a = rect(0, 0, 40, 40, { { "fillColor", "$red4" } });
    select({ a });
    EXPECT_TRUE(toggle("Fill color ⎯ Light Red")->isPressed());
    EXPECT_TRUE(toggle("Fill style ⎯ Solid")->isPressed());
    // Unlike the stroke width toggles, a quick colour or fill style that is already pressed must
    // stay silent when pressed again.
    press("Fill color ⎯ Light Red");
    press("Fill style ⎯ Solid");
    EXPECT_TRUE(sent.empty());
    press("Thin stroke");
    press("Fill style ⎯ Hachure");
    EXPECT_EQ(sent, (std::vector<Json> { { { "strokeWidth", 2 } }, { { "fillStyle", "hachure" } } }));
    EXPECT_TRUE(toggle("Fill style ⎯ Hachure")->isPressed());
    EXPECT_FALSE(toggle("Fill style ⎯ Solid")->isPressed());
}

TEST_F(StyleRowsTest, CornersAndBordersKeepWhatEachShapeHas)
{
    // Different radii in the two shapes make every corner mixed, so the zeros shown below are
    // fallbacks that neither shape holds.
    ShapePtr a = rect(0, 0, 40, 40, { { "corners", Json::array({ 4, 4, 4, 4 }) } });
    ShapePtr b = rect(60, 0, 40, 40, { { "corners", Json::array({ 8, 8, 8, 8 }) } });
    select({ a, b });
    auto* row = find<CornersBordersRow>("corners-borders-row");
    open(row->cornersPopover(), "Corners");
    EXPECT_EQ(row->radiusField()->text(), "0") << "mixed corners show 0";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(row->cornerField(i)->text(), "0") << i;

    const size_t before = undoSteps();
    // The list starts at the left top corner, so this edit concerns index 0. Writing back the
    // shown fallbacks would give both shapes [6, 0, 0, 0]; instead each keeps its own 4s or 8s.
    type(find<kit::NumberField>("Left top corner"), "6");
    EXPECT_EQ(a->getField("corners"), Json::array({ 6, 4, 4, 4 })) << "only the typed corner changes";
    EXPECT_EQ(b->getField("corners"), Json::array({ 6, 8, 8, 8 }));
    // The two shapes receive different lists, yet undoing the edit takes a single step.
    EXPECT_EQ(undoSteps(), before + 1);
    EXPECT_TRUE(row->cornersPopover()->isOpen()) << "the popover survives its input's change";

    // One shape with uneven corners is not the same as mixed shapes: the radius field is then
    // empty with a dash as placeholder, where mixed shapes show 0. Indexes 2 and 3 are right
    // bottom and left bottom, hence 6 and 8.
    a->setField("corners", Json::array({ 2, 4, 6, 8 }));
    select({ a });
    EXPECT_EQ(row->radiusField()->text(), "");
    EXPECT_EQ(row->radiusField()->placeholderText(), QString::fromUtf8("―"));
    EXPECT_EQ(find<kit::NumberField>("Right bottom corner")->text(), "6");
    EXPECT_EQ(find<kit::NumberField>("Left bottom corner")->text(), "8");
    type(row->radiusField(), "12");
    EXPECT_EQ(a->getField("corners"), Json::array({ 12, 12, 12, 12 }));
    row->cornersPopover()->close();

    // The corner edits above have filled the log, and the comparison below expects a single entry.
    sent.clear();
    open(row->bordersPopover(), "Borders");
    EXPECT_EQ(row->positionSelect()->value(), "center");
    // Left is the last slot of the list. The shape had no borders set, which counts as all four
    // on, so unticking sends three trues and a false.
    QTest::mouseClick(find<kit::Checkbox>("Left border"), Qt::LeftButton);
    EXPECT_EQ(sent, (std::vector<Json> { { { "borders", Json::array({ true, true, true, false }) } } }));
    EXPECT_FALSE(row->borderBox(3)->isChecked());

    // Mixed borders: each shape keeps its own other sides.
    b->setField("borders", Json::array({ false, true, true, true }));
    select({ a, b });
    // Right is slot 1. a goes from [true, true, true, false] to [true, false, true, false], and b
    // from [false, true, true, true] to [false, false, true, true]; the missing left or top side
    // of each is not copied to the other.
    QTest::mouseClick(find<kit::Checkbox>("Right border"), Qt::LeftButton);
    EXPECT_EQ(a->getField("borders"), Json::array({ true, false, true, false }));
    EXPECT_EQ(b->getField("borders"), Json::array({ false, false, true, true }));
    row->positionSelect()->setCurrentIndex(1);
    // The signal is emitted by hand to stand for a user's pick, since the index was set from code.
    Q_EMIT row->positionSelect()->activated(1);
    EXPECT_EQ(a->getField("borderPosition"), "inside");
}

TEST_F(StyleRowsTest, StrokeColourSetsTheTextColourToo)
{
    ShapePtr a = rect(0, 0, 40, 40);
    ShapePtr b = rect(60, 0, 40, 40);
    select({ a, b });
    auto* row = find<StrokeColorRow>("stroke-color-row");
    EXPECT_TRUE(toggle("Stroke color ⎯ Foreground")->isPressed());
    open(row->popover(), "Stroke color");
    ColorSwatch* red = nullptr;
    // The picker may hold several palettes, and a hidden one can contain the same colour. Only a
    // swatch in a visible palette can take the click.
    for (auto* palette : row->picker()->findChildren<ColorPalette*>())
        if (palette->isVisible() && palette->swatch("$red9"))
            red = palette->swatch("$red9");
    ASSERT_NE(red, nullptr);
    const size_t before = undoSteps();
    QTest::mouseClick(red, Qt::LeftButton);
    // Both fields travel in one change object, which is why the two shapes and two fields together
    // cost one undo step.
    EXPECT_EQ(sent, (std::vector<Json> { { { "strokeColor", "$red9" }, { "fontColor", "$red9" } } }));
    for (const ShapePtr& shape : { a, b }) {
        EXPECT_EQ(shape->getField("strokeColor"), "$red9");
        EXPECT_EQ(shape->getField("fontColor"), "$red9");
    }
    EXPECT_EQ(undoSteps(), before + 1);
    EXPECT_TRUE(toggle("Stroke color ⎯ Red")->isPressed());
    EXPECT_EQ(row->triggerSwatch()->value(), "$red9");
}

TEST_F(StyleRowsTest, PenFontAndAlignment)
{
    // No shape is selected here, so the press on a pen width goes into the style kept for the
    // tool, where getStyleProps reads it back.
    activate("Highlighter");
    EXPECT_TRUE(toggle("Extra thick pen")->isPressed()) << "the highlighter preset's 28";
    press("Thin pen");
    EXPECT_EQ(styles->getStyleProps("Highlighter")["strokeWidth"], 4);

    // Back to the Select tool, so that the presses below change the shape.
    activate("Select");
    ShapePtr a = rect(0, 0, 40, 40);
    select({ a });
    EXPECT_TRUE(toggle("Handwriting")->isPressed());
    EXPECT_TRUE(toggle("Medium")->isPressed());
    press("Sans Serif");
    // The toggle's title, the stored family and the face of its sample are three different names:
    // Sans Serif, Inter and Archivo.
    EXPECT_EQ(a->getField("fontFamily"), "Inter");
    EXPECT_EQ(toggle("Sans Serif")->property("sampleFamily").toString(), "Archivo")
        << "the sample is the interface's sans-serif face";
    press("Extra Large");
    EXPECT_EQ(a->getField("fontSize"), 40);

    press("Align text right");
    EXPECT_EQ(a->getField("horzAlign"), "right");
    auto* align = find<TextAlignRow>("text-align-row");
    open(align->verticalPopover(), "Align text vertically");
    EXPECT_TRUE(toggle("Align text middle")->isPressed());
    press("Align text bottom");
    EXPECT_FALSE(align->verticalPopover()->isOpen()) << "closes on a choice";
    EXPECT_EQ(a->getField("vertAlign"), "bottom");
    // Earlier presses are in the log too, so just the last entry is compared.
    EXPECT_EQ(sent.back(), (Json { { "vertAlign", "bottom" } }));
}

// The colour rows are one grid of four columns whose second line starts under the
// trigger; opening the popover moves neither the panel nor its rows.
TEST_F(StyleRowsTest, ColourRowsLineUpAndStayPutWhileThePopoverIsOpen)
{
    select({ rect(0, 0, 40, 40) });
    // Positions are measured relative to the panel, so a move of the panel itself does not show
    // here; its geometry is compared separately.
    auto leftOf = [this](const QString& title) {
        QWidget* w = pane->findChild<QWidget*>(title);
        return w ? w->mapTo(&panel(), QPoint(0, 0)).x() : -1;
    };
    // Centres are compared instead of left edges, so controls of different widths can still share
    // a column.
    auto centreOf = [this](const QString& title) {
        QWidget* w = pane->findChild<QWidget*>(title);
        return w ? w->mapTo(&panel(), QPoint(w->width() / 2, 0)).x() : -1;
    };
    const std::vector<std::pair<const char*, std::vector<const char*>>> grids = {
        { "Fill color",
            { "Background", "Light Gray", "Light Red", "Light Blue", "Light Green", "Light Yellow",
                "Light Purple" } },
        { "Stroke color", { "Foreground", "Gray", "Red", "Blue", "Green", "Yellow", "Purple" } },
    };
    for (const auto& [title, names] : grids) {
        const QString t = QString::fromUtf8(title);
        // The trigger is the first column and the first three colours are the other three.
        std::vector<int> columns = { centreOf(t) };
        for (int i = 0; i < 3; ++i)
            columns.push_back(centreOf(t + QString::fromUtf8(" ⎯ ") + QString::fromUtf8(names[i])));
        // Colours 3 to 6 fall under columns 0 to 3: Light Blue under the trigger, Light Purple
        // under Light Red. One pixel of slack covers the halved widths, which are rounded down.
        for (int i = 3; i < 7; ++i)
            EXPECT_NEAR(
                centreOf(t + QString::fromUtf8(" ⎯ ") + QString::fromUtf8(names[i])), columns[i - 3], 1)
                << title << " " << names[i];
    }

    // Four columns are no wider than the four fill style toggles: the colour rows do not
    // widen the panel.
    for (const char* name : { "fill-color-row", "stroke-color-row" })
        EXPECT_LE(
            find<QWidget>(name)->sizeHint().width(), find<QWidget>("fill-style-row")->sizeHint().width())
            << name;

    auto* row = find<ColorChoiceRows>("fill-color-row");
    const QRect before = panel().geometry();
    std::map<std::string, int> lefts;
    for (const char* name : { "fill-color-row", "stroke-color-row", "opacity-row", "geometry-rows" })
        lefts[name] = leftOf(name);
    open(row->popover(), "Fill color");
    // Pending layout work has to run first, or a shift caused by the popover would not be visible
    // yet.
    settle();
    EXPECT_EQ(panel().geometry(), before);
    for (const auto& [name, left] : lefts)
        EXPECT_EQ(leftOf(QString::fromLatin1(name.c_str())), left) << name;
    row->popover()->close();
}

// The RGB tab shows the transparent token as the keyword it reads for it.
TEST_F(StyleRowsTest, TheRgbTabShowsTransparentAsTheKeyword)
{
    select({ rect(0, 0, 40, 40, { { "fillColor", "$transparent" } }) });
    auto* row = find<ColorChoiceRows>("fill-color-row");
    open(row->popover(), "Fill color");
    QTest::mouseClick(row->picker()->findChild<kit::Tabs*>()->trigger("rgb"), Qt::LeftButton);
    auto* field = row->picker()->findChild<kit::TextField*>("color-text");
    ASSERT_TRUE(field && field->isVisible());
    EXPECT_EQ(field->text(), "transparent");
    // The colour changes from outside the picker while its tab is open, so the field has to
    // refresh itself; the eight digits must come through unaltered.
    editor().actions.update(Json { { "fillColor", "#12345678" } });
    settle();
    EXPECT_EQ(field->text(), "#12345678") << "a CSS colour shows as it is";
    row->popover()->close();
}

TEST_F(StyleRowsTest, AnOpenPopoverSurvivesAChangeOfItsInput)
{
    ShapePtr a = rect(0, 0, 40, 40);
    select({ a });
    auto* row = find<StrokeWidthRow>("stroke-width-row");
    open(row->popover(), "Stroke width");
    editor().actions.update(Json { { "strokeWidth", 8 } });
    settle();
    // Setting the same selection again is a second change of input, on top of the new width, and
    // must not close the popover either.
    stores->editor.setSelection({ a });
    EXPECT_TRUE(row->popover()->isOpen());
    EXPECT_EQ(row->field()->text(), "8");
    type(row->field(), "12");
    EXPECT_EQ(a->getField("strokeWidth"), 12);
    EXPECT_TRUE(row->popover()->isOpen());
    // A fractional preset reaches the shape as 1.5, without rounding to a whole number.
    row->field()->choosePreset(1.5);
    EXPECT_EQ(a->getField("strokeWidth"), 1.5);
}

} // namespace
} // namespace brivo::ui
