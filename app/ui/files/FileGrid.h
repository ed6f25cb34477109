#pragma once

#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;

namespace brivo::app {
class CommandManager;
}

namespace brivo::workspace {
class ExplorerStore;
}

namespace brivo::ui {

// The documents of the folder view's current folder, loaded 50 at a time as the end of
// the list comes into view; a double click opens one, the context menu opens, duplicates
// or moves it to the trash (restores or deletes it in the trash).
class FileGrid : public QWidget {
    Q_OBJECT
public:
    FileGrid(workspace::ExplorerStore& explorer, app::CommandManager& commands, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }
    QLabel* emptyLabel() const { return m_empty; }

private:
    void refresh();
    void fetchMoreIfAtEnd();
    void showMenu(const QPoint& pos);
    QStringList selectedPaths() const;

    workspace::ExplorerStore& m_explorer;
    app::CommandManager& m_commands;
    QListWidget* m_list;
    QLabel* m_empty;
};

} // namespace brivo::ui
