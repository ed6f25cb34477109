/*
 * Checks how a manipulator hands pointer and key events to its controllers, and how a drag begins,
 * proceeds, ends or is cancelled. Logging probes stand in for real controllers where the order of
 * calls matters, while a real rotate controller shows what a drag does to the document and its
 * history. Both fixtures put their own manipulator into the tool, so the registered ones take no
 * part. The registry itself has one test, which leaves an entry behind in the process-wide
 * instance.
 */
#include "ManipulatorFixture.h"
#include "engine/editor/manipulators/ManipulatorManager.h"
#include "engine/editor/manipulators/RotateController.h"

#include <sstream>

namespace brivo::test {
namespace {

// A controller that owns a square of the canvas and logs its calls.
class Probe : public Controller {
public:
    // The log is kept by reference so that several probes can write to one list, which shows the
    // order of calls between them. It has to outlive the calls made to the probe.
    Probe(Manipulator* m, std::string name, std::vector<std::string>& log, QRect area)
        : Controller(m)
        , name(std::move(name))
        , log(log)
        , area(area)
    { }
    bool mouseIn(Editor&, Shape&, const CanvasPointerEvent& e) override
    {
        // Tests canvas pixels, not document units, so the accepted area stays the same when the
        // scale changes. A 50-wide area starting at 100 takes pixels 100 to 149.
        return area.contains(int(e.x), int(e.y));
    }
    void initialize(Editor&, Shape&, const CanvasPointerEvent&) override
    {
        log.push_back(name + " initialize");
    }
    void update(Editor&, Shape&, const CanvasPointerEvent&) override
    {
        std::ostringstream out;
        // Writes the movement since the press first and then the movement since the previous
        // event, both as the base class has worked them out before calling update.
        out << name << " update " << dx << "," << dy << " step " << dxStepGCS << "," << dyStepGCS;
        log.push_back(out.str());
    }
    void finalize(Editor&, Shape&, const CanvasPointerEvent& e) override
    {
        log.push_back(name + " finalize " + std::to_string(int(e.button)));
    }
    void draw(Editor&, Shape&) override
    {
        if (logDraws)
            log.push_back(name + " draw");
    }
    // Off by default, because repaints can come at times a test does not control and would mix
    // with the expected calls.
    bool logDraws = false;

