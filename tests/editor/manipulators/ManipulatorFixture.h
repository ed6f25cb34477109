/*
 * Builds a window with a canvas and one tool, and offers helpers to load shapes, select them and
 * send mouse events. A test calls load first, then select, then the mouse helpers, because without
 * a selection the tool drops the events. Each event passes from the widget through its editor to
 * the tool, which picks the target shape and the manipulator again every time. The canvas belongs
 * to the window and the tool to the editor, so the plain pointers to them are valid only until
 * TearDown.
 */
#pragma once

// A canvas widget whose tool hands every event to one manipulator for the
// selected shape (the page for more than one), as the Select tool does, so
// tests drive controllers with real mouse and key events.

#include "../EditorTestEnv.h"
#include "engine/editor/manipulators/Manipulator.h"
#include "engine/editor/manipulators/ManipulatorManager.h"
#include "engine/editor/tools/Handler.h"
#include "engine/model/JsonWriter.h"
#include "engine/view/CanvasWidget.h"

#include <QTest>
#include <memory>

namespace brivo::test {

class ManipulatorTool : public Handler {
public:
    ManipulatorTool()
        : Handler("Manipulate", HandlerOptions { true })
    { }
    // None: the registered manipulator of the selection, as the Select tool finds it.
    Manipulator* manipulator = nullptr;
    // What the press means for the handles, answered as the Select tool answers.
    SelectionPress press;
    SelectionPress selectionPress() const override { return press; }

    // One selected shape is the target itself and several are handled through the current page.
    // With nothing selected there is no target, and the callers then do nothing.
    Shape* target(Editor& editor) const
    {
        const auto& shapes = editor.selection.getShapes();
        if (shapes.size() == 1)
            return shapes[0].get();
        return shapes.empty() ? nullptr : editor.getCurrentPage();
    }
    // A manipulator set by the test wins over the registry. Otherwise the type of a single shape
    // is looked up, or "selections" for more than one. The result may be null for an unregistered
    // type, so callers check it.
    Manipulator* manipulatorFor(Editor& editor) const
    {
        if (manipulator)
            return manipulator;
        const auto& shapes = editor.selection.getShapes();
        if (shapes.empty())
            return nullptr;
        return ManipulatorManager::getInstance().get(shapes.size() == 1 ? shapes[0]->type : "selections");
    }
    void pointerDown(Editor& editor, const CanvasPointerEvent& e) override
    {
        if (Shape* s = target(editor); s && manipulatorFor(editor))
            manipulatorFor(editor)->pointerDown(editor, *s, e);
    }
    void pointerMove(Editor& editor, const CanvasPointerEvent& e) override
    {
        if (Shape* s = target(editor); s && manipulatorFor(editor))
            manipulatorFor(editor)->pointerMove(editor, *s, e);
    }
    void pointerUp(Editor& editor, const CanvasPointerEvent& e) override
    {
        if (Shape* s = target(editor); s && manipulatorFor(editor))
            manipulatorFor(editor)->pointerUp(editor, *s, e);
    }
    bool keyDown(Editor& editor, const KeyEvent& e) override
    {
        if (Shape* s = target(editor); s && manipulatorFor(editor))
            return manipulatorFor(editor)->keyDown(editor, *s, e);
        // With no target or manipulator the key counts as not handled.
        return false;
    }
    void drawSelection(Editor& editor) override
    {
        if (Shape* s = target(editor); s && manipulatorFor(editor))
            manipulatorFor(editor)->draw(editor, *s);
    }
};

class ManipulatorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first widget is created.
        ensureWidgetApplication();
        holder = std::make_unique<QWidget>();
        holder->resize(800, 600);
        EditorOptions options;
        auto handler = std::make_unique<ManipulatorTool>();
        // The pointer is taken before ownership moves into the options, so tests can still set the
        // tool's manipulator and press.
        tool = handler.get();
        options.handlers.push_back(std::move(handler));
        // The holder is the parent and deletes the canvas, which is why the canvas is kept as a
        // plain pointer.
        canvas = new CanvasWidget(holder.get(), std::move(options));
        holder->show();
        editor().fit();
        editor().activateDefaultHandler();
        canvas->setFocus();
    }
    // Deletes the canvas along with its parent. This runs before the members of derived fixtures
    // are destroyed, so a manipulator that such a fixture lends to the tool outlives the canvas.
    void TearDown() override { holder.reset(); }

    Editor& editor() { return canvas->editor(); }
    void load(const std::string& children)
    {
        editor().loadFromJSON(pageJson(children));
        // Done after the load, so that document point (0, 0) sits at the canvas corner whatever
        // view the load left.
        editor().setOrigin(0, 0);
    }
    // The id must exist in the loaded document, as the lookup is dereferenced directly.
    Shape& shape(const std::string& id) { return *shapeById(editor(), id); }
    void select(const std::vector<std::string>& ids)
    {
        std::vector<ShapePtr> shapes;
        for (const std::string& id : ids)
            shapes.push_back(shapeById(editor(), id));
        editor().selection.select(shapes);
    }
    std::string text() { return toJsonText(editor().saveToJSON()); }

    void press(const QPoint& at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mousePress(canvas, Qt::LeftButton, mods, at);
    }
    void moveTo(const QPoint& at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Built by hand so that the left button counts as held during the move, which is how a
        // drag is told from a hover. A move is caused by no button, hence NoButton before it.
        // sendEvent returns after the event is handled, so the result can be checked at once.
        QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, mods);
        QApplication::sendEvent(canvas, &move);
    }
    void release(const QPoint& at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseRelease(canvas, Qt::LeftButton, mods, at);
    }
    // Makes a single move straight to the end. Tests that depend on steps in between call press,
    // moveTo and release themselves.
    void drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        press(from, mods);
        moveTo(to, mods);
        release(to, mods);
    }

    std::unique_ptr<QWidget> holder;
    CanvasWidget* canvas = nullptr;
    ManipulatorTool* tool = nullptr;
};

} // namespace brivo::test
