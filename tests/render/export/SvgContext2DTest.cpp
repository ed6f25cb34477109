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

// Arcs as the canvas draws them, on both backends: a sweep of a turn or more
// either way is the whole circle, and so is going the other way round from
// start to end by a whole number of turns; an arc of radius 0 is its centre,
// joined to the path by a line.
TEST(SvgContext2D, ArcsDrawAsTheCanvasDrawsThem)
{
    constexpr double pi = M_PI;
    // Where the ring of radius 30 about (60, 60) is painted: right, bottom,
    // left, top (clockwise on screen from angle 0).
    const struct {
        double start, end;
        bool counterclockwise;
        const char* ring;
    } arcs[] = {
        { 0, 2 * pi, false, "RBLT" },
        { 0, 2 * pi, true, "RBLT" }, // the usual circle
        { 2 * pi, 0, false, "RBLT" },
        { 2 * pi, 0, true, "RBLT" },
        { 1, 1 + 2 * pi, true, "RBLT" },
        { 0, 4 * pi, true, "RBLT" },
        { -pi, 3 * pi, false, "RBLT" }, // more than a turn
        { pi / 4, -3 * pi, true, "RBLT" },
        { pi / 4, pi / 4 + 5 * pi, true, "R..T" }, // half a turn back from 45 degrees
        { 5 * pi / 4, pi / 4, false, "R..T" },
        { pi / 4, 3 * pi / 4, false, ".B.." },
        { pi / 4, 3 * pi / 4, true, "R.LT" },
        { 1, 1, false, "...." },
        { 1, 1, true, "...." },
    };
    const QPoint ring[] = { { 90, 60 }, { 60, 90 }, { 30, 60 }, { 60, 30 } };
    const auto ringOf = [&](const QImage& image) {
        std::string out;
        for (int i = 0; i < 4; ++i)
            out += qAlpha(image.pixel(ring[i])) > 127 ? "RBLT"[i] : '.';
        return out;
    };
    for (const auto& a : arcs) {
        const auto draw = [&](Context2D& c) {
            c.setLineWidth(4);
            c.beginPath();
            c.arc(60, 60, 30, a.start, a.end, a.counterclockwise);
            c.stroke();
        };
        SCOPED_TRACE(
            ::testing::Message() << a.start << " to " << a.end << (a.counterclockwise ? " back" : ""));
        EXPECT_EQ(ringOf(rasterOf(draw)), a.ring);
        EXPECT_EQ(ringOf(renderSvg(svgOf(draw), QSize(W, H))), a.ring);
    }

    // Radius 0: a line from the path's last point to the centre, or the
    // first point of a subpath.
    const std::function<void(Context2D&)> points[] = {
        [](Context2D& c) {
            c.moveTo(10, 60);
            c.arc(110, 60, 0, 0, 1);
        },
        [](Context2D& c) {
            c.arc(10, 60, 0, 0, 2 * M_PI, true);
            c.lineTo(110, 60);
        },
        [](Context2D& c) {
            c.arc(10, 60, 0, 0, 1);
            c.arc(110, 60, 0, 1, 0, true);
        },
    };
    for (const auto& figure : points) {
        const auto draw = [&](Context2D& c) {
            c.setLineWidth(4);
            c.beginPath();
            figure(c);
            c.stroke();
        };
        for (const QImage& image : { rasterOf(draw), renderSvg(svgOf(draw), QSize(W, H)) }) {
            EXPECT_GT(qAlpha(image.pixel(60, 60)), 127);
            EXPECT_EQ(qAlpha(image.pixel(60, 66)), 0);
        }
    }
}