    std::string name;
    std::vector<std::string>& log;
    QRect area;
};

class ControllerTest : public ManipulatorFixture {
protected:
    void SetUp() override
    {
        ManipulatorFixture::SetUp();
        load(rectJson("r", 100, 100, 200, 100));
        select({ "r" });
        // The order of adding is the order of asking. The first probe's square lies wholly inside
        // the second's, so a press there is accepted by both and only the order decides.
        first = &probes.add<Probe>("first", log, QRect(100, 100, 50, 50));
        second = &probes.add<Probe>("second", log, QRect(0, 0, 400, 400));
        tool->manipulator = &probes;
    }
    Manipulator probes;
    Probe* first = nullptr;
    Probe* second = nullptr;
    std::vector<std::string> log;
};

TEST_F(ControllerTest, TheFirstAcceptingControllerTakesThePressAndIsDrawnOnTop)
{
    press({ 120, 120 }); // inside both squares
    EXPECT_EQ(probes.draggingController, first);
    release({ 120, 120 });
    press({ 300, 300 }); // only the second
    EXPECT_EQ(probes.draggingController, second);
    release({ 300, 300 });

    // The presses above logged their own calls. Only what the repaint adds should be compared.
    log.clear();
    first->logDraws = second->logDraws = true;
    editor().repaint();
    // Drawing runs in the reverse of the asking order, so the controller that wins a press is also
    // the one seen on top.
    EXPECT_EQ(log, (std::vector<std::string> { "second draw", "first draw" }));
    // No handles while a controller drags.
    press({ 120, 120 });
    log.clear();
    editor().repaint();
    EXPECT_EQ(log, (std::vector<std::string> {}));
    release({ 120, 120 });
}

TEST_F(ControllerTest, APressRunsOneUpdateWithZeroDeltasAndTheDragEventsCarryTheLocalPoint)
{
    std::vector<std::string> events;
    auto record = [&](const char* kind) {
        // `kind` is captured by copy because the returned listener lives on after this call. The
        // event list is captured by reference and outlives the mouse events below.
        return [&, kind](const DragEvent& e) {
            std::ostringstream out;
            out << kind << " " << (e.controller == first ? "first" : "?") << " " << e.dragPoint[0] << ","
                << e.dragPoint[1];
            events.push_back(out.str());
        };
    };
    editor().onDragStart.addListener(record("start"));
    editor().onDrag.addListener(record("drag"));
    editor().onDragEnd.addListener(record("end"));
    // Set before the press, so the press at pixel 120 becomes the document point 120 / 2 = 60. The
    // probe still accepts it, since its area is in pixels.
    editor().setScale(2);
    press({ 120, 120 });
    moveTo({ 130, 126 });
    moveTo({ 140, 126 });
    release({ 140, 126 });
    // Canvas pixels at scale 2: 10 pixels are 5 document units.
    EXPECT_EQ(log,
        (std::vector<std::string> { "first initialize", "first update 0,0 step 0,0",
            "first update 5,3 step 5,3", "first update 10,3 step 5,0", "first finalize 0" }));
    EXPECT_EQ(events,
        (std::vector<std::string> {
            "start first 60,60", "drag first 65,63", "drag first 70,63", "end first 70,63" }));
    // After the release the controller is back in its idle state, with (-1, -1) as the point that
    // means no drag.
    EXPECT_FALSE(first->dragging);
    EXPECT_EQ(first->dragPoint, (Point { -1, -1 }));
}

TEST_F(ControllerTest, OtherButtonsNeverDragAndEscapeWhileIdleIsNotHandled)
{
    QTest::mousePress(canvas, Qt::RightButton, Qt::NoModifier, { 120, 120 });
    EXPECT_EQ(probes.draggingController, nullptr);
    EXPECT_FALSE(probes.isDragging());
    QTest::mouseRelease(canvas, Qt::RightButton, Qt::NoModifier, { 120, 120 });
    KeyEvent escape;
    escape.key = "Escape";
    // With no drag to cancel, the key is reported as not handled, which leaves it free for other
    // uses.
    EXPECT_FALSE(probes.keyDown(editor(), shape("r"), escape));
    EXPECT_TRUE(log.empty());

    // A release of another button still clears the manipulator's drag.
    press({ 120, 120 });
    PointerEventSource source;
    source.button = Mouse::BUTTON3;
    CanvasPointerEvent right(editor().canvas, 120, 120, source);
    // Called directly on the manipulator, past the widget. The manipulator forgets its dragging
    // controller, but that controller ignores the foreign button and keeps its own flag.
    EXPECT_FALSE(probes.pointerUp(editor(), shape("r"), right));
    EXPECT_EQ(probes.draggingController, nullptr);
    EXPECT_TRUE(first->dragging);
}

TEST_F(ControllerTest, ARegistryHasOneManipulatorPerType)
{
    ManipulatorManager& manager = ManipulatorManager::getInstance();
    EXPECT_EQ(&manager, &ManipulatorManager::getInstance());
    // The registry is shared by the whole process and this entry stays after the test, so the name
    // must differ from that of any registered type.
    manager.define("ProbeType", std::make_unique<Manipulator>());
    Manipulator* defined = manager.get("ProbeType");
    ASSERT_NE(defined, nullptr);
    try {
        manager.define("ProbeType", std::make_unique<Manipulator>());
        // Reached only if the second define did not throw.
        FAIL() << "a second define must fail";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "A manipulator of 'ProbeType' already defined.");
    }
    // The failed define must leave the first manipulator in place, not replace or remove it.
    EXPECT_EQ(manager.get("ProbeType"), defined);
    EXPECT_EQ(manager.get("Nothing"), nullptr);
    // begin() and end() come from two separate calls, which is valid only because getTypes returns
    // a reference to one container.
    EXPECT_EQ(std::count(manager.getTypes().begin(), manager.getTypes().end(), "ProbeType"), 1);
}

class RotateDragTest : public ManipulatorFixture {
protected:
    void SetUp() override
    {
        ManipulatorFixture::SetUp();
        load(rectJson("r", 100, 100, 200, 100));
        select({ "r" });
        // With a single controller, no other one can take the press at the handle.
        rotate.add<RotateController>();
        tool->manipulator = &rotate;
    }
    Manipulator rotate;
    // The rotate handle: 12 screen pixels beyond the left-top corner.
    const QPoint handle { 88, 88 };
};

TEST_F(RotateDragTest, EscapeDuringADragGivesBackTheDocumentAndLeavesTheHistoryAsItWas)
{
    const std::string before = text();
    const size_t history = editor().transform.undoHistory.size();
    press(handle);
    moveTo({ 250, 40 });
    EXPECT_NE(shape("r").rotate, 0);
    QTest::keyClick(canvas, Qt::Key_Escape);
    EXPECT_EQ(text(), before);
    EXPECT_EQ(editor().transform.undoHistory.size(), history);
    EXPECT_EQ(editor().transform.action, nullptr);
    EXPECT_FALSE(rotate.isDragging());
    // The button is still down when Escape cancels, so its release comes later. It must not apply
    // the rotation again or add an entry.
    release({ 250, 40 });
    EXPECT_EQ(text(), before);
}

TEST_F(RotateDragTest, AReleaseOutsideTheCanvasEndsTheActionAtTheNextMove)
{
    const size_t history = editor().transform.undoHistory.size();
    press(handle);
    moveTo({ 250, 40 });
    const double turned = shape("r").rotate;
    // The release happened outside: the next move arrives without buttons.
    QMouseEvent hover(QEvent::MouseMove, QPointF(400, 300), canvas->mapToGlobal(QPointF(400, 300)),
        Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &hover);
    EXPECT_FALSE(rotate.isDragging());
    EXPECT_EQ(editor().transform.action, nullptr);
    // Unlike Escape, a lost release completes the action: the rotation reached so far is kept as
    // one entry, which a single undo takes back to 0.
    EXPECT_EQ(editor().transform.undoHistory.size(), history + 1);
    EXPECT_EQ(shape("r").rotate, turned);
    editor().transform.undo();
    EXPECT_EQ(shape("r").rotate, 0);
}

} // namespace
} // namespace brivo::test
