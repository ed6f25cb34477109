#include "engine/editor/PagePainter.h"

#include "EditorTestEnv.h"
#include "FreshCanvasFixture.h"
#include "engine/editor/EditorHost.h"
#include "engine/editor/ShapeIndex.h"
#include "engine/model/JsonWriter.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Frame.h"
#include "engine/render/QPainterContext2D.h"
#include "engine/render/shapes/CanvasShapeTarget.h"

#include <QThread>
#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <sstream>

namespace brivo::test {
namespace {

std::string shapeRecord(int i, std::mt19937& random)
{
    auto n = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(random); };
    std::ostringstream out;
    const char* types[] = { "Rectangle", "Ellipse", "Rectangle" };
    out << R"({"id":"s)" << i << R"(","type":")" << types[i % 3] << R"(","left":)" << n(-300, 900)
        << R"(,"top":)" << n(-300, 700) << R"(,"width":)" << n(10, 160) << R"(,"height":)" << n(10, 120)
        << R"(,"strokeWidth":)" << n(1, 4) << R"(,"fillColor":"$blue)" << n(3, 9) << R"(")";
    if (i % 4 == 0)
        out << R"(,"roughness":1.5,"fillStyle":"hachure")";
    if (i % 5 == 0)
        out << R"(,"rotate":)" << n(0, 359);
    out << "}";
    return out.str();
}

// The pixels kept between frames against a full repaint of the same view,
// over a random sequence of edits, pans and zooms.
TEST(PagePainterTest, KeptPixelsEqualAFullRepaint)
{
    ensureWidgetApplication();
    std::mt19937 random(2026);
    std::string shapes;
    for (int i = 0; i < 120; ++i)
        shapes += (i ? "," : "") + shapeRecord(i, random);
    Editor editor;
    editor.setSize(320, 240);
    editor.loadFromJSON(pageJson(shapes, R"("pageOrigin":[0,0])"));
    Editor reference;
    reference.setSize(320, 240);

    auto uniform = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(random); };
    int partial = 0;
    for (int step = 0; step < 150; ++step) {
        const int op = uniform(0, 9);
        auto& children = editor.getCurrentPage()->children;
        const ObjPtr shape = children[size_t(uniform(0, int(children.size()) - 1))];
        if (op <= 3) {
            editor.moveOrigin(uniform(-60, 60), uniform(-60, 60));
        } else if (op == 4) {
            editor.setScale(std::vector<double> { 0.5, 1, 1.5, 2 }[size_t(uniform(0, 3))]);
        } else if (op <= 7) {
            editor.transform.startAction("move");
            editor.transform.transact([&](Transaction& tx) {
                tx.assign(shape, "left", uniform(-300, 900));
                tx.assign(shape, "fillColor", "$red" + std::to_string(uniform(3, 9)));
            });
            editor.transform.endAction();
        } else if (op == 8) {
            editor.transform.undo();
        } else {
            editor.transform.redo();
        }
        editor.repaint();
        partial += !editor.painterStats().full;
        reference.loadFromJSON(editor.saveToJSON());
        ASSERT_EQ(reference.getOrigin(), editor.getOrigin());
        const QImage& a = editor.backingImage();
        const QImage& b = reference.backingImage();
        ASSERT_EQ(a.size(), b.size());
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x)
                ASSERT_EQ(a.pixel(x, y), b.pixel(x, y))
                    << "step " << step << " op " << op << " pixel " << x << "," << y;
        }
    }
    // Most frames were not painted whole.
    EXPECT_GT(partial, 75);
}

// Culling and damage trust the indexed area of a shape: nothing it paints,
// hand-drawn wobble and antialiased edges included, may fall outside it.
TEST(PagePainterTest, ShapesPaintNothingOutsideTheirIndexedArea)
{
    ensureWidgetApplication();
    std::mt19937 random(5);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    Editor blank;
    blank.setSize(640, 480);
    blank.loadFromJSON(pageJson("", R"("pageOrigin":[0,0])"));
    const QImage background = blank.backingImage().copy();
    const char* fills[] = { "hachure", "solid", "cross-hatch" };
    for (int i = 0; i < 60; ++i) {
        const double w = uniform(4, 420), h = uniform(4, 300);
        const double l = 320 - w / 2, t = 240 - h / 2;
        std::ostringstream json;
        json << R"({"id":"s","left":)" << l << R"(,"top":)" << t << R"(,"width":)" << w << R"(,"height":)"
             << h << R"(,"strokeWidth":)" << uniform(0.5, 6) << R"(,"roughness":)" << uniform(0.3, 3)
             << R"(,"rotate":)" << (i % 3 ? 0 : uniform(0, 360)) << R"(,"fillStyle":")" << fills[i % 3]
             << R"(","fillColor":"$blue7")";
        if (i % 4 == 3)
            json << R"(,"type":"Line","path":[[)" << l << "," << t << "],[" << l + w << "," << t + h / 3
                 << "],[" << l + w / 3 << "," << t + h << "]]}";
        else
            json << R"(,"type":")" << (i % 4 == 1 ? "Ellipse" : "Rectangle") << R"("})";
        Editor editor;
        editor.setSize(640, 480);
        editor.loadFromJSON(pageJson(json.str(), R"("pageOrigin":[0,0])"));
        const Rect area = ShapeIndex::subtreeArea(*shapeById(editor, "s"));
        const QImage& image = editor.backingImage();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) == background.pixel(x, y))
                    continue;
                // A pixel is touched by what lies within it.
                ASSERT_TRUE(x + 1 > area[0][0] && x < area[1][0] && y + 1 > area[0][1] && y < area[1][1])
                    << json.str() << " paints " << x << "," << y << " outside " << area[0][0] << ","
                    << area[0][1] << " " << area[1][0] << "," << area[1][1];
            }
        }
    }
}