// Only closePath (or Z) closes a subpath: one whose last point meets its
// first is open and gets two caps, with no join where it meets.
TEST(SvgContext2D, OnlyClosePathClosesASubpath)
{
    const auto triangle = [](Context2D& c) {
        c.moveTo(20, 20);
        c.lineTo(80, 20);
        c.lineTo(50, 70);
    };
    const struct {
        const char* name;
        std::function<void(Context2D&)> figure;
        bool closed;
        const char* d; // as written, when not the path object's own text
    } figures[] = {
        { "open, back at its start",
            [&](Context2D& c) {
                triangle(c);
                c.lineTo(20, 20);
            },
            false, "M20 20L80 20L50 70L20 20" },
        { "closed",
            [&](Context2D& c) {
                triangle(c);
                c.closePath();
            },
            true, "M20 20L80 20L50 70ZM20 20" },
        { "back at its start, then closed",
            [&](Context2D& c) {
                triangle(c);
                c.lineTo(20, 20);
                c.closePath();
            },
            true, "M20 20L80 20L50 70ZM20 20" },
        // The first subpath, a line down and back, closes without a miter
        // above (20, 20); the lines after it start a subpath of their own.
        { "closed, then open from the same start",
            [&](Context2D& c) {
                c.moveTo(150, 150);
                c.closePath();
                c.closePath();
                c.moveTo(20, 20);
                c.lineTo(20, 60);
                c.closePath();
                c.lineTo(80, 20);
                c.lineTo(50, 70);
                c.lineTo(20, 20);
            },
            false, "M20 20L20 60ZM20 20L80 20L50 70L20 20" },
        { "open on a curve back at its start",
            [&](Context2D& c) {
                triangle(c);
                c.bezierCurveTo(40, 50, 30, 30, 20, 20);
            },
            false, "M20 20L80 20L50 70C40 50 30 30 20 20" },
        { "closed on a curve",
            [&](Context2D& c) {
                triangle(c);
                c.bezierCurveTo(40, 50, 30, 30, 20, 20);
                c.closePath();
            },
            true, "M20 20L80 20L50 70C40 50 30 30 20 20ZM20 20" },
        { "open path object", [](Context2D& c) { c.stroke(Path2D("M20 20 L80 20 L50 70 L20 20")); }, false,
            nullptr },
        { "closed path object", [](Context2D& c) { c.stroke(Path2D("M20 20 L80 20 L50 70 Z")); }, true,
            nullptr },
        { "path object closed, then open from its start",
            [](Context2D& c) { c.stroke(Path2D("M150 150 Z Z M20 20 V60 Z L80 20 L50 70 L20 20")); }, false,
            nullptr },
    };
    for (const auto& f : figures) {
        SCOPED_TRACE(f.name);
        const auto draw = [&](Context2D& c) {
            c.setLineWidth(10);
            c.beginPath();
            f.figure(c);
            if (f.d)
                c.stroke();
        };
        // The miter tip of a join at (20, 20) reaches up and to the left of it.
        const QImage raster = rasterOf(draw);
        EXPECT_EQ(qAlpha(raster.pixel(14, 17)) > 127, f.closed);
        EXPECT_GT(qAlpha(raster.pixel(30, 20)), 127);
        if (f.d) {
            EXPECT_NE(svgOf(draw).find(std::string("d=\"") + f.d + "\""), std::string::npos) << svgOf(draw);
        }
    }
    // Round caps cover what a round join covers: the same pixels either way.
    const auto round = [&](bool closed) {
        return rasterOf([&](Context2D& c) {
            c.setLineWidth(10);
            c.setLineCap("round");
            c.setLineJoin("round");
            triangle(c);
            if (closed)
                c.closePath();
            else
                c.lineTo(20, 20);
            c.stroke();
        });
    };
    EXPECT_EQ(round(false), round(true));
}

// Generic families typed in any case are written as the generic names, which
// a viewer reads as such; other families are quoted.
TEST(SvgContext2D, WritesGenericFamiliesUnquoted)
{
    const struct {
        const char* font;
        const char* families;
    } fonts[] = {
        { "12px SERIF", "serif" },
        { "12px Sans-Serif, Inter", "sans-serif, &#39;Inter&#39;" },
        { "12px 'Serif', ui-MONOSPACE", "&#39;Serif&#39;, ui-monospace" },
    };
    for (const auto& f : fonts) {
        const std::string svg = svgOf([&](Context2D& c) {
            c.setFont(f.font);
            c.fillText("a", 10, 20);
        });
        EXPECT_NE(svg.find(std::string("font-family=\"") + f.families + "\""), std::string::npos) << svg;
    }
}
