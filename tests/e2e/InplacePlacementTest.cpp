// Text typed in place shows exactly where the canvas draws the same text, in the whole
// screen: beside the sidebar, under the header, at every zoom and on a turned shape.

#include "Program.h"
#include "app/ui/editor/EditorPane.h"
#include "app/ui/kit/SidebarProvider.h"
#include "app/ui/screen/AppRoot.h"
#include "engine/editor/Editor.h"
#include "engine/model/shapes/Frame.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"
#include "engine/render/Coords.h"
#include "engine/view/CanvasWidget.h"
#include "engine/view/DiagramEditorComposite.h"
#include "engine/view/FrameNameInplaceEditor.h"
#include "engine/view/RichTextSurface.h"
#include "engine/view/TextInplaceEditor.h"
#include "host/MainWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTextCursor>
#include <functional>
#include <gtest/gtest.h>

namespace brivo::e2e {
namespace {

// Lets pending work and repaints finish before the picture is taken. The tests use window points
// as pixel positions in it, which holds at a device pixel ratio of 1.
QImage screen(Program& p)
{
    Program::settle();
    return p.window().grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Pixels of `image` far from `ground` where `inside` holds, as a mask.
struct Ink {
    int width = 0;
    int height = 0;
    std::vector<char> strong; // clearly text
    std::vector<char> any; // text or its smoothed edge
    // The masks are stored row by row. A point outside gives false, so matchedShare can look at
    // the neighbours of an edge pixel without checks of its own.
    bool at(const std::vector<char>& mask, int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height && mask[size_t(y) * width + x];
    }
    int count() const { return int(std::count(strong.begin(), strong.end(), 1)); }
    // The smallest rectangle around the clear text pixels. The union starts from a null rectangle,
    // which Qt ignores, so the first pixel sets it, and without ink it stays null.
    QRect box() const
    {
        QRect r;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (at(strong, x, y))
                    r |= QRect(x, y, 1, 1);
        return r;
    }
};

// Keeps the masks as large as the image even though just `region` is read, so the ink of two
// pictures of one window shares the same coordinates.
Ink inkOf(const QImage& image, QColor ground, QRect region, const std::function<bool(QPoint)>& inside)
{
    Ink ink;
    ink.width = image.width();
    ink.height = image.height();
    ink.strong.assign(size_t(ink.width) * ink.height, 0);
    ink.any.assign(ink.strong.size(), 0);
    // Clipped first, because a turned shape's region may reach past the picture.
    region &= image.rect();
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            if (!inside({ x, y }))
                continue;
            const QColor c = image.pixelColor(x, y);
            // The largest difference of the three channels. On white, black differs by 255 and
            // counts in both masks, a grey of 200 differs by 55 and counts as `any` alone, and a
            // grey of 240 differs by 15 and counts in neither.
            const int d = std::max({ std::abs(c.red() - ground.red()), std::abs(c.green() - ground.green()),
                std::abs(c.blue() - ground.blue()) });
            ink.strong[size_t(y) * ink.width + x] = d > 120;
            ink.any[size_t(y) * ink.width + x] = d > 30;
        }
    return ink;
}

// The share of a's clear text pixels that have some text pixel of b within 1 px.
double matchedShare(const Ink& a, const Ink& b)
{
    int total = 0;
    int matched = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (!a.at(a.strong, x, y))
                continue;
            ++total;
            bool near = false;
            // Looks at the 3 by 3 block around the pixel and stops at the first hit. The looser
            // `any` mask of b is used, so letters smoothed a little differently still match.
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = b.at(b.any, x + dx, y + dy);
            matched += near;
        }
    // Gives 0 when a has no clear pixels, so an empty picture fails the comparison. The share is
    // one-sided: ink that b has and a lacks goes unnoticed, which is why expectSameText asks both
    // ways.
    return total ? double(matched) / total : 0;
}

void expectSameText(const Ink& canvas, const Ink& editor, const std::string& where)
{
    // Enough ink is demanded first, because two blank pictures would agree on every side of their
    // boxes. These asserts return from this helper alone, so the tests look at HasFailure after
    // calling it.
    ASSERT_GT(canvas.count(), 40) << where << ": the canvas draws the text";
    ASSERT_GT(editor.count(), 40) << where << ": the editor shows the text";
    const QRect a = canvas.box();
    const QRect b = editor.box();
    // Each side of the two boxes may differ by one pixel. This catches text that is shifted or of
    // another size.
    EXPECT_LE(std::abs(a.left() - b.left()), 1) << where << " " << a.left() << " / " << b.left();
    EXPECT_LE(std::abs(a.top() - b.top()), 1) << where << " " << a.top() << " / " << b.top();
    EXPECT_LE(std::abs(a.right() - b.right()), 1) << where << " " << a.right() << " / " << b.right();
    EXPECT_LE(std::abs(a.bottom() - b.bottom()), 1) << where << " " << a.bottom() << " / " << b.bottom();
    // More than 97 percent must match in both directions: of 400 clear pixels, at least 389. This
    // catches wrong letters inside boxes that agree.
    EXPECT_GT(matchedShare(canvas, editor), 0.97) << where << ": the canvas's letters are under the editor's";
    EXPECT_GT(matchedShare(editor, canvas), 0.97) << where << ": the editor's letters are on the canvas's";
}

struct Placement : ::testing::Test {
    Home home;
    TestClock clock;
    Program p { home, clock };

