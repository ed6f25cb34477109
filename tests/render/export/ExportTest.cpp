/*
 * Runs the shared scene through the image and SVG exports and checks size, colours, theme,
 * clipping and refusals. Each test starts from its own Editor, whose canvas supplies the theme and
 * the means to measure the scene, and an empty selection stands for the whole page. Expected sizes
 * follow one rule: the selected area plus the margin on both sides, times the scale. Pixels are
 * then read at places worked out by the same rule.
 */
#include "engine/render/export/Export.h"

#include "ExportFixture.h"
#include "SvgTestHelpers.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasElement.h"
#include "engine/render/Context2D.h"
#include "engine/render/ThemeColorVariables.h"

#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

using namespace brivo;
using namespace brivo::test;

namespace {

// The editor's own surface and light-themed canvas.
struct Editor {
    Editor()
        : element(240, 240)
        , canvas(element)
    {
        canvas.colorVariables = ThemeColorVariables::light();
    }
    // Has to stay declared before canvas. Members are built in the order of declaration, and the
    // canvas is built from this element.
    RasterElement element;
    Canvas canvas;
};

} // namespace

TEST(Export, RasterFormatsDecodeToTheComputedSize)
{
    Editor editor;
    RecordedScene scene = fixtureScene();
    for (const char* format : { "image/png", "image/jpeg", "image/webp" }) {
        ASSERT_TRUE(canEncode(format)) << format;
        for (double scale : { 1.0, 2.0 }) {
            // The box alone is 100 x 50; margin 4 on every side.
            scene.selection = { 0 };
            // 100 + 2 x 4 = 108 wide and 50 + 2 x 4 = 58 high, doubled at scale 2.
            QImage one = decode(exportImage(editor.canvas, scene, optionsWith(scale, 4, format)));
            EXPECT_EQ(one.size(), QSize(int(108 * scale), int(58 * scale))) << format << scale;

            scene.selection = {};
            // With the whole page selected, the size depends on how the items' bounds combine, so
            // the expected area is measured and not written out.
            const Rect area = *scene.viewport(editor.canvas);
            QImage page = decode(exportImage(editor.canvas, scene, optionsWith(scale, 4, format)));
            EXPECT_EQ(page.width(), int((area[1][0] - area[0][0] + 8) * scale)) << format << scale;
            EXPECT_EQ(page.height(), int((area[1][1] - area[0][1] + 8) * scale)) << format << scale;
        }
    }
    scene.selection = { 0 };
    // The margin is scaled too: (100 + 16) x 2 = 232 and (50 + 16) x 2 = 132.
    EXPECT_EQ(createExportImage(editor.canvas, scene, optionsWith(2, 8)).size(), QSize(232, 132));
    // An unknown format gives no data, without falling back to another.
    EXPECT_FALSE(exportImage(editor.canvas, scene, optionsWith(1, 4, "image/bmp-unknown")));
}

TEST(Export, SvgMatchesThePngExport)
{
    Editor editor;
    RecordedScene scene = fixtureScene();
    // Qt's SVG renderer draws no clip paths, so the clipped item is compared
    // apart, by structure.
    scene.selection = { 0, 1, 2 };
    const std::string css
        = "@font-face { font-family: 'Inter'; src: url('https://fonts.example/Inter.ttf'); }";
    for (double scale : { 1.0, 2.0 }) {
        const ExportImageOptions options = optionsWith(scale, 4);
        const QImage png = decode(exportImage(editor.canvas, scene, options));
        const std::string svg = exportSvg(editor.canvas, scene, options, css);
        ASSERT_EQ(xmlError(svg), "") << svg.substr(0, 2000);
        // The style sheet must come back from the parsed SVG exactly as passed in, quotes
        // included.
        EXPECT_EQ(textsOf(svg, "style"), std::vector<std::string> { css });
        // Rendered at the size of the PNG, so that the two can be compared pixel by pixel.
        const QImage rendered = renderSvg(svg, png.size());
        // Setting this variable saves both pictures of each scale in the build directory, to look
        // at when the comparison fails.
        if (qEnvironmentVariableIsSet("BRIVO_EXPORT_DUMP")) {
            png.save(QStringLiteral(QT_TESTCASE_BUILDDIR "/export_png_%1.png").arg(scale));
            rendered.save(QStringLiteral(QT_TESTCASE_BUILDDIR "/export_svg_%1.png").arg(scale));
        }
        // Two different renderers drew these, so they need not agree on every edge pixel. Under 2%
        // may differ.
        EXPECT_LT(differingShare(png, rendered), 0.02) << scale;
        // The text is there as text, unchanged.
        EXPECT_NE(svg.find("A&#60;&#38;&#34;&#39;]]&#62;B</text>"), std::string::npos);
    }
    // Without a style sheet argument no style element is written at all.
    EXPECT_EQ(exportSvg(editor.canvas, scene, optionsWith(1, 4)).find("<style"), std::string::npos);

    scene.selection = {};
    const std::string page = exportSvg(editor.canvas, scene, optionsWith(1, 4));
    ASSERT_EQ(xmlError(page), "");
    EXPECT_NE(page.find("<clipPath"), std::string::npos);
    EXPECT_NE(page.find("<g clip-path=\"url(#clip1)\">"), std::string::npos);
}

