/*
 * Connects a FileEntryTree and one context menu to the explorer store and the command manager.
 * State comes down from ExplorerStore, whose changed signal makes refresh() reload rows and
 * selection. User actions go the other way: a select writes straight to the store, while creating,
 * renaming, moving and deleting go through run() as commands, with renames and deletes confirmed
 * first. The menu's target is fixed when it opens, in openMenuAt(), and its actions read it after
 * the menu has hidden.
 */
#include "app/ui/files/FolderTree.h"

#include "app/core/CommandManager.h"
#include "app/ui/files/FileEntryTree.h"
#include "app/ui/kit/ContextMenu.h"
#include "app/workspace/ExplorerStore.h"
#include "app/workspace/WorkspaceConstants.h"

#include <QContextMenuEvent>
#include <QDebug>
#include <QVBoxLayout>

namespace brivo::ui {

FolderTree::FolderTree(FilesContext context, QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
{
    setObjectName(QStringLiteral("folder-tree"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    // The handlers are moved into the tree when it is constructed, so each one has to be set
    // before that.
    FileEntryTreeHandlers handlers;
    handlers.workspaceDir = m_context.workspaceDir;
    handlers.onFileEntrySelect = [this](const workspace::FileEntry& entry) {
        m_context.explorer->setCurrentFolder(entry);
        m_context.explorer->setView(workspace::ExplorerStore::View::Folder);
    };
    handlers.onNameChange = [this](const workspace::FileEntry& entry, const QString& name) {
        // The answer may come after this handler has returned, so the path and name are copied
        // instead of keeping the entry reference.
        const QString dirPath = entry.fullPath;
        const QString message = QStringLiteral("Rename folder \"%1\" to \"%2\"?").arg(entry.name, name);
        m_context.confirm(message, QStringLiteral("Rename Folder"), [this, dirPath, name](bool ok) {
            if (ok)
                run("file:rename-folder",
                    { { "dirPath", dirPath.toStdString() }, { "newName", name.toStdString() } },
                    "Failed to rename folder");
        });
    };
    // Unlike rename and delete, a drop is not confirmed. All dropped paths go into a single
    // file:move command, with the folder under the drop as newPath.
    handlers.onFileEntryDrop = [this](const workspace::FileEntry& entry, const QStringList& paths) {
        qInfo().noquote() << "Dropped" << paths << "into" << entry.fullPath;
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const QString& path : paths)
            list.push_back(path.toStdString());
        run("file:move", { { "filePaths", list }, { "newPath", entry.fullPath.toStdString() } },
            "Failed to move files");
    };
    handlers.onContextMenu
        = [this](FileEntryTreeNode* node, const QPoint& globalPos) { openMenuAt(node, globalPos); };
    m_tree = new FileEntryTree(std::move(handlers), this);
    column->addWidget(m_tree);

    m_menu = new kit::ContextMenu(this);
    m_menu->setObjectName(QStringLiteral("folder-tree-menu"));
    m_newFolder = m_menu->addItem(QStringLiteral("New Folder"));
    m_rename = m_menu->addItem(QStringLiteral("Rename"));
    m_menu->addSeparator();
    m_delete = m_menu->addItem(QStringLiteral("Delete"));
    // Clears the row's highlight however the menu closes. m_menuRow must stay set here, or the
    // chosen action would find no target.
    connect(m_menu, &QMenu::aboutToHide, this, [this] {
        m_contextRow.reset();
        m_tree->setFocusedId(std::nullopt);
    });
    // The folder is looked up again by its id when the action fires, so a row that has left the
    // store, or a menu opened beside the rows, results in no command.
    connect(m_newFolder, &QAction::triggered, this, [this] {
        auto folder = m_menuRow ? m_context.explorer->findFolder(*m_menuRow) : std::nullopt;
        if (folder)
            run("file:new-folder",
                { { "basePath", folder->fullPath.toStdString() }, { "dirName", "New Folder" } },
                "Failed to create new folder");
    });
    // Only starts the rename on the row; file:rename-folder is run by the onNameChange handler
    // once the user has confirmed.
    connect(m_rename, &QAction::triggered, this, [this] {
        if (!m_menuRow)
            return;
        if (FileEntryTreeNode* node = m_tree->node(*m_menuRow))
            node->startRename();
    });
    connect(m_delete, &QAction::triggered, this, [this] {
        auto folder = m_menuRow ? m_context.explorer->findFolder(*m_menuRow) : std::nullopt;
        if (!folder)
            return;
        const QString dirPath = folder->fullPath;
        m_context.confirm(QStringLiteral("Delete folder \"%1\" permanently?").arg(folder->name),
            QStringLiteral("Delete Folder"), [this, dirPath](bool ok) {
                if (ok)
                    run("file:delete-folder", { { "dirPath", dirPath.toStdString() } },
                        "Failed to delete folder");
            });
    });
    // A right click beside the rows opens the menu without a context row.
    m_tree->installEventFilter(this);

    // The signal reports only later changes, so the folders already in the store are loaded by the
    // direct call.
    connect(m_context.explorer, &workspace::ExplorerStore::changed, this, &FolderTree::refresh);
    refresh();
}

// Rows are replaced before the selection is set, so the id is applied to the new entries. With no
// current folder the selection is cleared.
void FolderTree::refresh()
{
    m_tree->setFileEntries(m_context.explorer->folders());
    const auto& current = m_context.explorer->currentFolder();
    m_tree->setSelectedId(current ? std::optional(current->fullPath) : std::nullopt);
}

bool FolderTree::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tree && event->type() == QEvent::ContextMenu) {
        openMenuAt(nullptr, static_cast<QContextMenuEvent*>(event)->globalPos());
        // The event is consumed here so that it does not travel on to the parent widgets.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FolderTree::openMenuAt(FileEntryTreeNode* node, const QPoint& globalPos)
{
    m_contextRow = node ? std::optional(node->id()) : std::nullopt;
    m_menuRow = m_contextRow;
    m_tree->setFocusedId(m_contextRow);
    auto folder = m_contextRow ? m_context.explorer->findFolder(*m_contextRow) : std::nullopt;
    const bool enabled = !(folder && folder->tag == QLatin1String(workspace::TAG_DRAFTS));
    for (QAction* action : { m_newFolder, m_rename, m_delete })
        action->setEnabled(enabled);
    m_menu->popup(globalPos);
}

// The text is copied into the callback, which does not capture this and so does not depend on the
// widget when the outcome arrives. Success is silent: the tree changes only when the store
// signals.
void FolderTree::run(const std::string& id, const nlohmann::ordered_json& args, const char* failure)
{
    const QString text = QString::fromLatin1(failure);
    m_context.commands->execute(id, args, [text](app::Outcome outcome) {
        if (!outcome.ok())
            qCritical().noquote() << text << QString::fromStdString(outcome.errorText());
    });
}

} // namespace brivo::ui
