// A duplicate taken back with Ctrl+Z in the whole program: the panel and the keys that act on
// the selection afterwards reach only the shape still on the page, and the saved file holds
// just that.

#include "Program.h"
#include "app/ui/properties/PropertiesPanel.h"
#include "engine/editor/Editor.h"
#include "engine/model/JsonWriter.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Page.h"
#include "engine/view/CanvasWidget.h"

#include <QAbstractButton>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace brivo::e2e {
namespace {

// Draws two rectangles, duplicates the first, adds the second to the selection and undoes the
// duplicate, then recolours and nudges what is still selected. The shapes are held by shared
// pointer, so the removed copy can still be read and compared after it has left the page. The
// later checks rest on what the earlier steps left behind: the page, the selection, the undo
// history and at last the saved file.
TEST(UndoSelectionScenario, PanelAndNudgeAfterAnUndoneDuplicateChangeOnlyTheShapeLeftSelected)
{
    Home home;
    TestClock clock;
    Program p(home, clock);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.openNewFile());
    Editor& editor = p.editor();

    // Two rectangles drawn with their key, the first duplicated, the second added to the copy.
    for (const auto& [from, to] : { std::pair { QPoint(200, 200), QPoint(300, 280) },
             std::pair { QPoint(420, 200), QPoint(520, 280) } }) {
        p.key(Qt::Key_R);
        p.drag(from, to);
    }
    ASSERT_EQ(p.page().children.size(), 2u);
    const ShapePtr a = asShapePtr(p.page().children[0]);
    const ShapePtr b = asShapePtr(p.page().children[1]);
    p.key(Qt::Key_V);
    // The centre of the first rectangle, which was dragged from (200, 200) to (300, 280).
    p.click({ 250, 240 });
    ASSERT_EQ(editor.selection.getShapes(), std::vector<ShapePtr> { a });
    p.key(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(p.page().children.size(), 3u);
    const ShapePtr copy = asShapePtr(p.page().children[2]);
    p.click({ 430, 210 }, Qt::ShiftModifier);
    // Order counts in this comparison: the duplicate left the copy selected, and the Shift click
    // put b behind it.
    ASSERT_EQ(editor.selection.getShapes(), (std::vector<ShapePtr> { copy, b }));

    p.key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(p.page().children.size(), 2u);
    EXPECT_EQ(editor.selection.getShapes(), std::vector<ShapePtr> { b });
    // Taken after the undo, so the comparison below shows only what the fill and the nudge did.
    const std::string copyBefore = toJsonText(copy->toJSON(true));
    const size_t steps = editor.transform.undoHistory.size();

    auto* panel = p.find<ui::PropertiesPanel>("properties-panel");
    ASSERT_TRUE(panel && panel->isVisible());
    auto* red = panel->findChild<QAbstractButton*>(QStringLiteral("Fill color \u23AF Light Red"));
    ASSERT_TRUE(red && red->isVisible());
    p.clickOn(*red);
    Program::settle();
    // The last click was on a panel button; the arrow key has to reach the canvas to nudge.
    p.canvas().setFocus();
    p.key(Qt::Key_Left);

    EXPECT_EQ(b->toJSON().value("fillColor", ""), "$red4");
    EXPECT_NE(a->toJSON().value("fillColor", ""), "$red4");
    EXPECT_EQ(toJsonText(copy->toJSON(true)), copyBefore) << "the copy the undo removed was changed";
    // One undo step for the fill and one for the nudge.
    EXPECT_EQ(editor.transform.undoHistory.size(), steps + 2);
    for (const ShapePtr& s : editor.selection.getShapes())
        EXPECT_TRUE(editor.store.has(*s)) << s->id << " is selected but not on the page";

    ASSERT_TRUE(p.waitForAutoSave());
    QFile file(p.workingFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string saved = file.readAll().toStdString();
    EXPECT_EQ(saved, documentText(*editor.getDoc()));
    // The whole text is searched for the id, so a leftover reference to the copy fails as well.
    EXPECT_EQ(saved.find(copy->id), std::string::npos);
}

} // namespace
} // namespace brivo::e2e
