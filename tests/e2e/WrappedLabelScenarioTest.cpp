// A label typed into a rectangle or an ellipse drawn with its tool wraps inside the shape,
// on the canvas and in the exported picture, while a text shape keeps its one line.

#include "Program.h"
#include "app/ui/dialogs/ExportImageDialog.h"
#include "app/ui/editor/EditorPane.h"
#include "app/ui/kit/Button.h"
#include "engine/editor/Editor.h"
#include "engine/model/shapes/Box.h"
#include "engine/model/shapes/Page.h"
#include "engine/render/Coords.h"
#include "engine/view/CanvasWidget.h"
#include "engine/view/DiagramEditorComposite.h"
#include "engine/view/TextInplaceEditor.h"
#include "host/MainWindow.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

namespace brivo::e2e {
namespace {

// Rows of `image` inside `area` holding a pixel far from `ground`.
struct InkRows {
    // -1 in both stands for no ink at all.
    int first = -1;
    int last = -1;
    // Counts from the first to the last row, gaps included: rows 10 to 40 give 31, even with blank
    // rows between two lines of text.
    int span() const { return first < 0 ? 0 : last - first + 1; }
};

// Scans from the top and leaves a row at its first hit, as one pixel is enough to count it.
InkRows inkRows(const QImage& image, QRect area, QColor ground)
{
    InkRows rows;
    // Clipping keeps the pixel reads inside the image; an area wholly outside leaves no rows and a
    // span of 0.
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            // The channel that differs most decides. On white, a grey of 200 is off by 55 and
            // ignored as faint smoothing, while a grey of 100 is off by 155 and counts.
            const QColor c = image.pixelColor(x, y);
            if (std::max({ std::abs(c.red() - ground.red()), std::abs(c.green() - ground.green()),
                    std::abs(c.blue() - ground.blue()) })
                > 100) {
                if (rows.first < 0)
                    rows.first = y;
                rows.last = y;
                break;
            }
        }
    return rows;
}

// Whether any pixel of `area` is far from `ground`.
bool hasInk(const QImage& image, QRect area, QColor ground)
{
    return inkRows(image, area, ground).span() > 0;
}

struct WrappedLabel : ::testing::Test {
    Home home;
    TestClock clock;
    Program p { home, clock };

    // Rounds outwards to whole pixels, so the shape's edges are covered. The corner is one less
    // because QRect counts it as inside: edges at 200.4 and 350.2 give columns 200 to 350.
    QRect onCanvas(const Shape& shape) const
    {
        const Canvas& canvas = p.editor().canvas;
        const Point a = coords::gcs2dcs(canvas, { shape.left, shape.top });
        const Point b = coords::gcs2dcs(canvas, { shape.left + shape.width, shape.top + shape.height });
        return QRect(QPoint(int(std::floor(a[0])), int(std::floor(a[1]))),
            QPoint(int(std::ceil(b[0])) - 1, int(std::ceil(b[1])) - 1));
    }

    // Draws a shape with `tool`'s key, opens its text with a double click and types `label`.
    std::shared_ptr<Box> drawWithLabel(Qt::Key tool, QPoint from, QPoint to, const QString& label)
    {
        p.key(tool);
        const size_t before = p.page().children.size();
        p.drag(from, to);
        if (p.page().children.size() != before + 1) {
            ADD_FAILURE() << "nothing drawn";
            return nullptr;
        }
        // A new shape goes to the end of the page. The cast gives null for anything but a Box, so
        // callers test the result.
        auto box = std::dynamic_pointer_cast<Box>(p.page().children.back());
        TextInplaceEditor& inplace = p.pane().composite()->textInplaceEditor();
        // A text that is already open is left alone. Otherwise the double click goes to the middle
        // of the drag: (275, 200) for (200, 150) to (350, 250).
        if (!inplace.isOpen()) {
            p.doubleClickOn(p.canvas(), (from + to) / 2);
            if (!QTest::qWaitFor([&] { return inplace.isOpen(); }, 3000)) {
                ADD_FAILURE() << "the text did not open";
                return nullptr;
            }
        }
        p.type(label);
        p.key(Qt::Key_Escape);
        // Selection marks painted around the shape would count as ink in the pixel checks.
        p.editor().selection.deselectAll();
        Program::settle();
        return box;
    }
};

TEST_F(WrappedLabel, ALongLabelWrapsInsideItsRectangleAndEllipseOnTheCanvasAndInThePng)
{
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.openNewFile());
    // A fixed size leaves room for both shapes and for the strips searched beside them.
    p.window().resize(1280, 800);
    Program::settle();
    const QString label = "several words that run past the edge";
    auto rectangle = drawWithLabel(Qt::Key_R, { 200, 150 }, { 350, 250 }, label);
    ASSERT_TRUE(rectangle);
    auto ellipse = drawWithLabel(Qt::Key_O, { 600, 150 }, { 780, 270 }, label);
    ASSERT_TRUE(ellipse);
    EXPECT_TRUE(rectangle->wordWrap);
    EXPECT_TRUE(ellipse->wordWrap);
    // The end of the label is in the model in one piece, so the typing was not cut short.
    EXPECT_NE(rectangle->text.dump().find("past the edge"), std::string::npos);

