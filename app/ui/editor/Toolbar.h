#pragma once

#include "app/ui/editor/ToolButton.h"

#include <QWidget>
#include <functional>
#include <vector>

namespace brivo {
class Editor;
}

namespace brivo::app {
class EditorStore;
class FormattedKeysStore;
} // namespace brivo::app

namespace brivo::ui::kit {
class Toggle;
}

namespace brivo::ui {

class FloatingSurface;

extern const std::vector<std::vector<ToolbarTool>> TOOLBAR_GROUPS;

// The floating bar at the bottom of the canvas: the tool lock and the twelve tools. It calls
// the editor directly; its pressed states follow the editor store.
class Toolbar : public QWidget {
    Q_OBJECT
public:
    Toolbar(app::EditorStore* editorStore, app::FormattedKeysStore* keys, std::function<Editor*()> editor,
        QWidget* parent = nullptr);

    kit::Toggle* lockToggle() const { return m_lock; }
    ToolButton* toolButton(const QString& toolId) const;
    QWidget* bar() const;
    // The tool buttons left to right.
    const std::vector<ToolButton*>& toolButtons() const { return m_tools; }

private:
    void refresh();

    app::EditorStore* m_editorStore;
    app::FormattedKeysStore* m_keys;
    std::function<Editor*()> m_editor;
    FloatingSurface* m_bar;
    kit::Toggle* m_lock;
    std::vector<ToolButton*> m_tools;
};

} // namespace brivo::ui
