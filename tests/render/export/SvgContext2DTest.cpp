#include "engine/render/export/SvgContext2D.h"

#include "SvgTestHelpers.h"
#include "engine/render/QPainterContext2D.h"

#include <QXmlStreamReader>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace brivo;
using namespace brivo::test;

namespace {

constexpr int W = 240;
constexpr int H = 180;

// Figures with no clips and no text: those the Qt SVG renderer draws as a
// canvas does, so the two backends can be compared pixel by pixel.
void figures(Context2D& c)
{
    c.setFillStyle("#3366cc");
    c.fillRect(10, 10, 60, 40);

    c.setStrokeStyle("#cc3333");
    c.setLineWidth(6);
    c.setLineDash({ 12, 6 });
    c.beginPath();
    c.moveTo(10, 80);
    c.lineTo(120, 80);
    c.lineTo(120, 130);
    c.stroke();
    c.setLineDash({});

    c.save();
    c.translate(180, 50);
    c.rotate(M_PI / 6);
    c.scale(1.5, 1.5);
    c.setFillStyle("rgba(20, 160, 60, 0.5)");
    c.fillRect(-15, -15, 30, 30);
    c.setStrokeStyle("#000000");
    c.setLineWidth(2);
    c.strokeRect(-15, -15, 30, 30);
    c.restore();

    c.setGlobalAlpha(0.6);
    c.setFillStyle("#aa22aa");
    c.beginPath();
    c.arc(180, 130, 30, 0, M_PI * 1.5);
    c.closePath();
    c.fill();
    c.setGlobalAlpha(1);

    c.save();
    c.translate(20, 140);
    c.setFillStyle("#ff8800");
    c.fill(Path2D("M0 0 C20 -30 40 30 60 0 L60 30 L0 30 Z"));
    c.restore();

    c.setStrokeStyle("#225588");
    c.setLineWidth(4);
    c.setLineCap("round");
    c.setLineJoin("round");
    c.beginPath();
    c.moveTo(140, 160);
    c.quadraticCurveTo(170, 100, 230, 170);
    c.stroke();
}

QImage rasterOf(const std::function<void(Context2D&)>& draw)
{
    QImage image(W, H, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainterContext2D ctx(image);
    draw(ctx);
    ctx.end();
    return image;
}

std::string svgOf(const std::function<void(Context2D&)>& draw, const std::string& css = "")
{
    SvgContext2D svg(W, H);
    svg.setStyleSheet(css);
    draw(svg);
    return svg.toSvg();
}

} // namespace

TEST(SvgContext2D, RendersLikeTheRasterBackend)
{
    const QImage raster = rasterOf(figures);
    const std::string svg = svgOf(figures);
    ASSERT_EQ(xmlError(svg), "");
    const QImage vector = renderSvg(svg, QSize(W, H));
    ASSERT_FALSE(vector.isNull());
    EXPECT_GT(paintedCount(raster), 4000);
    EXPECT_LT(differingShare(raster, vector), 0.01);
    // Fills and strokes keep their layering order.
    EXPECT_NE(svg.find("paint-order=\"stroke fill markers\""), std::string::npos);
    EXPECT_NE(svg.find("paint-order=\"fill stroke markers\""), std::string::npos);
    EXPECT_NE(svg.find("stroke-dasharray=\"12 6\""), std::string::npos);
}

TEST(SvgContext2D, KeepsPathDataAndWritesTheTransform)
{
    const std::string svg = svgOf([](Context2D& c) {
        c.translate(5, 7);
        c.scale(2, 2);
        c.fill(Path2D("M0 0 L10 0 L10 10 Z"));
    });
    EXPECT_NE(svg.find("d=\"M0 0 L10 0 L10 10 Z\" transform=\"matrix(2 0 0 2 5 7)\""), std::string::npos)
        << svg;
}

TEST(SvgContext2D, EscapesTextSoItStaysText)
{
    const std::vector<std::string> cases
        = { "a < b && c > d", "say \"hi\" & 'bye'", "]]> <![CDATA[ x ]]>", "</text><script>alert(1)</script>",
              "tab\there\x01\x02 ctl", "bad \xff\xfe utf8", "emoji \xf0\x9f\x98\x80" };
    for (const std::string& text : cases) {
        const std::string svg = svgOf([&](Context2D& c) {
            c.setFont("20px \"Fam'ily\", sans-serif");
            c.fillText(text, 10, 40);
        });
        ASSERT_EQ(xmlError(svg), "") << text;
        EXPECT_EQ(svg.find("<script"), std::string::npos);
        const std::vector<std::string> texts = textsOf(svg, "text");
        ASSERT_EQ(texts.size(), 1u) << text;
        // What XML cannot hold is dropped or replaced, the rest is kept.
        QString expected;
        for (QChar ch : QString::fromUtf8(text.data(), qsizetype(text.size())))
            if (ch.unicode() >= 0x20 || ch == '\t')
                expected += ch;
        EXPECT_EQ(texts[0], expected.toStdString()) << text;
    }
}

TEST(SvgContext2D, TextIsVisibleInTheRendering)
{
    const std::string svg = svgOf([](Context2D& c) {
        c.setFont("40px sans-serif");
        c.setFillStyle("#000000");
        c.fillText("<&\"']]>", 10, 80);
    });
    ASSERT_EQ(xmlError(svg), "");
    EXPECT_GT(paintedCount(renderSvg(svg, QSize(W, H))), 100);
}

TEST(SvgContext2D, StyleSheetGoesIntoTheFirstDefs)
{
    const std::string css = "@font-face { font-family: 'Inter'; src: url('https://x/Inter.ttf?a=1&b=2'); }\n"
                            "/* </style><script>x</script> ]]> */";
    const std::string svg = svgOf([](Context2D& c) { c.fillRect(0, 0, 10, 10); }, css);
    ASSERT_EQ(xmlError(svg), "");
    QXmlStreamReader reader(QByteArray::fromStdString(svg));
    ASSERT_TRUE(reader.readNextStartElement()); // svg
    ASSERT_TRUE(reader.readNextStartElement());
    EXPECT_EQ(reader.name(), QString("defs"));
    ASSERT_TRUE(reader.readNextStartElement());
    EXPECT_EQ(reader.name(), QString("style"));
    EXPECT_EQ(reader.attributes().value("type"), QString("text/css"));
    EXPECT_EQ(reader.readElementText().toStdString(), css);

    EXPECT_EQ(svgOf([](Context2D& c) { c.fillRect(0, 0, 10, 10); }).find("<style"), std::string::npos);
}

TEST(SvgContext2D, ClipsNestWithSaveAndRestore)
{
    const std::string svg = svgOf([](Context2D& c) {
        c.save();
        c.beginPath();
        c.rect(0, 0, 50, 50);
        c.clip();
        c.save();
        c.beginPath();
        c.rect(10, 10, 20, 20);
        c.clip();
        c.fillRect(0, 0, 100, 100);
        c.restore();
        c.fillRect(0, 0, 100, 100);
        c.restore();
        c.fillRect(60, 60, 10, 10);
        // Left open: the document still closes every group.
        c.save();
        c.beginPath();
        c.rect(0, 0, 5, 5);
        c.clip();
        c.fillRect(0, 0, 5, 5);
    });
    ASSERT_EQ(xmlError(svg), "");
    int clips = 0, groups = 0;
    for (size_t at = 0; (at = svg.find("<clipPath", at)) != std::string::npos; ++at)
        ++clips;
    for (size_t at = 0; (at = svg.find("<g clip-path=", at)) != std::string::npos; ++at)
        ++groups;
    EXPECT_EQ(clips, 3);
    EXPECT_EQ(groups, 3);
    // The unclipped rectangle comes after both groups closed.
    size_t last = svg.find("M60 60");
    ASSERT_NE(last, std::string::npos);
    std::string before = svg.substr(0, last);
    size_t closes = 0;
    for (size_t at = 0; (at = before.find("</g>", at)) != std::string::npos; ++at)
        ++closes;
    EXPECT_EQ(closes, 2u);
}

TEST(SvgContext2D, ImagesBecomeDataAddresses)
{
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor("#00ff00"));
    const std::string svg = svgOf([&](Context2D& c) { c.drawImage(image, 20, 20, 100, 100); });
    ASSERT_EQ(xmlError(svg), "");
    EXPECT_NE(svg.find("xlink:href=\"data:image/png;base64,"), std::string::npos);
    const QImage rendered = renderSvg(svg, QSize(W, H));
    EXPECT_EQ(QColor(rendered.pixel(70, 70)), QColor("#00ff00"));
    EXPECT_EQ(qAlpha(rendered.pixel(5, 5)), 0);
}

TEST(SvgContext2D, EscapeTable)
{
    struct Case {
        std::string in, out;
    } cases[] = {
        { "plain", "plain" },
        { "&<>\"'", "&#38;&#60;&#62;&#34;&#39;" },
        { "]]>", "]]&#62;" },
        { std::string("a\0b", 3), "ab" },
        { "\xc3\xa9", "\xc3\xa9" },
        { "\xff", "\xef\xbf\xbd" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(escapeXml(c.in), c.out) << c.in;
}
