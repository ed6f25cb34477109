/*
 * Exports the fixture page, or chosen shapes of it, and checks the decoded pixels, sizes and
 * markup against numbers worked out from the fixture. A test builds a PageFixture, wraps its page
 * in a PageScene and passes that with the editor's canvas to the raster or SVG export. The options
 * take the scale and then the margin, so an image measures (area + 2 * margin) * scale pixels. To
 * sample a document point, a test must give colorAt the viewport of the same scene and the margin
 * and scale of that export.
 */
#include "ExportFixture.h"
#include "PageFixture.h"
#include "SvgTestHelpers.h"
#include "engine/model/Geometry.h"
#include "engine/render/Context2D.h"
#include "engine/render/export/Export.h"
#include "engine/render/export/PageScene.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace brivo;
using namespace brivo::test;

namespace {

const std::string FONT_CSS
    = "@font-face { font-family: 'Inter'; src: url('https://fonts.example/Inter.ttf'); }";

// The colour at a document point of an export of the given area and margin.
QColor colorAt(const QImage& image, const Rect& area, double margin, double scale, Point p)
{
    // With an area starting at (300, 100), margin 4 and scale 2, the point (330, 120) is pixel
    // (68, 48). fromRgba keeps the alpha, which the plain QColor constructor would drop, and the
    // transparency checks read it.
    return QColor::fromRgba(
        image.pixel(int((p[0] - area[0][0] + margin) * scale), int((p[1] - area[0][1] + margin) * scale)));
}

// Counts pixels that are both mostly opaque and dark. Without the alpha test a fully transparent
// pixel would count too, since its gray value is 0. The region must lie inside the image.
long long darkPixels(const QImage& image, QRect region)
{
    long long n = 0;
    // QRect's bottom and right are the last row and column inside it, hence <= in both loops.
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            n += qAlpha(image.pixel(x, y)) > 127 && qGray(image.pixel(x, y)) < 100;
    return n;
}

} // namespace

TEST(PageExport, EveryFormatDecodesToTheComputedSize)
{
    PageFixture f;
    const Rect area = f.page->getViewport();
    // Rules out a nearly empty page, for which the size checks below would prove little.
    ASSERT_GT(geometry::width(area), 300);
    for (const char* format : { "image/png", "image/jpeg", "image/webp" }) {
        ASSERT_TRUE(canEncode(format)) << format;
        for (double scale : { 1.0, 2.0 }) {
            PageScene page(*f.page);
            // The margin of 4 lies on both sides, so it adds 8 document units before the scale is
            // applied.
            const QImage all = decode(exportImage(f.canvas, page, optionsWith(scale, 4, format)));
            EXPECT_EQ(all.width(), int((geometry::width(area) + 8) * scale)) << format << scale;
            EXPECT_EQ(all.height(), int((geometry::height(area) + 8) * scale)) << format << scale;
            // The box is 100 x 50 with a stroke of 2 around it.
            PageScene box(*f.page, { f.shape("box") });
            // The stroke reaches 1 beyond the box on each side: 102 x 52, and with the margins 110
            // x 60, which scale 2 makes 220 x 120.
            const QImage one = decode(exportImage(f.canvas, box, optionsWith(scale, 4, format)));
            EXPECT_EQ(one.size(), QSize(int(110 * scale), int(60 * scale))) << format << scale;
        }
    }
}

TEST(PageExport, SvgRendersLikeThePngAndHoldsTheFontRules)
{
    PageFixture f;
    // Qt's SVG renderer draws no clip paths: the frame is compared apart.
    std::vector<ShapePtr> unclipped;
    for (const char* name : { "box", "ellipse", "label", "group", "line", "freehand", "mirror" })
        unclipped.push_back(f.shape(name));
    for (double scale : { 1.0, 2.0 }) {
        PageScene scene(*f.page, unclipped);
        const ExportImageOptions options = optionsWith(scale, 4);
        // Both exports take the same scene and options, so any difference comes from the backend
        // alone.
        const QImage png = decode(exportImage(f.canvas, scene, options));
        const std::string svg = exportSvg(f.canvas, scene, options, FONT_CSS);
        ASSERT_EQ(xmlError(svg), "") << svg.substr(0, 2000);
        EXPECT_EQ(textsOf(svg, "style"), std::vector<std::string> { FONT_CSS });
        // Rendered at the PNG's size, so that the two images can be compared pixel by pixel.
        const QImage rendered = renderSvg(svg, png.size());
        // With the variable set, both images are written to the build directory, with the scale in
        // their names, to be compared by eye.
        if (qEnvironmentVariableIsSet("BRIVO_EXPORT_DUMP")) {
            png.save(QStringLiteral(QT_TESTCASE_BUILDDIR "/page_png_%1.png").arg(scale));
            rendered.save(QStringLiteral(QT_TESTCASE_BUILDDIR "/page_svg_%1.png").arg(scale));
        }
        // Two renderers need not agree on edge pixels, so a share below 2 percent is accepted.
        EXPECT_LT(differingShare(png, rendered), 0.02) << scale;
    }

    PageScene page(*f.page);
    // No CSS is passed here, so no style element may appear. The whole page includes the frame,
    // which needs a clip path.
    const std::string whole = exportSvg(f.canvas, page, optionsWith(1, 4));
    ASSERT_EQ(xmlError(whole), "");
    EXPECT_EQ(whole.find("<style"), std::string::npos);
    EXPECT_NE(whole.find("<clipPath"), std::string::npos);
}

