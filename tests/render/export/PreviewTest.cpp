/*
 * Checks the size and placing of preview images and when there is none. Scenes of one black box go
 * to renderPreview, where the numbers are easy to work out, and the fixture's page and shapes go
 * to renderToCanvas. Content is shrunk to fit 200 x 150 but not enlarged, and the ratio multiplies
 * the pixels. With options.size set a page is mapped from its origin; without it the drawn area is
 * fitted.
 */
#include "engine/render/export/Preview.h"

#include "PageFixture.h"
#include "SvgTestHelpers.h"
#include "engine/render/export/RecordedScene.h"

#include <gtest/gtest.h>

using namespace brivo;
using namespace brivo::test;

namespace {

// The box starts at (100, 100), so a preview that ignored the offset of the bounds would leave its
// corners unpainted.
RecordedScene boxScene(double w, double h)
{
    RecordedScene scene;
    scene.isPage = false;
    RecordedScene::Item item;
    item.bounds = Rect { Point { 100, 100 }, Point { 100 + w, 100 + h } };
    // Captures by value, since build runs after this function has returned. It fills exactly the
    // bounds, with no stroke to widen them.
    item.build = [w, h](MemoCanvas& m) {
        m.strokeWidth = 0;
        m.fillColor = "#000000";
        m.fillRect(100, 100, 100 + w, 100 + h);
    };
    scene.items.push_back(std::move(item));
    return scene;
}

} // namespace

TEST(Preview, FitsTheShapesIntoTheBox)
{
    struct Case {
        double w, h, ratio;
        QSize pixels;
    } cases[] = {
        { 400, 300, 1, { 200, 150 } }, // scale 0.5
        { 50, 50, 1, { 50, 50 } }, // never above maxScale 1
        { 400, 300, 2, { 400, 300 } }, // device pixels
        { 400, 100, 1, { 200, 50 } },
    };
    // The scale is min(200 / w, 150 / h, 1): for 400 x 100 that is min(0.5, 1.5, 1), giving 200 x
    // 50.
    for (const Case& c : cases) {
        RecordedScene scene = boxScene(c.w, c.h);
        PreviewOptions options;
        options.size = std::nullopt;
        options.ratio = c.ratio;
        const QImage image = renderPreview(scene, options);
        ASSERT_EQ(image.size(), c.pixels) << c.w << "x" << c.h;
        EXPECT_EQ(image.devicePixelRatio(), c.ratio);
        // The shapes fill the preview: centred, corners painted.
        EXPECT_GT(qAlpha(image.pixel(1, 1)), 127);
        EXPECT_GT(qAlpha(image.pixel(image.width() - 2, image.height() - 2)), 127);
    }
}

TEST(Preview, PageSizeUsesTheOrigin)
{
    RecordedScene scene = boxScene(100, 100);
    scene.isPage = true;
    PreviewOptions options; // size 960 x 720 into 200 x 150
    const QImage image = renderPreview(scene, options);
    ASSERT_EQ(image.size(), QSize(200, 150));
    // The box at (100, 100)-(200, 200) at scale 200 / 960.
    const double s = 200.0 / 960;
    // The scale is about 0.208, so the box starts near pixel 20.8: pixel 31 is inside it and pixel
    // 10 is before it.
    EXPECT_GT(qAlpha(image.pixel(int(150 * s), int(150 * s))), 127);
    EXPECT_EQ(qAlpha(image.pixel(int(50 * s), int(50 * s))), 0);
}

TEST(Preview, EmptySetGivesNoImage)
{
    RecordedScene scene;
    PreviewOptions options;
    options.size = std::nullopt;
    EXPECT_TRUE(renderPreview(scene, options).isNull());
}

TEST(Preview, RealPageAndShapes)
{
    std::string text = readFixtureText("export-page.json");
    const std::string pageType = "\"type\": \"Page\",";
    // Adds a size to the page's JSON, right after its type.
    text.replace(text.find(pageType), pageType.size(), pageType + " \"size\": [400, 300],");
    PageFixture f(text);
    const QColor blue("#3366cc");

    // A page with a size: the page's area at scale 0.5, its own view transform.
    ASSERT_TRUE(f.page->size);
    PreviewOptions sized;
    sized.size = f.page->size;
    const QImage page = renderToCanvas({ f.page }, sized);
    ASSERT_EQ(page.size(), QSize(200, 150));
    // At scale 0.5 this pixel is document point (70, 44), in the same blue shape that is sampled
    // below.
    EXPECT_EQ(QColor(page.pixel(35, 22)), blue);

    // Without a size the drawn area is fitted and centred.
    PreviewOptions fitted;
    fitted.size = std::nullopt;
    const QImage fit = renderToCanvas({ f.page }, fitted);
    ASSERT_FALSE(fit.isNull());
    const Rect area = f.page->getViewport();
    const double s = std::min({ 200 / geometry::width(area), 150 / geometry::height(area), 1.0 });
    // Maps a document point into the fitted image; space left over by rounding is split evenly
    // between both sides.
    auto at = [&](Point p) {
        return QColor(fit.pixel(int((p[0] - area[0][0]) * s + (fit.width() - geometry::width(area) * s) / 2),
            int((p[1] - area[0][1]) * s + (fit.height() - geometry::height(area) * s) / 2)));
    };
    EXPECT_EQ(at({ 70, 45 }), blue);

    // A shape alone, at scale 1, filling its preview.
    const QImage ellipse = renderToCanvas({ f.shape("ellipse") }, fitted);
    // The ellipse is smaller than the preview box, so the scale stays 1; the tolerance allows for
    // rounding.
    EXPECT_NEAR(ellipse.width(), 60, 1);
    EXPECT_NEAR(ellipse.height(), 60, 1);
    EXPECT_EQ(QColor(ellipse.pixel(ellipse.width() / 2, ellipse.height() / 2)), QColor("#cc3333"));

    // With no shapes, or a page without any, there is no area to fit and the image is null.
    EXPECT_TRUE(renderToCanvas({}, fitted).isNull());
    EXPECT_TRUE(renderToCanvas({ std::make_shared<Page>() }, fitted).isNull());
}
