#pragma once

#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace brivo::app {
class App;
}

namespace brivo::workspace {
class ExplorerStore;
}

namespace brivo::ui::kit {
class Sidebar;
}

namespace brivo::ui {

// The sidebar's content: the header with the logo and "Close Sidebar", the Search,
// Recents, Favorites and Trash entries, the folders with "New Folder", and Settings.
class AppSidebar : public QWidget {
    Q_OBJECT
public:
    AppSidebar(app::App& app, workspace::ExplorerStore& explorer, QWidget* parent = nullptr);

private:
    void refreshFolders();
    void showFolder(const QString& fullPath, const QString& tag);

    app::App& m_app;
    workspace::ExplorerStore& m_explorer;
    QWidget* m_folders;
    QVBoxLayout* m_folderList;
};

} // namespace brivo::ui