TEST(Export, EmptyPageAndEmptySelection)
{
    Editor editor;
    RecordedScene empty;
    empty.items.clear();
    // Only the margin: 2 x margin square, filled with the background.
    const QImage image = decode(exportImage(editor.canvas, empty, optionsWith(1, 4)));
    // ASSERT, because the pixel read below needs an image of this size.
    ASSERT_EQ(image.size(), QSize(8, 8));
    EXPECT_EQ(QColor(image.pixel(4, 4)), QColor("#ffffff"));
    // 2 x 8 of margin at scale 2 gives 32.
    EXPECT_EQ(decode(exportImage(editor.canvas, empty, optionsWith(2, 8))).size(), QSize(32, 32));
    const std::string svg = exportSvg(editor.canvas, empty, optionsWith(1, 4));
    EXPECT_EQ(xmlError(svg), "");
    EXPECT_NE(svg.find("width=\"8\" height=\"8\""), std::string::npos);

    // No area at all: no image data rather than a zero-size image.
    EXPECT_FALSE(exportImage(editor.canvas, empty, optionsWith(1, 0)));
    EXPECT_TRUE(createExportImage(editor.canvas, empty, optionsWith(1, 0)).isNull());
    // The image exports give nothing for an empty area, but the SVG export still returns a
    // well-formed document.
    EXPECT_EQ(xmlError(exportSvg(editor.canvas, empty, optionsWith(1, 0))), "");
    // Areas beyond any surface give no image data either.
    RecordedScene huge = fixtureScene();
    // Just the bounds are enlarged; what the item draws stays small. The refusal follows from the
    // measured area.
    huge.items[0].bounds = Rect { Point { 0, 0 }, Point { 1e9, 1e9 } };
    EXPECT_FALSE(exportImage(editor.canvas, huge, optionsWith(1, 4)));

    // An empty selection is the whole page.
    RecordedScene scene = fixtureScene();
    scene.selection = {};
    const QImage all = decode(exportImage(editor.canvas, scene, optionsWith(1, 4)));
    scene.selection = { 0, 1, 2, 3 };
    // Naming all four items must cover the same area as naming none.
    EXPECT_EQ(decode(exportImage(editor.canvas, scene, optionsWith(1, 4))).size(), all.size());
}

TEST(Export, DarkThemeOnlyForTheExport)
{
    Editor editor;
    RecordedScene scene;
    RecordedScene::Item item;
    item.bounds = Rect { Point { 0, 0 }, Point { 20, 20 } };
    item.build = [](MemoCanvas& m) {
        m.strokeWidth = 0;
        m.fillColor = "$foreground";
        m.fillRect(0, 0, 20, 20);
    };
    scene.items.push_back(std::move(item));
    ExportImageOptions options = optionsWith(1, 4);
    // The editor's canvas holds the light table, so the dark colours below can come only from this
    // option.
    options.dark = true;
    const QImage image = createExportImage(editor.canvas, scene, options);
    const QColor dark(QString::fromStdString(ThemeColorVariables::dark().at("foreground")));
    // The margin of 4 moves the 20 x 20 square to 4 to 24, so (14, 14) is its middle, while (1, 1)
    // lies in the margin and shows the background.
    EXPECT_EQ(QColor(image.pixel(14, 14)), dark);
    EXPECT_EQ(QColor(image.pixel(1, 1)),
        QColor(QString::fromStdString(ThemeColorVariables::dark().at("background"))));

    // The editor's recording is its own theme again.
    editor.canvas.context->save();
    // Drawn straight onto the editor's canvas, with no margin, so (10, 10) is the middle of the
    // square. Black is the light theme's foreground; white would mean that the export had left its
    // dark table behind.
    scene.draw(editor.canvas);
    editor.canvas.context->restore();
    EXPECT_EQ(QColor(editor.element.image().pixel(10, 10)), QColor("#000000"));
}