    void SetUp() override
    {
        ASSERT_TRUE(p.start());
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.root().view() == ui::AppRoot::View::Folder; }, 5000));
        ASSERT_TRUE(p.openNewFile());
        // A fixed size gives the canvas the same room on each run, so the points used for dragging
        // lie in the same places.
        p.window().resize(1280, 800);
        Program::settle();
    }

    // Worked out on each call, since the canvas moves when the sidebar opens or closes.
    QPoint canvasInWindow() const { return p.canvas().mapTo(&p.window(), QPoint(0, 0)); }

    // Shows or hides the sidebar with its key and waits until the canvas has moved.
    void showSidebar(bool show)
    {
        ui::kit::SidebarProvider* provider = p.root().sidebarProvider();
        // Ctrl+B toggles the sidebar, so it is pressed only when the state has to change. The
        // canvas gets the focus first, so that the key does not go to another widget.
        if (provider->isOpen() != show) {
            p.canvas().setFocus();
            p.key(Qt::Key_B, Qt::ControlModifier);
        }
        // The canvas stands beside the column once its slide has ended.
        const int left = show ? ui::kit::SidebarProvider::sidebarWidth : 0;
        // The open flag and the canvas's place are both waited for. Points taken during the slide
        // would be off by however far the column still had to go.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return provider->isOpen() == show && canvasInWindow().x() == left; }, 3000))
            << canvasInWindow().x();
        Program::settle();
    }

    // A window point's place in the document.
    Point documentPoint(QPoint inWindow) const
    {
        // Uses the middle of the pixel and scales it by the canvas's ratio before converting. With
        // a ratio of 2, x 10 becomes 21, the middle of the two canvas pixels it covers.
        const QPoint c = inWindow - canvasInWindow();
        const Canvas& canvas = p.editor().canvas;
        return coords::ccs2gcs(canvas, { (c.x() + 0.5) * canvas.ratio, (c.y() + 0.5) * canvas.ratio });
    }

    // The way back from documentPoint, down to the window pixel that holds the point. Floor is
    // used because a plain cast would round -0.3 to 0 instead of -1.
    QPoint windowPoint(Point document) const
    {
        const Point d = coords::gcs2dcs(p.editor().canvas, document);
        return canvasInWindow() + QPoint(int(std::floor(d[0])), int(std::floor(d[1])));
    }

    // A hand-drawn outline wobbles by the frame's random id, at times up into the title's
    // band, where the selection and the pointer's hover draw over it differently: only the
    // letters are compared.
    void straighten(const std::shared_ptr<Frame>& frame)
    {
        Editor& editor = p.editor();
        editor.transform.transact([&](Transaction& tx) { tx.assign(frame, "roughness", 0.0); });
        editor.repaint();
        Program::settle();
    }

    // Draws a frame with the Frame tool at `zoom` over page ground no earlier case used, and
    // waits until its name input has the keys; empty (with the failure recorded) otherwise.
    std::shared_ptr<Frame> drawFrameWithItsNameOpen(double zoom, Point origin, QPoint from)
    {
        Editor& editor = p.editor();
        // The view is set before the tool is chosen, so the drag below draws at the new zoom and
        // place. `from` is a point of the canvas and does not change with the zoom.
        editor.setScale(zoom);
        editor.setOrigin(origin[0], origin[1]);
        Program::settle();
        if (!p.chooseTool("Frame")) {
            ADD_FAILURE() << "no Frame tool";
            return nullptr;
        }
        p.drag(from, from + QPoint(300, 200));
        auto frame = std::dynamic_pointer_cast<Frame>(p.page().children.back());
        if (!frame) {
            ADD_FAILURE() << "no frame drawn";
            return nullptr;
        }
        FrameNameInplaceEditor& frameName = p.pane().composite()->frameNameInplaceEditor();
        // The name opens by itself after the drag, and callers go on to work with its input, so
        // both the opening and the focus are waited for.
        if (!QTest::qWaitFor([&] { return frameName.isOpen() && frameName.input().hasFocus(); }, 3000)) {
            ADD_FAILURE() << "the name input did not open";
            return nullptr;
        }
        return frame;
    }

    // The screen while the frame's name is typed (no caret, nothing selected in the input),
    // then after Escape with nothing selected: the two pictures a title is compared in.
    // Empty pictures, with the failure recorded, when the input does not close.
    std::pair<QImage, QImage> typingThenDrawn()
    {
        FrameNameInplaceEditor& frameName = p.pane().composite()->frameNameInplaceEditor();
        QLineEdit& input = frameName.input();
        // A selection's highlight would be counted as ink.
        input.deselect();
        // A read-only input draws no caret, and the focus stays so the name stays open.
        input.setReadOnly(true);
        const QImage typing = screen(p);
        input.setReadOnly(false);
        // The key is sent to the input itself, so it ends the typing whatever else is in the
        // window.
        QTest::keyClick(&input, Qt::Key_Escape);
        if (!QTest::qWaitFor([&] { return !frameName.isOpen(); }, 3000)) {
            ADD_FAILURE() << "the name input did not close";
            return {};
        }
        // The selection's frame and handles would otherwise be drawn near the title and be counted
        // with it.
        p.editor().selection.deselectAll();
        return { typing, screen(p) };
    }

    // The letters of a frame's title in both screens, read in the frame's own turn: the
    // band above the frame, clear of its outline.
    void expectNameOnTitle(
        const QImage& typing, const QImage& drawn, const Frame& frame, const std::string& where)
    {
        // The band is set out in the frame's own coordinates, as if it were not turned. For a
        // frame at left 100 and top 200 with a title 80 by 20, it runs from 96 to 186 across and
        // from 174 to 198 down, 2 short of the frame's top edge.
        const Canvas& canvas = p.editor().canvas;
        const FrameNameRect title = getFrameNameRect(p.editor(), frame, frame.name);
        const double left = frame.left - 4;
        const double right = frame.left + title.width + 6;
        const double top = frame.top - title.height - 6;
        const double bottom = frame.top - 2;
        // The upright rectangle around the band's four turned corners. It is larger than the band
        // itself, so it just limits the search.
        QRect region;
        for (const Point corner :
            { Point { left, top }, Point { right, top }, Point { left, bottom }, Point { right, bottom } }) {
            const QPoint at = windowPoint(coords::lcs2gcs(&canvas, frame, corner));
            region |= QRect(at, QSize(1, 1));
        }
        // Turns each pixel back into the frame's coordinates, where the band is upright and four
        // comparisons decide.
        auto inBand = [&](QPoint at) {
            const Point local = coords::gcs2lcs(&canvas, frame, documentPoint(at));
            return local[0] > left && local[0] < right && local[1] > top && local[1] < bottom;
        };
        // The page's colour, read just outside the region's corner. Both pictures are measured
        // against this one colour, so a different ground under the input would show up as ink.
        const QColor ground = drawn.pixelColor(region.topLeft() + QPoint(-2, -2));
        expectSameText(inkOf(drawn, ground, region, inBand), inkOf(typing, ground, region, inBand), where);
    }
};

