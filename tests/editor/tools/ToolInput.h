/*
 * A second fixture for tool tests, which sends each mouse event with its buttons spelled out and
 * reads back the page, the active tool and the latest undo step. Its canvas has no parent and is
 * built from an options list that is sure to contain a "Select" handler. A test loads a page,
 * sends input in canvas points and then checks the text, shapes or history.
 */
#pragma once

// A canvas widget on the offscreen platform driven as a person would:
// presses, moves with the button held, releases and keys.

#include "engine/editor/Editor.h"
#include "engine/editor/tools/Handler.h"
#include "engine/model/JsonWriter.h"
#include "engine/view/CanvasWidget.h"
#include "tests/editor/EditorTestEnv.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace brivo::test {

class ToolTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ensureWidgetApplication();
        EditorOptions options = createDefaultEditorOptions();
        // The tool an unlocked creation tool returns to, when no real one is registered.
        bool hasSelect = false;
        // Looks for the id in the whole list, since a second handler with the same id must not be
        // added.
        for (const auto& h : options.handlers)
            hasSelect = hasSelect || h->id == "Select";
        // Put first in the list, ahead of the tools that are already there.
        if (!hasSelect)
            options.handlers.insert(options.handlers.begin(), std::make_unique<Handler>("Select"));
        // The handlers move into the canvas with the options, so options must not be read after
        // this. Without a parent, the unique pointer is the sole owner.
        widget = std::make_unique<CanvasWidget>(nullptr, std::move(options));
        widget->resize(800, 600);
        widget->show();
        editor().fit();
    }

    Editor& editor() { return widget->editor(); }
    void load(const std::string& children)
    {
        editor().loadFromJSON(pageJson(children));
        editor().setOrigin(0, 0);
        editor().repaint();
    }
    // The whole page as text, so that two states can be compared with one check.
    std::string text() { return toJsonText(editor().saveToJSON()); }
    size_t undoSteps() { return editor().transform.undoHistory.size(); }
    std::string lastAction()
    {
        // Index 0 is the newest step; with an empty history the result is an empty string.
        auto action = editor().transform.undoHistory.get(0);
        return action ? action->name : "";
    }
    std::string tool() { return editor().getActiveHandler() ? editor().getActiveHandler()->id : ""; }
    Page& page() { return *editor().getCurrentPage(); }
    ShapePtr child(size_t i) { return asShapePtr(page().children.at(i)); }

    void send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons,
        Qt::KeyboardModifiers modifiers)
    {
        // button is the one that caused the event, buttons are those held after it. A press
        // therefore names left in both, a move only in buttons, and a release only in button.
        QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, modifiers);
        QApplication::sendEvent(widget.get(), &event);
    }
    void press(QPointF at, Qt::KeyboardModifiers m = {})
    {
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, m);
    }
    void drag(QPointF at, Qt::KeyboardModifiers m = {})
    {
        // A single move with the left button held. It needs a press before it and a release after
        // it; dragFromTo sends the whole gesture.
        send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, m);
    }
    void hover(QPointF at, Qt::KeyboardModifiers m = {})
    {
        // No button is held, so tools take this as plain pointer movement.
        send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, m);
    }
    void release(QPointF at, Qt::KeyboardModifiers m = {})
    {
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, m);
    }
    void click(QPointF at, Qt::KeyboardModifiers m = {})
    {
        press(at, m);
        release(at, m);
    }
    void dragFromTo(QPointF from, QPointF to, Qt::KeyboardModifiers m = {})
    {
        press(from, m);
        // The halfway point gives the tool an intermediate step before the final position.
        drag((from + to) / 2, m);
        drag(to, m);
        release(to, m);
    }
    void key(Qt::Key k) { QTest::keyClick(widget.get(), k); }

    std::unique_ptr<CanvasWidget> widget;
};

} // namespace brivo::test
