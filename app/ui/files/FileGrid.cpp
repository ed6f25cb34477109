#include "app/ui/files/FileGrid.h"

#include "app/core/CommandManager.h"
#include "app/ui/helpers/Helpers.h"
#include "app/ui/icons/Icons.h"
#include "app/ui/kit/ContextMenu.h"
#include "app/workspace/ExplorerStore.h"

#include <QDateTime>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace brivo::ui {

namespace {

app::Json pathList(const QStringList& paths)
{
    app::Json list = app::Json::array();
    for (const QString& p : paths)
        list.push_back(p.toStdString());
    return list;
}

} // namespace

FileGrid::FileGrid(workspace::ExplorerStore& explorer, app::CommandManager& commands, QWidget* parent)
    : QWidget(parent)
    , m_explorer(explorer)
    , m_commands(commands)
{
    setObjectName(QStringLiteral("file-grid"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("file-grid-list"));
    m_list->setViewMode(QListView::IconMode);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMovement(QListView::Static);
    m_list->setIconSize(QSize(48, 48));
    m_list->setGridSize(QSize(200, 96));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_empty = new QLabel(QStringLiteral("No files"), this);
    m_empty->setObjectName(QStringLiteral("file-grid-empty"));
    m_empty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_list);
    column->addWidget(m_empty);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        m_commands.execute(
            "file:open", app::Json { { "filePath", item->data(Qt::UserRole).toString().toStdString() } });
    });
    connect(m_list, &QWidget::customContextMenuRequested, this, &FileGrid::showMenu);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &FileGrid::fetchMoreIfAtEnd);
    connect(&explorer, &workspace::ExplorerStore::changed, this, &FileGrid::refresh);
    refresh();
}

void FileGrid::refresh()
{
    const auto& folder = m_explorer.currentFolder();
    setVisible(true);
    const auto& files = m_explorer.loadedFiles();
    QStringList selected = selectedPaths();
    m_list->clear();
    const QIcon icon = icons::icon("square-pen");
    for (const auto& entry : files) {
        QString when;
        if (entry.mtime)
            when = relativeTimeFromNow(*entry.mtime);
        auto* item
            = new QListWidgetItem(icon, entry.name + (when.isEmpty() ? QString() : "\n" + when), m_list);
        item->setData(Qt::UserRole, entry.fullPath);
        item->setToolTip(entry.fullPath);
        // The selection only holds cards that are still shown.
        item->setSelected(selected.contains(entry.fullPath));
    }
    const bool empty = folder && files.empty();
    m_empty->setVisible(empty);
    m_list->setVisible(!empty && folder);
    QTimer::singleShot(0, this, &FileGrid::fetchMoreIfAtEnd);
}

void FileGrid::fetchMoreIfAtEnd()
{
    QScrollBar* bar = m_list->verticalScrollBar();
    const bool atEnd = bar->maximum() == 0 || bar->value() >= bar->maximum();
    if (atEnd && m_explorer.loadedFiles().size() < m_explorer.files().size())
        m_explorer.fetchMoreFiles();
}

QStringList FileGrid::selectedPaths() const
{
    QStringList paths;
    for (QListWidgetItem* item : m_list->selectedItems())
        paths << item->data(Qt::UserRole).toString();
    return paths;
}

void FileGrid::showMenu(const QPoint& pos)
{
    QListWidgetItem* under = m_list->itemAt(pos);
    if (!under)
        return;
    if (!under->isSelected()) {
        m_list->clearSelection();
        under->setSelected(true);
    }
    const QStringList paths = selectedPaths();
    const bool inTrash
        = m_explorer.currentFolder() && m_explorer.currentFolder()->tag == QLatin1String("trash");
    auto* menu = new kit::ContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (inTrash) {
        connect(
            menu->addItem(QStringLiteral("Delete Permanently")), &QAction::triggered, this, [this, paths] {
                m_commands.execute("file:delete", app::Json { { "filePaths", pathList(paths) } });
            });
    } else {
        connect(menu->addItem(QStringLiteral("Open")), &QAction::triggered, this, [this, paths] {
            m_commands.execute("file:open", app::Json { { "filePath", paths.front().toStdString() } });
        });
        connect(menu->addItem(QStringLiteral("Duplicate")), &QAction::triggered, this, [this, paths] {
            m_commands.execute("file:duplicate", app::Json { { "filePath", paths.front().toStdString() } });
        });
        menu->addSeparator();
        connect(menu->addItem(QStringLiteral("Move to Trash"), {}, {}, true), &QAction::triggered, this,
            [this, paths] {
                m_commands.execute("file:move-to-trash", app::Json { { "filePaths", pathList(paths) } });
            });
    }
    menu->popup(m_list->viewport()->mapToGlobal(pos));
}

} // namespace brivo::ui
