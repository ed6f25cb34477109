#include "tests/editor/tools/ToolInput.h"

#include <QScreen>
#include <QWindow>

namespace brivo::test {
namespace {

// What the window shows, read back from the platform once the queued paints ran.
QImage shownPixels(QWidget& window)
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    return window.windowHandle()
        ->screen()
        ->grabWindow(window.winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// A label far wider than its small box, driven through the canvas: while the
// box is off screen the text on screen is painted; dragging the box moves
// all of its text and leaves none behind; a click or a rubber band on the
// text beyond the box selects nothing, as it did before the text was indexed.
TEST_F(ToolTest, TextOverflowingItsBoxIsPaintedWhereItLiesAndMovesWhole)
{
    // Opened at this view, the shape was never drawn before.
    editor().loadFromJSON(
        pageJson(rectJson("r", -300, 200, 40, 40,
                     R"("fontSize":32,"text":{"type":"doc","content":[{"type":"paragraph",)"
                     R"("attrs":{"textAlign":"center"},"content":[{"type":"text",)"
                     R"("text":"An overflowing label that runs far past its small box"}]}]})"),
            R"("pageOrigin":[0,0])"));
    const QRgb background = QColor(QString::fromStdString(editor().canvas.resolveColor("$background"))).rgb();
    auto ink = [&](const QImage& image, QRect where) {
        int count = 0;
        where &= image.rect();
        for (int y = where.top(); y <= where.bottom(); ++y)
            for (int x = where.left(); x <= where.right(); ++x)
                count += image.pixel(x, y) != background;
        return count;
    };
    // The view against a fresh paint of the same document.
    auto expectShowsAFreshPaint = [&](const QImage& shown, const char* when) {
        Editor fresh;
        fresh.setSize(shown.width(), shown.height());
        fresh.loadFromJSON(editor().saveToJSON());
        const QImage expected = fresh.backingImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), expected.size()) << when;
        int differ = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                differ += shown.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(differ, 0) << when;
    };

    QImage shown = shownPixels(*widget);
    EXPECT_GT(ink(shown, QRect(0, 190, 800, 60)), 200) << "the text on screen, its box off screen";
    expectShowsAFreshPaint(shown, "opened");

    editor().activateHandler("Hand");
    dragFromTo({ 100, 500 }, { 500, 500 });
    EXPECT_EQ(editor().getOrigin(), (Point { 400, 0 }));
    editor().activateHandler("Select");
    dragFromTo({ 120, 220 }, { 120, 320 });
    EXPECT_EQ(shapeById(editor(), "r")->top, 300);
    ASSERT_EQ(editor().selection.size(), 1u);

    click({ 450, 320 });
    EXPECT_EQ(editor().selection.size(), 0u) << "a click on the text beyond the box";
    dragFromTo({ 300, 290 }, { 600, 350 });
    EXPECT_EQ(editor().selection.size(), 0u) << "a rubber band over the text beyond the box";

    shown = shownPixels(*widget);
    EXPECT_GT(ink(shown, QRect(200, 290, 600, 60)), 200) << "the text past its box";
    EXPECT_EQ(ink(shown, QRect(0, 190, 800, 60)), 0) << "where the text was";
    expectShowsAFreshPaint(shown, "moved");
}

} // namespace
} // namespace brivo::test
