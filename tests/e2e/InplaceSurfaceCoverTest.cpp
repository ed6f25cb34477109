// While a label is typed, the text surface lies within the box over its shape, and not over
// its neighbours, at every zoom and turned.

#include "Program.h"
#include "app/ui/editor/EditorPane.h"
#include "engine/editor/Editor.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"
#include "engine/render/Coords.h"
#include "engine/view/CanvasWidget.h"
#include "engine/view/DiagramEditorComposite.h"
#include "engine/view/RichTextSurface.h"
#include "engine/view/TextInplaceEditor.h"
#include "engine/view/TextSurfacePlacement.h"
#include "host/MainWindow.h"

#include <QTest>
#include <gtest/gtest.h>

namespace brivo::e2e {
namespace {

// Draws one rectangle, then for each zoom, turn and label opens its text editor with a double
// click, types, and compares the text surface's geometry with the upright bounds of the turned
// shape. The same rectangle and editor serve each round. A round therefore has to close the text
// and clear the selection before the next one changes the zoom and turn.
TEST(InplaceSurfaceCover, TheSurfaceLiesWithinTheBoxOverItsShape)
{
    Home home;
    TestClock clock;
    Program p(home, clock);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.openNewFile());
    p.window().resize(1280, 800);
    Program::settle();
    Editor& editor = p.editor();
    editor.setScale(1);
    editor.setOrigin(0, 0);
    Program::settle();

    // A 150 x 100 rectangle at (300, 200), drawn with its tool.
    const QPoint at = [&] {
        // Shapes are placed in document coordinates while the mouse works in canvas pixels, so the
        // point is converted and rounded.
        const Point d = coords::gcs2dcs(editor.canvas, { 300, 200 });
        return QPoint(int(std::lround(d[0])), int(std::lround(d[1])));
    }();
    p.key(Qt::Key_R);
    p.drag(at, at + QPoint(150, 100));
    auto box = std::dynamic_pointer_cast<Rectangle>(p.page().children.back());
    ASSERT_TRUE(box);
    ASSERT_NEAR(box->width, 150, 1);
    TextInplaceEditor& inplace = p.pane().composite()->textInplaceEditor();

    struct Case {
        double zoom;
        double turn;
        const char* label;
    };
    const Case cases[] = { { 1, 0, "a label" }, { 1, 0, "several words that run past the edge" },
        { 2, 0, "several words that run past the edge" }, { 1, 30, "a label" } };
    for (const Case& c : cases) {
        const std::string where = "zoom " + std::to_string(c.zoom) + " turn " + std::to_string(c.turn);
        // The turn is assigned, not added, so a round does not depend on the angle the one before
        // it left.
        editor.transform.transact([&](Transaction& tx) { tx.assign(box, "rotate", c.turn); });
        editor.setScale(c.zoom);
        editor.setOrigin(0, 0);
        Program::settle();
        const Point centre = coords::gcs2dcs(editor.canvas, box->getCenter());
        p.doubleClickOn(p.canvas(), QPoint(int(centre[0]), int(centre[1])));
        ASSERT_TRUE(QTest::qWaitFor([&] { return inplace.isOpen(); }, 3000)) << where;
        // Selects whatever label an earlier round left, so the typing replaces it.
        QTest::keyClick(&inplace.surface(), Qt::Key_A, Qt::ControlModifier);
        for (const QChar ch : QString::fromLatin1(c.label))
            QTest::keyClick(&inplace.surface(), ch.toLatin1());
        Program::settle();

        // The box over the shape at this zoom, turned as the shape is.
        const QTransform turn = turnOnCanvas(editor.canvas, *box);
        // The box is read after the typing, in case its place or size has changed by then.
        const Point corner = coords::gcs2dcs(editor.canvas, { box->left, box->top });
        const QRectF plain(corner[0], corner[1], box->width * c.zoom, box->height * c.zoom);
        // mapRect gives the upright rectangle round the turned box: 150 x 100 at 30 degrees
        // becomes about 180 x 162. Rounding goes outward, and one more pixel is allowed on each
        // side.
        const QRect cover = turn.mapRect(plain).toAlignedRect().adjusted(-1, -1, 1, 1);
        const QRect surface = inplace.surface().geometry();
        EXPECT_TRUE(cover.contains(surface))
            << where << ": the surface (" << surface.left() << ", " << surface.top() << ") to ("
            << surface.right() << ", " << surface.bottom() << ") runs past the shape's (" << cover.left()
            << ", " << cover.top() << ") to (" << cover.right() << ", " << cover.bottom() << ")";
        QTest::keyClick(&inplace.surface(), Qt::Key_Escape);
        // Were the editor still open, the next round's wait for it to open would pass at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !inplace.isOpen(); }, 3000)) << where;
        editor.selection.deselectAll();
    }
}

} // namespace
} // namespace brivo::e2e
