/*
 * Gives tests a shown canvas with the default tools and short calls for loading a page, sending
 * input and reading back the result. Input goes through Qt events to the widget, so tools see what
 * a user's mouse would send. The canvas owns the editor state that every helper reads, and a new
 * one is built for each test.
 */
#pragma once

#include "../EditorTestEnv.h"
#include "engine/editor/tools/Handler.h"
#include "engine/view/CanvasWidget.h"

#include <QDir>
#include <QTest>
#include <algorithm>
#include <memory>

namespace brivo::test {

// The default tools on a real canvas, driven by mouse and key events.
class ToolFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureWidgetApplication();
        holder = std::make_unique<QWidget>();
        holder->resize(800, 600);
        // The holder is the Qt parent and deletes the canvas, so canvas must not be used once
        // TearDown has reset the holder.
        canvas = new CanvasWidget(holder.get());
        holder->show();
        editor().fit();
        canvas->setFocus();
    }
    void TearDown() override { holder.reset(); }

    Editor& editor() { return canvas->editor(); }
    void load(const std::string& children)
    {
        editor().loadFromJSON(pageJson(children));
        editor().setOrigin(0, 0);
        editor().activateDefaultHandler();
    }
    ShapePtr shape(const std::string& id) { return shapeById(editor(), id); }
    std::vector<std::string> selectedIds()
    {
        std::vector<std::string> ids;
        for (const ShapePtr& s : editor().selection.getShapes())
            ids.push_back(s->id);
        // Sorted so that tests can compare without depending on the order of selection.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    std::vector<std::string> undoNames()
    {
        std::vector<std::string> names;
        const auto& history = editor().transform.undoHistory;
        // Index 0 is the newest step; the names come out oldest first.
        for (size_t i = history.size(); i-- > 0;)
            names.push_back(history.get(i)->name);
        return names;
    }

    void press(
        const QPoint& at, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mousePress(canvas, b, mods, at);
    }
    void moveTo(
        const QPoint& at, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButtons held = Qt::LeftButton)
    {
        // The held buttons are given explicitly, so a test can pass none to hover or to mimic a
        // release that never arrived.
        QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, held, mods);
        QApplication::sendEvent(canvas, &move);
    }
    void release(
        const QPoint& at, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mouseRelease(canvas, b, mods, at);
    }
    void click(const QPoint& at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        press(at, mods);
        release(at, mods);
    }
    void drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        press(from, mods);
        // A stop halfway makes every drag at least two moves: from (150, 150) to (190, 170) it
        // passes (170, 160).
        moveTo((from + to) / 2, mods);
        moveTo(to, mods);
        release(to, mods);
    }

    std::unique_ptr<QWidget> holder;
    CanvasWidget* canvas = nullptr;
};

} // namespace brivo::test
