/*
 * Tests the two preview widgets, which take a page or a list of shapes and derive their height
 * from the width they are given. Both are built from the same page with one red rectangle, have
 * updating switched on, and are then resized and shown before their size or image is read.
 */
#include "engine/view/PreviewViews.h"

#include "ViewTestApp.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"

#include <QImage>
#include <gtest/gtest.h>

namespace brivo {
namespace {

std::shared_ptr<Page> pageWithRectangle(std::optional<Point> size)
{
    auto page = std::make_shared<Page>();
    page->size = size;
    auto rect = std::make_shared<Rectangle>();
    rect->left = 100;
    rect->top = 100;
    rect->width = 400;
    rect->height = 300;
    rect->fillColor = "#ff0000";
    page->children.push_back(rect);
    rect->parent = page.get();
    return page;
}

TEST(PreviewViewsTest, PageHeightFollowsItsRatio)
{
    viewtest::ensureApplication();
    struct Case {
        std::optional<Point> size;
        int height;
    };
    // At a width of 320 the height is 320 * 1080 / 1920 = 180 for the first page and 320 for the
    // square one. A page without a size gets 240, a ratio of 4 to 3. The height of 10 passed to
    // resize must not survive.
    const Case cases[]
        = { { Point { 1920, 1080 }, 180 }, { std::nullopt, 240 }, { Point { 1000, 1000 }, 320 } };
    for (const Case& c : cases) {
        PYXPageView view;
        view.setPage(pageWithRectangle(c.size));
        view.setUpdate(true);
        view.resize(320, 10);
        view.show();
        EXPECT_EQ(view.height(), c.height);
        EXPECT_EQ(view.measuredSize(), QSize(320, c.height));
        EXPECT_EQ(view.heightForWidth(320), c.height);
    }
}

TEST(PreviewViewsTest, DrawsTheShapesAndRedrawsOnThemeChange)
{
    viewtest::ensureApplication();
    auto page = pageWithRectangle(std::nullopt);
    PYXShapeView view;
    view.setShapes({ asShapePtr(page->children.front()) });
    view.setUpdate(true);
    view.resize(200, 10);
    view.show();
    EXPECT_EQ(view.height(), 150);
    const QImage image = view.image();
    ASSERT_FALSE(image.isNull());
    // 400 x 300 fitted into 200 x 150: scale one half, the fill in the middle.
    EXPECT_EQ(image.deviceIndependentSize().toSize(), QSize(200, 150));
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(255, 0, 0));
    // QImage gives changed or new contents another cache key, so a different key shows that the
    // theme change replaced the picture without comparing pixels.
    const qint64 before = image.cacheKey();
    view.setDarkMode(true);
    EXPECT_NE(view.image().cacheKey(), before);
}

} // namespace
} // namespace brivo