TEST(PageExport, MarkupInTextStaysText)
{
    // The same characters in a rich text run and in a frame's title.
    const std::string tricky = "A<&\"']]>B";
    std::string text = readFixtureText("export-page.json");
    const std::string frameName = "\"name\": \"Frame\"";
    // The new name has no quotes or backslashes, so it is valid inside the JSON string as it
    // stands. If the fixture no longer held the old name, find would give npos and replace would
    // throw.
    text.replace(text.find(frameName), frameName.size(), "\"name\": \"F</text><script>x</script>\"");
    PageFixture f(text);
    PageScene scene(*f.page, { f.shape("label"), f.shape("frame") });
    const Rect area = *scene.viewport(f.canvas);
    const std::string svg = exportSvg(f.canvas, scene, optionsWith(1, 4));
    ASSERT_EQ(xmlError(svg), "") << svg;
    const std::vector<std::string> texts = textsOf(svg, "text");
    // A match in the parsed text means the characters survived escaping and reading back; the
    // search for a raw "<script" below shows they never became an element.
    EXPECT_NE(std::find(texts.begin(), texts.end(), tricky), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "F</text><script>x</script>"), texts.end());
    EXPECT_EQ(svg.find("<script"), std::string::npos);

    // Both the raster and the SVG show the label's glyphs in its box.
    const QImage png = createExportImage(f.canvas, scene, optionsWith(1, 4));
    const QImage rendered = renderSvg(svg, png.size());
    const Rect label = f.shape("label")->getBoundingRect();
    // At scale 1 a document point is moved by the area's corner and the margin only, which gives
    // the label's place in both images.
    const QRect box(int(label[0][0] - area[0][0] + 4), int(label[0][1] - area[0][1] + 4), 150, 35);
    EXPECT_GT(darkPixels(png, box), 100);
    EXPECT_GT(darkPixels(rendered, box), 100);
}

TEST(PageExport, EmptyPageAndEmptySelection)
{
    PageFixture f;
    auto empty = std::make_shared<Page>();
    PageScene nothing(*empty);
    // An empty page has no area, so only the margins remain: (0 + 2 * 4) * 2 = 16 pixels each way.
    const QImage image = decode(exportImage(f.canvas, nothing, optionsWith(2, 4)));
    ASSERT_EQ(image.size(), QSize(16, 16));
    EXPECT_EQ(QColor(image.pixel(8, 8)), QColor("#ffffff"));
    EXPECT_EQ(xmlError(exportSvg(f.canvas, nothing, optionsWith(1, 4))), "");
    // Without a margin the image would be 0 x 0, and the export then gives an empty result.
    EXPECT_FALSE(exportImage(f.canvas, nothing, optionsWith(1, 0)));

    // No shapes, or only shapes of another page, export the whole page.
    PageScene all(*f.page);
    PageScene none(*f.page, {});
    // A newly made Shape is not on the page, so it drops out and leaves the selection as empty as
    // the one above.
    PageScene foreign(*f.page, { std::make_shared<Shape>() });
    const QSize size = createExportImage(f.canvas, all, optionsWith(1, 4)).size();
    EXPECT_EQ(createExportImage(f.canvas, none, optionsWith(1, 4)).size(), size);
    EXPECT_EQ(createExportImage(f.canvas, foreign, optionsWith(1, 4)).size(), size);
}

