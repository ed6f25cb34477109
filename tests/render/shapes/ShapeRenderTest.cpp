/*
 * Checks that shapes record their drawing when a page is updated and replay it when the page is
 * drawn. The tests that draw share one order: build or load a page, stack a painter context, a
 * canvas and a shape target on a cleared image, call update, then draw. Between the two calls they
 * look into each shape's memoCanvas for the recorded steps, and afterwards at the pixels. One test
 * stands apart and checks pictures decoded from data URLs.
 */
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
#include <map>
#include <sstream>

namespace brivo {
namespace {

// Counts a pixel with the faintest alpha, as the comparison adds 1 for whatever isn't fully
// transparent.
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
    // The first child of the root has to be a page; the cast gives null for another type, and the
    // assertion stops the test before it is used.
    auto page = std::dynamic_pointer_cast<Page>(store.root->children.at(0));
    ASSERT_TRUE(page);

    QImage image(1200, 1000, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without this fill leftover values could be
    // counted as paint.
    image.fill(Qt::transparent);
    QPainterContext2D context(image);
    Canvas canvas(&context);
    CanvasShapeTarget target(canvas);
    page->update(&target);
    int recorded = 0;
    // The page itself and shapes without a recording are skipped. A shape adds 1 however many
    // steps it recorded, since the negated empty() is a bool.
    for (const ObjPtr& obj : page->traverseSequence()) {
        auto* shape = asShape(obj.get());
        if (shape && shape != page.get() && shape->memoCanvas)
            recorded += !static_cast<ShapeRecording&>(*shape->memoCanvas).memo.ops.empty();
    }
    // At least nine shapes must have recorded something; the pixel check below then asks for more
    // than 1000 of the image's 1,200,000.
    EXPECT_GT(recorded, 8);
    page->draw(target);
    EXPECT_GT(paintedPixels(image), 1000);
}

// Passes everything on to a canvas and counts the replays of each recording.
class CountingTarget : public ShapeDrawTarget {
public:
    explicit CountingTarget(CanvasShapeTarget& inner)
        : inner(inner)
    { }
    // Held by reference, so the wrapped target must outlive this one.
    CanvasShapeTarget& inner;
    // Keyed by the address of the recording, which is why the test looks counts up with
    // memoCanvas.get(); a recording that was not replayed reads as 0.
    std::map<const ShapeCanvas*, int> replays;

