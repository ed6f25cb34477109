// The properties panel through a run of gestures a person makes (select all, a nudge, a
// style from the panel, undo, a zoom, picking shapes of other kinds and back, bands over
// mixed kinds, a kind gone and back, and the same over ten thousand shapes): after each,
// it shows what a panel built afresh for the same selection shows, row for row and pixel for
// pixel, however much of its earlier work it kept.

#include "LargeDocument.h"
#include "Program.h"
#include "app/core/App.h"
#include "app/core/CoreStores.h"
#include "app/core/SettingsStore.h"
#include "app/ui/editor/EditorPane.h"
#include "app/ui/properties/PropertiesPanel.h"
#include "engine/editor/Editor.h"
#include "engine/editor/SelectionManager.h"
#include "engine/model/shapes/Page.h"
#include "engine/view/CanvasWidget.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace brivo::e2e {
namespace {

// What each control shows, by name: its text or whether it is on, and whether it is enabled.
QStringList controls(const ui::PropertiesPanel& panel)
{
    QStringList out;
    for (const QWidget* w : panel.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&panel) || w->objectName().isEmpty())
            continue;
        QString line = w->objectName() + (w->isEnabled() ? " on" : " off");
        if (const auto* edit = qobject_cast<const QLineEdit*>(w))
            line += " text=" + edit->text();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            line += button->isChecked() ? " checked" : "";
        out << line;
    }
    return out;
}

struct PanelFollowsScenario : ::testing::Test {
    Home home;
    TestClock clock;

    // The pane's panel against one built now for the store's selection and tool.
    static void expectAsFresh(Program& p, const char* after)
    {
        SCOPED_TRACE(after);
        Program::settle();
        ui::EditorPane& pane = p.pane();
        ui::PropertiesPanel& shown = *pane.propertiesPanel();
        app::CoreStores& stores = p.app().stores();
        ui::PanelContext context;
        context.commands = &p.app().commands;
        context.keys = &stores.formattedKeys;
        context.settings = &stores.settings;
        auto* fresh = new ui::PropertiesPanel(context, &pane);
        ui::PanelInput input;
        for (const ShapePtr& shape : p.editor().selection.getShapes())
            input.emplace_back(shape);
        fresh->setInput(std::move(input), stores.editor.activeHandler());
        fresh->place(pane.rect());
        Program::settle();

        EXPECT_EQ(shown.isVisible(), fresh->isVisible());
        EXPECT_EQ(shown.shownParts(), fresh->shownParts());
        // A hidden panel keeps its rows as they were.
        if (shown.isVisible() && fresh->isVisible()) {
            EXPECT_EQ(controls(shown), controls(*fresh));
            EXPECT_EQ(shown.geometry(), fresh->geometry());
            const QImage a = shown.grab().toImage(), b = fresh->grab().toImage();
            EXPECT_EQ(a, b);
            if (qEnvironmentVariableIsSet("PANEL_LOOK"))
                a.save(qEnvironmentVariable("PANEL_LOOK") + "/" + QString::fromLatin1(after).replace(' ', '-')
                    + ".png");
            if (a != b && qEnvironmentVariableIsSet("PANEL_DIFF")) {
                a.save(qEnvironmentVariable("PANEL_DIFF") + "/shown.png");
                b.save(qEnvironmentVariable("PANEL_DIFF") + "/fresh.png");
            }
        }
        delete fresh;
    }
};

