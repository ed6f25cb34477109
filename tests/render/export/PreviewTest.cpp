#include "engine/render/export/Preview.h"

#include "SvgTestHelpers.h"
#include "engine/render/export/RecordedScene.h"

#include <gtest/gtest.h>

using namespace brivo;
using namespace brivo::test;

namespace {

RecordedScene boxScene(double w, double h)
{
    RecordedScene scene;
    scene.isPage = false;
    RecordedScene::Item item;
    item.bounds = Rect { Point { 100, 100 }, Point { 100 + w, 100 + h } };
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
