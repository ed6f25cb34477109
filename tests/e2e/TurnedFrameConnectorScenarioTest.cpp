// A connector from a shape inside a frame keeps its end on that shape's outline while the
// frame is turned by its handle, a little or half round.

#include "Program.h"
#include "app/ui/editor/EditorPane.h"
#include "engine/editor/Editor.h"
#include "engine/editor/manipulators/Manipulator.h"
#include "engine/editor/manipulators/ManipulatorManager.h"
#include "engine/editor/manipulators/Placement.h"
#include "engine/editor/manipulators/RotateController.h"
#include "engine/model/Geometry.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Frame.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"
#include "engine/view/DiagramEditorComposite.h"
#include "engine/view/FrameNameInplaceEditor.h"
#include "host/MainWindow.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace brivo::e2e {
namespace {

// Measures how far a connector's ends lie from the outlines of the shapes they are tied to, before
// and after the frame round one of them is turned. The fixture turns the frame with pointer moves
// on its handle, lastOf picks up the shapes just drawn, and distanceToOutline gives the shortest
// distance from a point to a closed outline. Points and outlines must be in the same coordinates,
// so the test transforms both before comparing them. The turns add up on one frame, and the last
// connector is drawn onto it as they leave it.
double distanceToOutline(const Point& p, const Path& outline)
{
    // An empty outline leaves this infinite, which fails every "less than 1.5" check.
    double best = INFINITY;
    for (size_t i = 0; i < outline.size(); ++i) {
        const Point a = outline[i];
        // The modulo closes the outline: with four points, the last segment runs from point 3 to
        // point 0.
        const Point b = outline[(i + 1) % outline.size()];
        const double dx = b[0] - a[0];
        const double dy = b[1] - a[1];
        const double len = dx * dx + dy * dy;
        // len is the squared length, and t is how far along the segment the nearest point lies.
        // From (0, 0) to (100, 0), the point (30, 4) gives 3000 / 10000 = 0.3 and a distance of 4.
        // The point (120, 0) gives 1.2, clamped to 1, and a distance of 20. A segment of no length
        // uses its start point and avoids dividing by zero.
        const double t = len > 0 ? std::clamp(((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / len, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(p[0] - (a[0] + t * dx), p[1] - (a[1] + t * dy)));
    }
    return best;
}

// Searches from the back and gives null when nothing matches. It looks at direct children only, so
// a shape taken in by a frame has to be sought in the frame's own children. Classes derived from T
// match as well.
template <typename T> std::shared_ptr<T> lastOf(const std::vector<ObjPtr>& children)
{
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto t = std::dynamic_pointer_cast<T>(*it))
            return t;
    return nullptr;
}

// The member order matters: p is built from home and clock, so they must be declared before it and
// are destroyed after it. The Program is built here but not started.
struct TurnedFrameConnector : ::testing::Test {
    Home home;
    TestClock clock;
    Program p { home, clock };

    // Divides by the canvas ratio and rounds to whole widget pixels: at a ratio of 2, (301, 150)
    // becomes (151, 75).
    QPoint onWidget(const Point& canvasPixels) const
    {
        const double ratio = p.editor().canvas.ratio;
        return QPoint(int(std::lround(canvasPixels[0] / ratio)), int(std::lround(canvasPixels[1] / ratio)));
    }

    // Drags the selected frame's turn handle round its centre by `degrees`, along the arc.
    void turnByHandle(Frame& frame, double degrees)
    {
        const Canvas& canvas = p.editor().canvas;
        Manipulator* manipulator = ManipulatorManager::getInstance().get("Frame");
        ASSERT_NE(manipulator, nullptr);
        RotateController* turn = nullptr;
        for (const auto& c : manipulator->controllers)
            if (auto* r = dynamic_cast<RotateController*>(c.get()))
                turn = r;
        ASSERT_NE(turn, nullptr);
        // Handle and centre are taken before the press, while the frame is still unturned by this
        // drag. Each step rotates this first handle position, so rounding to pixels does not add
        // up along the arc.
        const Point handle = localToCanvas(canvas, frame, turn->getControlPoint(canvas, frame));
        const Point centre = localToCanvas(canvas, frame, frame.getCenter());
        // A turn of 25 degrees moves about 1 degree a step, one of 155 about 6.5.
        const int steps = 24;
        p.moveTo(onWidget(handle));
        p.press(onWidget(handle));
        for (int i = 1; i <= steps; ++i)
            p.moveTo(onWidget(geometry::rotate(handle, degrees * i / steps, centre)));
        p.release(onWidget(geometry::rotate(handle, degrees, centre)));
        Program::settle();
    }
};

TEST_F(TurnedFrameConnector, TheEndStaysOnTheShapeOutlineAtTwentyFiveAndAHundredAndEightyDegrees)
{
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.openNewFile());
    p.window().resize(1280, 800);
    Program::settle();

    // A frame drawn round a rectangle takes it in.
    p.key(Qt::Key_R);
    p.drag({ 330, 230 }, { 430, 310 });
    ASSERT_TRUE(p.chooseTool("Frame"));
    // The frame spans 250 to 550 across and 150 to 450 down, which holds the whole rectangle at
    // 330 to 430 and 230 to 310.
    p.drag({ 250, 150 }, { 550, 450 });
    auto frame = lastOf<Frame>(p.page().children);
    ASSERT_TRUE(frame);
    FrameNameInplaceEditor& frameName = p.pane().composite()->frameNameInplaceEditor();
    // The name editor may open after a frame is drawn, and while open it could take the tool keys
    // that follow as text. If it stays closed the test simply goes on.
    if (QTest::qWaitFor([&] { return frameName.isOpen(); }, 1000))
        QTest::keyClick(&frameName.input(), Qt::Key_Escape);
    Program::settle();
    auto inside = lastOf<Rectangle>(frame->children);
    ASSERT_TRUE(inside) << "the rectangle is in the frame";
    p.key(Qt::Key_R);
    p.drag({ 750, 250 }, { 850, 330 });
    auto outside = lastOf<Rectangle>(p.page().children);
    ASSERT_TRUE(outside);
    p.key(Qt::Key_C);
    // Runs from the centre of the inner rectangle, (380, 270), to the centre of the outer one,
    // (800, 290).
    p.drag({ 380, 270 }, { 800, 290 }, {}, 8);
    std::shared_ptr<Connector> connector = lastOf<Connector>(p.page().children);
    // The connector may belong to the page or to the frame; both are accepted.
    if (!connector)
        connector = lastOf<Connector>(frame->children);
    ASSERT_TRUE(connector);
    ASSERT_EQ(connector->tailShape(), inside.get());
    ASSERT_EQ(connector->headShape(), outside.get());

    auto ends = [&] {
        const Point tail = connector->localCoordTransform(connector->path.front(), true);
        const Point head = connector->localCoordTransform(connector->path.back(), true);
        return std::pair { distanceToOutline(
                               tail, inside->localCoordTransformPath(inside->getOutline(), true)),
            distanceToOutline(head, outside->localCoordTransformPath(outside->getOutline(), true)) };
    };
    EXPECT_LT(ends().first, 1.5) << "unturned";
    EXPECT_LT(ends().second, 1.5) << "unturned";

    double turned = 0;
    // The turns add up: 25 degrees first, then 155 more to reach 180.
    for (const double by : { 25.0, 155.0 }) {
        p.key(Qt::Key_V);
        p.editor().selection.select(std::vector<ShapePtr> { frame });
        Program::settle();
        ASSERT_NO_FATAL_FAILURE(turnByHandle(*frame, by));
        turned += by;
        // The pointer moves in whole pixels, so the angle is allowed to be 2 degrees off.
        EXPECT_NEAR(frame->rotate, turned, 2) << "the handle turns the frame";
        const auto [tail, head] = ends();
        EXPECT_LT(tail, 1.5) << "the end inside the frame turned " << frame->rotate
                             << " floats beside its shape";
        EXPECT_LT(head, 1.5) << "the end outside the frame turned " << frame->rotate;
        p.editor().selection.deselectAll();
        const QString name = QStringLiteral("/turned-frame-connector-%1").arg(int(turned));
        p.canvasImage().save(QDir::currentPath() + name + "-light.png");
        p.key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        p.canvasImage().save(QDir::currentPath() + name + "-dark.png");
        // Pressed a second time to undo the switch, so the next round starts from the same theme.
        p.key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    }

    // A connector drawn onto the shape in the turned frame ends on it as well.
    const QPoint insideAt = onWidget(localToCanvas(p.editor().canvas, *inside, inside->getCenter()));
    p.key(Qt::Key_C);
    // Starts 50 below the outer rectangle, on no shape, and ends at the turned inner rectangle's
    // centre.
    p.drag({ 800, 380 }, insideAt, {}, 8);
    auto second = lastOf<Connector>(p.page().children);
    // Comparing with the first connector catches a drag that drew nothing, where lastOf could find
    // the old one again.
    ASSERT_TRUE(second && second != connector);
    ASSERT_EQ(second->headShape(), inside.get());
    const Point head = second->localCoordTransform(second->path.back(), true);
    EXPECT_LT(distanceToOutline(head, inside->localCoordTransformPath(inside->getOutline(), true)), 1.5);
    EXPECT_NEAR(second->headAnchor[0], 0.5, 0.05) << "the anchor is where the pointer let go";
    EXPECT_NEAR(second->headAnchor[1], 0.5, 0.05);
}

} // namespace
} // namespace brivo::e2e
