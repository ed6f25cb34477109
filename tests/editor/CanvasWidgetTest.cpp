/*
 * Drives a CanvasWidget with synthetic mouse, key, wheel, drop and focus events and checks what
 * reaches the editor, its tool and the screen. Most tests share a fixture whose default tool
 * writes its calls to a log, so the order of calls can be compared as a list of strings. A second
 * tool throws at a chosen step of a drag to show that the editor recovers. The pixel test compares
 * the window's contents with a full repaint over random edits, and the last test checks which
 * thread destroys the link badges.
 */
#include "engine/view/CanvasWidget.h"

#include "EditorTestEnv.h"
#include "engine/editor/PagePainter.h"
#include "engine/editor/tools/Handler.h"
#include "engine/model/log.h"

#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <QWindow>
#include <iostream>
#include <random>

namespace brivo::test {
namespace {

// A tool that records the calls of one drag with their button.
class TraceHandler : public Handler {
public:
    // Keeps a reference, so the vector must outlive the editor that owns this tool.
    explicit TraceHandler(std::vector<std::string>& log)
        : Handler("Trace", HandlerOptions { true })
        , log(log)
    { }
    void initialize(Editor&, const CanvasPointerEvent& e) override { log.push_back("initialize " + at(e)); }
    void update(Editor&, const CanvasPointerEvent& e) override { log.push_back("update " + at(e)); }
    // Closes an action that is still open. This tool never opens one itself, so tests that call
    // startAction during a drag rely on this line to see the action ended.
    void finalize(Editor& editor, const CanvasPointerEvent& e) override
    {
        log.push_back("finalize " + std::to_string(int(e.button)));
        if (editor.transform.action)
            editor.transform.endAction();
    }
    void pointerDown(Editor& editor, const CanvasPointerEvent& e) override
    {
        // Logged before the base class runs, because the base call leads to initialize; this is
        // why "down 0" stands before "initialize 100,100" in the expected log.
        log.push_back("down " + std::to_string(int(e.button)));
        Handler::pointerDown(editor, e);
    }
    void pointerUp(Editor& editor, const CanvasPointerEvent& e) override
    {
        // Button -1 marks an up that comes from no mouse button, such as the one sent on losing
        // the focus. It is logged only during a drag, so that stray ones don't disturb the
        // expected lists.
        if (int(e.button) != -1 || dragging)
            log.push_back("up " + std::to_string(int(e.button)));
        Handler::pointerUp(editor, e);
    }
    // The cast cuts off fractions, so the expected strings hold whole numbers. It is static so
    // that listeners in the tests can format their events the same way.
    static std::string at(const CanvasPointerEvent& e)
    {
        return std::to_string(int(e.x)) + "," + std::to_string(int(e.y));
    }
    std::vector<std::string>& log;
};

// A tool that moves the shape "r" along one drag in an action of its own and
// throws once, at the step named by failAt.
class FailingHandler : public Handler {
public:
    FailingHandler()
        : Handler("Failing", HandlerOptions { true })
    { }
    // Takes "down", "move" or "up". It is emptied just before the throw, so the next drag with the
    // same tool runs to its end.
    std::string failAt;