// A frame's title is measured only when the frame is first drawn, after the
// index took the frame's area. A title on screen above a body below the view
// is still drawn and hit, and the kept pixels show all of it: when the view
// moves, and when a rename makes the title longer.
TEST(PagePainterTest, KeptPixelsShowAFrameTitleMeasuredWhenDrawn)
{
    ensureWidgetApplication();
    Editor editor;
    editor.setSize(320, 240);
    editor.loadFromJSON(
        pageJson(R"({"id":"f","type":"Frame","left":40,"top":300,"width":200,"height":100,"name":"Title"})",
            R"("pageOrigin":[0,-55])"));
    Editor reference;
    reference.setSize(320, 240);
    auto differences = [&] {
        reference.loadFromJSON(editor.saveToJSON());
        const QImage& a = editor.backingImage();
        const QImage& b = reference.backingImage();
        int count = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x)
                count += a.pixel(x, y) != b.pixel(x, y);
        }
        return count;
    };
    auto frame = std::dynamic_pointer_cast<Frame>(shapeById(editor, "f"));
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->titleMetric) << "the frame's body is below the view, its title on screen";
    const Rect title = *frame->titleRect();
    const QImage& shown = editor.backingImage();
    const QColor blank = shown.pixelColor(shown.width() - 1, shown.height() - 1);
    int ink = 0;
    for (int x = 0; x < shown.width(); ++x)
        ink += shown.pixelColor(x, shown.height() - 6) != blank;
    EXPECT_GT(ink, 0) << "the title is painted";
    const Point inTitle { (title[0][0] + title[1][0]) / 2, (title[0][1] + title[1][1]) / 2 };
    ASSERT_TRUE(editor.getShapeAt(inTitle));
    EXPECT_EQ(editor.getShapeAt(inTitle)->id, "f");
    EXPECT_EQ(differences(), 0);

    editor.moveOrigin(0, -10);
    EXPECT_FALSE(editor.painterStats().full);
    ASSERT_TRUE(frame->titleRect());
    EXPECT_LT((*frame->titleRect())[0][1], 295) << "the title lies in the kept part of the view";
    EXPECT_EQ(differences(), 0);

    editor.transform.startAction("rename");
    editor.transform.transact(
        [&](Transaction& tx) { tx.assign(frame, "name", "A much longer frame title"); });
    editor.transform.endAction();
    editor.repaint();
    EXPECT_FALSE(editor.painterStats().full);
    EXPECT_EQ(differences(), 0);
}

TEST(PagePainterTest, ShapesAreRecordedWhenTheyFirstMeetTheView)
{
    ensureWidgetApplication();
    std::string shapes;
    for (int i = 0; i < 100; ++i)
        shapes += (i ? "," : "") + rectJson("r" + std::to_string(i), i * 100, 0, 50, 50);
    Editor editor;
    editor.setSize(400, 100);
    editor.loadFromJSON(pageJson(shapes, R"("pageOrigin":[0,0])"));
    auto recorded = [&](int i) { return shapeById(editor, "r" + std::to_string(i))->memoCanvas != nullptr; };
    EXPECT_TRUE(recorded(0));
    EXPECT_TRUE(recorded(3));
    EXPECT_FALSE(recorded(6));
    EXPECT_FALSE(recorded(90));
    EXPECT_LE(editor.painterStats().drawn, 5u);
    editor.moveOrigin(-200, 0);
    EXPECT_TRUE(recorded(6));
    EXPECT_FALSE(recorded(8));
    EXPECT_FALSE(editor.painterStats().full);
    editor.moveOrigin(200, 0);
    EXPECT_EQ(editor.painterStats().recorded, 0u);
    // Hit tests work on shapes never drawn.
    EXPECT_EQ(editor.getShapeAt({ 9025, 25 })->id, "r90");
}

// A theme change takes the hand-drawn figures of current recordings over in
// the new colours; what it paints equals a fresh recording in that theme,
// also for a shape resized since it was recorded, off screen.
TEST(PagePainterTest, ATurnOfThemePaintsAsAFreshRecordingInThatTheme)
{
    ensureWidgetApplication();
    std::mt19937 random(7);
    std::string shapes;
    for (int i = 0; i < 80; ++i)
        shapes += (i ? "," : "") + shapeRecord(i, random);
    shapes += R"(,{"id":"hand","type":"Rectangle","left":40,"top":40,"width":120,"height":90,)"
              R"("roughness":2,"fillStyle":"cross-hatch","fillColor":"$foreground","strokeColor":"$red7"})";
    Editor editor;
    editor.setSize(320, 240);
    editor.loadFromJSON(pageJson(shapes, R"("pageOrigin":[0,0])"));
    auto expectFresh = [&](const char* when) {
        Editor reference;
        reference.setSize(320, 240);
        reference.setDarkMode(editor.getDarkMode());
        reference.loadFromJSON(editor.saveToJSON());
        ASSERT_EQ(reference.getOrigin(), editor.getOrigin());
        const QImage& a = editor.backingImage();
        const QImage& b = reference.backingImage();
        ASSERT_EQ(a.size(), b.size());
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                ASSERT_EQ(a.pixel(x, y), b.pixel(x, y)) << when << " pixel " << x << "," << y;
    };
    editor.setDarkMode(true);
    expectFresh("dark");
    // Recorded in dark, then resized off screen.
    editor.moveOrigin(-400, 0);
    const ShapePtr hand = shapeById(editor, "hand");
    editor.transform.startAction("resize");
    editor.transform.transact([&](Transaction& tx) {
        tx.assign(hand, "width", 60);
        tx.assign(hand, "height", 150);
    });
    editor.transform.endAction();
    editor.setDarkMode(false);
    editor.moveOrigin(400, 0);
    expectFresh("light after the resize");
    editor.setDarkMode(true);
    expectFresh("dark again");
    editor.moveOrigin(-150, -90);
    editor.setDarkMode(false);
    expectFresh("light, panned");
}

} // namespace
} // namespace brivo::test

