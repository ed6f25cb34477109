/*
 * Pins down the exact text and coordinates produced by number formatting, SVG path building, CSS
 * strings and canvas coordinate mapping. The formatting tests compare whole strings, so a changed
 * space or digit fails them. The coordinate tests set ratio, scale and origin on a one-pixel
 * surface and look at the returned points and boxes, not at pixels. Shapes for them come from one
 * local helper that places, turns and updates a rectangle.
 */
#include "PixelHelpers.h"
#include "engine/model/shapes/Rectangle.h"
#include "engine/render/Coords.h"
#include "engine/render/JsNumber.h"
#include "engine/render/PathItem.h"

#include <gtest/gtest.h>

using namespace brivo;

TEST(JsToFixed, RoundsExactTiesAwayFromZero)
{
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        { 0.125, "0.13" },
        { -0.125, "-0.13" },
        { 0.375, "0.38" },
        { 2.5, "2.50" },
        { 1.005, "1.00" }, // stored below
        { 1.255, "1.25" },
        { -0.0, "0.00" },
        { -0.001, "-0.00" },
        { 1e21, "1e+21" },
        { 123.456, "123.46" },
        { 0.5, "0.50" },
        { 10.0, "10.00" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(jsToFixed(c.value, 2), c.text) << c.value;
    // Rounding half to even, as printf does, would give 2 here.
    EXPECT_EQ(jsToFixed(2.5, 0), "3");
    EXPECT_EQ(jsToFixed(-2.5, 0), "-3");
}

// Number.prototype.toFixed picks the larger of two equally near n for
// n / 10^f: a tie of the exact stored value rounds up at every magnitude,
// also where x * 10^f no longer fits a double's integers (the texts are a
// JavaScript runtime's).
TEST(JsToFixed, TiesRoundUpAtEveryMagnitude)
{
    const struct {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        { 500000000000000.25, 1, "500000000000000.3" },
        { -500000000000000.25, 1, "-500000000000000.3" },
        { 2251799813685248.5, 0, "2251799813685249" },
        { 1125899906842624.25, 1, "1125899906842624.3" },
        { 4503599627370497, 0, "4503599627370497" },
        { 0x1p-20, 19, "0.0000009536743164063" }, // 20 places, the last a 5
        { 0x1p-20, 20, "0.00000095367431640625" },
        { 0x1p-20, 21, "0.000000953674316406250" },
        { 0.5, 0, "1" },
        { 1.5, 0, "2" },
        { 9.5, 0, "10" },
        { 99.95, 1, "100.0" }, // stored above: no tie
        { 4.35, 1, "4.3" }, // stored below
        { 999.995, 2, "1000.00" },
        { -0.0005, 3, "-0.001" },
        { 123.456, 10, "123.4560000000" },
        { 0.9375, 3, "0.938" },
        { 9.9375, 3, "9.938" },
        { 99999.96875, 4, "99999.9688" },
        { 999999.5, 0, "1000000" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(jsToFixed(c.value, c.digits), c.text) << c.value << " to " << c.digits;
}

TEST(SvgPathFromStroke, QuadraticThroughMidpoints)
{
    Path square { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } };
    // The control point is the second corner and the ends are midpoints: (10,0) and (10,10) give
    // 10,5, then (10,10) and (0,10) give 5,10.
    EXPECT_EQ(coords::getSvgPathFromStroke(square), "M0.00,0.00 Q10.00,0.00 10.00,5.00 T5.00,10.00 Z");
    // Leaving the path open drops the Z but keeps the space before it.
    EXPECT_EQ(coords::getSvgPathFromStroke(square, false), "M0.00,0.00 Q10.00,0.00 10.00,5.00 T5.00,10.00 ");
    // Three points are too few for a curve and give empty text, not an error.
    EXPECT_EQ(coords::getSvgPathFromStroke({ { 0, 0 }, { 1, 1 }, { 2, 2 } }), "");
}

TEST(PathItems, SvgText)
{
    EXPECT_EQ(pathItemsToSvgPath({ { "M", { 0, 0 } }, { "C", { 1, 2, 3, 4, 5, 6 } }, { "Z", {} } }),
        "M 0 0 C 1 2, 3 4, 5 6 Z");
    // The unknown X is passed over with its numbers, and h takes one number, so 99 is dropped.
    EXPECT_EQ(pathItemsToSvgPath({ { "M", { 0.5, -1e-7 } }, { "X", { 1, 2 } }, { "h", { 3, 99 } } }),
        "M 0.5 -1e-7 h 3");
    EXPECT_EQ(pathItemsToSvgPath({ { "a", { 5, 5, 0, 0, 1, 10, 0 } }, { "q", { 1, 2, 3, 4 } } }),
        "a 5 5 0 0 1 10 0 q 1 2, 3 4");
    try {
        // C needs six numbers; with three it throws, and the message shows the item as JSON.
        pathItemsToSvgPath({ { "M", { 0, 0 } }, { "C", { 1, 2, 3 } } });
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Invalid path item: [\"C\",1,2,3]");
    }
}

TEST(Coords, CanvasConversions)
{
    test::Surface s(1, 1);
    s.canvas.ratio = 2;
    EXPECT_EQ(coords::gcs2ccs(s.canvas, { 10, 5 }), (Point { 20, 10 }));
    // The ratio of 2 enters ccs but not dcs, so this point stays as it is.
    EXPECT_EQ(coords::gcs2dcs(s.canvas, { 10, 5 }), (Point { 10, 5 }));
    EXPECT_EQ(coords::ccs2gcs(s.canvas, { 20, 10 }), (Point { 10, 5 }));
    s.canvas.ratio = 1;
    s.canvas.scale = 2;
    s.canvas.origin = { 100, 50 };
    // The origin is added before scaling: (0 + 100) * 2 = 200 and (0 + 50) * 2 = 100.
    EXPECT_EQ(coords::gcs2ccs(s.canvas, { 0, 0 }), (Point { 200, 100 }));
    EXPECT_EQ(coords::ccs2gcs(s.canvas, { 200, 100 }), (Point { 0, 0 }));
}

TEST(Coords, CssTexts)
{
    EXPECT_EQ(coords::toCssColor("$gray9"), "var(--colors-gray9)");
    EXPECT_EQ(coords::toCssColor("#ff0000"), "#ff0000");
    EXPECT_EQ(coords::toCssFont("normal", 400, 16, "Inter"), "normal 400 16px \"Inter\"");
    EXPECT_EQ(coords::toCssFont("italic", 700, 12.5, "Tessaline"), "italic 700 12.5px \"Tessaline\"");
    EXPECT_EQ(
        coords::toCssFont("normal", 400, std::string_view("16px"), "Inter"), "normal 400 16px \"Inter\"");
}

namespace {

// A rectangle turned about its centre, inside an optional parent.
std::shared_ptr<Rectangle> turned(const Rect& box, double rotate, Shape* parent = nullptr)
{
    auto shape = std::make_shared<Rectangle>();
    shape->left = box[0][0];
    shape->top = box[0][1];
    shape->width = box[1][0] - box[0][0];
    shape->height = box[1][1] - box[0][1];
    shape->rotate = rotate;
    shape->parent = parent;
    // Runs last, once box, angle and parent are set. The parent comes in as a bare pointer, so the
    // caller keeps it alive.
    shape->update(nullptr);
    return shape;
}

} // namespace

TEST(Coords, ShapeFrames)
{
    test::Surface s(1, 1);
    auto group = turned(Rect { Point { 0, 0 }, Point { 100, 100 } }, 90);
    auto shape = turned(Rect { Point { 10, 10 }, Point { 30, 20 } }, 90, group.get());
    Point p { 12, 11 };
    Point g = coords::lcs2gcs(&s.canvas, *shape, p);
    Point back = coords::gcs2lcs(&s.canvas, *shape, g);
    EXPECT_NEAR(back[0], p[0], 1e-9);
    EXPECT_NEAR(back[1], p[1], 1e-9);
    auto alone = turned(Rect { Point { 0, 0 }, Point { 40, 20 } }, 30);
    EXPECT_NEAR(coords::angleInCCS(s.canvas, *alone), 30, 1e-9);
    // No update follows, so the angle has to come from rotate as it stands at the time of the
    // call.
    alone->rotate = 0;
    EXPECT_NEAR(coords::angleInCCS(s.canvas, *alone), 0, 1e-9);
    s.canvas.scale = 2;
    Rect box = coords::boxInCCS(s.canvas, *alone);
    EXPECT_EQ(box, (Rect { Point { 0, 0 }, Point { 80, 40 } }));
}
