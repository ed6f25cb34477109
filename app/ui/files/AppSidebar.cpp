#include "app/ui/files/AppSidebar.h"

#include "app/core/App.h"
#include "app/core/AppStateStore.h"
#include "app/core/CoreStores.h"
#include "app/ui/headers/TitleBar.h"
#include "app/ui/headers/WindowDragRegion.h"
#include "app/ui/icons/Icons.h"
#include "app/ui/kit/Button.h"
#include "app/workspace/ExplorerStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brivo::ui {

namespace {

kit::Button* entryButton(const QString& text, const QString& icon, QWidget* parent)
{
    auto* button = new kit::Button(text, parent);
    button->setObjectName(QStringLiteral("sidebar-") + text);
    button->setVariant(QStringLiteral("ghost"));
    button->setSize(QStringLiteral("sm"));
    button->setIconName(icon);
    button->setStyleSheet(QStringLiteral("text-align: left;"));
    return button;
}

} // namespace

AppSidebar::AppSidebar(app::App& app, workspace::ExplorerStore& explorer, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_explorer(explorer)
{
    setObjectName(QStringLiteral("app-sidebar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 0, 8, 8);
    column->setSpacing(2);

    auto* header = new WindowDragRegion(hostWindowCommand(app.bridge()), this);
    header->setFixedHeight(48);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(8, 0, 0, 0);
    auto* logo = new QLabel(header);
    logo->setPixmap(icons::logoPixmap(24, devicePixelRatioF()));
    headerRow->addWidget(logo);
    headerRow->addStretch(1);
    auto* close
        = headerIconButton(QStringLiteral("Close Sidebar"), QStringLiteral("panel-left-close"), header);
    connect(
        close, &QAbstractButton::clicked, this, [this] { m_app.commands.execute("view:toggle-sidebar"); });
    headerRow->addWidget(close);
    column->addWidget(header);

    struct Entry {
        const char* text;
        const char* icon;
        const char* tag;
    };
    for (const Entry& e : { Entry { "Search", "search", "search" }, Entry { "Recents", "clock", "recents" },
             Entry { "Favorites", "heart", "favorites" }, Entry { "Drafts", "folder-check", "drafts" },
             Entry { "Trash", "trash-2", "trash" } }) {
        auto* button = entryButton(QString::fromLatin1(e.text), QString::fromLatin1(e.icon), this);
        const QString tag = QString::fromLatin1(e.tag);
        connect(button, &QAbstractButton::clicked, this, [this, tag] {
            QString path;
            if (tag == "recents")
                path = QString::fromStdString(m_app.getRecentsPath());
            else if (tag == "favorites")
                path = QString::fromStdString(m_app.getFavoritesPath());
            else if (tag == "drafts")
                path = QString::fromStdString(m_app.getDraftsDir());
            else if (tag == "trash")
                path = QString::fromStdString(m_app.getTrashDir());
            showFolder(path, tag);
        });
        column->addWidget(button);
    }

    auto* foldersTitle = new QWidget(this);
    auto* titleRow = new QHBoxLayout(foldersTitle);
    titleRow->setContentsMargins(8, 12, 0, 0);
    auto* label = new QLabel(QStringLiteral("Folders"), foldersTitle);
    label->setObjectName(QStringLiteral("sidebar-group-label"));
    titleRow->addWidget(label);
    titleRow->addStretch(1);
    auto* newFolder
        = headerIconButton(QStringLiteral("New Folder"), QStringLiteral("folder-plus"), foldersTitle);
    connect(newFolder, &QAbstractButton::clicked, this, [this] {
        m_app.commands.execute("file:new-folder", app::Json { { "dirName", "New Folder" } });
    });
    titleRow->addWidget(newFolder);
    column->addWidget(foldersTitle);

    m_folders = new QWidget(this);
    m_folderList = new QVBoxLayout(m_folders);
    m_folderList->setContentsMargins(0, 0, 0, 0);
    m_folderList->setSpacing(2);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_folders);
    column->addWidget(scroll, 1);

    auto* settings = entryButton(QStringLiteral("Settings"), QStringLiteral("settings"), this);
    connect(
        settings, &QAbstractButton::clicked, this, [this] { m_app.stores().appState.setShowSettings(true); });
    column->addWidget(settings);

    connect(&explorer, &workspace::ExplorerStore::changed, this, &AppSidebar::refreshFolders);
    refreshFolders();
}

void AppSidebar::showFolder(const QString& fullPath, const QString& tag)
{
    app::Json partial { { "fullPath", fullPath.toStdString() }, { "isDirectory", true } };
    if (!tag.isEmpty())
        partial["tag"] = tag.toStdString();
    m_explorer.setCurrentFolder(workspace::FileEntry::fromJson(partial));
    m_explorer.setView(workspace::ExplorerStore::View::Folder);
}

void AppSidebar::refreshFolders()
{
    while (QLayoutItem* item = m_folderList->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& folder : m_explorer.folders()) {
        if (folder.tag)
            continue;
        auto* button = entryButton(folder.name, QStringLiteral("folder"), m_folders);
        const QString path = folder.fullPath;
        connect(button, &QAbstractButton::clicked, this, [this, path] { showFolder(path, {}); });
        m_folderList->addWidget(button);
    }
    m_folderList->addStretch(1);
}

} // namespace brivo::ui
