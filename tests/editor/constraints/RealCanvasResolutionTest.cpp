// Resolution with the registered constraints measuring text through a
// recording bound to a real canvas, as the editor resolves them.

#include "engine/editor/constraints/ConstraintArgs.h"
#include "engine/model/Geometry.h"
// Before any Qt header: Qt's emit macro must not reach the engine's emitters.
#include "engine/model/Transform.h"
#include "engine/model/shapes/Connector.h"
#include "engine/render/Canvas.h"
#include "engine/render/QPainterContext2D.h"
#include "engine/render/shapes/CanvasShapeTarget.h"
#include "engine/render/shapes/ShapeRecording.h"
#include "tests/editor/constraints/ConstraintFixture.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

namespace brivo::test {
namespace {

// Creates the application object Qt needs before it can work with fonts, and keeps it until the
// process ends. Does nothing when one already exists, as Qt allows only one at a time.
void ensureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    // Static, so that the directory lasts beyond this call, for as long as the application may use
    // it. The variables must be set before the application is made, because they are read while it
    // starts.
    static QTemporaryDir home;
    const QByteArray root = home.path().toLocal8Bit();
    for (const char* name :
        { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR" })
        setenv(name, root.constData(), 1);
    // The last argument, 0, keeps a platform already chosen in the environment; otherwise
    // "offscreen" lets the tests run without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QGuiApplication keeps referring to argc and argv, so both have to outlive this function.
    static int argc = 1;
    static char name[] = "test_editor";
    static char* argv[] = { name, nullptr };
    static auto* app = new QGuiApplication(argc, argv);
    (void)app;
}

class RealCanvasResolutionTest : public ConstraintFixture {
protected:
    void SetUp() override
    {
        ensureGuiApplication();
        ConstraintFixture::SetUp();
        // The size hardly matters: the tests measure text and compare no pixels.
        image = std::make_unique<QImage>(10, 10, QImage::Format_ARGB32_Premultiplied);
        context = std::make_unique<QPainterContext2D>(*image);
        canvas2d = std::make_unique<Canvas>(context.get());
        target = std::make_unique<CanvasShapeTarget>(*canvas2d);
        target->bind(recording);
    }
    // Resolves the page with the real recording as the canvas.
    bool resolve(const std::function<void(Transaction&)>& change, int passes = 3)
    {
        bool unsettled = false;
        // The edit and the resolution share one transaction, so a single undo takes both back.
        transform.transact([&](Transaction& tx) {
            change(tx);
            unsettled = operations::resolveAllConstraints(tx, page(), &recording, passes);
        });
        return unsettled;
    }
    // Measures with the same recording the constraints used. Expected sizes come from here and not
    // from fixed numbers, because the width of text depends on the fonts installed.
    ShapeCanvas::TextMeasure measure(const std::string& id)
    {
        const Box& box = shape<Box>(id);
        return recording.measureText(constraints::textBoxOf(box, box.text));
    }

    // The image, context, canvas and target are each built from the one before. Members are
    // destroyed in reverse order, so the image outlives the context that draws on it; keep this
    // order.
    std::unique_ptr<QImage> image;
    std::unique_ptr<QPainterContext2D> context;
    std::unique_ptr<Canvas> canvas2d;
    std::unique_ptr<CanvasShapeTarget> target;
    ShapeRecording recording;
};

TEST_F(RealCanvasResolutionTest, ATextShapeFitsItsTextAndUndoesWithTheEdit)
{
    load(R"({"id":"T","type":"Text","left":10,"top":10,"width":20,"height":10,"padding":[2,4,2,4],
        "fontSize":16,"constraints":[{"id":"set-size","width":"text-min","height":"text"}]})");
    const std::string before = text();
    EXPECT_FALSE(resolve([&](Transaction& tx) {
        tx.assign(obj("T"), "text", convertStringToTextNode("A longer line of text\nand a second", "left"));
    }));
    // The padding adds 4 + 4 across and 2 + 2 down. The bounds 100 and 30 are loose on purpose and
    // only show that a long line and more than one line were measured.
    const ShapeCanvas::TextMeasure m = measure("T");
    EXPECT_GT(m.minWidth, 100);
    EXPECT_EQ(shape("T").width, roundHalfUp(m.minWidth + 8));
    EXPECT_EQ(shape("T").height, roundHalfUp(m.height + 4));
    EXPECT_GT(shape("T").height, 30);
    transform.undo();
    EXPECT_EQ(text(), before);
}

// The label's place depends on its own size and on its parent's path, and this edit changes both:
// the text widens the label and the route is clipped from 50..450 to 100..400. Hence the result is
// checked after several passes, which must also come to rest.
TEST_F(RealCanvasResolutionTest, AConnectorLabelSettlesOnItsAnchorAtItsTextSize)
{
    // The entries the editor gives a connector and a label made on it.
    load(R"({"id":"A","type":"Rectangle","left":0,"top":0,"width":100,"height":100},
        {"id":"Z","type":"Rectangle","left":400,"top":0,"width":100,"height":100},
        {"id":"C","type":"Connector","tail":"A","head":"Z","left":50,"top":50,"width":400,"height":0,
         "path":[[50,50],[450,50]],"constraints":[{"id":"adjust-route"}],"children":[
           {"id":"L","type":"Text","left":0,"top":0,"width":10,"height":10,"anchored":true,"anchorPosition":0.5,
            "anchorLength":20,"fontSize":14,"constraints":[{"id":"anchor-on-parent"},
              {"id":"set-size","width":"text-min","height":"text"}]}]})");
    const std::string before = text();
    EXPECT_FALSE(resolve([&](Transaction& tx) {
        tx.assign(obj("L"), "text", convertStringToTextNode("label", "center"));
    })) << "settles within three passes";
    EXPECT_EQ(shape<Connector>("C").path, (Path { { 100, 50 }, { 400, 50 } }));
    const Shape& label = shape("L");
    EXPECT_GT(label.width, 10);
    // The label has no padding, so its width is the rounded text width alone.
    EXPECT_EQ(label.width, roundHalfUp(measure("L").minWidth));
    // Its centre 20 above the middle of the connector's outline as last drawn.
    const Point anchor = geometry::getPointOnPath(shape("C").getOutline(), 0.5);
    EXPECT_DOUBLE_EQ(label.left + label.width / 2, anchor[0]);
    EXPECT_DOUBLE_EQ(label.top + label.height / 2, anchor[1] - 20);
    EXPECT_TRUE(logged.empty());
    transform.undo();
    EXPECT_EQ(text(), before);
}

TEST_F(RealCanvasResolutionTest, AParentIsResolvedBeforeItsChildren)
{
    // In one pass the box first grows to its text, then the child fills the grown width.
    load(R"({"id":"B","type":"Rectangle","left":0,"top":0,"width":10,"height":10,"fontSize":20,
        "constraints":[{"id":"set-size","width":"text-min","height":"text-min"}],"children":[
          {"id":"K","type":"Rectangle","left":0,"top":0,"width":5,"height":5,
           "constraints":[{"id":"align-to-parent","horz":"fill","vert":"top"}]}]})");
    // With a single pass there is no second chance: were K handled first, it would fill B's old
    // width of 10 and stay there. The returned flag is not read, as only the order matters here.
    resolve(
        [&](Transaction& tx) { tx.assign(obj("B"), "text", convertStringToTextNode("wide text", "left")); },
        1);
    EXPECT_GT(shape("B").width, 50);
    EXPECT_EQ(shape("K").width, shape("B").width);
}

} // namespace
} // namespace brivo::test
