#pragma once

#include "app/ui/kit/Toggle.h"

#include <functional>
#include <string>

namespace brivo {
class Editor;
}

namespace brivo::app {
class FormattedKeysStore;
}

namespace brivo::ui {

// One tool of the toolbar, in order.
struct ToolbarTool {
    const char* id;
    const char* title;
    const char* icon;
    const char* command;
};

// A 32 px toggle for one tool: pressed while the tool is active; a press activates the tool
// unless it is active already, and gives the canvas the keyboard focus either way.
class ToolButton : public kit::Toggle {
    Q_OBJECT
public:
    ToolButton(const ToolbarTool& tool, std::function<Editor*()> editor, QWidget* parent = nullptr);

    void refresh(const std::string& activeTool, const app::FormattedKeysStore* keys);
    QString title() const { return m_title; }
    const ToolbarTool& tool() const { return m_tool; }

private:
    void press(bool turnsOn);

    ToolbarTool m_tool;
    std::function<Editor*()> m_editor;
    QString m_title;
};

} // namespace brivo::ui