namespace brivo::test {
namespace {

class RatioHost final : public EditorHost {
public:
    explicit RatioHost(double ratio)
        : ratio(ratio)
    { }
    void focusCanvas() override { }
    void setCanvasCursor(const std::string&) override { }
    void setCanvasOpacity(double) override { }
    void setCanvasSize(double, double) override { }
    Point parentSize() const override { return { 0, 0 }; }
    void canvasChanged() override { }
    double devicePixelRatio() const override { return ratio; }
    double ratio;
};

std::string textJson(
    const std::string& id, double l, double t, const std::string& words, const std::string& extra)
{
    return R"({"id":")" + id + R"(","type":"Text","left":)" + std::to_string(l) + R"(,"top":)"
        + std::to_string(t)
        + R"(,"width":150,"height":40,"text":{"type":"doc","content":[{"type":"paragraph",)"
        + R"("content":[{"type":"text","text":")" + words + R"("}]}]})" + extra + "}";
}

// Slow shapes of every kind at fractional places, some turned, overlapping
// plain ones.
std::string slowShapes()
{
    std::mt19937 random(31);
    auto n = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    const char* fills[] = { "hachure", "cross-hatch", "solid", "none" };
    std::string shapes;
    for (int i = 0; i < 40; ++i) {
        std::ostringstream extra;
        extra << R"("roughness":)" << (i % 5 ? 1 + i % 3 * 0.5 : 0) << R"(,"fillStyle":")" << fills[i % 4]
              << R"(","fillColor":"$blue)" << 3 + i % 7 << R"(","strokeWidth":)" << 1 + i % 4 * 0.75
              << R"(,"opacity":)" << (i % 6 ? 1 : 0.6) << R"(,"rotate":)" << (i % 3 ? 0 : n(0, 360));
        if (i % 7 == 2)
            extra << R"(,"type":"Ellipse")";
        if (i % 5 == 1)
            extra
                << R"(,"text":{"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"label )"
                << i << R"("}]}]})";
        // Drawn one by one: the arguments of a call are drawn in an order each compiler chooses.
        const double left = n(-40, 300), top = n(-30, 220), width = n(8, 90), height = n(8, 70);
        shapes += (i ? "," : "") + rectJson("s" + std::to_string(i), left, top, width, height, extra.str());
    }
    shapes += "," + textJson("t1", 12.3, 170.6, "Some text here", "");
    shapes += "," + textJson("t2", 180.7, 20.2, "Turned text", R"(,"rotate":25)");
    shapes += R"(,{"id":"f1","type":"Freehand","left":200,"top":150,"width":80,"height":60,"strokeWidth":3,)"
              R"("path":[[200,150],[230,190],[260,160],[280,210]],"thinning":0.5,"tailTaper":0.25})";
    shapes += R"(,{"id":"fr","type":"Frame","left":60.5,"top":120.25,"width":120,"height":80,"name":"Frame",)"
              R"("roughness":1.5,"fillStyle":"hachure","fillColor":"$green4","children":[)"
        + rectJson("fc", 100, 150, 120, 40, R"("roughness":2,"fillStyle":"cross-hatch","parent":"fr")")
        + "]}";
    return shapes;
}