    // One line in canvas pixels. With a font size of 16, a factor of 1.25 and a scale of 1 it is
    // 20, and the label has to span more than 30 rows to count as wrapped.
    const double lineHeight = rectangle->fontSize * rectangle->lineHeight * p.editor().getScale();
    for (const std::shared_ptr<Box>& shape : { rectangle, ellipse }) {
        const QImage canvas = p.canvasImage();
        const QRect r = onCanvas(*shape);
        // The page's own colour, read 30 pixels off the shape's corner instead of assuming white.
        const QColor ground = canvas.pixelColor(r.left() - 30, r.top() - 30);
        // Nothing of the label beside the shape, on either side.
        EXPECT_FALSE(hasInk(canvas, QRect(r.left() - 120, r.top() + 4, 110, r.height() - 8), ground))
            << shape->type << ": text left of the shape";
        EXPECT_FALSE(hasInk(canvas, QRect(r.right() + 10, r.top() + 4, 110, r.height() - 8), ground))
            << shape->type << ": text right of the shape";
        // Inside, clear of the outline, the label takes more than one line.
        const InkRows rows = inkRows(canvas, r.adjusted(12, 8, -12, -8), ground);
        EXPECT_GT(rows.span(), 1.5 * lineHeight) << shape->type << " shows one line";
    }
    // The light and dark pictures are kept for looking at; no check reads them. The second toggle
    // returns to the first theme before the export.
    p.canvasImage().save(QDir::currentPath() + "/wrapped-label-light.png");
    p.key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    Program::settle();
    p.canvasImage().save(QDir::currentPath() + "/wrapped-label-dark.png");
    p.key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    Program::settle();

    // The exported picture of the rectangle alone wraps the same way.
    p.editor().selection.select(std::vector<ShapePtr> { rectangle });
    Program::settle();
    p.key(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    ui::ExportImageDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Looked up again on each poll, as the dialog may not exist until the key has been
            // handled.
            dialog = p.window().findChild<ui::ExportImageDialog*>();
            return dialog && dialog->isOpen();
        },
        3000));
    p.clickWidget(*dialog->exportButton());
    QString png;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList files = QDir(home.downloads()).entryList({ "*.png" }, QDir::Files);
            if (!files.isEmpty())
                png = QDir(home.downloads()).filePath(files.front());
            // A file can be listed before it is fully written, so the dialog has to report the end
            // as well.
            return !png.isEmpty() && dialog->isExported();
        },
        10000));
    const QImage exported = QImage(png).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(exported.isNull());
    const QColor ground = exported.pixelColor(1, 1);
    // Image pixels per page unit, taking the picture to be 8 units wider than the rectangle: 150
    // units in an image 316 wide give 316 / 158 = 2.
    const double exportScale = exported.width() / (rectangle->width + 8);
    // The inset keeps the margin and the rectangle's outline out of the count.
    const InkRows rows = inkRows(exported, exported.rect().adjusted(16, 12, -16, -12), ground);
    EXPECT_GT(rows.span(), 1.5 * rectangle->fontSize * rectangle->lineHeight * exportScale)
        << "the exported label shows one line";
}

// The counterpart to the wrapping shapes: a single click with the text tool makes the shape and
// opens its text without a double click, and wrapping has to be off.
TEST_F(WrappedLabel, ATextShapeKeepsItsOneLine)
{
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.openNewFile());
    p.key(Qt::Key_T);
    p.click({ 300, 300 });
    TextInplaceEditor& inplace = p.pane().composite()->textInplaceEditor();
    ASSERT_TRUE(QTest::qWaitFor([&] { return inplace.isOpen(); }, 3000));
    ASSERT_FALSE(p.page().children.empty());
    auto text = std::dynamic_pointer_cast<Box>(p.page().children.back());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->type, "Text");
    EXPECT_FALSE(text->wordWrap) << "a text shape grows with its line";
}

} // namespace
} // namespace brivo::e2e