// One rectangle serves for all the cases. Each round sets its text and turn again, takes a picture
// while the editor is open and another after it has closed, and compares the ink of the two.
TEST_F(Placement, TheTextEditorLiesOnTheCanvasTextAtEveryZoomBesideOrWithoutTheSidebarAndTurned)
{
    Editor& editor = p.editor();
    ASSERT_TRUE(p.chooseTool("Rectangle"));
    p.drag({ 200, 150 }, { 480, 300 });
    auto box = std::dynamic_pointer_cast<Rectangle>(p.page().children.back());
    ASSERT_TRUE(box);
    const Json text = Json::parse(R"({"type":"doc","content":[
        {"type":"paragraph","attrs":{"textAlign":"center"},"content":[{"type":"text","text":"Quarterly plan"}]},
        {"type":"paragraph","attrs":{"textAlign":"center"},"content":[{"type":"text","text":"Review notes"}]}]})");
    TextInplaceEditor& inplace = p.pane().composite()->textInplaceEditor();

    struct Case {
        double zoom;
        bool sidebar;
        double turn;
    };
    // Six of the eight combinations. Each zoom, each state of the sidebar and both turns occur,
    // and 30 degrees is tried with and without the sidebar.
    const Case cases[] = { { 1, true, 0 }, { 2, true, 0 }, { 1, false, 0 }, { 1, true, 30 }, { 2, true, 30 },
        { 2, false, 30 } };
    for (const Case& c : cases) {
        const std::string where = "zoom " + std::to_string(c.zoom) + (c.sidebar ? " beside" : " without")
            + " the sidebar, turned " + std::to_string(c.turn);
        showSidebar(c.sidebar);
        editor.transform.startAction("test");
        editor.transform.transact([&](Transaction& tx) {
            tx.assign(box, "text", text);
            tx.assign(box, "rotate", c.turn);
            // White under black letters gives inkOf the greatest contrast, and lets plain white
            // serve as the ground below.
            tx.assign(box, "fillColor", "#ffffff");
            tx.assign(box, "fontColor", "#000000");
            tx.assign(box, "fontSize", 20.0);
            tx.assign(box, "padding", Json::array({ 12, 12, 12, 12 }));
        });
        editor.transform.endAction();
        editor.selection.deselectAll();
        editor.setScale(c.zoom);
        // Brings the shape to the middle of the canvas, since at zoom 2 it takes up twice the room
        // and the canvas changes its width with the sidebar.
        editor.scrollCenterTo(box->getCenter());
        Program::settle();

        // Only the inner box is compared, clear of the outline and the selection's handles.
        auto inInnerBox = [&](QPoint at) {
            const Point local = coords::gcs2lcs(&editor.canvas, *box, documentPoint(at));
            return local[0] > box->innerLeft() + 2 && local[0] < box->innerRight() - 2
                && local[1] > box->innerTop() + 2 && local[1] < box->innerBottom() - 2;
        };
        // doubleClickOn takes a point within the widget, so the canvas's own offset in the window
        // is taken off again.
        const QPoint centre = windowPoint(box->getCenter()) - canvasInWindow();
        p.doubleClickOn(p.canvas(), centre);
        ASSERT_TRUE(QTest::qWaitFor([&] { return inplace.isOpen() && inplace.surface().hasFocus(); }, 3000))
            << where;
        // No selection and no caret: only the letters are left to compare.
        inplace.surface().moveCursor(QTextCursor::End);
        inplace.surface().clearFocus();
        // Losing the focus must not close the editor here, or the first picture would show the
        // canvas's text and be compared with itself.
        ASSERT_TRUE(inplace.isOpen());
        const QImage typing = screen(p);
        // Sent straight to the surface, which no longer has the focus and would miss a key meant
        // for the focused widget.
        QTest::keyClick(&inplace.surface(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !inplace.isOpen(); }, 3000)) << where;
        editor.selection.deselectAll();
        const QImage drawn = screen(p);

        // The upright bounds of the turned box, with 2 pixels to spare for rounding. inInnerBox
        // then leaves out what lies outside the text's own area.
        const Rect bounds = coords::boxInGCS(&editor.canvas, *box);
        const QRect region = QRect(windowPoint(bounds[0]), windowPoint(bounds[1])).adjusted(-2, -2, 2, 2);
        const QColor white(Qt::white);
        const Ink canvasInk = inkOf(drawn, white, region, inInnerBox);
        const Ink editorInk = inkOf(typing, white, region, inInnerBox);
        expectSameText(canvasInk, editorInk, where);
        const QString shot = QStringLiteral(QT_TESTCASE_BUILDDIR "/inplace-zoom%1-%2-turn%3")
                                 .arg(c.zoom)
                                 .arg(c.sidebar ? "sidebar" : "nosidebar")
                                 .arg(c.turn);
        typing.save(shot + "-typing.png");
        drawn.save(shot + "-drawn.png");
        // Checked after the pictures are saved, so the failing case leaves its two files behind.
        // It also ends the test for fatal failures inside showSidebar and expectSameText, which
        // return from those helpers alone.
        if (::testing::Test::HasFailure())
            return;
    }
}

