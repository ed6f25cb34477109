/*
 * Turns editor events into calls of the open hook. Each listener leaves a function in m_disconnect
 * that removes it, and disconnect runs them all, so connecting again replaces the earlier editor.
 * Double click and Enter open at once, while a created shape passes through two zero-delay timers.
 */
#include "engine/view/InplaceTriggers.h"

#include "engine/editor/Editor.h"

#include <QPointer>
#include <QTimer>
#include <memory>

namespace brivo {

void InplaceTriggers::connect(Editor* e, QObject* context, Hooks hooks)
{
    disconnect();
    if (!e)
        return;
    Editor& editor = *e;
    // The listeners and timers share one copy of the hooks, which a pending timer keeps alive even
    // after a disconnect.
    auto shared = std::make_shared<Hooks>(std::move(hooks));
    auto keep = [this](auto handle) { m_disconnect.push_back([handle]() mutable { handle.dispose(); }); };
    keep(editor.onDblClick.addListener([shared](const DblClickEvent& event) {
        if (event.shape && shared->canEdit(event.shape.get()))
            shared->open(event.shape);
    }));
    keep(editor.onKeyDown.addListener([shared, e](const KeyEvent& event) {
        const auto& selected = e->selection.getShapes();
        if (event.key == "Enter" && selected.size() == 1 && shared->canEdit(selected.front().get()))
            shared->open(selected.front());
    }));
    // The deferred steps run only while these triggers stay connected to this editor.
    auto alive = std::make_shared<bool>(true);
    m_disconnect.push_back([alive] { *alive = false; });
    keep(editor.factory.onCreate.addListener([shared, e, context, alive](const ShapePtr& shape) {
        if (!shared->canEdit(shape.get()) || !shared->opensOnCreate(shape.get()))
            return;
        // If this is 4 and an opening makes it 5 before the timer fires, the step stops there.
        const int generation = shared->generation ? shared->generation() : 0;
        // A waiting timer must not keep a deleted shape alive, so it holds the shape weakly.
        std::weak_ptr<Shape> weak = shape;
        QTimer::singleShot(0, context, [shared, e, context, alive, weak, generation] {
            // The flag is tested before e is touched, since the editor may be gone after a
            // disconnect.
            if (!*alive || (shared->generation && generation != shared->generation()))
                return;
            e->selection.deselectAll();
            QTimer::singleShot(0, context, [shared, alive, weak] {
                if (ShapePtr s = weak.lock(); s && *alive)
                    shared->open(s);
            });
        });
    }));
}

void InplaceTriggers::disconnect()
{
    for (auto& off : m_disconnect)
        off();
    m_disconnect.clear();
}

} // namespace brivo