// The page as the drawing layer alone paints it, as an export does: the
// background, then every shape replayed from its recording under the view
// transform.
QImage vectorDrawing(Editor& editor)
{
    // Painted with a margin, so no figure on screen is cut by the image's edge.
    const int margin = 64;
    QImage image(
        editor.backingImage().size() + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
    QPainterContext2D context(image);
    Canvas canvas(&context, editor.canvas.ratio, editor.canvas.px);
    canvas.origin = editor.canvas.origin;
    canvas.scale = editor.canvas.scale;
    canvas.colorVariables = editor.canvas.colorVariables;
    context.setFillStyle(canvas.resolveColor(editor.backgroundColor()));
    context.fillRect(0, 0, image.width(), image.height());
    context.translate(margin, margin);
    CanvasShapeTarget target(canvas);
    target.save();
    target.applyViewTransform();
    for (const ObjPtr& child : editor.getCurrentPage()->children)
        asShape(child.get())->draw(target);
    target.restore();
    context.end();
    return image.copy(QRect(QPoint(margin, margin), editor.backingImage().size()));
}

// Whether two pictures of the same figures differ only where antialiasing
// decides: no channel by more than a few steps but on the edges of figures
// (where the picture changes by much within a pixel), and there by less
// than half the change.
void expectEqualWithinAntialiasing(const QImage& a, const QImage& b, const std::string& when)
{
    ASSERT_EQ(a.size(), b.size()) << when;
    auto channels = [](QRgb p) { return std::array<int, 3> { qRed(p), qGreen(p), qBlue(p) }; };
    int edges = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const auto p = channels(a.pixel(x, y)), q = channels(b.pixel(x, y));
            int d = 0;
            for (int c = 0; c < 3; ++c)
                d = std::max(d, std::abs(p[c] - q[c]));
            if (d <= 4)
                continue;
            // The largest change of b from this pixel to a neighbour.
            int change = 0;
            for (int ny = std::max(0, y - 1); ny <= std::min(b.height() - 1, y + 1); ++ny)
                for (int nx = std::max(0, x - 1); nx <= std::min(b.width() - 1, x + 1); ++nx) {
                    const auto n = channels(b.pixel(nx, ny));
                    for (int c = 0; c < 3; ++c)
                        change = std::max(change, std::abs(n[c] - q[c]));
                }
            ASSERT_LE(d, change / 2 + 4) << when << " pixel " << x << "," << y;
            ++edges;
        }
    }
    // Edges only: a shifted, clipped or missing figure differs over more.
    EXPECT_LE(edges, a.width() * a.height() / 50) << when;
}

// Slow shapes copied from pixels kept of them paint what the drawing layer
// paints of their recordings, within antialiasing, at every zoom and pixel
// ratio; a zoom or an edit paints them afresh and a repaint only copies.
TEST(PagePainterTest, KeptShapePixelsEqualTheVectorDrawing)
{
    ensureWidgetApplication();
    const Json json = pageJson(slowShapes(), R"("pageOrigin":[20.25,10.5])");
    for (double ratio : { 1.0, 2.0 }) {
        RatioHost host(ratio);
        Editor editor(&host);
        editor.setSize(320, 240);
        editor.loadFromJSON(json);
        for (double scale : { 2.0, 1.0, 0.5 }) {
            const std::string at = "scale " + std::to_string(scale) + " ratio " + std::to_string(ratio);
            editor.setScale(scale);
            // A new scale paints every slow shape on screen afresh.
            EXPECT_GT(editor.painterStats().kept, 10u) << at;
            EXPECT_EQ(editor.painterStats().kept, editor.painterStats().copied) << at;
            expectEqualWithinAntialiasing(editor.backingImage(), vectorDrawing(editor), at);
            editor.repaintAll();
            EXPECT_EQ(editor.painterStats().kept, 0u) << at;
            EXPECT_GT(editor.painterStats().copied, 10u) << at;
            // A pan by whole pixels copies the kept pixels to their new place.
            editor.moveOrigin(-7, 3);
            editor.repaintAll();
            EXPECT_EQ(editor.painterStats().kept, 0u) << at;
            expectEqualWithinAntialiasing(editor.backingImage(), vectorDrawing(editor), at + " panned");
            // An edit paints the edited shape's pixels again, and only those.
            const ShapePtr shape = shapeById(editor, "s" + std::to_string(int(scale * 10) % 40));
            editor.transform.startAction("edit");
            editor.transform.transact([&](Transaction& tx) {
                tx.assign(shape, "fillColor", "$red7");
                tx.assign(shape, "roughness", 2);
            });
            editor.transform.endAction();
            EXPECT_LE(editor.painterStats().kept, 1u) << at;
            expectEqualWithinAntialiasing(editor.backingImage(), vectorDrawing(editor), at + " edited");
            editor.transform.undo();
            expectEqualWithinAntialiasing(editor.backingImage(), vectorDrawing(editor), at + " undone");
        }
    }
}

// The pixels kept of shapes stay within their budget; what is not kept is
// drawn from the recordings, so the page looks the same.
TEST(PagePainterTest, KeptShapePixelsStayWithinTheirBudget)
{
    ensureWidgetApplication();
    const Json json = pageJson(slowShapes(), R"("pageOrigin":[0,0])");
    Editor editor;
    editor.setSize(320, 240);
    editor.loadFromJSON(json);
    Editor page;
    page.painter().setKeepShapePixels(false);
    page.setSize(320, 240);
    const size_t whole = editor.painter().shapePixels().bytes();
    ASSERT_GT(whole, 0u);
    editor.painter().setShapePixelBudget(whole / 3);
    EXPECT_LE(editor.painter().shapePixels().bytes(), whole / 3);
    for (int i = 0; i < 3; ++i) {
        editor.repaintAll();
        EXPECT_LE(editor.painter().shapePixels().bytes(), whole / 3);
        EXPECT_LT(editor.painterStats().copied, editor.painterStats().drawn);
        // A shape not kept is drawn as the page draws it, whose thin lines
        // take another way through the rasterizer: each pixel is the one
        // of the two drawings, within antialiasing.
        const QImage& a = editor.backingImage();
        const QImage plain = vectorDrawing(editor);
        page.loadFromJSON(editor.saveToJSON());
        const QImage& drawn = page.backingImage();
        auto far = [](QRgb p, QRgb q) {
            return std::max({ std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                       std::abs(qBlue(p) - qBlue(q)) })
                > 24;
        };
        int neither = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                neither += far(a.pixel(x, y), plain.pixel(x, y)) && far(a.pixel(x, y), drawn.pixel(x, y));
        EXPECT_LE(neither, a.width() * a.height() / 500);
    }
}