TEST_F(Placement, ANewFramesNameIsTypedOverItsTitle)
{
    Editor& editor = p.editor();
    struct Case {
        bool sidebar;
        double zoom;
    };
    // Counts up with each case, so the origins are -4000, -8000, -12000 and -16000. These steps
    // are much wider than the window of 1280, which keeps earlier frames out of the picture.
    int fresh = 0;
    for (const Case c : { Case { true, 1 }, Case { false, 1 }, Case { true, 2 }, Case { false, 2 } }) {
        showSidebar(c.sidebar);
        const std::string where = std::string(c.sidebar ? "beside" : "without") + " the sidebar at zoom "
            + std::to_string(c.zoom);
        const auto frame = drawFrameWithItsNameOpen(c.zoom, { -4000.0 * ++fresh, 0 }, QPoint(160, 140));
        ASSERT_TRUE(frame) << where;
        straighten(frame);
        const auto [typing, drawn] = typingThenDrawn();
        // A null picture is how typingThenDrawn reports that the input did not close.
        ASSERT_FALSE(drawn.isNull()) << where;

        // The title's band above the frame, on the page's own colour.
        const FrameNameRect title = getFrameNameRect(editor, *frame, frame->name);
        const QPoint topLeft = windowPoint({ frame->left, frame->top });
        // The title is measured in document units and scaled to the screen. At zoom 2 a title 60
        // by 20 becomes 120 by 40, and the band is 132 by 46, starting 48 above the frame and
        // ending 2 above it. The frame is upright, so a plain rectangle is enough.
        const int titleWidth = int(std::ceil(title.width * c.zoom));
        const int titleHeight = int(std::ceil(title.height * c.zoom));
        const QRect band(topLeft.x() - 4, topLeft.y() - titleHeight - 8, titleWidth + 12, titleHeight + 6);
        // Read one pixel inside the band's corner, which is 3 pixels left of the frame and above
        // its title.
        const QColor ground = drawn.pixelColor(band.topLeft() + QPoint(1, 1));
        auto inBand = [&](QPoint at) { return band.contains(at); };
        expectSameText(inkOf(drawn, ground, band, inBand), inkOf(typing, ground, band, inBand), where);
        // The pictures are cut to the band and saved just for a failing case.
        if (::testing::Test::HasFailure()) {
            const QString shot = QStringLiteral(QT_TESTCASE_BUILDDIR "/frame-name-zoom%1-%2")
                                     .arg(c.zoom)
                                     .arg(c.sidebar ? "sidebar" : "nosidebar");
            typing.copy(band).save(shot + "-typing.png");
            drawn.copy(band).save(shot + "-drawn.png");
            return;
        }
    }
}

