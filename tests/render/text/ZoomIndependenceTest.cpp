// The same document recorded once gives the same line breaks and positions
// whether it is recorded again or replayed at another zoom: measurements come
// from unhinted outlines at one reference size, and painting uses the same.
// Recorded and replayed through the recorder and canvas shapes use.

#include "TestFonts.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasElement.h"
#include "engine/render/Context2D.h"
#include "engine/render/ThemeColorVariables.h"
#include "engine/render/shapes/ShapeRecording.h"
#include "engine/render/text/QtFontMetrics.h"
#include "engine/render/text/RichText.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace brivo::textLayout {
namespace {

Json document()
{
    Json bold = Json::array({ { { "type", "bold" } } });
    Json hand = Json::array({ { { "type", "textStyle" },
        { "attrs", { { "fontFamily", "Tessaline" }, { "fontSize", "17.25px" } } } } });
    auto para = [](const char* align, Json content) {
        return Json { { "type", "paragraph" }, { "attrs", { { "textAlign", align } } },
            { "content", content } };
    };
    auto text = [](const char* t, Json marks = Json()) {
        Json node = { { "type", "text" }, { "text", t } };
        if (!marks.is_null())
            node["marks"] = marks;
        return node;
    };
    return { { "type", "doc" },
        { "content",
            { para("justify",
                  { text("Sketch the outline of a well-known diagram, "), text("then connect", bold),
                      text(" the boxes with arrows that follow every move.", hand) }),
                para("center", { text("Handwritten notes sit beside ", hand), text("crisp labels.") }),
                { { "type", "orderedList" }, { "attrs", { { "start", 7 } } },
                    { "content",
                        { { { "type", "listItem" },
                              { "content", { para("left", { text("first item with several words") }) } } },
                            { { "type", "listItem" },
                                { "content", { para("right", { text("second", hand) }) } } } } } } } } };
}

ShapeTextBox box()
{
    ShapeTextBox b;
    b.text = document();
    b.fontFamily = "Inter";
    b.fontSize = 15.5;
    b.wordWrap = true;
    b.innerLeft = 12.25;
    b.innerTop = 8;
    b.innerWidth = 230;
    b.innerHeight = 300;
    b.vertAlign = "top";
    return b;
}

// A light-themed canvas over its own surface, viewing at a zoom.
struct ZoomedCanvas {
    explicit ZoomedCanvas(double zoom)
        : element(260 * zoom, 220 * zoom)
        , canvas(element)
    {
        canvas.colorVariables = ThemeColorVariables::light();
        canvas.scale = zoom;
    }
    RasterElement element;
    Canvas canvas;
};

// The document recorded as a shape records it: into a recorder bound to the canvas.
std::unique_ptr<ShapeRecording> record(Canvas& canvas)
{
    auto recording = std::make_unique<ShapeRecording>();
    recording->memo.setCanvas(&canvas);
    recording->renderText(box());
    return recording;
}

std::vector<op::FillText> textsOf(const ShapeRecording& recording)
{
    std::vector<op::FillText> out;
    for (const DrawOp& o : recording.memo.ops)
        if (const auto* t = std::get_if<op::FillText>(&o))
            out.push_back(*t);
    return out;
}

// Replays the recording under the canvas's view transform on a white surface.
QImage replay(const ShapeRecording& recording, ZoomedCanvas& target)
{
    Context2D& ctx = *target.canvas.context;
    ctx.save();
    ctx.setFillStyle("#ffffff");
    ctx.fillRect(0, 0, target.element.width(), target.element.height());
    target.canvas.globalTransform();
    recording.memo.draw(target.canvas);
    ctx.restore();
    return target.element.image();
}

// Leftmost and rightmost inked column, in document units, of the band just above a baseline.
std::pair<double, double> inkColumns(const QImage& image, double zoom, double baseline, double bandHeight)
{
    // The same whole document rows at every zoom, down to just below the baseline.
    int top = int(std::floor(baseline - bandHeight) * zoom), bottom = int((std::ceil(baseline) + 1) * zoom);
    int left = image.width(), right = -1;
    for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 192) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return { left / zoom, (right + 1) / zoom };
}

class ZoomIndependence : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GT(testing::loadTestFonts(), 0); }
};

TEST_F(ZoomIndependence, RecordingIsTheSameAtEveryZoom)
{
    ZoomedCanvas one(1), two(2);
    const auto first = record(one.canvas);
    // Painting at another zoom in between must not change what is measured.
    replay(*first, two);
    const auto second = record(two.canvas);
    const std::vector<op::FillText> a = textsOf(*first), b = textsOf(*second);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 10u);
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].text, b[i].text);
        EXPECT_EQ(a[i].font, b[i].font);
        EXPECT_DOUBLE_EQ(a[i].x, b[i].x) << a[i].text;
        EXPECT_DOUBLE_EQ(a[i].y, b[i].y) << a[i].text;
    }
    // Both faces took part.
    EXPECT_TRUE(std::any_of(
        a.begin(), a.end(), [](auto& t) { return t.font.str().find("Tessaline") != std::string::npos; }));
    EXPECT_TRUE(std::any_of(
        a.begin(), a.end(), [](auto& t) { return t.font.str().find("Inter") != std::string::npos; }));
}

TEST_F(ZoomIndependence, ReplayAtZoomTwoPutsTheInkWhereTheLayoutSaid)
{
    ZoomedCanvas one(1), two(2);
    const auto recording = record(one.canvas);
    const QImage imageOne = replay(*recording, one), imageTwo = replay(*recording, two);
    // One entry per baseline: where the layout says the line's ink starts and ends.
    std::map<double, std::pair<double, double>> lines;
    for (const op::FillText& t : textsOf(*recording)) {
        double end = t.x + measureAtReferenceSize(t.font, trimWhiteSpaceEnd(t.text)).width;
        auto [it, added] = lines.try_emplace(t.y, t.x, end);
        if (!added)
            it->second = { std::min(it->second.first, t.x), std::max(it->second.second, end) };
    }
    ASSERT_GE(lines.size(), 5u);
    for (const auto& [baseline, extent] : lines) {
        auto [left1, right1] = inkColumns(imageOne, 1, baseline, 7);
        auto [left2, right2] = inkColumns(imageTwo, 2, baseline, 7);
        // The same ink at both zooms, to within a pixel of zoom 1.
        EXPECT_NEAR(left2, left1, 1.0) << "baseline " << baseline;
        EXPECT_NEAR(right2, right1, 1.0) << "baseline " << baseline;
        // And where the measured advances put it (side bearings aside).
        EXPECT_NEAR(left2, extent.first, 2.0) << "baseline " << baseline;
        EXPECT_NEAR(right2, extent.second, 2.0) << "baseline " << baseline;
    }
}

} // namespace
} // namespace brivo::textLayout
