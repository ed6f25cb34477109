#include "engine/view/InplaceAction.h"

#include "engine/editor/Editor.h"
#include "engine/model/shapes/Box.h"

namespace brivo {

void InplaceAction::start(Editor& editor, Box& box)
{
    box.allowRenderText = false;
    editor.store.update(box); // records it again and repaints its area
    editor.repaint();
    editor.transform.startAction("edit-text");
    m_action = editor.transform.action;
}

void InplaceAction::end(Editor& editor)
{
    if (editor.transform.action && editor.transform.action == m_action.lock())
        editor.transform.endAction();
    m_action.reset();
}

void InplaceAction::showText(Editor& editor, Box& box)
{
    box.allowRenderText = true;
    editor.store.update(box); // records it again and repaints its area
}

} // namespace brivo