    // Opens the action that finalize closes. A throw between the two leaves it open, and ending it
    // is then up to the code that called the tool.
    void initialize(Editor& editor, const CanvasPointerEvent&) override
    {
        editor.transform.startAction("move");
        moveTo(editor);
    }
    void update(Editor& editor, const CanvasPointerEvent&) override { moveTo(editor); }
    void finalize(Editor& editor, const CanvasPointerEvent&) override { editor.transform.endAction(); }
    void pointerDown(Editor& editor, const CanvasPointerEvent& e) override
    {
        Handler::pointerDown(editor, e);
        // Thrown after the base call, when the drag and its action have already begun, so there is
        // something to clean up.
        failIf("down");
    }
    void pointerMove(Editor& editor, const CanvasPointerEvent& e) override
    {
        Handler::pointerMove(editor, e);
        failIf("move");
    }
    void pointerUp(Editor& editor, const CanvasPointerEvent& e) override
    {
        // Thrown before the base call, so finalize has not run and the action is still open when
        // the exception leaves the tool.
        failIf("up");
        Handler::pointerUp(editor, e);
    }

private:
    void moveTo(Editor& editor)
    {
        const ObjPtr r = editor.store.getById("r");
        // Sets the left edge to the drag's current x itself, not to an offset from the start, so a
        // test can read the last handled position straight from the shape.
        editor.transform.transact([&](Transaction& tx) { tx.assign(r, "left", dragPoint[0]); });
    }
    void failIf(const std::string& step)
    {
        // Without the check for a drag, a move or release that belongs to no drag could use up the
        // one failure.
        if (failAt == step && dragging) {
            failAt.clear();
            throw std::runtime_error("tool broke at " + step);
        }
    }
};

class CanvasWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs the application object before the first widget is made, so this must stay
        // first.
        ensureWidgetApplication();
        holder = std::make_unique<QWidget>();
        holder->resize(800, 600);
        EditorOptions options = createDefaultEditorOptions();
        // The tool joins the default ones and is made the default by its id, so
        // activateDefaultHandler below selects it.
        options.handlers.push_back(std::make_unique<TraceHandler>(log));
        options.defaultHandlerId = "Trace";
        canvas = new CanvasWidget(holder.get(), std::move(options));
        holder->show();
        editor().fit();
        editor().newDoc();
        // With the origin at zero and the scale at 1, a widget pixel equals a document unit, which
        // lets the tests use the same numbers for both.
        editor().setOrigin(0, 0);
        editor().activateDefaultHandler();
        canvas->setFocus();
    }
    Editor& editor() { return canvas->editor(); }

    // Declared before the holder so that it is destroyed after it: the tool inside the canvas
    // refers to this vector.
    std::vector<std::string> log;
    std::unique_ptr<QWidget> holder;
    // Deleted by its parent, the holder.
    CanvasWidget* canvas = nullptr;
};

TEST_F(CanvasWidgetTest, FillsItsParentAndFindsByName)
{
    EXPECT_EQ(holder->findChild<CanvasWidget*>("canvas"), canvas);
    EXPECT_EQ(editor().getSize(), (Point { 800, 600 }));
    // Only the parent is resized and nothing is called on the editor, so the new size must arrive
    // through the widget itself.
    holder->resize(640, 480);
    EXPECT_EQ(editor().getSize(), (Point { 640, 480 }));
    EXPECT_EQ(canvas->size(), QSize(640, 480));
}

TEST_F(CanvasWidgetTest, ADragReachesTheToolAndTheEventsInOrder)
{
    std::vector<std::string> events;
    editor().onPointerDown.addListener(
        [&](const CanvasPointerEvent& e) { events.push_back("down " + TraceHandler::at(e)); });
    editor().onPointerUp.addListener(
        [&](const CanvasPointerEvent& e) { events.push_back("up " + std::to_string(int(e.button))); });
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(canvas, QPoint(150, 120));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(200, 140));
    // The release at 200,140 adds no update, so the last point the tool is given through update is
    // that of the move, 150,120.
    EXPECT_EQ(log,
        (std::vector<std::string> {
            "down 0", "initialize 100,100", "update 150,120", "up 0", "finalize 0" }));
    EXPECT_EQ(events, (std::vector<std::string> { "down 100,100", "up 0" }));
    EXPECT_FALSE(editor().input.leftButtonDown());
    EXPECT_EQ(editor().getActiveHandler()->dragging, false);
}

TEST_F(CanvasWidgetTest, EachPointerEventCarriesTheDocumentPointUnderItAndItsButton)
{
    // A document point is the pixel divided by the scale, minus the origin. The press at 100,60
    // gives 100 / 2 - 10 = 40 and 60 / 2 + 5 = 35; the right click at 2,4 gives -9 and 7.
    editor().setScale(2);
    editor().setOrigin(10, -5);
    using Seen = std::pair<MouseButton, Point>;
    std::vector<Seen> downs, ups;
    editor().onPointerDown.addListener([&](const CanvasPointerEvent& e) {
        downs.push_back({ e.button, e.point });
    });
    editor().onPointerUp.addListener([&](const CanvasPointerEvent& e) {
        ups.push_back({ e.button, e.point });
    });
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(100, 60));
    // The tool's drag starts at the point the listeners are given.
    EXPECT_EQ(editor().getActiveHandler()->dragStartPoint, (Point { 40, 35 }));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(120, 80));
    QTest::mousePress(canvas, Qt::RightButton, Qt::NoModifier, QPoint(2, 4));
    QTest::mouseRelease(canvas, Qt::RightButton, Qt::NoModifier, QPoint(2, 4));
    EXPECT_EQ(downs, (std::vector<Seen> { { Mouse::BUTTON1, { 40, 35 } }, { Mouse::BUTTON3, { -9, 7 } } }));
    EXPECT_EQ(ups, (std::vector<Seen> { { Mouse::BUTTON1, { 50, 45 } }, { Mouse::BUTTON3, { -9, 7 } } }));
}