TEST(PageExport, NestedSelectionAppearsAsOnThePage)
{
    PageFixture f;
    ExportImageOptions options = optionsWith(2, 4);
    // Without the background, places where no shape paints keep alpha 0, which the checks below
    // rely on.
    options.fillBackground = false;
    PageScene page(*f.page);
    const Rect pageArea = *page.viewport(f.canvas);
    const QImage whole = createExportImage(f.canvas, page, options);
    if (qEnvironmentVariableIsSet("BRIVO_EXPORT_DUMP"))
        whole.save(QStringLiteral(QT_TESTCASE_BUILDDIR "/page_whole.png"));

    // Inside the rotated group: rotated with it, in its rotated area.
    const ShapePtr inner = f.shape("inner");
    PageScene rotated(*f.page, { inner });
    const Rect innerArea = *rotated.viewport(f.canvas);
    // The bounds of a 120 x 60 rectangle turned by 30 degrees are w * cos + h * sin wide, about
    // 103.9 + 30 = 133.9.
    EXPECT_NEAR(geometry::width(innerArea), 120 * std::cos(M_PI / 6) + 60 * std::sin(M_PI / 6), 1);
    const QImage image = createExportImage(f.canvas, rotated, options);
    ASSERT_EQ(image.width(), int((geometry::width(innerArea) + 8) * 2));
    const Point centre = inner->getCenter();
    // A corner of the unrotated rectangle lies outside the rotated one.
    const Point corner { inner->left + 3, inner->top + 3 };
    // The same document points are read from the selection's image and from the whole page's, each
    // with its own area, so the two exports must agree.
    EXPECT_EQ(colorAt(image, innerArea, 4, 2, centre), QColor("#22aa44"));
    EXPECT_EQ(colorAt(whole, pageArea, 4, 2, centre), QColor("#22aa44"));
    EXPECT_EQ(colorAt(image, innerArea, 4, 2, corner).alpha(), 0);
    EXPECT_EQ(colorAt(whole, pageArea, 4, 2, corner).alpha(), 0);

    // Inside the frame: clipped to it, and sized to the visible part.
    PageScene clipped(*f.page, { f.shape("clipped") });
    const Rect clipArea = *clipped.viewport(f.canvas);
    EXPECT_EQ(clipArea, (Rect { Point { 300, 100 }, Point { 360, 140 } }));
    const QImage part = createExportImage(f.canvas, clipped, options);
    // The visible part is 60 x 40, so the image is (60 + 8) * 2 by (40 + 8) * 2.
    ASSERT_EQ(part.size(), QSize(136, 96));
    EXPECT_EQ(colorAt(part, clipArea, 4, 2, { 330, 120 }), QColor("#aa22aa"));
    // x = 362 is past the clip edge at 360 but within the margin, which ends at 364, so the pixel
    // exists and must be unpainted.
    EXPECT_EQ(colorAt(part, clipArea, 4, 2, { 362, 120 }).alpha(), 0);
    EXPECT_EQ(colorAt(whole, pageArea, 4, 2, { 362, 120 }).alpha(), 0);
}

TEST(PageExport, DarkExportLeavesTheEditorsThemeRecorded)
{
    PageFixture f;
    PageScene scene(*f.page, { f.shape("box") });
    ExportImageOptions options = optionsWith(1, 4);
    options.dark = true;
    const QImage image = createExportImage(f.canvas, scene, options);
    // The expected colour is looked up in the dark theme itself, so the test follows a change of
    // palette.
    const QColor dark(QString::fromStdString(ThemeColorVariables::dark().at("foreground")));
    // The box's top stroke, at y = 20, is 5 px below the image's top.
    EXPECT_EQ(QColor(image.pixel(50, 5)), dark);

    // Drawn on the editor afterwards, the stroke has the light theme again.
    f.canvas.context->save();
    scene.draw(f.canvas);
    f.canvas.context->restore();
    // The element is read at plain document coordinates, with no margin or area offset. A dark
    // theme left behind in the recording would show here.
    EXPECT_EQ(QColor(f.element.image().pixel(60, 20)), QColor("#000000"));
}

TEST(PageExport, ChildOfARotatedMirrorIsDrawnAsThePageDrawsIt)
{
    // A mirror draws its children without its own rotation.
    std::string text = readFixtureText("export-page.json");
    const std::string subject = "\"subject\": \"" + fixtureId("box") + "\"";
    // Puts the extra fields right after the mirror's subject, which turns it by 90 degrees and
    // gives it a child of its own.
    text.replace(text.find(subject), subject.size(),
        subject + ", \"rotate\": 90, \"children\": [{\"id\": \"" + fixtureId("mirrored")
            + "\", \"type\": \"Rectangle\", \"parent\": \"" + fixtureId("mirror")
            + "\", \"left\": 300, \"top\": 200, \"width\": 20, \"height\": 10, \"strokeWidth\": 0, "
              "\"fillColor\": \"#ff8800\"}]");
    PageFixture f(text);
    // Stops here if the added JSON did not yield a shape, before a null one is selected.
    ASSERT_TRUE(f.shape("mirrored"));
    // For an unrotated child at (300, 200) the margin of 40 puts the sample (305, 205) at pixel
    // (45, 45), with room on every side.
    ExportImageOptions options = optionsWith(1, 40);
    options.fillBackground = false;
    PageScene page(*f.page);
    PageScene child(*f.page, { f.shape("mirrored") });
    const QImage whole = createExportImage(f.canvas, page, options);
    const QImage alone = createExportImage(f.canvas, child, options);
    const Rect pageArea = *page.viewport(f.canvas), childArea = *child.viewport(f.canvas);
    EXPECT_EQ(colorAt(whole, pageArea, 40, 1, { 305, 205 }), QColor("#ff8800"));
    EXPECT_EQ(colorAt(alone, childArea, 40, 1, { 305, 205 }), QColor("#ff8800"));
}
