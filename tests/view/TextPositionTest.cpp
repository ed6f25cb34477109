// The open editor's text must lie where the canvas draws it, or the text
// jumps when editing starts and ends.
#include "ViewTestApp.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"
#include "engine/render/Canvas.h"
#include "engine/render/CssColor.h"
#include "engine/render/QPainterContext2D.h"
#include "engine/render/shapes/CanvasShapeTarget.h"
#include "engine/render/shapes/ShapeTextMeasure.h"
#include "engine/view/CanvasTextLayout.h"
#include "engine/view/RichTextSurface.h"
#include "engine/view/TextSurfacePlacement.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace brivo {
namespace {

// Both images share this size, so their pixels and rows compare directly. The box's far corner at
// (300, 250) becomes (600, 500) at zoom 2, which leaves room for the origin.
constexpr int kWidth = 900;
constexpr int kHeight = 700;

// Only pixels darker than mid grey count, so faint antialiased edges do not widen the box. Uniting
// starts from a null rectangle, and an image without ink returns it unchanged, which isEmpty()
// reports.
QRect inkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Dark pixels per row, so lines that moved show even when the box agrees.
std::vector<int> rowProfile(const QImage& image)
{
    std::vector<int> rows(image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            rows[y] += qGray(image.pixel(x, y)) < 128;
    return rows;
}

// Returns -1 when no inked row is left, also when `from` is already past the last row, so the
// caller can pass the end of a band without checking it.
int firstInkRow(const std::vector<int>& rows, int from)
{
    for (int y = from; y < static_cast<int>(rows.size()); ++y)
        if (rows[y] > 0)
            return y;
    return -1;
}

// Holds the page and the box together because the box keeps a plain pointer to its parent page:
// both must live as long as either is drawn.
struct Scene {
    std::shared_ptr<Page> page = std::make_shared<Page>();
    std::shared_ptr<Rectangle> box = std::make_shared<Rectangle>();
    Scene(const char* text, const char* vertAlign, bool wordWrap)
    {
        box->left = 40;
        box->top = 30;
        box->width = 260;
        box->height = 220;
        // The two padding values differ, so mixing up the horizontal and vertical ones would shift
        // the text by 4 units and show in the comparison.
        box->padding = { 8, 12, 8, 12 };
        // Fill and stroke are white so that the text alone makes dark pixels; a visible border
        // would fix the ink box and hide text that moved.
        box->fillColor = "#ffffff";
        box->strokeColor = "#ffffff";
        box->fontColor = "#000000";
        // Fractional sizes and spacings tend to put lines between whole pixels, where differences
        // in rounding between the canvas and the editor come to light.
        box->fontSize = 17.5;
        box->lineHeight = 1.4;
        box->paragraphSpacing = 0.5;
        box->wordWrap = wordWrap;
        box->vertAlign = vertAlign;
        box->text = Json::parse(text);
        box->parent = page.get();
        page->children.push_back(box);
    }
};

// Draws the scene the way the page does, and update() runs on the box before the page is drawn.
// The tests call this first and then hand the same scene to drawSurface, so both work from the box
// as update() left it.
QImage drawCanvas(Scene& scene, double scale, Point origin)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainterContext2D context(image);
    Canvas canvas(&context);
    canvas.scale = scale;
    canvas.origin = origin;
    CanvasShapeTarget target(canvas);
    scene.box->update(&target);
    scene.page->draw(target, false);
    return image;
}

QImage drawSurface(Scene& scene, double scale, Point origin)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // This canvas only carries the scale and origin into placeTextSurface; its single-pixel image
    // is never looked at.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainterContext2D context(scratch);
    Canvas canvas(&context);
    canvas.scale = scale;
    canvas.origin = origin;

    RichTextSurface surface;
    richText::RunStyle style;
    const textLayout::TextShape shape = boxTextShape(*scene.box);
    style.base = shape.font();
    style.scale = scale;
    style.resolveColor = [](const std::string& c) { return parseCssColor(c).value_or(QColor(Qt::black)); };
    surface.setRunStyle(style);
    surface.setContent(scene.box->text);
    // The placement depends on the measured text, and the measure needs a shape, so the shape is
    // set twice: here with a zero origin to measure, then with the origin that the placement
    // returns. Without the second call the text would be drawn from the widget's corner.
    surface.canvasLayout().setShape(shape, scale, {});
    const TextSurfacePlacement placement = placeTextSurface(shape, surface.canvasLayout().measure(), canvas);
    surface.canvasLayout().setShape(shape, scale, placement.origin);
    surface.setGeometry(placement.rect);
    surface.show();
    const QImage grabbed = surface.grab().toImage();
    QPainter painter(&image);
    // The grab has its own corner at (0, 0), so it is painted at the placement's corner to bring
    // it into the same coordinates as the canvas image.
    painter.drawImage(placement.rect.topLeft(), grabbed);
    return image;
}