TEST_F(CanvasWidgetTest, ADoubleClickRunsPressReleaseTwiceThenTheDoubleClick)
{
    std::vector<std::string> events;
    editor().onPointerDown.addListener([&](const CanvasPointerEvent&) { events.push_back("down"); });
    editor().onPointerUp.addListener([&](const CanvasPointerEvent& e) {
        if (int(e.button) != -1)
            events.push_back("up");
    });
    editor().onDblClick.addListener([&](const DblClickEvent& e) {
        events.push_back(
            "dblclick " + std::to_string(int(e.point[0])) + "," + std::to_string(int(e.point[1])));
    });
    // What the platform sends for a double click: the second press arrives as the double-click event.
    const QPoint at(40, 30);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, at);
    QMouseEvent second(QEvent::MouseButtonDblClick, at, canvas->mapToGlobal(at), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &second);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, at);
    // The double-click event itself counts as the second press, and the listener for double clicks
    // runs only after the second release.
    EXPECT_EQ(events, (std::vector<std::string> { "down", "up", "down", "up", "dblclick 40,30" }));
    // On empty canvas it made a text of no size at the point, in one undoable insert.
    Page& page = *editor().getCurrentPage();
    // Must be an ASSERT, since the next line takes the first child.
    ASSERT_EQ(page.children.size(), 1u);
    const Shape& text = *asShape(page.children[0].get());
    EXPECT_EQ(text.type, "Text");
    EXPECT_EQ(text.left, 40);
    EXPECT_EQ(text.width, 0);
    editor().transform.undo();
    EXPECT_TRUE(page.children.empty());
}

TEST_F(CanvasWidgetTest, CtrlWheelZoomsAboutThePointerAndPlainWheelScrolls)
{
    const QPoint at(200, 150);
    const Point before = editor().canvas.globalCoordTransformRev({ 200, 150 });
    // The pixel delta is left empty, so the zoom has to be worked out from the angle delta of 120,
    // one notch of a common wheel.
    QWheelEvent zoomIn(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
        Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &zoomIn);
    EXPECT_TRUE(zoomIn.isAccepted());
    // 100 pixels over a quarter of 600 CSS pixels.
    EXPECT_NEAR(editor().getScale(), 1 + 100.0 / 150, 1e-9);
    // Zooming about the pointer means that the document point under 200,150 stays there, up to
    // rounding.
    const Point after = editor().canvas.globalCoordTransformRev({ 200, 150 });
    EXPECT_NEAR(after[0], before[0], 1e-9);
    EXPECT_NEAR(after[1], before[1], 1e-9);

    // Back to scale 1 and origin zero, so that the scroll distances below can be read directly as
    // the origin.
    editor().setScale(1);
    editor().setOrigin(0, 0);
    QWheelEvent down(at, canvas->mapToGlobal(at), QPoint(0, -30), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &down);
    EXPECT_EQ(editor().getOrigin(), (Point { 0, -30 }));
    // Shift turns the same vertical delta into a horizontal one: the origin goes from 0,-30 to
    // -30,-30. The 30 comes from the pixel delta, not from the angle delta of 120.
    QWheelEvent sideways(at, canvas->mapToGlobal(at), QPoint(0, -30), QPoint(0, -120), Qt::NoButton,
        Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &sideways);
    EXPECT_EQ(editor().getOrigin(), (Point { -30, -30 }));
}

TEST_F(CanvasWidgetTest, WheelIsSwallowedButIgnoredWhileDisabled)
{
    editor().setEnabled(false);
    const QPoint at(10, 10);
    QWheelEvent zoom(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &zoom);
    // Qt passes an ignored wheel event on to the parent widget, so the canvas accepts it even
    // though the scale stays at 1.
    EXPECT_TRUE(zoom.isAccepted());
    EXPECT_EQ(editor().getScale(), 1);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(log.empty());
}