TEST(Export, TransparentWithoutBackgroundAndHooksInDocumentUnits)
{
    Editor editor;
    RecordedScene scene = fixtureScene();
    scene.selection = { 0 };
    ExportImageOptions options = optionsWith(2, 4);
    options.fillBackground = false;
    std::vector<std::array<double, 2>> sizes;
    // Both hooks append to the same list, so one export adds two entries. The list is checked
    // before the JPEG export further down adds more.
    options.prerender = [&](Canvas&, double w, double h, const ExportImageOptions&) {
        sizes.push_back({ w, h });
    };
    options.postrender = options.prerender;
    const QImage png = decode(exportImage(editor.canvas, scene, options));
    ASSERT_FALSE(png.isNull());
    // At scale 2 the margin is 8 pixels wide, so (1, 1) lies in it and (100, 50) lies inside the
    // box.
    EXPECT_EQ(qAlpha(png.pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(png.pixel(100, 50)), 255);
    ASSERT_EQ(sizes.size(), 2u);
    // 108 x 58 is the size before scaling; the image itself is 216 x 116. A hook can thus draw in
    // the scene's own units at any scale.
    EXPECT_EQ(sizes[0], (std::array<double, 2> { 108, 58 }));

    // JPEG has no alpha: transparent areas are black.
    options.format = "image/jpeg";
    const QImage jpeg = decode(exportImage(editor.canvas, scene, options));
    EXPECT_LT(qGray(jpeg.pixel(1, 1)), 16);
}

TEST(Export, SelectedShapeKeepsItsContainersTransformAndClip)
{
    Editor editor;
    RecordedScene scene = fixtureScene();
    scene.selection = { 3 };
    // Turned by 30 degrees and moved to (70, 110), the 120 x 60 box would span about 40 to 174
    // across and 110 to 222 down. The clip cuts that to 60 to 160 and 120 to 180.
    const Rect area = *scene.viewport(editor.canvas);
    // Inside the container's clip, even though the rotated box reaches beyond.
    EXPECT_GE(area[0][0], 60 - 1e-9);
    EXPECT_GE(area[0][1], 120 - 1e-9);
    EXPECT_LE(area[1][0], 160 + 1e-9);
    EXPECT_LE(area[1][1], 180 + 1e-9);

    ExportImageOptions options = optionsWith(1, 4);
    options.fillBackground = false;
    const QImage image = createExportImage(editor.canvas, scene, options);
    ASSERT_EQ(image.width(), int(area[1][0] - area[0][0] + 8));
    ASSERT_EQ(image.height(), int(area[1][1] - area[0][1] + 8));
    // Painted where the rotated box is on the page, nothing in the margin.
    const QTransform toPage = QTransform().translate(70, 110).rotate(30);
    // The point (30, 30) of the box lands at about (81, 151) on the page, which is inside the
    // clip. Taking off the area's corner and adding the margin turns it into a pixel position.
    const QPointF inside = toPage.map(QPointF(30, 30));
    EXPECT_EQ(QColor(image.pixel(int(inside.x() - area[0][0] + 4), int(inside.y() - area[0][1] + 4))),
        QColor("#22aa44"));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Checks the outer 3 pixels of the 4-pixel margin and leaves the innermost one out,
            // where a smoothed edge might reach. ASSERT ends the test at the first painted pixel,
            // so a failure does not print one message per pixel.
            if (x < 3 || y < 3 || x >= image.width() - 3 || y >= image.height() - 3) {
                ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
            }
        }
    }
}