TEST(TextPositionTest, EditorTextLiesOnTheCanvasText)
{
    viewtest::ensureApplication();
    struct Case {
        const char* name;
        const char* text;
        const char* vertAlign;
        bool wordWrap;
    };
    // Between them the cases cover top, middle and bottom placement, and left, centre, right and
    // justified text, each with a different way of making lines: separate paragraphs, wrapping,
    // and hard breaks in nested lists.
    const Case cases[] = {
        { "centred paragraphs with marks",
            R"({"type":"doc","content":[
                {"type":"paragraph","attrs":{"textAlign":"center"},"content":[{"type":"text","text":"Quarterly "},{"type":"text","marks":[{"type":"bold"}],"text":"plan"},{"type":"text","text":" review"}]},
                {"type":"paragraph","attrs":{"textAlign":"center"},"content":[{"type":"text","marks":[{"type":"underline"}],"text":"second line"}]}]})",
            "middle", false },
        { "wrapped and justified",
            R"({"type":"doc","content":[{"type":"paragraph","attrs":{"textAlign":"justify"},"content":[{"type":"text","text":"Words that wrap over several lines of this box so that justification spreads them out."}]}]})",
            "top", true },
        { "lists and a hard break",
            R"({"type":"doc","content":[
                {"type":"bulletList","content":[{"type":"listItem","content":[{"type":"paragraph","attrs":{"textAlign":"left"},"content":[{"type":"text","text":"first item"},{"type":"hardBreak"},{"type":"text","text":"broken"}]},
                  {"type":"orderedList","attrs":{"start":3,"type":null},"content":[{"type":"listItem","content":[{"type":"paragraph","attrs":{"textAlign":"left"},"content":[{"type":"text","text":"nested three"}]}]}]}]}]},
                {"type":"paragraph","attrs":{"textAlign":"right"},"content":[{"type":"text","marks":[{"type":"textStyle","attrs":{"color":null,"fontFamily":null,"fontSize":"24px","fontWeight":"700"}}],"text":"Big"}]}]})",
            "bottom", true },
    };
    for (const Case& c : cases) {
        for (const double scale : { 1.0, 2.0 }) {
            // Neither coordinate is whole, so the widget's whole-pixel rectangle cannot carry the
            // position alone and the rest must reach the text through the placement's origin.
            const Point origin { 13.3, 7.7 };
            Scene scene(c.text, c.vertAlign, c.wordWrap);
            const QImage canvas = drawCanvas(scene, scale, origin);
            const QImage editor = drawSurface(scene, scale, origin);
            const QRect a = inkBox(canvas);
            const QRect b = inkBox(editor);
            const std::string where = std::string(c.name) + " at zoom " + std::to_string(scale);
            // Without this, two blank images would agree and the case would pass. A blank editor
            // alone fails the checks below.
            ASSERT_FALSE(a.isEmpty()) << where;
            // One pixel of difference is allowed, since the two paths may round a fractional
            // position differently.
            EXPECT_LE(std::abs(a.left() - b.left()), 1) << where;
            EXPECT_LE(std::abs(a.top() - b.top()), 1) << where;
            EXPECT_LE(std::abs(a.right() - b.right()), 1) << where;
            EXPECT_LE(std::abs(a.bottom() - b.bottom()), 1) << where;
            // Every line starts on the same row.
            const std::vector<int> rowsA = rowProfile(canvas);
            const std::vector<int> rowsB = rowProfile(editor);
            int ya = firstInkRow(rowsA, 0);
            int yb = firstInkRow(rowsB, 0);
            // Walks both profiles band by band, a band being an unbroken run of inked rows. With
            // ink on rows 40 to 52 and 65 to 77 the compared starts are 40 and 65. Comparing
            // starts finds a line that moved inside an unchanged ink box.
            while (ya >= 0 && yb >= 0) {
                EXPECT_LE(std::abs(ya - yb), 1) << where << " row " << ya;
                while (ya < kHeight && rowsA[ya] > 0)
                    ++ya;
                while (yb < kHeight && rowsB[yb] > 0)
                    ++yb;
                ya = firstInkRow(rowsA, ya);
                yb = firstInkRow(rowsB, yb);
            }
            // The walk stops when either image runs out of bands, so both must have run out
            // together; a line present in only one of them fails here.
            EXPECT_EQ(ya < 0, yb < 0) << where;
        }
    }
}

} // namespace
} // namespace brivo