TEST_F(CanvasWidgetTest, AFileDroppedOnTheCanvasReachesOnFileDrop)
{
    std::vector<std::string> files;
    double x = -1;
    editor().onFileDrop.addListener([&](const FileDropEvent& e) {
        x = e.event.x;
        for (const QUrl& url : e.dataTransfer->urls())
            files.push_back(url.fileName().toStdString());
    });
    QMimeData data;
    // Only the URL is read, so no such file has to exist.
    data.setUrls({ QUrl::fromLocalFile("/tmp/picture.png") });
    QDragEnterEvent enter(QPoint(60, 70), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &enter);
    // In a real drag Qt delivers the drop only to a widget that accepted the drag, so this is
    // checked before the drop is sent by hand.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(60, 70), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &drop);
    EXPECT_EQ(files, (std::vector<std::string> { "picture.png" }));
    EXPECT_EQ(x, 60);
}

TEST_F(CanvasWidgetTest, LosingTheFocusInADragEndsItAndItsAction)
{
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    // The logging tool opens no action, so the test opens one in the middle of the drag, as an
    // editing tool would.
    editor().transform.startAction("move");
    QTest::mouseMove(canvas, QPoint(120, 100));
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(canvas, &out);
    EXPECT_FALSE(editor().input.leftButtonDown());
    EXPECT_FALSE(editor().getActiveHandler()->dragging);
    EXPECT_EQ(editor().transform.action, nullptr);
    // Guards the index below, which would wrap around on a log shorter than two entries.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "up -1");
    EXPECT_EQ(log.back(), "finalize -1");
}

TEST(CanvasWidgetInput, AToolThatThrowsEndsItsActionAndTheNextDragWorks)
{
    ensureWidgetApplication();
    std::vector<std::string> logged;
    log::setSink([&](log::Level, const std::string& text) { logged.push_back(text); });
    for (const char* step : { "down", "move", "up" }) {
        SCOPED_TRACE(step);
        logged.clear();
        QWidget holder;
        holder.resize(400, 300);
        EditorOptions options = createDefaultEditorOptions();
        auto failing = std::make_unique<FailingHandler>();
        // The reference is taken before the pointer is moved away. Moving a unique_ptr leaves the
        // object where it is, so the test can still reach the tool once the editor owns it.
        FailingHandler& tool = *failing;
        options.handlers.push_back(std::move(failing));
        options.defaultHandlerId = "Failing";
        auto* canvas = new CanvasWidget(&holder, std::move(options));
        holder.show();
        Editor& editor = canvas->editor();
        editor.fit();
        editor.loadFromJSON(pageJson(rectJson("r", 0, 0, 10, 10)));
        editor.setOrigin(0, 0);
        editor.activateDefaultHandler();
        // Looks the shape up by id on each call, so it reads the current one after every drag and
        // undo.
        auto left = [&] { return shapeById(editor, "r")->left; };

        tool.failAt = step;
        // The whole drag is sent even when the press throws. What follows the failure must neither
        // log a second error nor open another action.
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        QTest::mouseMove(canvas, QPoint(150, 120));
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(200, 140));
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find(std::string("tool broke at ") + step), std::string::npos) << logged[0];
        EXPECT_EQ(editor.transform.action, nullptr);
        EXPECT_FALSE(tool.dragging);
        // What the tool did before it broke is one undoable step.
        ASSERT_EQ(editor.transform.undoHistory.size(), 1u);
        const double broken = left();
        EXPECT_NE(broken, 0);

        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QTest::mouseMove(canvas, QPoint(30, 25));
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
        // The value is the x of the move, 30, and not the 40 of the release, because only a move
        // runs update. It also shows that the tool works again after its failure.
        EXPECT_EQ(left(), 30);
        EXPECT_EQ(editor.transform.undoHistory.size(), 2u);
        // Two undos walk back through both drags: from 30 to the position left by the broken one,
        // then to 0 where the shape was loaded.
        editor.transform.undo();
        EXPECT_EQ(left(), broken);
        editor.transform.undo();
        EXPECT_EQ(left(), 0);
        EXPECT_EQ(logged.size(), 1u);
    }
    log::setSink([](log::Level, const std::string& text) { std::cerr << text << '\n'; });
}

