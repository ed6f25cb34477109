#pragma once

#include "app/ui/files/FilesContext.h"

#include <QWidget>
#include <nlohmann/json.hpp>
#include <optional>

namespace brivo::ui::kit {
class ContextMenu;
}

namespace brivo::ui {

class FileEntryTree;
class FileEntryTreeNode;

// The workspace's folders as a tree bound to the file browser's state: a click shows a
// folder, a rename or a drop runs its file command, and the context menu makes, renames or
// deletes a folder (all three off on Drafts).
class FolderTree : public QWidget {
    Q_OBJECT
public:
    explicit FolderTree(FilesContext context, QWidget* parent = nullptr);

    FileEntryTree* tree() const { return m_tree; }
    kit::ContextMenu* menu() const { return m_menu; }
    const std::optional<QString>& contextRowId() const { return m_contextRow; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void openMenuAt(FileEntryTreeNode* node, const QPoint& globalPos);
    void run(const std::string& id, const nlohmann::ordered_json& args, const char* failure);

    FilesContext m_context;
    FileEntryTree* m_tree = nullptr;
    kit::ContextMenu* m_menu = nullptr;
    QAction* m_newFolder = nullptr;
    QAction* m_rename = nullptr;
    QAction* m_delete = nullptr;
    std::optional<QString> m_contextRow;
    // The row the menu's items act on; kept after the menu closes, which is before they run.
    std::optional<QString> m_menuRow;
};

} // namespace brivo::ui
