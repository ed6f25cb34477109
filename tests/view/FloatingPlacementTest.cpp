/*
 * Checks where a floating element lands around a rectangle on an 800 by 600 canvas, and how
 * vertical alignment names map to item alignment, where an unlisted name such as baseline gives
 * start.
 */
#include "engine/view/FloatingPlacement.h"

#include "ViewTestApp.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace brivo {
namespace {

Rect centred(double cx, double cy, double w, double h)
{
    return { Point { cx - w / 2, cy - h / 2 }, Point { cx + w / 2, cy + h / 2 } };
}

TEST(FloatingPlacementTest, PlacesBelowOrAboveAndKeepsInside)
{
    viewtest::ensureApplication();
    struct Case {
        const char* name;
        Rect rect;
        double scale;
        int elementWidth;
        int left;
        int top;
        bool below;
    };
    // The tops come from half the rectangle's height times the scale, plus 26: 100 + 25 + 26 is
    // 151, and at scale 2 it is 100 + 50 + 26, or 176. Above, the element's own 40 counts too: 450
    // - 25 - 26 - 40 is 359. For the 900 wide element the right margin wins over the left one: 800
    // - 16 - 900 is -116.
    const Case cases[] = {
        { "below", centred(400, 100, 100, 50), 1, 200, 300, 151, true },
        { "above", centred(400, 450, 100, 50), 1, 200, 300, 359, false },
        { "left edge", centred(30, 100, 40, 50), 1, 200, 16, 151, true },
        { "wider than the canvas", centred(400, 100, 100, 50), 1, 900, -116, 151, true },
        { "height counts at the zoom", centred(400, 100, 100, 50), 2, 200, 300, 176, true },
    };
    for (const Case& c : cases) {
        QWidget element;
        element.resize(c.elementWidth, 40);
        const bool below = placeFloatingElement(QSizeF(800, 600), c.scale, element, c.rect, 46);
        EXPECT_EQ(below, c.below) << c.name;
        EXPECT_EQ(element.x(), c.left) << c.name;
        EXPECT_EQ(element.y(), c.top) << c.name;
    }
}

TEST(FloatingPlacementTest, VertAlignToAlignItems)
{
    EXPECT_EQ(vertAlignToAlignItems("top"), "start");
    EXPECT_EQ(vertAlignToAlignItems("middle"), "center");
    EXPECT_EQ(vertAlignToAlignItems("bottom"), "end");
    EXPECT_EQ(vertAlignToAlignItems("baseline"), "start");
}

} // namespace
} // namespace brivo