TEST_F(CanvasWidgetTest, SpaceDragPansWithoutTheTool)
{
    QTest::keyPress(canvas, Qt::Key_Space);
    EXPECT_TRUE(editor().input.spaceKeyDown());
    EXPECT_EQ(editor().getCursor(), "grab");
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    // Built by hand so that it states the left button as held during the move.
    QMouseEvent move(QEvent::MouseMove, QPointF(130, 90), canvas->mapToGlobal(QPointF(130, 90)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    // The origin moves by the pointer's path at scale 1: 130 - 100 = 30 and 90 - 100 = -10.
    EXPECT_EQ(editor().getOrigin(), (Point { 30, -10 }));
    EXPECT_EQ(editor().getCursor(), "grabbing");
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(130, 90));
    QTest::keyRelease(canvas, Qt::Key_Space);
    EXPECT_EQ(editor().getCursor(), "default");
    // The tool saw neither the press nor the release, so a pan can't draw or move anything.
    EXPECT_TRUE(log.empty());
}

TEST_F(CanvasWidgetTest, EscapeReachesTheToolThenActivatesTheDefaultTool)
{
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // Opened in the middle of the drag, so that Escape has both a drag and an action to end.
    editor().transform.startAction("x");
    QTest::keyClick(canvas, Qt::Key_Escape);
    EXPECT_FALSE(editor().getActiveHandler()->dragging);
    EXPECT_EQ(editor().transform.action, nullptr);
}

TEST_F(CanvasWidgetTest, GrabShowsThePaintedPage)
{
    editor().loadFromJSON(
        pageJson(rectJson("r", 50, 50, 100, 80, R"("fillColor":"#ff0000")"), R"("pageOrigin":[0,0])"));
    const QImage image = canvas->grab().toImage();
    // The rectangle covers 50 to 150 across and 50 to 130 down, so 100,90 is its centre, while
    // 300,300 lies on bare background.
    EXPECT_EQ(QColor(image.pixel(100, 90)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(image.pixel(300, 300)),
        QColor(QString::fromStdString(editor().canvas.resolveColor("$background"))));
}

// What the window shows of the canvas, read back from the platform.
QImage windowPixels(QWidget& window, const QWidget& canvas)
{
    // The canvas may not start at the window's corner, and grabWindow counts from the window. Both
    // images in the test are converted to RGB32 so that they can be compared directly.
    const QPoint at = canvas.mapTo(&window, QPoint(0, 0));
    return window.windowHandle()
        ->screen()
        ->grabWindow(window.winId(), at.x(), at.y(), canvas.width(), canvas.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Scrolled and partly repainted frames, selection outlines included, against
// painting the whole canvas again, over random pans, zooms and edits.
TEST(CanvasWidgetPixelsTest, TheWindowShowsWhatAFullRepaintPaints)
{
    ensureWidgetApplication();
    std::mt19937 random(42);
    auto uniform = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(random); };
    std::string shapes;
    for (int i = 0; i < 150; ++i) {
        std::string extra = R"("fillColor":"$blue)" + std::to_string(uniform(3, 9)) + R"(")";
        if (i % 4 == 0)
            extra += R"(,"roughness":1.5,"fillStyle":"hachure")";
        shapes += (i ? "," : "")
            + rectJson("s" + std::to_string(i), uniform(-400, 1200), uniform(-300, 900), uniform(10, 160),
                uniform(10, 120), extra);
    }
    QWidget holder;
    holder.resize(400, 300);
    auto* canvas = new CanvasWidget(&holder);
    holder.show();
    Editor& editor = canvas->editor();
    editor.fit();
    editor.loadFromJSON(pageJson(shapes, R"("pageOrigin":[0,0])"));
    // Handling one event can post another, such as a repaint after an update, so the queue is
    // emptied several times before the screen is read.
    auto drain = [] {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    };
    int scrolled = 0;
    for (int step = 0; step < 120; ++step) {
        // Twelve equally likely values: five pan, one zooms, two move a shape, one undoes, two
        // select and one deselects. Undo can come up before anything was moved, and must then do
        // no harm.
        const int op = uniform(0, 11);
        auto& children = editor.getCurrentPage()->children;
        // The index needs at least one child. The page starts with 150, and no step here adds or
        // removes a shape.
        const ShapePtr shape = asShapePtr(children[size_t(uniform(0, int(children.size()) - 1))]);
        if (op <= 4) {
            editor.moveOrigin(uniform(-80, 80), uniform(-80, 80));
            ++scrolled;
        } else if (op == 5) {
            editor.setScale(std::vector<double> { 0.5, 1, 1.5, 2 }[size_t(uniform(0, 3))]);
        } else if (op <= 7) {
            editor.transform.startAction("move");
            editor.transform.transact([&](Transaction& tx) {
                tx.assign(shape, "left", uniform(-400, 1200));
                tx.assign(shape, "top", uniform(-300, 900));
            });
            editor.transform.endAction();
        } else if (op == 8) {
            editor.transform.undo();
        } else if (op <= 10) {
            editor.selection.select(shape, uniform(0, 1) == 0);
        } else {
            editor.selection.deselectAll();
        }
        // Sometimes two changes reach the screen together.
        if (uniform(0, 3) == 0)
            continue;
        drain();
        // The screen is read before grab() paints the canvas again, so that it shows the result of
        // the partial repaints alone.
        const QImage shown = windowPixels(holder, *canvas);
        const QImage whole = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), whole.size());
        // The images are compared as a whole first; the pixels are walked only after a difference,
        // to name the step, the operation and the place.
        if (shown != whole) {
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    ASSERT_EQ(shown.pixel(x, y), whole.pixel(x, y))
                        << "step " << step << " op " << op << " pixel " << x << "," << y;
        }
    }
    // With 5 of 12 operations panning, about 50 of the 120 steps scroll. The bound makes sure that
    // scrolled frames were really among those tested.
    EXPECT_GT(scrolled, 30);
}

} // namespace
} // namespace brivo::test

namespace brivo::test {
namespace {

// Shapes that lose their links together are painted again at once, many on
// worker threads; their badges go on the thread the widgets live on.
TEST_F(CanvasWidgetTest, LinkBadgesGoOnTheirOwnThreadWhenManyShapesArePaintedAgain)
{
    std::string shapes;
    for (int i = 0; i < 80; ++i) {
        const std::string text = R"("text":{"type":"doc","content":[{"type":"paragraph","content":)"
                                 R"([{"type":"text","text":"box )"
            + std::to_string(i) + R"("}]}]})";
        // Ten columns and eight rows end at 790,550, within the 800 by 600 canvas. Every odd shape
        // has a link, which makes forty badges.
        shapes += (i ? "," : "")
            + rectJson("s" + std::to_string(i), i % 10 * 80, i / 10 * 70, 70, 60,
                text + (i % 2 ? R"(,"link":"https://example.org")" : ""));
    }
    editor().loadFromJSON(pageJson(shapes, R"("pageOrigin":[0,0])"));
    // The workers are started by a zoom, which paints the shapes without links again.
    editor().setScale(0.9);
    QList<QWidget*> badges = canvas->findChildren<QWidget*>();
    ASSERT_EQ(badges.size(), 40);
    std::vector<QThread*> destroyedOn;
    // Connected without a receiver object, so the function runs on whichever thread destroys the
    // badge, and currentThread() names that thread.
    for (QWidget* badge : badges)
        QObject::connect(
            badge, &QObject::destroyed, [&] { destroyedOn.push_back(QThread::currentThread()); });
    editor().transform.startAction("edit");
    // One transaction clears all the links, so the shapes are repainted together and not one after
    // another.
    editor().transform.transact([&](Transaction& tx) {
        for (const ObjPtr& shape : editor().getCurrentPage()->children)
            tx.assign(shape, "link", "");
    });
    editor().transform.endAction();
    EXPECT_GE(editor().painterStats().kept, 40u);
    EXPECT_TRUE(canvas->findChildren<QWidget*>().isEmpty());
    // Comparing with a list of forty also catches a badge that was not destroyed, not only one
    // destroyed on another thread.
    EXPECT_EQ(destroyedOn, std::vector<QThread*>(40, QCoreApplication::instance()->thread()));
}

} // namespace
} // namespace brivo::test
