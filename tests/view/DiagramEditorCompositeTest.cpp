/*
 * Plays the user against the diagram view: synthesized clicks and keys open the in-place text and
 * frame-name editors, type into them and close them again. The checks then read the widgets, the
 * document model and the undo history, so a test covers the whole path from an input event to a
 * recorded step. Most tests share one small document, loaded at origin (0, 0) and scale 1, where
 * document units and canvas pixels coincide. Opening finishes in deferred steps, so the event loop
 * has to run between the trigger and the checks. Further tests cover the floating toolbar, clicks
 * on widgets around the canvas, selection colours and the image file dialog.
 */
#include "engine/view/DiagramEditorComposite.h"

#include "ViewTestApp.h"
#include "engine/editor/Editor.h"
#include "engine/model/Constants.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Frame.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Text.h"
#include "engine/render/Coords.h"
#include "engine/render/text/QtFontMetrics.h"
#include "engine/render/text/RichText.h"
#include "engine/view/CanvasWidget.h"
#include "engine/view/FloatingToolbar.h"
#include "engine/view/FrameNameInplaceEditor.h"
#include "engine/view/ImageFileDialog.h"
#include "engine/view/InplaceBackdrop.h"
#include "engine/view/RichTextSurface.h"
#include "engine/view/TextInplaceEditor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace brivo {
namespace {

// The positions and ids here are relied on as plain numbers below. (180, 140) is the centre of
// "rect", which spans 100 to 260 by 100 to 180, and (450, 130) lies inside "other", which spans
// 400 to 500 by 100 to 160. Moving a shape means changing the points and the expected rectangles
// of those tests too.
const char* const kDocument
    = R"({"id":"doc","type":"Doc","version":1,"children":[{"id":"page1","type":"Page","name":"Page 1","children":[
  {"id":"rect","type":"Rectangle","left":100,"top":100,"width":160,"height":80,
   "text":{"type":"doc","content":[{"type":"paragraph","attrs":{"textAlign":"center"},"content":[{"type":"text","text":"Old"}]}]}},
  {"id":"other","type":"Rectangle","left":400,"top":100,"width":100,"height":60},
  {"id":"frame","type":"Frame","left":100,"top":300,"width":300,"height":200,"name":"Title","textEditable":false}
]}]})";

// What the platform sends for a double click: the second press arrives as
// the double-click event.
void doubleClick(QWidget* widget, QPoint at)
{
    // The first click is complete, press and release, before the double-click event, and a last
    // release follows it. Without that release the widget would be left as if the button were
    // still held.
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
    QMouseEvent second(QEvent::MouseButtonDblClick, at, widget->mapToGlobal(at), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once and does not take the event over, which is why the event can live
    // on the stack. The position is given both in the widget's own coordinates and in global ones.
    QApplication::sendEvent(widget, &second);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
}

// Lets the deferred steps of opening (0 ms timers) run, as the event loop would.
void settle()
{
    // One pass handles what is pending at that moment; a step that queues another step needs a
    // further pass.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// Shows kDocument in a shown view, unscrolled and at scale 1.
void loadDocument(DiagramEditorComposite& view)
{
    // The editor exists only once the view has been mounted, so the tests show the view before
    // they come here.
    ASSERT_TRUE(view.editor());
    Editor& editor = *view.editor();
    editor.loadFromJSON(parseDocumentText(kDocument));
    // Set after loading, so these values are the ones in force whatever the load did. With them a
    // document point such as (180, 140) is also the canvas pixel (180, 140), and tests can click
    // at document coordinates directly.
    editor.setOrigin(0, 0);
    editor.setScale(1);
    settle();
}

// Looks among the direct children of the current page only and gives null when the id is not
// there. Tests use the null to see that a shape was removed, and call again after an undo to see
// it return.
ShapePtr shapeOf(Editor& editor, const std::string& id)
{
    for (const ObjPtr& obj : editor.getCurrentPage()->children)
        if (obj->id == id)
            return asShapePtr(obj);
    return nullptr;
}

// Each test gets its own view and document, because the test framework builds a new fixture object
// every time; undo history and selection therefore start afresh.
class DiagramEditorCompositeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewtest::ensureApplication();
        view = std::make_unique<DiagramEditorComposite>();
        view->resize(800, 600);
        // Set before the view is shown, so that the mount itself is counted; the first test
        // expects exactly one.
        view->onMount = [this](Editor&) { ++mounts; };
        view->show();
        loadDocument(*view);
    }
    Editor& editor() { return *view->editor(); }
    CanvasWidget& canvas() { return *view->diagramEditor().canvasWidget(); }
    ShapePtr shape(const std::string& id) { return shapeOf(editor(), id); }
    // Document point to canvas pixel: the origin is added first, then the sum is scaled and cut to
    // whole pixels. At scale 2 and origin (-50, -250) the point (100, 300) becomes ((100 - 50) *
    // 2, (300 - 250) * 2), which is (100, 100).
    QPoint screenOf(const Point& p)
    {
        const double s = editor().getScale();
        const Point o = editor().getOrigin();
        return QPoint(static_cast<int>((p[0] + o[0]) * s), static_cast<int>((p[1] + o[1]) * s));
    }
    RichTextSurface& surface() { return view->textInplaceEditor().surface(); }
    // The id must name an existing shape that is a Box, since the result of the cast is used
    // without a test for null.
    std::string plainText(const std::string& id)
    {
        return textLayout::convertTextNodeToString(std::dynamic_pointer_cast<Box>(shape(id))->text);
    }

    std::unique_ptr<DiagramEditorComposite> view;
    int mounts = 0;
};

