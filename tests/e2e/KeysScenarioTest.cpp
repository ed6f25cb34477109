// Keys in the running program: the application's key map and the canvas's own both know
// most editing keys, and each key still acts exactly once; a text being typed keeps its
// own keys.

#include "Program.h"
#include "app/core/CoreStores.h"
#include "app/ui/editor/EditorPane.h"
#include "app/ui/kit/SidebarProvider.h"
#include "app/ui/screen/AppRoot.h"
#include "engine/editor/Editor.h"
#include "engine/model/shapes/Box.h"
#include "engine/model/shapes/Page.h"
#include "engine/view/CanvasWidget.h"
#include "engine/view/DiagramEditorComposite.h"
#include "engine/view/TextInplaceEditor.h"
#include "host/MainWindow.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QKeySequence>
#include <QMimeData>
#include <QTest>
#include <QTextEdit>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

namespace brivo::e2e {
namespace {

// Presses keys in the running program and checks their effect on the page, the undo history, the
// notifications, the typed text and the sidebar. Shapes are drawn with the tools and picked up as
// the page's last child, which is null on an empty page. Focus decides who gets a key, so the
// tests wait for the canvas or the text to hold it before they press one. Pasted pictures are
// handed over through the system clipboard, one of them built by hand from PNG chunks.
ShapePtr lastShape(Program& p)
{
    const auto& children = p.page().children;
    return children.empty() ? nullptr : asShapePtr(children.back());
}

// Whether any inline mark of the text document is of the type.
bool carriesMark(const Json& node, const std::string& type)
{
    // An object's own marks are looked at first, then its content. For {"content": [{"marks":
    // [{"type": "bold"}]}]} the outer object has no marks, so the search goes through the array to
    // the inner one.
    if (node.is_object()) {
        if (auto marks = node.find("marks"); marks != node.end() && marks->is_array()) {
            for (const Json& mark : *marks) {
                if (mark.is_object() && mark.value("type", "") == type)
                    return true;
            }
        }
        // The object's marks have already failed to match, so the answer of its content is final.
        if (auto content = node.find("content"); content != node.end())
            return carriesMark(*content, type);
    }
    if (node.is_array()) {
        for (const Json& child : node) {
            if (carriesMark(child, type))
                return true;
        }
    }
    // Reached by strings, numbers and null, and by objects or arrays in which nothing matched.
    return false;
}

// Runs a chain of keys on two rectangles, in which each step starts from the page the step before
// it left.
TEST(KeysScenario, EachEditingKeyMakesOneUndoStep)
{
    Home home;
    TestClock clock;
    Program p(home, clock);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.waitForFolderView());
    ASSERT_TRUE(p.openNewFile());
    Editor& editor = p.editor();

