#pragma once

#include "app/ui/headers/TitleBar.h"

namespace brivo::app {
class EditorStore;
class MenuStore;
} // namespace brivo::app

class QLabel;

namespace brivo::ui {

class EditableLabel;
class MenuDropdown;

// The title bar while a document is edited: Back, the working file's name (renamed in
// place), " •" while modified, New File, Export Image, the zoom menu, dark mode and the menu.
class EditorHeader : public TitleBar {
    Q_OBJECT
public:
    struct Hooks {
        // The displayed name of a document path (its base name without ".brivo").
        std::function<QString(const QString& fullPath)> fileNameOf;
        // Runs after the Back delay when a working file is set.
        std::function<void()> back;
    };

    EditorHeader(const TitleBarContext& context, app::EditorStore* editorStore, app::MenuStore* menus,
        Hooks hooks, QWidget* parent = nullptr);

    EditableLabel* nameLabel() const { return m_name; }
    QString zoomText() const;
    bool isReadOnly() const;

    static int backDelayMs;

private:
    void refresh();

    app::EditorStore* m_editorStore;
    Hooks m_hooks;
    kit::Button* m_back;
    QWidget* m_nameRow;
    QLabel* m_lock;
    EditableLabel* m_name;
    QLabel* m_modified;
    kit::Button* m_zoom;
    MenuDropdown* m_zoomMenu;
    QString m_shownPath;
};

} // namespace brivo::ui
