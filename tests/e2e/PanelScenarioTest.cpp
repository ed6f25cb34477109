// Styling a shape through the properties panel as a person does: quick colours, a colour
// typed in the picker, stroke width and pattern; the auto-saved file holds the panel's
// values, and the next start shows the page where it was left, scrolled and zoomed.

#include "Program.h"
#include "app/core/CoreStores.h"
#include "app/ui/kit/Popover.h"
#include "app/ui/kit/Tabs.h"
#include "app/ui/kit/Toggle.h"
#include "app/ui/palettes/ColorPicker.h"
#include "app/ui/properties/PropertiesPanel.h"
#include "app/ui/screen/AppRoot.h"
#include "engine/editor/Editor.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Page.h"
#include "engine/view/CanvasWidget.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace brivo::e2e {
namespace {

// The separator the panel's titles put between a row and its choice.
QString choice(const char* row, const char* name)
{
    // The separator is outside Latin-1, so it comes from a UTF-16 literal while the two plain
    // names go through fromLatin1. With "Fill color" and "Light Red" the result is "Fill color ⎯
    // Light Red", which must match a button's object name exactly for press() to find it.
    return QString::fromLatin1(row) + QStringLiteral(" \u23AF ") + QString::fromLatin1(name);
}

// A file that can't be opened gives empty bytes, so the test sees it as a mismatch with the
// document's text.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Both runs of the program are built on the same home and clock, so the second start finds the
// files the first one left.
struct PanelScenario : ::testing::Test {
    Home home;
    TestClock clock;

    // Clicks a panel control by its title, as shown.
    static void press(Program& p, const QString& title)
    {
        // A failed ASSERT here returns from this helper alone. Callers wrap it in
        // ASSERT_NO_FATAL_FAILURE so that the test stops too, instead of going on with a choice
        // that was never made.
        auto* panel = p.find<ui::PropertiesPanel>("properties-panel");
        ASSERT_TRUE(panel && panel->isVisible()) << "the panel is shown";
        // The search stays inside the panel and goes by object name, so a button of the same name
        // elsewhere in the window isn't taken.
        auto* control = panel->findChild<QAbstractButton*>(title);
        ASSERT_NE(control, nullptr) << title.toStdString();
        ASSERT_TRUE(control->isVisible()) << title.toStdString();
        p.clickOn(*control);
        Program::settle();
    }
};

TEST_F(PanelScenario, FillAndStrokeFromThePanelAreSavedAndTheViewComesBackAfterARestart)
{
    // These outlive the first program, which is destroyed at the end of the inner block; the
    // second run is compared with them.
    QString file;
    Point origin { 0, 0 };
    double scale = 0;
    QImage before;
    std::string id;
    {
        Program p(home, clock);
        ASSERT_TRUE(p.start());
        ASSERT_TRUE(p.openNewFile());
        Editor& editor = p.editor();

        // A rectangle drawn with its key, then picked with the select tool.
        p.key(Qt::Key_R);
        p.drag({ 300, 220 }, { 460, 340 });
        ASSERT_EQ(p.page().children.size(), 1u);
        auto box = std::dynamic_pointer_cast<Shape>(p.page().children.front());
        ASSERT_TRUE(box);
        id = box->id;
        p.key(Qt::Key_V);
        // The middle of the rectangle just drawn: (300 + 460) / 2 = 380 and (220 + 340) / 2 = 280.
        p.click({ 380, 280 });
        ASSERT_EQ(editor.selection.getShapes().size(), 1u) << "the rectangle is selected";

        // Quick colours and the stroke rows.
        ASSERT_NO_FATAL_FAILURE(press(p, choice("Fill color", "Light Red")));
        // A quick colour is stored as a palette name with a dollar sign, whereas a typed one is
        // stored as its hex text.
        EXPECT_EQ(box->toJSON().value("fillColor", ""), "$red4");
        ASSERT_NO_FATAL_FAILURE(press(p, choice("Stroke color", "Blue")));
        ASSERT_NO_FATAL_FAILURE(press(p, QStringLiteral("Thick stroke")));
        ASSERT_NO_FATAL_FAILURE(press(p, QStringLiteral("Dashed stroke")));
        {
            const Json b = box->toJSON();
            EXPECT_EQ(b.value("strokeColor", ""), "$blue9");
            EXPECT_EQ(b.value("strokeWidth", 0.0), 6.0);
            EXPECT_EQ(b["strokePattern"], Json::parse("[3,4]"));
        }
        auto* thick = p.find<ui::kit::Toggle>("Thick stroke");
        ASSERT_NE(thick, nullptr);
        EXPECT_TRUE(thick->isPressed()) << "the panel shows the width chosen";

        // A colour typed into the picker's RGB tab.
        ASSERT_NO_FATAL_FAILURE(press(p, QStringLiteral("Fill color")));
        auto* popover = p.find<ui::kit::Popover>("Fill color popover");
        ASSERT_TRUE(popover && QTest::qWaitFor([&] { return popover->isVisible(); }, 3000))
            << "the picker opens";
        auto* picker = popover->findChild<ui::ColorPicker*>();
        ASSERT_NE(picker, nullptr);
        QPushButton* rgbTab = picker->findChild<ui::kit::Tabs*>()->trigger("rgb");
        ASSERT_NE(rgbTab, nullptr);
        p.clickOn(*rgbTab);
        auto* field = picker->findChild<QLineEdit*>("color-text");
        ASSERT_TRUE(field && field->isVisible());
        p.clickOn(*field);
        // Keys go to the widget that has focus, so typing waits until the field has it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 3000));
        // Selects the old text first, so that the typed colour replaces it.
        p.key(Qt::Key_A, Qt::ControlModifier);
        p.type("#12ab34");
        p.key(Qt::Key_Return);
        EXPECT_EQ(box->toJSON().value("fillColor", ""), "#12ab34") << "typed in the picker";
        EXPECT_EQ(editor.selection.getShapes().size(), 1u) << "typing keys did not reach the canvas";
        p.key(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !popover->isVisible(); }, 3000)) << "Escape closes it";

