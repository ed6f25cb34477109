#include "engine/model/Store.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Mirror.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"
#include "engine/render/Canvas.h"
#include "engine/render/QPainterContext2D.h"
#include "engine/render/shapes/CanvasShapeTarget.h"
#include "engine/render/shapes/ShapeRecording.h"

#include <QBuffer>
#include <QImage>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace brivo {
namespace {

int paintedPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) != 0;
    return n;
}

TEST(ShapeRenderTest, EveryShapeOfADocumentRecordsAndDraws)
{
    installDocumentFormat();
    // BRIVO_TEST_DATA is absolute; __FILE__ may be relative to the build folder.
    std::ifstream in(std::string(BRIVO_TEST_DATA) + "/../../model/data/shapes/every-shape.json");
    std::stringstream text;
    text << in.rdbuf();
    Store store(shapeInstantiator());
    store.fromJSON(parseDocumentText(text.str()));
    auto page = std::dynamic_pointer_cast<Page>(store.root->children.at(0));
    ASSERT_TRUE(page);

    QImage image(1200, 1000, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainterContext2D context(image);
    Canvas canvas(&context);
    CanvasShapeTarget target(canvas);
    page->update(&target);
    int recorded = 0;
    for (const ObjPtr& obj : page->traverseSequence()) {
        auto* shape = asShape(obj.get());
        if (shape && shape != page.get() && shape->memoCanvas)
            recorded += !static_cast<ShapeRecording&>(*shape->memoCanvas).memo.ops.empty();
    }
    EXPECT_GT(recorded, 8);
    page->draw(target);
    EXPECT_GT(paintedPixels(image), 1000);
}

TEST(ShapeRenderTest, MirrorsOfEachOtherDrawOnce)
{
    installDocumentFormat();
    auto page = std::make_shared<Page>();
    auto a = std::make_shared<Mirror>();
    auto b = std::make_shared<Mirror>();
    for (auto& m : { a, b }) {
        m->width = 50;
        m->height = 50;
        m->parent = page.get();
        page->children.push_back(m);
    }
    b->left = 100;
    a->subject = Ref(ObjPtr(b));
    b->subject = Ref(ObjPtr(a));
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainterContext2D context(image);
    Canvas canvas(&context);
    CanvasShapeTarget target(canvas);
    page->update(&target);
    page->draw(target);
    SUCCEED();
}

TEST(ShapeRenderTest, DataUrlPicturesDecodeOnceAndBadOnesStayIncomplete)
{
    QImage picture(4, 2, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    std::string url = "data:image/png;base64," + png.toBase64().toStdString();
    auto first = decodeDataUrlImage(url);
    EXPECT_TRUE(first->complete);
    EXPECT_EQ(first->image.width(), 4);
    EXPECT_EQ(decodeDataUrlImage(url), first);
    for (const char* bad : { "", "data:image/png;base64,!!!!", "https://example.com/a.png", "data:" })
        EXPECT_FALSE(decodeDataUrlImage(bad)->complete) << bad;
}

TEST(ShapeRenderTest, RenderScriptsRecordEveryDrawingOperation)
{
    auto page = std::make_shared<Page>();
    auto box = std::make_shared<Rectangle>();
    box->width = 100;
    box->height = 60;
    box->parent = page.get();
    page->children.push_back(box);
    // Each call records one step, combined forms two; "rough" would mean roughness leaked in.
    box->scripts = Json::array({ { { "id", "render" },
        { "script",
            "(do (. canvas :setFillStyle \"solid\")"
            "  (. (. canvas :setStrokePattern [2 1]) :line 0 0 10 10)"
            "  (. canvas :rect 0 0 10 10) (. canvas :fillRect 0 0 5 5)"
            "  (. canvas :roundRect 0 0 20 20 4) (. canvas :ellipse 0 0 8 8)"
            "  (. canvas :curve [[0 0] [5 5] [10 0]]) (. canvas :polygon [[0 0] [5 5] [10 0]])"
            "  (. canvas :arc 50 30 10 0 90) (. canvas :path [[\"M\" 0 0] [\"L\" 10 0] [\"L\" 5 5] [\"Z\"]])"
            "  (. canvas :strokeFreehand [[0 0] [10 10] [20 0]] 0.5)"
            "  (. canvas :fillText 5 20 \"hi\"))" } } });
    QImage image(120, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainterContext2D context(image);
    Canvas canvas(&context);
    CanvasShapeTarget target(canvas);
    page->update(&target);
    std::vector<std::string> types;
    for (const DrawOp& op : static_cast<ShapeRecording&>(*box->memoCanvas).memo.ops)
        types.push_back(drawOpType(op));
    EXPECT_EQ(types,
        (std::vector<std::string> { "line", "fillRect", "strokeRect", "fillRect", "fillRoundRect",
            "strokeRoundRect", "fillEllipse", "strokeEllipse", "fillCurve", "strokeCurve", "fillPolygon",
            "strokePolygon", "fillArc", "strokeArc", "fillPath", "strokePath", "strokeFreehand",
            "fillText" }));
    const auto& line = std::get<op::Line>(static_cast<ShapeRecording&>(*box->memoCanvas).memo.ops[0]);
    EXPECT_EQ(line.stroke.strokeLineDash, (std::vector<double> { 2, 1 }));
    page->draw(target);
    EXPECT_GT(paintedPixels(image), 100);
}

} // namespace
} // namespace brivo