TEST_F(PanelFollowsScenario, ThePanelShowsWhatAFreshPanelShowsAfterEachGesture)
{
    Program p(home, clock);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.openNewFile());
    Editor& editor = p.editor();

    // Two rectangles, an ellipse and a line, each drawn with its key.
    p.key(Qt::Key_R);
    p.drag({ 200, 200 }, { 300, 260 });
    p.key(Qt::Key_R);
    p.drag({ 200, 320 }, { 320, 400 });
    p.key(Qt::Key_O);
    p.drag({ 380, 200 }, { 480, 300 });
    p.key(Qt::Key_L);
    p.drag({ 380, 360 }, { 500, 420 });
    ASSERT_EQ(p.page().children.size(), 4u);
    p.key(Qt::Key_V);
    Program::settle();

    p.key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(editor.selection.getShapes().size(), 4u);
    ASSERT_NO_FATAL_FAILURE(expectAsFresh(p, "select all"));

    // Edits without a change of selection: their values are shown again.
    p.key(Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_NO_FATAL_FAILURE(expectAsFresh(p, "a nudge"));
    auto* thick = p.find<QAbstractButton>("Thick stroke");
    ASSERT_TRUE(thick && thick->isVisible());
    p.clickOn(*thick);
    p.canvas().setFocus();
    // The pointer leaves the panel, as the window system tells it; a hovered button is
    // drawn lit, which no fresh panel is.
    p.moveTo({ 100, 500 });
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(thick, &leave);
    ASSERT_NO_FATAL_FAILURE(expectAsFresh(p, "a stroke width from the panel"));
    p.key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_NO_FATAL_FAILURE(expectAsFresh(p, "undo of the width"));
    p.key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_NO_FATAL_FAILURE(expectAsFresh(p, "undo of the nudge"));
    p.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NO_FATAL_FAILURE(expectAsFresh(p, "redo of the nudge"));

    // A zoom changes the store but nothing the panel shows.
    p.key(Qt::Key_Equal, Qt::ControlModifier);
    ASSERT_NO_FATAL_FAILURE(expectAsFresh(p, "a zoom"));

    // Shapes of other kinds and back, each clicked in its middle as it is now.
    for (const size_t i : { size_t(0), size_t(3), size_t(2), size_t(0), size_t(1) }) {
        const auto shape = std::dynamic_pointer_cast<Shape>(p.page().children[i]);
        const Rect r = shape->getBoundingRect();
        const Canvas& c = editor.canvas;
        p.key(Qt::Key_Escape);
        p.click(QPoint(int(((r[0][0] + r[1][0]) / 2 + c.origin[0]) * c.scale),
            int(((r[0][1] + r[1][1]) / 2 + c.origin[1]) * c.scale)));
        ASSERT_EQ(editor.selection.getShapes(), std::vector<ShapePtr> { shape }) << shape->type;
        ASSERT_NO_FATAL_FAILURE(expectAsFresh(p, shape->type.c_str()));
    }
    p.key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_NO_FATAL_FAILURE(expectAsFresh(p, "select all again"));
    p.key(Qt::Key_Escape);
    ASSERT_NO_FATAL_FAILURE(expectAsFresh(p, "nothing selected"));

    // A band over a rectangle and the ellipse, then over every kind, a little around them.
    const auto band = [&](std::initializer_list<size_t> shapes) {
        double r[2][2] = { { 1e9, 1e9 }, { -1e9, -1e9 } };
        for (const size_t i : shapes) {
            const Rect b = std::dynamic_pointer_cast<Shape>(p.page().children[i])->getBoundingRect();
            for (int k = 0; k < 2; ++k) {
                r[0][k] = std::min(r[0][k], b[0][k]);
                r[1][k] = std::max(r[1][k], b[1][k]);
            }
        }
        const Canvas& c = editor.canvas;
        const auto at = [&](double x, double y) {
            return QPoint(int((x + c.origin[0]) * c.scale), int((y + c.origin[1]) * c.scale));
        };
        p.drag(at(r[0][0] - 8, r[0][1] - 8), at(r[1][0] + 8, r[1][1] + 8));
    };
    band({ 0, 2 });
    ASSERT_EQ(editor.selection.getShapes().size(), 2u);
    ASSERT_NO_FATAL_FAILURE(expectAsFresh(p, "a band over a rectangle and the ellipse"));
    p.key(Qt::Key_Escape);
    band({ 0, 1, 2, 3 });
    ASSERT_EQ(editor.selection.getShapes().size(), 4u);
    ASSERT_NO_FATAL_FAILURE(expectAsFresh(p, "a band over every kind"));

    // The line gone, the rows of lines go with it; back, they come again.
    p.key(Qt::Key_Escape);
    const auto line = std::dynamic_pointer_cast<Shape>(p.page().children[3]);
    editor.selection.select({ line });
    p.key(Qt::Key_Delete);
    ASSERT_EQ(p.page().children.size(), 3u);
    p.key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_NO_FATAL_FAILURE(expectAsFresh(p, "select all without the line"));
    p.key(Qt::Key_Escape);
    p.key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(p.page().children.size(), 4u);
    p.key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_NO_FATAL_FAILURE(expectAsFresh(p, "select all with the line back"));
}

// Ten thousand shapes of every kind, some hand-drawn, reopened as the start does: the panel
// over all of them, over a band of them and after a style set from it, in both themes.
TEST_F(PanelFollowsScenario, ThePanelOfTenThousandShapesShowsWhatAFreshPanelShows)
{
    QCoreApplication::setApplicationName("app.brivo");
    ASSERT_TRUE(makeWorkingFile(home.drafts() + "/Plans.brivo", largeDocumentText(10000)));
    Program p(home, clock);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.page().children.size() == 10000u; }, 60000));
    Program::settle();
    Editor& editor = p.editor();
    p.canvas().setFocus();
    // Its rows were made while the program waited, before anything was selected.
    ASSERT_FALSE(p.pane().propertiesPanel()->isVisible());
    ASSERT_FALSE(p.pane().propertiesPanel()->findChildren<ui::PanelRow*>().empty());

    p.key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(editor.selection.getShapes().size(), 10000u);
    ASSERT_NO_FATAL_FAILURE(expectAsFresh(p, "select all"));

    auto* thick = p.find<QAbstractButton>("Thick stroke");
    ASSERT_TRUE(thick && thick->isVisible());
    p.clickOn(*thick);
    p.canvas().setFocus();
    p.moveTo({ 5, 5 });
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(thick, &leave);
    ASSERT_NO_FATAL_FAILURE(expectAsFresh(p, "a stroke width from the panel"));
    p.key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_NO_FATAL_FAILURE(expectAsFresh(p, "undo of the width"));

    p.app().stores().settings.setDarkMode(true);
    ASSERT_NO_FATAL_FAILURE(expectAsFresh(p, "select all, dark"));
    p.key(Qt::Key_Escape);
    // From a blank corner over a part of the page.
    editor.fitToScreen(0.9);
    editor.setOrigin(30 / editor.canvas.scale, 30 / editor.canvas.scale);
    Program::settle();
    p.drag({ 3, 3 }, { 300, 200 });
    ASSERT_GT(editor.selection.getShapes().size(), 4u);
    ASSERT_NO_FATAL_FAILURE(expectAsFresh(p, "a band, dark"));
    p.app().stores().settings.setDarkMode(false);
    ASSERT_NO_FATAL_FAILURE(expectAsFresh(p, "a band, light"));
}

} // namespace
} // namespace brivo::e2e
