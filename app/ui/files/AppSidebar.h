#pragma once

#include "app/ui/files/FilesContext.h"

#include <QWidget>
#include <vector>

namespace brivo::app {
class App;
}

namespace brivo::ui::kit {
class Button;
class SidebarMenuButton;
} // namespace brivo::ui::kit

namespace brivo::ui {

class FolderTree;

// The sidebar's content: the 48 px header (a window drag region with the logo and "Close
// Sidebar"), the Search, Recents, Favorites and Trash entries, the "Folders" group with
// "New Folder" and the folder tree, and the settings button.
class AppSidebar : public QWidget {
    Q_OBJECT
public:
    AppSidebar(app::App& app, FilesContext files, QWidget* parent = nullptr);

    const std::vector<kit::SidebarMenuButton*>& entries() const { return m_entries; }
    FolderTree* folderTree() const { return m_tree; }
    QWidget* header() const { return m_header; }

private:
    void refreshActive();

    app::App& m_app;
    FilesContext m_files;
    QWidget* m_header = nullptr;
    std::vector<kit::SidebarMenuButton*> m_entries;
    FolderTree* m_tree = nullptr;
};

} // namespace brivo::ui
