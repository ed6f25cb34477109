// How often the running program paints its page for one step of the view: a zoom key, a
// notch of the Ctrl wheel and a switch of the theme each paint it once, whatever moves
// with them, and so does each edit of the selection, from the keys or the pointer; a long
// paste shows the busy cursor while it works.

#include "Program.h"
#include "app/ui/editor/EditorPane.h"
#include "engine/editor/Editor.h"
#include "engine/model/shapes/Box.h"
#include "engine/model/shapes/Group.h"
#include "engine/model/shapes/Page.h"
#include "engine/render/text/RichText.h"
#include "engine/view/CanvasWidget.h"
#include "engine/view/DiagramEditorComposite.h"
#include "engine/view/RichTextSurface.h"
#include "engine/view/TextInplaceEditor.h"
#include "host/MainWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QTest>
#include <QTextDocument>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace brivo::e2e {
namespace {

// A started program on a new file with a few boxes, the canvas focused.
struct ViewProgram {
    // Home and clock are handed to the program and so stand before it: members are destroyed in
    // reverse order, and the program goes first.
    Home home;
    TestClock clock;
    Program p { home, clock };

    // Leaves three boxes in a row, nothing selected and the Select tool active. Tests use the
    // boxes' places as plain numbers, so a change here has to be carried into them. Returns false
    // at the first step that fails, for the caller to assert on.
    bool start()
    {
        if (!p.start() || !p.waitForFolderView() || !p.openNewFile())
            return false;
        for (int i = 0; i < 3; ++i) {
            if (!p.chooseTool("Rectangle"))
                return false;
            // The boxes span x 100 to 200, 250 to 350 and 400 to 500, all at y 100 to 160, with
            // gaps of 50 between them.
            p.drag({ 100 + 150 * i, 100 }, { 200 + 150 * i, 160 });
        }
        if (!p.chooseTool("Select"))
            return false;
        // An empty spot right of and below the boxes, so that the click leaves none of them
        // selected.
        p.click({ 700, 500 });
        Program::settle();
        return QTest::qWaitFor([&] { return p.canvas().hasFocus(); }, 3000);
    }