TEST_F(DiagramEditorCompositeTest, DoubleClickTypeEscapeIsOneUndoStep)
{
    EXPECT_EQ(mounts, 1);
    doubleClick(&canvas(), screenOf({ 180, 140 }));
    settle();
    ASSERT_TRUE(view->textInplaceEditor().isOpen());
    EXPECT_EQ(view->textInplaceEditor().state().textShape, shape("rect"));
    EXPECT_TRUE(surface().hasFocus());
    EXPECT_TRUE(surface().textCursor().hasSelection());
    EXPECT_TRUE(isRichTextEditing(QApplication::focusWidget()));
    // The canvas no longer draws the text while the editor shows it.
    EXPECT_FALSE(std::dynamic_pointer_cast<Box>(shape("rect"))->allowRenderText);

    // Opening selected the whole text, so the first letter replaces "Old" instead of adding to it.
    QTest::keyClicks(&surface(), "New text");
    EXPECT_EQ(plainText("rect"), "New text"); // written at every keystroke
    QTest::keyClick(&surface(), Qt::Key_Escape);
    EXPECT_FALSE(view->textInplaceEditor().isOpen());
    EXPECT_TRUE(std::dynamic_pointer_cast<Box>(shape("rect"))->allowRenderText);
    EXPECT_EQ(plainText("rect"), "New text");
    ASSERT_TRUE(editor().transform.canUndo());
    EXPECT_EQ(editor().transform.undoHistory.get()->name, "edit-text");
    editor().transform.undo();
    EXPECT_EQ(plainText("rect"), "Old");
    // Nothing is left after a single undo: the eight keystrokes were gathered into one step
    // although each was written to the shape, and loading the document left no step of its own.
    EXPECT_FALSE(editor().transform.canUndo());
}