TEST_F(Placement, ATurnedFramesNameIsTypedOverItsTurnedTitle)
{
    Editor& editor = p.editor();
    FrameNameInplaceEditor& frameName = p.pane().composite()->frameNameInplaceEditor();
    struct Case {
        bool sidebar;
        double zoom;
    };
    int fresh = 0;
    for (const Case c : { Case { true, 1 }, Case { false, 1 }, Case { true, 2 }, Case { false, 2 } }) {
        showSidebar(c.sidebar);
        const std::string where = std::string(c.sidebar ? "beside" : "without") + " the sidebar at zoom "
            + std::to_string(c.zoom);
        const auto frame = drawFrameWithItsNameOpen(c.zoom, { -4000.0 * ++fresh, 4000 }, QPoint(160, 160));
        ASSERT_TRUE(frame) << where;
        // The input that opened with the new frame is closed, because this test is about opening
        // the name again once the frame is turned.
        QTest::keyClick(&frameName.input(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !frameName.isOpen(); }, 3000)) << where;
        editor.transform.startAction("test");
        editor.transform.transact([&](Transaction& tx) { tx.assign(frame, "rotate", 30.0); });
        // Called between startAction and endAction, so the turn and the straight outline belong to
        // one action.
        straighten(frame);
        editor.transform.endAction();
        editor.selection.deselectAll();
        // With the Select tool active the double click reaches the title instead of starting a
        // drawing.
        ASSERT_TRUE(p.chooseTool("Select"));
        Program::settle();

        // A double click on the middle of the turned title opens its input.
        const FrameNameRect title = getFrameNameRect(editor, *frame, frame->name);
        // The middle is found beside the upright frame and then turned with it. For left 100, top
        // 200 and a title 80 by 20 it is (140, 188) before the turn.
        const Point middle = coords::lcs2gcs(
            &editor.canvas, *frame, { frame->left + title.width / 2, frame->top - 2 - title.height / 2 });
        p.doubleClickOn(p.canvas(), windowPoint(middle) - canvasInWindow());
        ASSERT_TRUE(QTest::qWaitFor([&] { return frameName.isOpen() && frameName.input().hasFocus(); }, 3000))
            << where;
        QLineEdit& input = frameName.input();
        QTest::keyClicks(&input, "Quarterly plan");
        // The old name is not selected by the test, so an exact match shows that the typing
        // replaced it. The input is still open here, so the name follows the keys and does not
        // wait for the end of the typing.
        ASSERT_EQ(frame->name, "Quarterly plan") << where;
        const auto [typing, drawn] = typingThenDrawn();
        ASSERT_FALSE(drawn.isNull()) << where;
        // The name was typed after `title` was measured, so the band is worked out afresh from the
        // frame's present name.
        expectNameOnTitle(typing, drawn, *frame, where);
        const QString shot = QStringLiteral(QT_TESTCASE_BUILDDIR "/frame-name-turned-zoom%1-%2")
                                 .arg(c.zoom)
                                 .arg(c.sidebar ? "sidebar" : "nosidebar");
        typing.save(shot + "-typing.png");
        drawn.save(shot + "-drawn.png");
        if (::testing::Test::HasFailure())
            return;
    }
}

} // namespace
} // namespace brivo::e2e
