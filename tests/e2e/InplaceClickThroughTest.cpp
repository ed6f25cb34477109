// A name or text being typed in place is ended by the next click on a tool, and that
// same click chooses the tool.

#include "Program.h"
#include "app/ui/editor/EditorPane.h"
#include "app/ui/screen/AppRoot.h"
#include "engine/editor/Editor.h"
#include "engine/editor/tools/Handler.h"
#include "engine/model/shapes/Frame.h"
#include "engine/model/shapes/Page.h"
#include "engine/render/text/RichText.h"
#include "engine/view/DiagramEditorComposite.h"
#include "engine/view/FrameNameInplaceEditor.h"
#include "engine/view/TextInplaceEditor.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace brivo::e2e {
namespace {

// Gives an empty string when no handler is active, so a comparison fails with a readable message
// instead of reading through a null pointer.
std::string activeTool(Program& p)
{
    Handler* h = p.editor().getActiveHandler();
    return h ? h->id : std::string();
}

// A newly drawn shape is expected at the end of the page's children. Null on an empty page.
ShapePtr lastShape(Program& p)
{
    const auto& children = p.page().children;
    return children.empty() ? nullptr : asShapePtr(children.back());
}

TEST(InplaceClickThrough, OneClickOnAToolEndsTheTypingAndChoosesTheTool)
{
    Home home;
    TestClock clock;
    Program p(home, clock);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.root().view() == ui::AppRoot::View::Folder; }, 5000));
    ASSERT_TRUE(p.openNewFile());

    // A new frame opens its name for typing.
    ASSERT_TRUE(p.chooseTool("Frame"));
    p.drag({ 100, 100 }, { 400, 300 });
    auto frame = std::dynamic_pointer_cast<Frame>(lastShape(p));
    ASSERT_TRUE(frame);
    FrameNameInplaceEditor& frameName = p.pane().composite()->frameNameInplaceEditor();
    // Being open is not enough: the typed letters go to the focused widget, so a line edit must
    // have the focus first.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return frameName.isOpen() && qobject_cast<QLineEdit*>(QApplication::focusWidget()); }, 3000));
    p.type("Plan");
    // No Return or Escape comes before this, so the click on the tool is all that can end the
    // typing and keep the name.
    ASSERT_TRUE(p.chooseTool("Rectangle"));
    Program::settle();
    EXPECT_FALSE(frameName.isOpen());
    EXPECT_EQ(frame->name, "Plan");
    EXPECT_EQ(activeTool(p), "Rectangle") << "the click that ended the name chose the tool";
    // Drawing shows that the tool really works and is not merely reported as active. The drag
    // starts at x 500, clear of the frame that ends at 400.
    const size_t before = p.page().children.size();
    p.drag({ 500, 100 }, { 600, 180 });
    EXPECT_EQ(p.page().children.size(), before + 1);
    EXPECT_EQ(lastShape(p)->type, "Rectangle");

    // The same for text typed into a new text.
    ASSERT_TRUE(p.chooseTool("Text"));
    p.click({ 520, 360 });
    Program::settle();
    TextInplaceEditor& text = p.pane().composite()->textInplaceEditor();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return text.isOpen() && qobject_cast<QTextEdit*>(QApplication::focusWidget()); }, 3000));
    p.type("Hello");
    // Taken while the editor is open, because its state describes the text being typed. The shared
    // pointer keeps the shape for the check after closing.
    const ShapePtr typed = text.state().textShape;
    ASSERT_TRUE(p.chooseTool("Ellipse"));
    Program::settle();
    EXPECT_FALSE(text.isOpen());
    EXPECT_EQ(activeTool(p), "Ellipse");
    ASSERT_TRUE(typed);
    // The shape's text is a tree of nodes, flattened here to plain characters for the comparison.
    EXPECT_EQ(textLayout::convertTextNodeToString(std::dynamic_pointer_cast<Box>(typed)->text), "Hello");
}

} // namespace
} // namespace brivo::e2e
