// The same document recorded once gives the same line breaks and positions
// whether it is recorded again or replayed at another zoom: measurements come
// from unhinted outlines at one reference size, and painting uses the same.

#include "FakeTextRecorder.h"
#include "TestFonts.h"
#include "engine/render/text/QtFontMetrics.h"
#include "engine/render/text/RichText.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace brivo::textLayout {
namespace {

using testing::FakeTextRecorder;
using testing::TextOp;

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

TextShape shape()
{
    TextShape s;
    s.text = document();
    s.fontFamily = "Inter";
    s.fontSize = 15.5;
    s.wordWrap = true;
    s.innerLeft = 12.25;
    s.innerTop = 8;
    s.innerWidth = 230;
    s.innerHeight = 300;
    s.vertAlign = "top";
    return s;
}

std::vector<TextOp> record()
{
    FakeTextRecorder recorder(std::make_unique<QtFontMetrics>());
    renderTextShape(recorder, shape());
    return recorder.texts();
}

// Paints the recorded texts as the painting context does: the font at its
// reference size under a scale.
QImage replay(const std::vector<TextOp>& ops, double zoom)
{
    QImage image(int(260 * zoom), int(220 * zoom), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(zoom, zoom);
    painter.setPen(Qt::black);
    for (const TextOp& op : ops) {
        std::optional<ScaledFont> font = fontFromCss(op.font);
        if (!font)
            continue;
        painter.save();
        painter.translate(op.x, op.y);
        painter.scale(font->scale, font->scale);
        painter.setFont(font->font);
        painter.drawText(QPointF(0, 0), QString::fromStdString(op.text));
        painter.restore();
    }
    return image;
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

TEST_F(ZoomIndependence, RecordingIsTheSameEveryTime)
{
    std::vector<TextOp> first = record();
    // Painting at another zoom in between must not change what is measured.
    replay(first, 2);
    std::vector<TextOp> second = record();
    ASSERT_EQ(first.size(), second.size());
    ASSERT_GT(first.size(), 10u);
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].text, second[i].text);
        EXPECT_DOUBLE_EQ(first[i].x, second[i].x) << first[i].text;
        EXPECT_DOUBLE_EQ(first[i].y, second[i].y) << first[i].text;
    }
}

TEST_F(ZoomIndependence, ReplayAtZoomTwoPutsTheInkWhereTheLayoutSaid)
{
    std::vector<TextOp> ops = record();
    QImage one = replay(ops, 1), two = replay(ops, 2);
    QtFontMetrics metrics;
    // One entry per baseline: where the layout says the line's ink starts and ends.
    std::map<double, std::pair<double, double>> lines;
    for (const TextOp& op : ops) {
        metrics.setFont(op.font);
        double end = op.x + metrics.textMetric(trimWhiteSpaceEnd(op.text)).width;
        auto [it, added] = lines.try_emplace(op.y, op.x, end);
        if (!added)
            it->second = { std::min(it->second.first, op.x), std::max(it->second.second, end) };
    }
    ASSERT_GE(lines.size(), 5u);
    for (const auto& [baseline, extent] : lines) {
        auto [left1, right1] = inkColumns(one, 1, baseline, 7);
        auto [left2, right2] = inkColumns(two, 2, baseline, 7);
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