// Text is not held to its shape's box. Where a label reaches into the view
// from a shape beyond it, the view shows it as a larger view does, whether
// the shape was drawn before or not; a moved label leaves nothing behind.
TEST(PagePainterTest, TextReachingOutOfItsShapeIsPaintedAndCleared)
{
    ensureWidgetApplication();
    auto text = [](const char* words, const char* align = "center") {
        return R"(,"text":)" + toJsonText(convertStringToTextNode(words, align));
    };
    const std::string shapes = rectJson("wrapped", 200, 100, 20, 20, text("Overflowing label").substr(1))
        + R"(,{"id":"lines","type":"Ellipse","left":320,"top":220,"width":16,"height":16)"
        + text("one\ntwo\nthree\nfour\nfive") + "}"
        + R"(,{"id":"long","type":"Text","left":120,"top":300,"width":40,"height":20)"
        + text("A long line of text that runs on", "left") + "}"
        + "," + rectJson("turned", 420, 300, 30, 14,
            R"("rotate":30,"roughness":1,"fillStyle":"hachure")" + text("Turned label"));
    const Json json = pageJson(shapes, R"("pageOrigin":[0,0])");
    Editor whole;
    whole.setSize(640, 480);
    whole.loadFromJSON(json);
    const QImage& all = whole.backingImage();
    const int w = 200, h = 150;
    Editor panned;
    panned.setSize(w, h);
    panned.loadFromJSON(json);
    for (int dy = 0; dy + h <= all.height(); dy += 55) {
        for (int dx = 0; dx + w <= all.width(); dx += 55) {
            const std::string at = "window " + std::to_string(dx) + "," + std::to_string(dy);
            Editor fresh;
            fresh.setSize(w, h);
            Json moved = json;
            moved["children"][0]["pageOrigin"] = Json::array({ -dx, -dy });
            fresh.loadFromJSON(moved);
            const QImage expected = all.copy(dx, dy, w, h);
            expectEqualWithinAntialiasing(fresh.backingImage(), expected, at + " fresh");
            panned.setOrigin(-dx, -dy);
            expectEqualWithinAntialiasing(panned.backingImage(), expected, at + " panned");
        }
    }
    panned.setOrigin(-180, -150);
    for (const char* id : { "wrapped", "lines", "long", "turned" }) {
        const ShapePtr shape = shapeById(panned, id);
        panned.transform.startAction("move");
        panned.transform.transact([&](Transaction& tx) { tx.assign(shape, "top", shape->top + 90); });
        panned.transform.endAction();
        Editor reference;
        reference.setSize(w, h);
        reference.loadFromJSON(panned.saveToJSON());
        expectEqualWithinAntialiasing(panned.backingImage(), reference.backingImage(), std::string(id) + " moved");
    }
}

// A shape first recorded in a frame learns then how far its text and
// title reach; what it reaches within the part being painted is painted
// in that pass, so a first frame draws each shape once.
TEST(PagePainterTest, AFirstFramePaintsEachShapeOnce)
{
    ensureWidgetApplication();
    std::string shapes;
    for (int i = 0; i < 30; ++i) {
        const std::string words = toJsonText(convertStringToTextNode("label " + std::to_string(i)));
        shapes += (i ? "," : "")
            + rectJson("s" + std::to_string(i), 20 + i % 6 * 60, 20 + i / 6 * 50, 12 + i % 4 * 20, 14,
                R"("roughness":1,"fillStyle":"hachure","text":)" + words);
    }
    shapes += R"(,{"id":"fr","type":"Frame","left":40,"top":200,"width":120,"height":60,"name":"A frame"})";
    Editor editor;
    editor.setSize(400, 300);
    editor.loadFromJSON(pageJson(shapes, R"("pageOrigin":[0,0])"));
    EXPECT_TRUE(editor.painterStats().full);
    EXPECT_EQ(editor.painterStats().recorded, 31u);
    EXPECT_EQ(editor.painterStats().drawn, 31u);
}

} // namespace
} // namespace brivo::test