TEST_F(DiagramEditorCompositeTest, EmptiedRectangleStaysButEmptyNewTextGoesInItsOwnStep)
{
    doubleClick(&canvas(), screenOf({ 180, 140 }));
    settle();
    // One Backspace is enough to empty the shape, again because all of its text is selected on
    // opening.
    QTest::keyClick(&surface(), Qt::Key_Backspace);
    QTest::keyClick(&surface(), Qt::Key_Escape);
    ASSERT_TRUE(shape("rect"));
    EXPECT_EQ(plainText("rect"), "");

    // A Text as the Text tool makes one: created, then announced.
    std::shared_ptr<Text> text = editor().factory.createText({ Point { 500, 400 }, Point { 600, 430 } });
    // The creation gets its own action and is finished before the Text is announced, so the typing
    // that follows cannot become part of the same step.
    editor().transform.startAction("create");
    editor().transform.transact([&](Transaction& tx) { tx.insertChild(editor().getCurrentPagePtr(), text); });
    editor().transform.endAction();
    editor().selection.select(text);
    editor().factory.triggerCreate(text);
    settle();
    ASSERT_TRUE(view->textInplaceEditor().isOpen());
    EXPECT_TRUE(editor().selection.getShapes().empty());
    QTest::keyClicks(&surface(), "   ");
    QTest::keyClick(&surface(), Qt::Key_Escape);
    // Blanks alone count as empty for a new Text, which is removed on closing. The emptied
    // rectangle above stays, since a shape with no text is still something to see.
    EXPECT_FALSE(shape(text->id));
    // Undo brings the Text back with its blanks; a second undo takes the typing away.
    editor().transform.undo();
    ASSERT_TRUE(shape(text->id));
    EXPECT_EQ(textLayout::convertTextNodeToString(text->text), "");
    // The removal was a step by itself: one undo restored the Text, and the step now on top is the
    // typing, not the creation.
    EXPECT_EQ(editor().transform.undoHistory.get()->name, "edit-text");
}

