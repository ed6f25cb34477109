/*
 * Follows one text from the press that creates it to the closed in-place editor, using the whole
 * editor view with its text surface. The press inserts the shape, deferred steps open the editor
 * over it, and the typed keys go to the surface, not the canvas. Events therefore have to be
 * processed after the click, before the state is checked.
 */
#include "../EditorTestEnv.h"
#include "engine/editor/Editor.h"
#include "engine/editor/tools/Handler.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Text.h"
#include "engine/render/text/RichText.h"
#include "engine/view/CanvasWidget.h"
#include "engine/view/DiagramEditorComposite.h"
#include "engine/view/RichTextSurface.h"
#include "engine/view/TextInplaceEditor.h"

#include <QCoreApplication>
#include <QTest>

namespace brivo::test {
namespace {

// Lets the deferred steps of opening (0 ms timers) run, as the event loop would.
void settle()
{
    // Several passes, since a deferred step may itself queue another one.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

TEST(TextToolInplaceTest, APressWithTheTextToolOpensTheNewTextForTyping)
{
    ensureWidgetApplication();
    DiagramEditorComposite view;
    view.resize(800, 600);
    view.show();
    ASSERT_TRUE(view.editor());
    Editor& editor = *view.editor();
    editor.loadFromJSON(pageJson(""));
    // Origin zero and scale 1 make canvas points and page points the same.
    editor.setOrigin(0, 0);
    editor.setScale(1);
    settle();
    CanvasWidget& canvas = *view.diagramEditor().canvasWidget();

    editor.activateHandler("Text");
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, { 250, 200 });
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, { 250, 200 });
    settle();

    const Page& page = *editor.getCurrentPage();
    ASSERT_EQ(page.children.size(), 1u);
    auto text = std::dynamic_pointer_cast<Text>(page.children.front());
    ASSERT_TRUE(text);
    ASSERT_TRUE(view.textInplaceEditor().isOpen());
    EXPECT_EQ(view.textInplaceEditor().state().textShape, text);
    EXPECT_TRUE(view.textInplaceEditor().surface().hasFocus());
    // Inserting the text hands control back to the selection tool while the editor is still open.
    EXPECT_EQ(editor.getActiveHandler()->id, "Select");

    QTest::keyClicks(&view.textInplaceEditor().surface(), "Hi");
    // Escape closes the editor and keeps what was typed.
    QTest::keyClick(&view.textInplaceEditor().surface(), Qt::Key_Escape);
    EXPECT_FALSE(view.textInplaceEditor().isOpen());
    EXPECT_EQ(textLayout::convertTextNodeToString(text->text), "Hi");
    // The text was inserted, then written, each in its own step.
    std::vector<std::string> names;
    // Index 0 is the newest step, so counting down lists the oldest first.
    for (size_t i = editor.transform.undoHistory.size(); i-- > 0;)
        names.push_back(editor.transform.undoHistory.get(i)->name);
    EXPECT_EQ(names, (std::vector<std::string> { "insert", "edit-text" }));
}

} // namespace
} // namespace brivo::test