namespace brivo::test {
namespace {

// A theme switch gives the recordings of the shapes on screen the new
// colours without recording them again, but where that could not give what
// recording gives, and paints what a fresh repaint in that theme paints:
// kept pixels painted on several threads, text, coloured runs, hand-drawn
// figures, frames and a mirror included, at both pixel ratios, after zooms, pans and
// an edit made in the other theme.
TEST(PagePainterTest, AThemeSwitchPaintsAsAFreshRepaintInThatTheme)
{
    ensureWidgetApplication();
    std::string shapes = slowShapes();
    for (int i = 0; i < 60; ++i) {
        std::ostringstream extra;
        extra
            << R"("fillColor":"$amber)" << 3 + i % 8 << R"(","strokeColor":"$gray)" << 8 + i % 5
            << R"(","roughness":)" << i % 2 << R"(,"fillStyle":")" << (i % 3 ? "solid" : "hachure")
            << R"(","text":{"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"b)"
            << i << R"("}]}]})";
        shapes += ","
            + rectJson("b" + std::to_string(i), 5 + i % 10 * 31.5, 4 + i / 10 * 37.25, 27, 22, extra.str());
    }
    shapes
        += R"(,{"id":"runs","type":"Text","left":20,"top":200,"width":200,"height":30,"text":{"type":"doc",)"
           R"("content":[{"type":"paragraph","content":[{"type":"text","text":"plain "},{"type":"text",)"
           R"("text":"red","marks":[{"type":"textStyle","attrs":{"color":"$red11"}},{"type":"underline"}]}]}]}})";
    // Faint in light, nothing in dark: the generator draws that outline otherwise.
    shapes += "," + rectJson("faint", 240, 150, 60, 50, R"("roughness":1,"strokeColor":"$grayA1")");
    shapes += "," + rectJson("unknown", 250, 30, 40, 30, R"("fillColor":"$nonsense")");
    // Drawn here while workers paint the pixels of its subject.
    shapes += R"(,{"id":"m","type":"Mirror","left":150,"top":150,"width":60,"height":45,"subject":"b7"})";
    // As saved: the reference reads what the editor saves, numbers cut.
    Editor saved;
    saved.loadFromJSON(pageJson(shapes, R"("pageOrigin":[0,0])"));
    const Json json = saved.saveToJSON();
    for (double ratio : { 1.0, 2.0 }) {
        RatioHost host(ratio);
        Editor editor(&host);
        editor.setSize(320, 240);
        editor.loadFromJSON(json);
        auto expectFresh = [&](const std::string& when) {
            expectAFreshRepaint(editor, &host, when + " ratio " + std::to_string(ratio));
        };
        editor.setDarkMode(true);
        EXPECT_GT(editor.painterStats().kept, 60u);
        EXPECT_GT(editor.painterStats().recolored, 60u);
        EXPECT_EQ(editor.painterStats().recorded, 2u);
        expectFresh("dark");
        editor.setScale(0.5);
        editor.setDarkMode(false);
        expectFresh("light at half size");
        editor.setScale(1.5);
        editor.moveOrigin(-31, 17);
        editor.setDarkMode(true);
        expectFresh("dark, zoomed and panned");
        const ShapePtr box = shapeById(editor, "b12");
        editor.transform.startAction("edit");
        editor.transform.transact([&](Transaction& tx) {
            tx.assign(box, "fillColor", "$foreground");
            tx.assign(box, "roughness", 2);
        });
        editor.transform.endAction();
        editor.setDarkMode(false);
        expectFresh("light after an edit in dark");
    }
}

std::string groupedShapes()
{
    auto text = [](const std::string& words) {
        return R"("text":{"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":")"
            + words + R"("}]}]})";
    };
    std::string s;
    s += rectJson("subject", 230, 10, 60, 40, R"("fillColor":"$green7","roughness":1)");
    // Rough and labelled members, a frame with a child and a nested group
    // holding a linked shape and a mirror.
    s += R"(,{"id":"g1","type":"Group","left":10,"top":10,"width":200,"height":200,"children":[)";
    s += rectJson(
        "a", 10, 10, 60, 40, R"("fillColor":"$blue7","roughness":1.5,"fillStyle":"hachure",)" + text("one"));
    s += ","
        + rectJson("b", 80, 10, 50, 40, R"("fillColor":"$amber5","strokeColor":"$gray11",)" + text("two"));
    s += R"(,{"id":"f","type":"Frame","name":"inside","left":10,"top":70,"width":90,"height":60,"fillColor":"$red3","children":[)";
    s += rectJson("fc", 20, 85, 40, 30, R"("fillColor":"$purple7","roughness":1)");
    s += "]}";
    s += R"(,{"id":"g2","type":"Group","left":110,"top":70,"width":100,"height":130,"children":[)";
    s += rectJson(
        "linked", 110, 70, 50, 40, R"("fillColor":"$cyan6","roughness":1,"link":"https://example.org")");
    s += R"(,{"id":"m","type":"Mirror","left":110,"top":130,"width":60,"height":40,"subject":"subject"})";
    s += "]}]}";
    s += R"(,{"id":"g3","type":"Group","left":10,"top":160,"width":300,"height":60,"children":[)";
    for (int i = 0; i < 4; ++i)
        s += (i ? "," : "")
            + rectJson("r" + std::to_string(i), 10 + i * 70, 160, 60, 50,
                R"("fillColor":"$blue)" + std::to_string(4 + i) + R"(","roughness":)"
                    + std::to_string(i % 2));
    s += "]}";
    return s;
}

// A group's members, nested groups, a frame and a mirror among them, take a
// theme switch, a scroll and an edit of what a member mirrors as shapes on
// their own do: the view equals a fresh editor's.
TEST(PagePainterTest, AGroupsMembersPaintAsAFreshRepaintAcrossThemesAndScrolls)
{
    ensureWidgetApplication();
    Editor saved;
    saved.loadFromJSON(pageJson(groupedShapes(), R"("pageOrigin":[0,0])"));
    const Json json = saved.saveToJSON();
    for (double ratio : { 1.0, 2.0 }) {
        RatioHost host(ratio);
        Editor editor(&host);
        editor.setSize(320, 240);
        editor.loadFromJSON(json);
        auto expectFresh = [&](const std::string& when) {
            expectAFreshRepaint(editor, &host, when + " ratio " + std::to_string(ratio));
        };
        expectFresh("light");
        editor.setDarkMode(true);
        expectFresh("dark");
        editor.setDarkMode(false);
        expectFresh("light again");
        editor.moveOrigin(-400, 0);
        editor.setDarkMode(true);
        editor.moveOrigin(400, 0);
        expectFresh("dark, scrolled away and back");
        editor.moveOrigin(23, -17);
        expectFresh("dark, scrolled");
        const ShapePtr subject = shapeById(editor, "subject");
        editor.transform.startAction("edit");
        editor.transform.transact([&](Transaction& tx) { tx.assign(subject, "fillColor", "$red9"); });
        editor.transform.endAction();
        expectFresh("dark, the mirrored shape edited");
        editor.setDarkMode(false);
        expectFresh("light, the mirrored shape edited");
    }
}