TEST_F(DiagramEditorCompositeTest, EnterOpensOnlyForOneEditableShape)
{
    // With two shapes selected it would be unclear which one to edit, so Enter opens nothing. The
    // second half selects "other" alone; it has no text in the document and opens all the same.
    editor().selection.select({ shape("rect"), shape("other") });
    canvas().setFocus();
    QTest::keyClick(&canvas(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(view->textInplaceEditor().isOpen());
    editor().selection.select(shape("other"));
    QTest::keyClick(&canvas(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(view->textInplaceEditor().isOpen());
    EXPECT_EQ(view->textInplaceEditor().state().textShape, shape("other"));
}

// Each in-place editor listens only to the editor it was last given, and a
// creation's deferred steps stop once it has none.
TEST_F(DiagramEditorCompositeTest, OpeningTriggersFollowTheEditorGiven)
{
    TextInplaceEditor& text = view->textInplaceEditor();
    FrameNameInplaceEditor& names = view->frameNameInplaceEditor();
    canvas().setFocus();
    editor().selection.select(shape("other"));
    editor().factory.onCreate.emit(shape("frame"));
    // The order matters: the creation is announced first and the editor taken away before the
    // event loop runs. The deferred steps are thus already waiting when they lose their editor,
    // and they must neither open the input nor clear the selection.
    names.setEditor(nullptr);
    settle();
    EXPECT_FALSE(names.isOpen());
    EXPECT_EQ(editor().selection.getShapes().size(), 1u) << "nor is the selection cleared";

    text.setEditor(nullptr);
    // With both in-place editors detached, Enter is tried on a frame and on a rectangle, so the
    // trigger of each is covered. The same triggers work again below once the editor is given
    // back.
    for (const char* id : { "frame", "rect" }) {
        editor().selection.select(shape(id));
        QTest::keyClick(&canvas(), Qt::Key_Return);
        settle();
        EXPECT_FALSE(names.isOpen()) << id;
        EXPECT_FALSE(text.isOpen()) << id;
    }

    names.setEditor(&editor());
    text.setEditor(&editor());
    editor().factory.onCreate.emit(shape("frame"));
    settle();
    EXPECT_TRUE(names.isOpen());
    EXPECT_TRUE(editor().selection.getShapes().empty());
    // The name editor is closed before the text editor is tried, so the two are never open
    // together here.
    names.close();
    editor().selection.select(shape("rect"));
    QTest::keyClick(&canvas(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(text.isOpen());
}

TEST_F(DiagramEditorCompositeTest, BackdropPressClosesAndFocusLossDoesNot)
{
    doubleClick(&canvas(), screenOf({ 180, 140 }));
    settle();
    ASSERT_TRUE(view->textInplaceEditor().isOpen());
    // The line edit lies in the same window and takes the focus, as a field of a toolbar would.
    // Only a press on the backdrop ends the edit, so the text stays open while such a field is
    // used.
    QLineEdit elsewhere(view.get());
    elsewhere.show();
    elsewhere.setFocus();
    EXPECT_TRUE(view->textInplaceEditor().isOpen());
    // More than one backdrop may exist under this name, so the visible one is picked. It fills the
    // view, which makes (700, 550) a point of the view as well, far from the rectangle being
    // edited.
    InplaceBackdrop* backdrop = nullptr;
    for (auto* b : view->findChildren<InplaceBackdrop*>("InplaceBackdrop"))
        if (b->isVisible())
            backdrop = b;
    ASSERT_TRUE(backdrop);
    EXPECT_EQ(backdrop->geometry(), view->rect());
    QTest::mouseClick(backdrop, Qt::LeftButton, Qt::NoModifier, QPoint(700, 550));
    EXPECT_FALSE(view->textInplaceEditor().isOpen());
}

TEST_F(DiagramEditorCompositeTest, FrameNameAtZoomTwo)
{
    editor().setScale(2);
    editor().setOrigin(-50, -250);
    settle();
    auto frame = std::dynamic_pointer_cast<Frame>(shape("frame"));
    ASSERT_TRUE(frame);
    EXPECT_TRUE(canEditFrameName(frame.get()));
    // The rectangle has the title's size at scale 1 but is centred on the title as drawn at scale
    // 2. The drawn title starts at x = 100 and is 2 * t.width wide, so its centre is 100 +
    // t.width; its bottom is at (300 - 2 - 250) * 2 = 96. Enlarging the input twice about that
    // centre puts its left edge back at 100, as the checks on the shown input confirm.
    const FrameNameRect r = getFrameNameRect(editor(), *frame, "Title");
    const ::brivo::TextMetric t = textLayout::measureAtReferenceSize(
        coords::toCssFont(frame->fontStyle, frame->fontWeight, frame->fontSize, frame->fontFamily), "Title");
    // The title as drawn at zoom 2: its rectangle ends 2 units above the frame.
    const double titleLeft = (100 - 50) * 2.0;
    const double titleBottom = (300 - 2 - 250) * 2.0;
    EXPECT_NEAR(r.width, t.width, 0.01);
    EXPECT_NEAR(r.height, t.ascent + t.descent, 0.01);
    EXPECT_NEAR(r.left + r.width / 2, titleLeft + t.width, 0.01);
    EXPECT_NEAR(r.top + r.height / 2, titleBottom - (t.ascent + t.descent), 0.01);
    // A double click on the title opens it.
    doubleClick(&canvas(), QPoint(static_cast<int>(titleLeft + 10), static_cast<int>(titleBottom - 6)));
    settle();
    ASSERT_TRUE(view->frameNameInplaceEditor().isOpen());
    QLineEdit& input = view->frameNameInplaceEditor().input();
    // On screen the input is the title's size at zoom 2, on the title.
    const QRect shown(input.mapTo(view.get(), QPoint(0, 0)), input.size());
    // The shown input is rounded to whole pixels, hence tolerances of a pixel or more here,
    // against 0.01 for the computed rectangle.
    EXPECT_NEAR(shown.left(), titleLeft, 1.5);
    EXPECT_NEAR(shown.top() + shown.height() / 2.0, titleBottom - (t.ascent + t.descent), 1.5);
    EXPECT_NEAR(shown.width(), t.width * 2, 3.5);
    EXPECT_NEAR(shown.height(), (t.ascent + t.descent) * 2, 1.5);
    EXPECT_TRUE(input.hasFocus());
    EXPECT_EQ(input.selectedText(), "Title");
    QTest::keyClicks(&input, "Plan");
    EXPECT_EQ(frame->name, "Plan");
    QTest::keyClick(&input, Qt::Key_Escape);
    EXPECT_FALSE(view->frameNameInplaceEditor().isOpen());
    EXPECT_EQ(frame->name, "Plan");
    editor().transform.undo();
    EXPECT_EQ(frame->name, "Title");
}

// The title of a frame is measured when the frame is first drawn; it is hit
// from then on, right after the document is opened and after a rename makes
// it longer, and a double click on it never makes a new Text.
TEST_F(DiagramEditorCompositeTest, DoubleClickOnTheTitleOfAnOpenedFrameRenamesIt)
{
    editor().loadFromText(kDocument); // as the program opens a file
    settle();
    // Fetched after loading, because the load replaces the document made in SetUp and the frame in
    // it.
    auto frame = std::dynamic_pointer_cast<Frame>(shape("frame"));
    ASSERT_TRUE(frame);
    const size_t shapes = editor().getCurrentPage()->children.size();
    FrameNameInplaceEditor& names = view->frameNameInplaceEditor();
    // The first round renames "Title" to the long name, and the second starts from that name. Its
    // click near the far end would miss if the title's rectangle still had the old, shorter width.
    for (const char* name : { "Title", "The plan for the whole quarter" }) {
        SCOPED_TRACE(name);
        ASSERT_EQ(frame->name, name);
        ASSERT_TRUE(frame->titleRect());
        // Near the title's far end and top, beyond what the frame's own edge reaches.
        const Rect title = *frame->titleRect();
        // Makes sure the click, 3 units below the title's top, is above the band in which the
        // frame's own edge is hit. A hit there can then come only from the title.
        ASSERT_LT(title[0][1] + 3, frame->top - LINE_SELECTION_THRESHOLD - 2);
        doubleClick(&canvas(), screenOf({ title[1][0] - 4, title[0][1] + 3 }));
        settle();
        ASSERT_TRUE(names.isOpen());
        EXPECT_EQ(names.input().text().toStdString(), name);
        EXPECT_EQ(editor().getCurrentPage()->children.size(), shapes) << "no Text was made";
        QTest::keyClicks(&names.input(), "The plan for the whole quarter");
        QTest::keyClick(&names.input(), Qt::Key_Return);
        settle();
        EXPECT_FALSE(names.isOpen());
    }
    EXPECT_EQ(frame->name, "The plan for the whole quarter");
}

TEST_F(DiagramEditorCompositeTest, FloatingToolbarFollowsTheSelectionAndHides)
{
    auto* tools = new QLabel("tools");
    // A fixed size makes the expected geometry exact: 200 wide around the centre x of 180 starts
    // at 180 - 100 = 80.
    tools->setFixedSize(200, 40);
    view->setFloatingToolbar(tools);
    std::vector<bool> moves;
    view->onFloatingToolbarMove = [&](bool below) { moves.push_back(below); };
    FloatingToolbar& toolbar = view->floatingToolbar();
    EXPECT_FALSE(toolbar.isVisible());

    editor().selection.select(shape("rect"));
    EXPECT_TRUE(toolbar.isVisible());
    // Below the rectangle [100, 100]-[260, 180]: centre x 180, top 180 + 46 - 20.
    EXPECT_EQ(toolbar.geometry(), QRect(80, 206, 200, 40));
    ASSERT_FALSE(moves.empty());
    EXPECT_TRUE(moves.back());

    // The drag signals are sent directly, without a real drag, so the selection stays where it is
    // and the toolbar must come back at the end.
    editor().onDragStart.emit({ nullptr, { 0, 0 } });
    EXPECT_FALSE(toolbar.isVisible());
    editor().onDragEnd.emit({ nullptr, { 0, 0 } });
    EXPECT_TRUE(toolbar.isVisible());

    // The right edge of the rectangle is now at 260 - 2000 = -1740. The shape is still selected,
    // so the toolbar hides for its position alone.
    editor().setOrigin(-2000, 0); // the selection is left of the canvas
    EXPECT_FALSE(toolbar.isVisible());
    editor().setOrigin(0, 0);
    EXPECT_TRUE(toolbar.isVisible());

    editor().selection.deselectAll();
    EXPECT_FALSE(toolbar.isVisible());
}

// The editor in a window with chrome beside the canvas and over it, as the
// program lays out its toolbar and panels. Input goes to the window, which
// hands it to the widget under the pointer.
class InplaceClickThroughTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewtest::ensureApplication();
        windowOwner = std::make_unique<QWidget>();
        QWidget& window = *windowOwner;
        window.resize(800, 600);
        view = new DiagramEditorComposite(&window);
        // The view covers only the left 600 pixels. "beside", from x = 640, is outside it, while
        // "over" sits inside its area and is raised above it. The window is the parent of all
        // three and deletes them, so the raw pointers hold as long as windowOwner does.
        view->setGeometry(0, 0, 600, 600);
        beside = new QToolButton(&window);
        beside->setObjectName("beside");
        beside->setGeometry(640, 20, 100, 30);
        over = new QToolButton(&window);
        over->setObjectName("over");
        over->setGeometry(250, 540, 100, 30);
        over->raise();
        for (QToolButton* button : { beside, over })
            QObject::connect(button, &QToolButton::clicked, [this, button] { clicked.push_back(button); });
        window.show();
        loadDocument(*view);
    }
    Editor& editor() { return *view->editor(); }
    CanvasWidget& canvas() { return *view->diagramEditor().canvasWidget(); }
    QWidget& window() { return *windowOwner; }
    void clickInWindow(QPoint at)
    {
        // The events go to the native window, so Qt itself finds the widget under the pointer.
        // Sent straight to a button, a click would reach it even with something lying over it, and
        // the test would prove nothing.
        QTest::mouseMove(window().windowHandle(), at);
        QTest::mouseClick(window().windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        settle();
    }
    QPoint centreOf(const QWidget& widget) { return widget.mapTo(&window(), widget.rect().center()); }

    std::unique_ptr<QWidget> windowOwner;
    DiagramEditorComposite* view = nullptr;
    QToolButton* beside = nullptr;
    QToolButton* over = nullptr;
    std::vector<QToolButton*> clicked;
};

TEST_F(InplaceClickThroughTest, AClickOnChromeClosesTheEditorAndReachesIt)
{
    struct Case {
        const char* editor;
        const char* shape; // opened with Enter while it alone is selected
        std::function<bool()> isOpen;
        std::function<QWidget*()> own; // where typing goes
        std::function<std::string()> typed;
    };
    auto* text = &view->textInplaceEditor();
    auto* frameName = &view->frameNameInplaceEditor();
    auto box = [this](const char* id) { return std::dynamic_pointer_cast<Box>(shapeOf(editor(), id)); };
    const Case cases[] = {
        { "text", "rect", [text] { return text->isOpen(); }, [text] { return &text->surface(); },
            [box] { return textLayout::convertTextNodeToString(box("rect")->text); } },
        { "frame name", "frame", [frameName] { return frameName->isOpen(); },
            [frameName] { return &frameName->input(); },
            [box] { return std::dynamic_pointer_cast<Frame>(box("frame"))->name; } },
    };
    // Each of the two editors is tried with each of the two buttons, four rounds in all.
    for (const Case& c : cases) {
        for (QToolButton* chrome : { beside, over }) {
            SCOPED_TRACE(std::string(c.editor) + " editor, chrome " + chrome->objectName().toStdString());
            clicked.clear();
            editor().selection.select(box(c.shape));
            canvas().setFocus();
            QTest::keyClick(&canvas(), Qt::Key_Return);
            settle();
            ASSERT_TRUE(c.isOpen());
            QTest::keyClicks(c.own(), "Plan");
            // Counted after typing but before closing. The edit enters the history when the editor
            // closes, so exactly one more step is expected then.
            const size_t undoable = editor().transform.undoHistory.size();

            clickInWindow(centreOf(*c.own()));
            EXPECT_TRUE(c.isOpen()) << "a press on the editor itself";

            clickInWindow(centreOf(*chrome));
            EXPECT_FALSE(c.isOpen());
            EXPECT_EQ(clicked, std::vector<QToolButton*> { chrome }) << "one click closes and reaches it";
            EXPECT_EQ(c.typed(), "Plan");
            EXPECT_EQ(editor().transform.undoHistory.size(), undoable + 1) << "the edit is one step";
            // Takes "Plan" back, so the next round starts from the same document.
            editor().transform.undo();
            settle();
        }
    }
}

TEST_F(InplaceClickThroughTest, APressInAnotherWindowKeepsTheEditorAndOneOnTheCanvasOnlyClosesIt)
{
    std::vector<int> presses;
    editor().onPointerDown.addListener(
        [&](const CanvasPointerEvent& e) { presses.push_back(int(e.button)); });
    doubleClick(&canvas(), QPoint(180, 140));
    settle();
    ASSERT_TRUE(view->textInplaceEditor().isOpen());
    // A popup of the text's own toolbar, say.
    QWidget popup(nullptr, Qt::Popup);
    popup.setGeometry(window().geometry().right() + 10, 0, 50, 50);
    popup.show();
    QTest::mouseClick(popup.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    popup.hide();
    EXPECT_TRUE(view->textInplaceEditor().isOpen());

    // The double click that opened the editor has itself been recorded as presses. The list and
    // the selection are emptied so that whatever appears later comes from the clicks below.
    presses.clear();
    editor().selection.deselectAll();
    // On the other rectangle: closing does not also select it.
    clickInWindow(QPoint(450, 130));
    EXPECT_FALSE(view->textInplaceEditor().isOpen());
    EXPECT_TRUE(presses.empty());
    EXPECT_TRUE(editor().selection.getShapes().empty());
    clickInWindow(QPoint(450, 130));
    EXPECT_EQ(presses, std::vector<int> { 0 }) << "the next press reaches the canvas";
}

TEST(DiagramEditorTest, ListenersAreCapturedAtMountAndSwitchesPushedOnChange)
{
    viewtest::ensureApplication();
    DiagramEditor view;
    view.resize(400, 300);
    int first = 0;
    int second = 0;
    view.onSelectionChange = [&](const std::vector<ShapePtr>&) { ++first; };
    view.show();
    ASSERT_TRUE(view.editor());
    // Replaced after the view was mounted, so this one must stay silent while the first goes on
    // being called. The dark mode switch behaves differently: a change made after mounting reaches
    // the editor at once.
    view.onSelectionChange = [&](const std::vector<ShapePtr>&) { ++second; };
    view.editor()->loadFromJSON(parseDocumentText(kDocument));
    view.editor()->selection.select(asShapePtr(view.editor()->getCurrentPage()->children.front()));
    // At least one, since loading the document may report a selection change as well.
    EXPECT_GE(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_FALSE(view.editor()->getDarkMode());
    view.setDarkMode(true);
    EXPECT_TRUE(view.editor()->getDarkMode());
}

TEST(InplaceSelectionTest, SelectedTextStaysReadableOnAHighlightAsDarkAsTheText)
{
    viewtest::ensureApplication();
    // The screen's theme may give a highlight as dark as the text itself.
    const QPalette before = QApplication::palette();
    QPalette themed = before;
    themed.setColor(QPalette::Highlight, QColor(23, 23, 23));
    themed.setColor(QPalette::HighlightedText, Qt::white);
    QApplication::setPalette(themed);
    DiagramEditorComposite view;
    view.resize(800, 600);
    view.show();
    loadDocument(view);
    Editor& editor = *view.editor();
    ShapePtr rect = shapeOf(editor, "rect");
    // Black on white gives known greys: what is clearly darker than white in the picture is either
    // highlight or letter.
    editor.transform.transact([&](Transaction& tx) {
        tx.assign(rect, "fontColor", "#000000");
        tx.assign(rect, "fillColor", "#ffffff");
    });
    settle();
    doubleClick(view.diagramEditor().canvasWidget(), QPoint(180, 140));
    settle();
    RichTextSurface& surface = view.textInplaceEditor().surface();
    ASSERT_TRUE(view.textInplaceEditor().isOpen());
    ASSERT_TRUE(surface.textCursor().hasSelection());
    const QImage image = view.grab(surface.geometry()).toImage().convertToFormat(QImage::Format_ARGB32);
    // Put back as soon as the picture is taken, before a failed ASSERT below can end the test,
    // because the palette belongs to the whole application.
    QApplication::setPalette(before);
    int dark = 0;
    int marked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int gray = qGray(image.pixel(x, y));
            // Every dark pixel is also a marked one, so the ratio is the dark share of the
            // selection. If the highlight were painted in the theme's (23, 23, 23), its grey of 23
            // would count as dark throughout and the share would come near 1.
            marked += gray < 245;
            dark += gray < 80;
        }
    ASSERT_GT(marked, 50) << "the selection shows";
    EXPECT_LT(double(dark) / marked, 0.6)
        << "the letters stand out from the highlight: " << dark << " of " << marked;
}

TEST(ImageFileDialogTest, StartsInPicturesOrHomeAndHandsTheKeysBackToTheCanvas)
{
    viewtest::ensureApplication();
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* elsewhere = new QLineEdit(&window); // what held the focus, as the tool's button does
    row->addWidget(elsewhere);
    auto* view = new DiagramEditorComposite(&window);
    row->addWidget(view, 1);
    window.resize(900, 600);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->editor() != nullptr; }, 3000));
    Editor& editor = *view->editor();
    QWidget* canvas = view->diagramEditor().canvasWidget();

    const QString pictures = QDir::homePath() + "/Pictures";
    for (const bool hasPictures : { true, false }) {
        if (hasPictures)
            ASSERT_TRUE(QDir().mkpath(pictures));
        else
            ASSERT_TRUE(QDir(pictures).removeRecursively());
        // The focus is moved away from the canvas in every round, so the check at the end cannot
        // pass on focus left from the round before.
        elsewhere->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return elsewhere->hasFocus(); }, 2000));
        int answers = 0;
        std::optional<ImageFile> answer;
        // The answer comes through the callback and not as a result. Counting the calls shows that
        // cancelling is answered too, with an empty value, so a caller is not left waiting.
        imageFileDialogChooser()(
            editor, ImageFactoryHandler::fileFilter(), [&](std::optional<ImageFile> file) {
                ++answers;
                answer = std::move(file);
            });
        QFileDialog* dialog = nullptr;
        // The chooser does not hand out its dialog, so it is looked for among the visible
        // top-level windows until it appears.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<QFileDialog*>(top); d && d->isVisible())
                        dialog = d;
                return dialog != nullptr;
            },
            3000));
        EXPECT_EQ(QDir(dialog->directory()).absolutePath().toStdString(),
            QDir(hasPictures ? pictures : QDir::homePath()).absolutePath().toStdString())
            << (hasPictures ? "the Pictures folder" : "home, without a Pictures folder");
        // Without a folder given, a Qt file dialog starts in the working directory, which is what
        // this rules out.
        EXPECT_NE(QDir(dialog->directory()).absolutePath().toStdString(),
            QDir::current().absolutePath().toStdString());
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog))
            << "drawn in the application's theme";
        dialog->reject();
        ASSERT_TRUE(QTest::qWaitFor([&] { return answers == 1; }, 2000));
        EXPECT_FALSE(answer);
        QApplication::setActiveWindow(&window);
        // Focus may return only some time after the dialog has closed, so the test waits until
        // some widget has it before asking which one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }, 2000));
        EXPECT_EQ(QApplication::focusWidget(), canvas) << "the next key goes to the canvas";
    }
}

} // namespace
} // namespace brivo