    // The page paints one step of the view costs, once everything it set off has run.
    int paintsOf(const std::function<void()>& step)
    {
        int paints = 0;
        // The listener writes to a local by reference and has to be disposed of before this method
        // returns. A paint still pending from before the call would be counted too, so callers
        // settle first.
        auto listener = p.editor().onRepaint.addListener([&](const RepaintEvent&) { ++paints; });
        step();
        // Paints may be queued rather than made at once; without this they would come after the
        // count was read.
        Program::settle();
        listener.dispose();
        return paints;
    }
};

TEST(ViewPaintsScenario, EachStepOfTheViewPaintsThePageOnce)
{
    ViewProgram v;
    ASSERT_TRUE(v.start());
    Program& p = v.p;
    Editor& editor = p.editor();
    const QPoint inside = p.canvas().rect().center() + QPoint(37, 21);
    // Which part of the view has to differ after a step. Any asks for no particular change: those
    // steps are held to the single paint alone.
    enum Effect { Zooms, Scrolls, Recolours, Any };
    struct Step {
        const char* what;
        std::function<void()> act;
        Effect effect;
    };
    // The steps share one program, and each starts from the view the one before it left. A wheel
    // delta of 120 is one notch in Qt's units, eighths of a degree.
    const Step steps[] = {
        { "Ctrl+=", [&] { p.key(Qt::Key_Equal, Qt::ControlModifier); }, Zooms },
        { "Ctrl+-", [&] { p.key(Qt::Key_Minus, Qt::ControlModifier); }, Zooms },
        { "Ctrl+= again", [&] { p.key(Qt::Key_Equal, Qt::ControlModifier); }, Zooms },
        { "Ctrl+0", [&] { p.key(Qt::Key_0, Qt::ControlModifier); }, Any },
        { "Ctrl+wheel up",
            [&] {
                p.wheel(inside, { 0, 120 }, Qt::ControlModifier);
            },
            Zooms },
        { "Ctrl+wheel down",
            [&] {
                p.wheel(inside, { 0, -120 }, Qt::ControlModifier);
            },
            Zooms },
        { "wheel",
            [&] {
                p.wheel(inside, { 0, -120 });
            },
            Scrolls },
        { "theme", [&] { p.app().commands.execute("view:dark-mode"); }, Recolours },
        { "fit to screen", [&] { p.app().commands.execute("view:fit-to-screen"); }, Any },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Read before paintsOf, which is what runs the step.
        const double scale = editor.getScale();
        const Point origin = editor.getOrigin();
        const bool dark = editor.getDarkMode();
        EXPECT_EQ(v.paintsOf(step.act), 1);
        // The step did what it is for.
        if (step.effect == Zooms) {
            EXPECT_NE(editor.getScale(), scale);
        } else if (step.effect == Scrolls) {
            EXPECT_NE(editor.getOrigin(), origin);
        } else if (step.effect == Recolours) {
            EXPECT_NE(editor.getDarkMode(), dark);
        }
    }
}

// An edit changes the page and the selection in several steps, and each step asks for a
// paint: the page is painted once for all of them.
TEST(ViewPaintsScenario, EachEditOfTheSelectionPaintsThePageOnce)
{
    ViewProgram v;
    ASSERT_TRUE(v.start());
    Program& p = v.p;
    Editor& editor = p.editor();
    const auto shapes = [&] { return p.page().children.size(); };
    const auto selected = [&] { return editor.selection.size(); };
    const auto firstLeft = [&] { return asShapePtr(p.page().children.front())->left; };
    // One child on the page that is a Group, not merely one shape. It also checks the undo step,
    // since taking back the ungroup must bring the group back.
    const auto grouped = [&] {
        return shapes() == 1 && dynamic_cast<Group*>(p.page().children.front().get()) != nullptr;
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        std::function<bool()> done;
    };
    // Written by the nudge when it runs and read by its check afterwards, so it has to outlive the
    // table. The drag below uses it again.
    double left = 0;
    // The order matters, as each step works on the result of the last: 3 shapes, grouped to 1,
    // ungrouped to 3, back to 1 by undo, to 3 by redo, 6 after the duplicate and 3 after the
    // delete. The selection is made anew after the redo, whose check looks only at the shapes.
    const Step steps[] = {
        { "select all", [&] { p.key(Qt::Key_A, Qt::ControlModifier); }, [&] { return selected() == 3; } },
        { "nudge",
            [&] {
                left = firstLeft();
                p.key(Qt::Key_Right);
            },
            [&] { return firstLeft() == left + 1; } },
        { "group", [&] { p.key(Qt::Key_G, Qt::ControlModifier); }, [&] { return grouped() && selected() == 1; } },
        { "ungroup", [&] { p.key(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier); },
            [&] { return shapes() == 3 && selected() == 3; } },
        { "undo", [&] { p.key(Qt::Key_Z, Qt::ControlModifier); }, grouped },
        { "redo", [&] { p.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); },
            [&] { return shapes() == 3; } },
        { "select all again", [&] { p.key(Qt::Key_A, Qt::ControlModifier); }, [&] { return selected() == 3; } },
        { "align left",
            [&] { p.key(Qt::Key_A, Qt::AltModifier); },
            [&] {
                // All three have to share one left edge; comparing with the first child avoids
                // fixing which value it is.
                for (const ObjPtr& child : p.page().children)
                    if (asShapePtr(child)->left != firstLeft())
                        return false;
                return true;
            } },
        { "duplicate", [&] { p.key(Qt::Key_D, Qt::ControlModifier); },
            [&] { return shapes() == 6 && selected() == 3; } },
        { "delete", [&] { p.key(Qt::Key_Delete); }, [&] { return shapes() == 3 && selected() == 0; } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(v.paintsOf(step.act), 1);
        EXPECT_TRUE(step.done());
    }

    // A step of a drag of the selection, and the release of a rubber band that selects.
    p.key(Qt::Key_A, Qt::ControlModifier);
    // Lets the paint of the selection run here, outside the counts below.
    Program::settle();
    // The aligned boxes have the same size, height and left edge and so lie over each other; this
    // point is inside them.
    const QPoint grab(150, 130);
    p.moveTo(grab);
    p.press(grab);
    // The first move gets the drag under way uncounted, so that the measured move from +10 to +20
    // is a step in the middle of it.
    p.moveTo(grab + QPoint(10, 10));
    Program::settle();
    left = firstLeft();
    EXPECT_EQ(v.paintsOf([&] { p.moveTo(grab + QPoint(20, 16)); }), 1) << "a drag step";
    EXPECT_GT(firstLeft(), left);
    p.release(grab + QPoint(20, 16));
    Program::settle();
    p.key(Qt::Key_Escape);
    Program::settle();
    // Starting from an empty selection, the three shapes found at the end can only come from the
    // rubber band.
    ASSERT_EQ(selected(), 0u);
    // Outside the shapes, so the press starts a band instead of a drag. The band ends at (640,
    // 240) and takes in all three boxes where the drag left them.
    const QPoint corner(40, 40);
    p.moveTo(corner);
    p.press(corner);
    p.moveTo(corner + QPoint(300, 120));
    p.moveTo(corner + QPoint(600, 200));
    // Paints of the growing band are let out here, leaving only those of the release to be
    // counted.
    Program::settle();
    EXPECT_EQ(v.paintsOf([&] { p.release(corner + QPoint(600, 200)); }), 1) << "a rubber band's release";
    EXPECT_EQ(selected(), 3u);
}

// A press and a release of the Select tool, on shapes and beside them, paint the page once each:
// the controller that takes one paints it, and nothing paints it again. The pointer is brought
// over the place first, as a person's is: that move paints the hover of its own.
TEST(ViewPaintsScenario, EachPressAndReleaseOfTheSelectToolPaintsThePageOnce)
{
    ViewProgram v;
    ASSERT_TRUE(v.start());
    Program& p = v.p;
    Editor& editor = p.editor();
    const auto selected = [&] { return editor.selection.size(); };
    const auto firstLeft = [&] { return asShapePtr(p.page().children.front())->left; };
    // The centres of the first and second box, and an empty spot for clearing the selection.
    const QPoint first(150, 130), second(300, 130), beside(700, 400);
    const QPoint dragged = first + QPoint(12, 9);
    double left = 0;
    struct Step {
        const char* what;
        // Empty where the step continues a gesture: the pointer is already in place, and an extra
        // move could disturb the press or drag.
        std::optional<QPoint> over; // where the pointer is brought first
        std::function<void()> act;
        std::function<bool()> done;
    };
    // Presses and releases come in pairs across the rows, so a row can't be moved or dropped by
    // itself. Shift on a selected shape shows why both halves are checked: the press keeps 2
    // selected, and only the release brings it down to 1.
    const Step steps[] = {
        { "press on a shape", first, [&] { p.press(first); }, [&] { return selected() == 1; } },
        { "release without a drag", {}, [&] { p.release(first); }, [&] { return selected() == 1; } },
        { "press on the selected shape", first,
            [&] {
                // Kept before the press, so that the drag step and its release are both compared
                // with the undragged place.
                left = firstLeft();
                p.press(first);
            },
            [&] { return selected() == 1; } },
        { "a drag step", {}, [&] { p.moveTo(dragged); }, [&] { return firstLeft() > left; } },
        { "release after the drag", {}, [&] { p.release(dragged); },
            [&] { return selected() == 1 && firstLeft() > left; } },
        { "shift-press on another shape", second, [&] { p.press(second, Qt::ShiftModifier); },
            [&] { return selected() == 2; } },
        { "its release", {}, [&] { p.release(second, Qt::ShiftModifier); }, [&] { return selected() == 2; } },
        { "shift-press on a selected shape", second, [&] { p.press(second, Qt::ShiftModifier); },
            [&] { return selected() == 2; } },
        { "the release that deselects it", {}, [&] { p.release(second, Qt::ShiftModifier); },
            [&] { return selected() == 1; } },
        { "press beside the shapes", beside, [&] { p.press(beside); }, [&] { return selected() == 0; } },
        { "its release", {}, [&] { p.release(beside); }, [&] { return selected() == 0; } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.over) {
            p.moveTo(*step.over);
            // The paint of the hover has to be over before the count begins.
            Program::settle();
        }
        EXPECT_EQ(v.paintsOf(step.act), 1);
        EXPECT_TRUE(step.done());
    }
}

// Maps one view point to the page before and after the zoom and expects the same place. The scale
// is checked to have grown as well, since a wheel that did nothing would keep the point too.
TEST(ViewPaintsScenario, ACtrlWheelNotchKeepsThePointUnderThePointer)
{
    ViewProgram v;
    ASSERT_TRUE(v.start());
    Program& p = v.p;
    Editor& editor = p.editor();
    // Well off the centre, where a wrong anchor shows: zooming about the centre would shift this
    // point by 120 view pixels times the relative change of scale, so 10 percent gives 12 pixels.
    const QPoint at = p.canvas().rect().center() + QPoint(-120, 64);
    // The transform is given canvas pixels and the widget's points are logical ones: with a ratio
    // of 2, (10, 20) becomes (20, 40).
    const double ratio = editor.canvas.ratio;
    const Point before = editor.canvas.globalCoordTransformRev({ at.x() * ratio, at.y() * ratio });
    const double scale = editor.getScale();
    p.wheel(at, { 0, 120 }, Qt::ControlModifier);
    Program::settle();
    EXPECT_GT(editor.getScale(), scale);
    const Point after = editor.canvas.globalCoordTransformRev({ at.x() * ratio, at.y() * ratio });
    // The tolerance is one view pixel in page units: 0.5 at a scale of 2.
    EXPECT_NEAR(after[0], before[0], 1 / editor.getScale());
    EXPECT_NEAR(after[1], before[1], 1 / editor.getScale());
}

// The cursor the program shows while the pasted text is taken into the document.
TEST(ViewPaintsScenario, ALongPasteShowsTheBusyCursorWhileItWorks)
{
    ViewProgram v;
    ASSERT_TRUE(v.start());
    Program& p = v.p;
    const auto box = std::dynamic_pointer_cast<Box>(asShapePtr(p.page().children.front()));
    ASSERT_TRUE(box);
    TextInplaceEditor& text = p.pane().composite()->textInplaceEditor();
    struct Case {
        const char* what;
        int lines;
        bool busy;
    };
    // Both sides of the rule: a short paste must not show the busy cursor, a long one must.
    const Case cases[] = { { "a line", 1, false }, { "a long text", 4000, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p.doubleClickOn(p.canvas(), QPoint(150, 130));
        // Being open is not enough: the paste key has to find the text surface focused.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return text.isOpen() && QApplication::focusWidget() == &text.surface(); }, 3000));
        QString pasted;
        for (int i = 0; i < c.lines; ++i)
            pasted += QStringLiteral("line %1 of the pasted text, long enough to wrap\n").arg(i);
        QApplication::clipboard()->setText(pasted);
        // Stays empty if the document never reports a change, which the assertion below tells
        // apart from a plain arrow. With several reports the last one counts.
        std::optional<Qt::CursorShape> during;
        const auto watch = QObject::connect(text.surface().document(), &QTextDocument::contentsChanged, [&] {
            during = QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape()
                                                       : Qt::ArrowCursor;
        });
        p.key(Qt::Key_V, Qt::ControlModifier);
        Program::settle();
        // The watcher refers to a local of this round and must not outlive it.
        QObject::disconnect(watch);
        ASSERT_TRUE(during);
        EXPECT_EQ(*during == Qt::WaitCursor, c.busy);
        // The override has to be taken off again, or the busy cursor would stay after the work.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        // The pasted text is ASCII, so its characters and the stored bytes count alike; one less
        // allows for the final line break. It is a lower bound because the second round opens a
        // box that was already given text.
        EXPECT_GE(textLayout::convertTextNodeToString(box->text.get()).size(), size_t(pasted.size()) - 1);
        p.key(Qt::Key_Escape);
        // The next round opens the text by a double click and needs it closed first.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !text.isOpen(); }, 3000));
    }
}

} // namespace
} // namespace brivo::e2e