    ASSERT_TRUE(p.chooseTool("Rectangle"));
    p.drag({ 100, 100 }, { 200, 160 });
    const ShapePtr a = lastShape(p);
    ASSERT_TRUE(p.chooseTool("Rectangle"));
    p.drag({ 300, 100 }, { 400, 160 });
    const ShapePtr b = lastShape(p);
    // Had the second drag drawn nothing, the last shape would still be the first one.
    ASSERT_TRUE(a && b && a != b);
    ASSERT_TRUE(p.chooseTool("Select"));
    // A click away from both rectangles, to bring the focus to the canvas.
    p.click({ 700, 500 });
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.canvas().hasFocus(); }, 3000));

    auto children = [&] { return p.page().children.size(); };
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // When empty, the selection stays as the step before left it. Ungrouping relies on this:
        // it acts on the group just made.
        std::vector<ShapePtr> selected;
        std::function<bool()> done;
    };
    // The conditions below hold these by reference, and the loop refreshes them before each key,
    // so a move is measured from where the shape stood just then.
    double left = a->left, top = a->top;
    // The order matters, as the counts build on each other: 2 shapes, 3 after duplicating, 2 after
    // deleting, 3 after undo, 2 when a and b become one group beside the copy, 3 ungrouped, 2
    // after the cut, 3 after the paste and 2 after Backspace. A step put in or moved changes the
    // numbers after it.
    const std::vector<Case> cases = {
        { Qt::Key_Right, {}, { a }, [&] { return a->left == left + 1; } },
        { Qt::Key_Down, Qt::ShiftModifier, { a }, [&] { return a->top == top + editor.getGridSize()[1]; } },
        { Qt::Key_BracketRight, {}, { b }, [&] { return b->indexInParent() == 0; } },
        { Qt::Key_BracketLeft, Qt::ControlModifier, { b }, [&] { return b->indexInParent() == 1; } },
        { Qt::Key_D, Qt::ControlModifier, { a }, [&] { return children() == 3; } },
        { Qt::Key_Delete, {}, { a }, [&] { return children() == 2 && !a->parent; } },
        { Qt::Key_Z, Qt::ControlModifier, {}, [&] { return children() == 3 && a->parent; } },
        { Qt::Key_G, Qt::ControlModifier, { a, b },
            [&] { return a->parent == b->parent && children() == 2; } },
        { Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier, {}, [&] { return children() == 3; } },
        { Qt::Key_X, Qt::ControlModifier, { b }, [&] { return children() == 2 && !b->parent; } },
        { Qt::Key_V, Qt::ControlModifier, {}, [&] { return children() == 3; } },
        // Not the application's: the canvas's own key map takes it.
        { Qt::Key_Backspace, {}, { a }, [&] { return children() == 2 && !a->parent; } },
    };
    for (const Case& c : cases) {
        const std::string name = QKeySequence(int(c.modifiers) | c.key).toString().toStdString();
        left = a->left;
        top = a->top;
        if (!c.selected.empty())
            editor.selection.select(c.selected);
        // Counted once the selection is set, so the difference is due to the key alone.
        const size_t steps = editor.transform.undoHistory.size();
        const bool undo = c.key == Qt::Key_Z;
        p.key(c.key, c.modifiers);
        EXPECT_TRUE(QTest::qWaitFor(c.done, 3000)) << name;
        // A second run of the same key would land by now.
        Program::settle(10);
        // Checked again because a double action can pass through the right state first: Right
        // handled twice would end at left + 2, and duplicating twice at 4 shapes.
        EXPECT_TRUE(c.done()) << name;
        // Undo takes one step off the history, while each other key adds exactly one.
        EXPECT_EQ(editor.transform.undoHistory.size(), undo ? steps - 1 : steps + 1) << name;
        // The undone step waits in the redo history until the next new step, here the grouping,
        // clears it.
        EXPECT_EQ(editor.transform.redoHistory.size(), undo ? 1u : 0u) << name;
    }
}

// A PNG of the given size with no pixels in it: a reader looks at its header first.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    // PNG stores its numbers with the highest byte first, whatever the order of the machine.
    auto be32 = [](quint32 v) {
        const quint32 big = qToBigEndian(v);
        return QByteArray(reinterpret_cast<const char*>(&big), 4);
    };
    // The length in front counts the data alone, while the checksum covers the type and the data.
    auto chunk = [&](const QByteArray& type, const QByteArray& data) {
        QByteArray body = type + data;
        quint32 crc = 0xffffffffu;
        // The standard CRC-32, worked out bit by bit. It has to be right, or a reader could refuse
        // the picture for its checksum before it looks at the size.
        for (char c : body) {
            crc ^= quint8(c);
            for (int k = 0; k < 8; ++k)
                crc = crc & 1 ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
        }
        crc ^= 0xffffffffu;
        return be32(quint32(data.size())) + body + be32(crc);
    };
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    // With width and height the header comes to 4 + 4 + 5 = 13 bytes.
    const QByteArray header = be32(width) + be32(height) + QByteArray("\x08\x06\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header)
        + chunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + chunk("IEND", {});
}