    void save() override { inner.save(); }
    void restore() override { inner.restore(); }
    void translate(double dx, double dy) override { inner.translate(dx, dy); }
    void scale(double sx, double sy) override { inner.scale(sx, sy); }
    void rotate(double degrees) override { inner.rotate(degrees); }
    void applyViewTransform() override { inner.applyViewTransform(); }
    // Counts replays asked of this wrapper. Whatever the inner target does by itself isn't seen
    // here, so the page has to be drawn with the wrapper as its target.
    void replay(const ShapeCanvas& recording) override
    {
        ++replays[&recording];
        inner.replay(recording);
    }
    void setFillColor(const std::string& v) override { inner.setFillColor(v); }
    void setFillStyle(const std::string& v) override { inner.setFillStyle(v); }
    void setStrokeWidth(double v) override { inner.setStrokeWidth(v); }
    void setRoughness(double v) override { inner.setRoughness(v); }
    void fillRoundRect(
        double x1, double y1, double x2, double y2, const CornerRadii& radii, double seed) override
    {
        inner.fillRoundRect(x1, y1, x2, y2, radii, seed);
    }
    void clipRoundRect(double x1, double y1, double x2, double y2, const CornerRadii& radii) override
    {
        inner.clipRoundRect(x1, y1, x2, y2, radii);
    }
};

// Two mirrors with each other as subject form a cycle, which drawing has to break. Every rectangle
// is expected twice: once as a child of its own mirror and once in the other mirror's image.
TEST(ShapeRenderTest, MirrorsOfEachOtherDrawOnce)
{
    installDocumentFormat();
    auto page = std::make_shared<Page>();
    auto a = std::make_shared<Mirror>();
    auto b = std::make_shared<Mirror>();
    std::vector<std::shared_ptr<Rectangle>> inside;
    for (auto& m : { a, b }) {
        m->width = 50;
        m->height = 50;
        // Both directions of the link are set by hand: the child gets a bare pointer to its
        // parent, while the children list takes the shared pointer.
        m->parent = page.get();
        page->children.push_back(m);
        // Something of its own in each mirror, so that its image of the other shows it.
        auto r = std::make_shared<Rectangle>();
        r->width = 30;
        r->height = 30;
        r->parent = m.get();
        m->children.push_back(r);
        inside.push_back(r);
    }
    b->left = 100;
    // Mirror b starts at 100 and its rectangle at 110, so each rectangle lies 10 in from its
    // mirror's left edge.
    inside[0]->left = inside[0]->top = inside[1]->top = 10;
    inside[1]->left = 110;
    a->subject = Ref(ObjPtr(b));
    b->subject = Ref(ObjPtr(a));
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainterContext2D context(image);
    Canvas canvas(&context);
    CanvasShapeTarget target(canvas);
    page->update(&target);
    // Wrapped after update, so that the counts cover the draw call alone.
    CountingTarget counting(target);
    page->draw(counting);
    // Each rectangle in its own mirror and once in the other's image of it; no deeper.
    for (const auto& r : inside) {
        ASSERT_TRUE(r->memoCanvas);
        EXPECT_EQ(counting.replays[r->memoCanvas.get()], 2);
    }
    // Both mirrors show both rectangles.
    for (int x : { 25, 125 })
        EXPECT_NE(qAlpha(image.pixel(x, 10)), 0) << x;
}

// The picture makes a round trip through PNG, which is lossless, so the colour of its last pixel
// (3, 1) can be compared exactly.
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
    EXPECT_TRUE(first->isComplete());
    EXPECT_EQ(first->size(), QSize(4, 2));
    EXPECT_EQ(first->pixels().pixel(3, 1), QColor(Qt::red).rgb());
    // Compares the returned handles rather than pixels: the same URL has to give the picture
    // already decoded.
    EXPECT_EQ(decodeDataUrlImage(url), first);
    // Covers an empty string, characters outside base64, a web address and a URL without a
    // payload. The result is dereferenced directly, so bad input must still yield an object.
    for (const char* bad : { "", "data:image/png;base64,!!!!", "https://example.com/a.png", "data:" })
        EXPECT_FALSE(decodeDataUrlImage(bad)->isComplete()) << bad;
}

// Eleven drawing calls give 18 steps: the seven combined forms (rect, roundRect, ellipse, curve,
// polygon, arc, path) record a fill and then a stroke, the other four one step each. Setters leave
// no step.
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
    // An exact match of the whole list, so a default fill or stroke of the rectangle recorded
    // beside the script's steps would fail it.
    EXPECT_EQ(types,
        (std::vector<std::string> { "line", "fillRect", "strokeRect", "fillRect", "fillRoundRect",
            "strokeRoundRect", "fillEllipse", "strokeEllipse", "fillCurve", "strokeCurve", "fillPolygon",
            "strokePolygon", "fillArc", "strokeArc", "fillPath", "strokePath", "strokeFreehand",
            "fillText" }));
    // The line is step 0 because the setters before it record nothing. Its dash must be the [2 1]
    // set just before, showing that the step carries its own stroke state.
    const auto& line = std::get<op::Line>(static_cast<ShapeRecording&>(*box->memoCanvas).memo.ops[0]);
    EXPECT_EQ(line.stroke.strokeLineDash, (std::vector<double> { 2, 1 }));
    page->draw(target);
    EXPECT_GT(paintedPixels(image), 100);
}

} // namespace
} // namespace brivo