        // Each choice is one step back.
        p.canvas().setFocus();
        // The canvas takes the focus back first, because a line edit has an undo of its own that
        // would take Ctrl+Z.
        p.key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(box->toJSON().value("fillColor", ""), "$red4");
        // The redo matters later as well: the saved file and both pictures are expected to hold
        // the typed fill.
        p.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(box->toJSON().value("fillColor", ""), "#12ab34");

        // Zoomed in and scrolled away from where the page opened.
        p.key(Qt::Key_Equal, Qt::ControlModifier);
        // One turn of the wheel along each axis, so that both coordinates of the origin are put to
        // the test.
        p.wheel({ 500, 400 }, { 0, -120 });
        p.wheel({ 500, 400 }, { -120, 0 });
        // Read after the last gesture and before the save, so these are the values the file must
        // hold.
        origin = editor.getOrigin();
        scale = editor.getScale();
        EXPECT_GT(scale, 1.0) << "zoomed in";

        ASSERT_TRUE(p.waitForAutoSave());
        file = p.workingFile();
        const QByteArray bytes = fileBytes(file);
        EXPECT_EQ(bytes.toStdString(), documentText(*editor.getDoc()))
            << "the file is the document, byte for byte";
        // Equality with the document's text would also hold if both lacked a value, so each choice
        // is looked for by itself, in the compact form without spaces.
        for (const char* stored : { "\"fillColor\":\"#12ab34\"", "\"strokeColor\":\"$blue9\"",
                 "\"strokeWidth\":6", "\"strokePattern\":[3,4]" })
            EXPECT_TRUE(bytes.contains(stored)) << stored << " in " << bytes.toStdString();
        const Json doc = readDocument(file);
        ASSERT_FALSE(doc.is_null());
        const Json& page = doc["children"][0];
        // Origin and scale are kept with the page inside the document, and are compared exactly,
        // without a tolerance.
        EXPECT_EQ(page["pageOrigin"], Json::array({ origin[0], origin[1] }));
        EXPECT_EQ(page.value("pageScale", 0.0), scale);
        ASSERT_EQ(shapesOf(doc).size(), 1u);
        EXPECT_EQ(shapesOf(doc)[0].value("id", ""), id);

        // Drops the selection, so that its marks on the canvas aren't part of the picture compared
        // after the restart.
        p.key(Qt::Key_Escape);
        before = p.canvasImage();
        // Two blank canvases would look alike as well, so the comparison below means something
        // only if the fill shows here.
        ASSERT_TRUE(hasColor(before, QColor(0x12, 0xab, 0x34))) << "the rectangle is in view";
        ASSERT_TRUE(p.close());
    }

    Program again(home, clock);
    ASSERT_TRUE(again.start());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return again.root().view() == ui::AppRoot::View::Editor && again.workingFile() == file; },
        5000));
    // The working file is known before it is read; its shape shows it has been.
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.page().children.size() == 1u; }, 5000));
    EXPECT_EQ(again.editor().getOrigin(), origin) << "scrolled where it was left";
    EXPECT_EQ(again.editor().getScale(), scale) << "at the zoom it was left at";
    const QImage after = again.canvasImage();
    // Saved ahead of the comparison, so both pictures are there to look at when it fails.
    before.save(QStringLiteral(QT_TESTCASE_BUILDDIR "/e2e-panel-before.png"));
    after.save(QStringLiteral(QT_TESTCASE_BUILDDIR "/e2e-panel-after.png"));
    // Less than 0.2 percent may differ. A view fitted to the shape on opening would move and
    // resize the rectangle and exceed that.
    EXPECT_LT(differingShare(before, after, 24), 0.002) << "the page looks as it did, without a fit";
    EXPECT_TRUE(hasColor(after, QColor(0x12, 0xab, 0x34))) << "in the typed fill";
}

} // namespace
} // namespace brivo::e2e