// The recording budget counts what a group's members hold, and a group far
// from the view lets go of its members' recordings too.
TEST(PagePainterTest, TheRecordingBudgetCountsAGroupsMembers)
{
    ensureWidgetApplication();
    std::string members;
    for (int i = 0; i < 12; ++i)
        members += (i ? "," : "")
            + rectJson("r" + std::to_string(i), 10 + i % 4 * 70, 10 + i / 4 * 60, 60, 50,
                R"("roughness":2,"fillStyle":"cross-hatch","fillColor":"$blue7")");
    Editor flat;
    flat.setSize(320, 240);
    flat.loadFromJSON(pageJson(members, R"("pageOrigin":[0,0])"));
    const size_t alone = flat.painter().recordingBytes();
    ASSERT_GT(alone, 0u);
    const std::string grouped
        = R"({"id":"g","type":"Group","left":10,"top":10,"width":270,"height":170,"children":[{"id":"inner","type":"Group","left":10,"top":10,"width":270,"height":170,"children":[)"
        + members + "]}]}," + rectJson("far", 5000, 10, 60, 50, R"("fillColor":"$blue7")");
    Editor editor;
    editor.setSize(320, 240);
    editor.loadFromJSON(pageJson(grouped, R"("pageOrigin":[0,0])"));
    PagePainter& painter = editor.painter();
    EXPECT_GE(painter.recordingBytes(), alone);
    painter.setRecordingBudget(alone / 4);
    editor.setOrigin(-4900, 0);
    EXPECT_EQ(shapeById(editor, "r5")->memoCanvas, nullptr);
    EXPECT_LT(painter.recordingBytes(), alone / 4);
    editor.setOrigin(0, 0);
    EXPECT_GE(painter.recordingBytes(), alone);
    expectAFreshRepaint(editor, nullptr, "the group drawn again");
}

// Many shapes small on a whole view: a theme switch or a zoom draws them in
// bands of rows, one thread each, and gives the pixels one thread gives
// (what a fresh editor paints, recording as it goes), lines and turned
// figures across bands, text and kept pixels included, at both pixel
// ratios; a frame across bands makes one thread draw them all.
std::string smallShapes(int count, std::mt19937& random)
{
    auto n = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    const char* fills[] = { "hachure", "solid", "cross-hatch", "none" };
    std::ostringstream out;
    for (int i = 0; i < count; ++i) {
        const double l = n(-20, 650), t = n(-20, 490), w = n(6, 40), h = n(6, 30);
        out << (i ? "," : "") << R"({"id":"s)" << i << R"(","left":)" << l << R"(,"top":)" << t
            << R"(,"width":)" << w << R"(,"height":)" << h << R"(,"strokeWidth":)" << n(0.5, 3)
            << R"(,"roughness":)" << (i % 3 ? 0 : 1) << R"(,"fillStyle":")" << fills[i % 4]
            << R"(","fillColor":"$blue)" << 3 + i % 7 << R"(","rotate":)" << (i % 5 ? 0 : n(0, 360));
        if (i % 7 == 3) {
            // Tall lines reach over several bands.
            out << R"(,"type":"Line","path":[[)" << l << "," << t - 150 << "],[" << l + w << "," << t + 150
                << "]]}";
        } else if (i % 4 == 1) {
            out << R"(,"type":"Text","text":{"type":"doc","content":[{"type":"paragraph","content":[)"
                << R"({"type":"text","text":"n)" << i << R"("}]}]}})";
        } else {
            out << R"(,"type":")" << (i % 2 ? "Ellipse" : "Rectangle") << R"("})";
        }
    }
    return out.str();
}

TEST(PagePainterTest, AViewPaintedInBandsEqualsOnePaintedWhole)
{
    ensureWidgetApplication();
    if (QThread::idealThreadCount() < 2)
        GTEST_SKIP() << "one thread paints every view here";
    std::mt19937 random(404);
    const std::string shapes = smallShapes(900, random);
    const std::string frame = R"(,{"id":"fr","type":"Frame","left":200,"top":40,"width":180,"height":400,"name":"Tall"})";
    for (const bool withFrame : { false, true }) {
        Editor saved;
        saved.loadFromJSON(pageJson(shapes + (withFrame ? frame : ""), R"("pageOrigin":[0.5,0.25])"));
        const Json json = saved.saveToJSON();
        for (const double ratio : { 1.0, 2.0 }) {
            RatioHost host(ratio);
            Editor editor(&host);
            editor.setSize(640, 480);
            editor.loadFromJSON(json);
            const std::string how = std::string(withFrame ? "with a frame" : "") + " ratio " + std::to_string(ratio);
            // In bands, or by one thread: drawn whole and as one thread draws it.
            auto expect = [&](const std::string& when, std::optional<bool> banded) {
                ASSERT_TRUE(editor.painterStats().full) << when << how;
                if (banded) {
                    EXPECT_EQ(editor.painterStats().bands > 1, *banded && !withFrame) << when << how;
                }
                expectAFreshRepaint(editor, &host, when + how);
            };
            // Recorded as it is painted: one thread.
            EXPECT_EQ(editor.painterStats().bands, 0u);
            // Unscaled, thin strokes take a way of their own: one thread.
            editor.setDarkMode(true);
            expect("dark", ratio != 1);
            // Shapes coming into view are recorded as they are painted.
            editor.setScale(0.75);
            expect("zoomed out", std::nullopt);
            editor.moveOrigin(-37, 23);
            editor.setScale(1.25);
            expect("panned and zoomed in", true);
            editor.setDarkMode(false);
            expect("light again", true);
        }
    }
}