TEST(KeysScenario, ARefusedPastedPictureSaysWhyInANotification)
{
    Home home;
    TestClock clock;
    Program p(home, clock);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.waitForFolderView());
    ASSERT_TRUE(p.openNewFile());
    p.click({ 700, 500 });
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.canvas().hasFocus(); }, 3000));

    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    // The expected text is a beginning, so the reader's own reason may follow it. 20000 x 20000 is
    // 400 million pixels, four times the limit. The damaged picture is a real one cut to 40 bytes:
    // the signature and header chunk take 8 + 25 = 33, so the cut falls just after them.
    const struct {
        const char* name;
        QByteArray bytes;
        QString toast;
    } cases[] = {
        { "too large", pngHeaderOnly(20000, 20000),
            R"(Cannot paste the image: Image "pasted image" is too large: 20000 x 20000 pixels, more than 100 megapixels)" },
        { "damaged", png.left(40), R"(Cannot paste the image: Cannot load image "pasted image": )" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* data = new QMimeData();
        data->setData("image/png", c.bytes);
        // The clipboard takes ownership of the data, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(data);
        p.key(Qt::Key_V, Qt::ControlModifier);
        // The two messages differ, so a notification left from the first picture cannot satisfy
        // the wait for the second.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QStringList toasts = p.toasts();
                return !toasts.isEmpty() && toasts.front().startsWith(c.toast);
            },
            5000))
            << p.toasts().join(" | ").toStdString();
        // A refused picture must not leave an empty shape behind.
        EXPECT_TRUE(p.page().children.empty());
    }
    EXPECT_TRUE(p.window().grab().save("refused-paste.png"));
}

TEST(KeysScenario, CtrlBInATextMakesItBoldAndLeavesTheSidebar)
{
    Home home;
    TestClock clock;
    Program p(home, clock);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.waitForFolderView());
    ASSERT_TRUE(p.openNewFile());
    ui::kit::SidebarProvider* sidebar = p.root().sidebarProvider();
    ASSERT_TRUE(sidebar);
    // Both the sidebar's present state and the stored setting are noted, since the key could
    // change either.
    const bool open = sidebar->isOpen();
    const bool setting = p.app().stores().settings.showSidebar();

    ASSERT_TRUE(p.chooseTool("Text"));
    p.click({ 520, 360 });
    Program::settle();
    TextInplaceEditor& text = p.pane().composite()->textInplaceEditor();
    // An open editor is not enough: the keys go to the focused widget, which must be the text
    // field.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return text.isOpen() && qobject_cast<QTextEdit*>(QApplication::focusWidget()); }, 3000));
    p.type("Hello");
    // Marks apply to the selection, so the whole word is selected before bold and italic.
    p.key(Qt::Key_A, Qt::ControlModifier);
    p.key(Qt::Key_B, Qt::ControlModifier);
    p.key(Qt::Key_I, Qt::ControlModifier);
    // Taken while the editor is open, and held so that the shape's text can be read after Escape
    // has closed it.
    const auto typed = std::dynamic_pointer_cast<Box>(text.state().textShape);
    ASSERT_TRUE(typed);
    p.key(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !text.isOpen(); }, 3000));
    EXPECT_TRUE(carriesMark(typed->text, "bold")) << typed->text.get().dump();
    EXPECT_TRUE(carriesMark(typed->text, "italic")) << typed->text.get().dump();
    EXPECT_EQ(sidebar->isOpen(), open);
    EXPECT_EQ(p.app().stores().settings.showSidebar(), setting);

    // Away from the text the key is the sidebar's again.
    p.click({ 700, 500 });
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.canvas().hasFocus(); }, 3000));
    p.key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.app().stores().settings.showSidebar() != setting; }, 3000));
}

} // namespace
} // namespace brivo::e2e