// A mirror shows its subject as the subject is now, though the subject lies
// off the view: when first drawn, after the subject changed and after a
// theme switch.
TEST(PagePainterTest, AMirrorShowsItsSubjectAsItIsNowWhereverTheSubjectLies)
{
    ensureWidgetApplication();
    const std::string shapes = rectJson("subject", 2000, 2000, 100, 80, R"("fillColor":"$blue4")")
        + R"(,{"id":"mirror","type":"Mirror","left":20,"top":20,"width":100,"height":80,"subject":"subject"})";
    Editor editor;
    editor.setSize(320, 240);
    editor.loadFromJSON(pageJson(shapes, R"("pageOrigin":[0,0])"));
    auto shown = [&] { return QColor(editor.backingImage().pixel(70, 60)); };
    auto color = [&](const char* token) {
        return QColor(QString::fromStdString(editor.canvas.resolveColor(token)));
    };
    EXPECT_EQ(shown(), color("$blue4"));
    editor.transform.startAction("edit");
    editor.transform.transact(
        [&](Transaction& tx) { tx.assign(shapeById(editor, "subject"), "fillColor", "$green4"); });
    editor.transform.endAction();
    EXPECT_EQ(shown(), color("$green4"));
    editor.setDarkMode(true);
    EXPECT_EQ(shown(), color("$green4"));
    expectAFreshRepaint(editor, nullptr, "dark");
}

// Past their budget the recordings of shapes far from the view go, and
// those near it stay; a shape whose recording went is recorded again when
// it comes back and paints what a fresh editor paints, a mirror's subject
// drawn by the mirror among them.
TEST(PagePainterTest, RecordingsFarFromTheViewGoPastTheirBudgetAndComeBackAlike)
{
    ensureWidgetApplication();
    std::string shapes;
    for (int i = 0; i < 120; ++i) {
        std::ostringstream extra;
        extra << R"("roughness":)" << 1 + i % 3 * 0.5 << R"(,"fillStyle":")" << (i % 2 ? "hachure" : "solid")
              << R"(","fillColor":"$blue)" << 3 + i % 7 << R"(")";
        if (i % 3 == 0)
            extra
                << R"(,"text":{"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"label )"
                << i << R"("}]}]})";
        shapes += (i ? "," : "")
            + rectJson("r" + std::to_string(i), i * 150 + 10.5, 20 + i % 4 * 25, 90, 60, extra.str());
    }
    // Its subject lies at the far end of the row.
    shapes
        += R"(,{"id":"mirror","type":"Mirror","left":20,"top":170,"width":90,"height":60,"subject":"r119"})";
    Editor editor;
    editor.setSize(320, 240);
    editor.loadFromJSON(pageJson(shapes, R"("pageOrigin":[0,0])"));
    PagePainter& painter = editor.painter();
    auto recorded = [&](int i) { return shapeById(editor, "r" + std::to_string(i))->memoCanvas != nullptr; };
    ASSERT_TRUE(recorded(119));
    const size_t first = painter.recordingBytes();
    ASSERT_GT(first, 0u);
    const size_t budget = 4 * first;
    painter.setRecordingBudget(budget);
    size_t most = 0;
    for (int step = 0; step < 88; ++step) {
        editor.moveOrigin(-200, 0);
        most = std::max(most, painter.recordingBytes());
    }
    EXPECT_FALSE(recorded(0));
    EXPECT_FALSE(recorded(60));
    EXPECT_TRUE(recorded(117));
    EXPECT_TRUE(recorded(118));
    // Over by at most what was recorded since the last count.
    EXPECT_LE(most, 2 * budget);
    expectAFreshRepaint(editor, nullptr, "at the far end");
    editor.setOrigin(0, 0);
    EXPECT_TRUE(recorded(0));
    expectAFreshRepaint(editor, nullptr, "back at the start");
    // A mirror's subject stays while the mirror is near the view, goes once
    // both are far and comes back with the mirror.
    painter.setRecordingBudget(first / 2);
    editor.repaintAll();
    EXPECT_TRUE(recorded(119));
    editor.setOrigin(-6000, 0);
    EXPECT_FALSE(recorded(0));
    EXPECT_FALSE(recorded(119));
    EXPECT_TRUE(recorded(40));
    editor.setOrigin(0, 0);
    EXPECT_TRUE(recorded(119));
    expectAFreshRepaint(editor, nullptr, "the mirror drawn again");
}

} // namespace
} // namespace brivo::test
