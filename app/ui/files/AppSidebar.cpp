/*
 * Builds the sidebar column once, in the constructor, and afterwards updates only which entry
 * button looks active. Clicks do not touch that highlight: the close, New Folder and settings
 * buttons run commands on the app, while an entry button puts a tagged folder into the explorer
 * store. The store's changed signal leads back to refreshActive, which compares the current
 * folder's tag with the one held by each button. The tag strings therefore tie the table, the
 * click handler and the highlight together.
 */
#include "app/ui/files/AppSidebar.h"

#include "app/core/App.h"
#include "app/core/AppStateStore.h"
#include "app/core/CoreStores.h"
#include "app/ui/files/FolderTree.h"
#include "app/ui/headers/TitleBar.h"
#include "app/ui/headers/WindowDragRegion.h"
#include "app/ui/icons/Icons.h"
#include "app/ui/kit/Button.h"
#include "app/ui/kit/SidebarParts.h"
#include "app/workspace/ExplorerStore.h"
#include "app/workspace/WorkspaceApi.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace brivo::ui {

namespace {

struct Entry {
    const char* label;
    const char* icon;
    const char* tag;
};

// The order here is the order on screen. A tag must also be known to the click handler in the
// constructor: one without a branch there would leave the folder an empty Json value when it is
// converted to an entry.
constexpr Entry entryTable[] = {
    { "Search", "search", "search" },
    { "Recents", "clock", "recents" },
    { "Favorites", "heart", "favorites" },
    { "Trash", "trash-2", "trash" },
};

} // namespace

// The files parameter has been moved into m_files before the body runs, so everything below has to
// read m_files.
AppSidebar::AppSidebar(app::App& app, FilesContext files, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_files(std::move(files))
{
    setObjectName(QStringLiteral("app-sidebar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new WindowDragRegion(hostWindowCommand(app.bridge()), this);
    m_header = header;
    header->setObjectName(QStringLiteral("sidebar-header"));
    header->setProperty("slot", QStringLiteral("sidebar-header"));
    header->setFixedHeight(48);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(8, 8, 8, 8);
    // On macOS the logo is left out; the stretch that follows still pushes the close button to the
    // right edge.
    if (app.stores().appState.platform() != "darwin") {
        auto* logo = new QLabel(header);
        logo->setObjectName(QStringLiteral("sidebar-logo"));
        logo->setFixedSize(32, 32);
        logo->setAlignment(Qt::AlignCenter);
        logo->setPixmap(icons::logoPixmap(20, devicePixelRatioF()));
        headerRow->addWidget(logo);
    }
    headerRow->addStretch(1);
    auto* closeArea = new QWidget(header);
    auto* closeRow = new QHBoxLayout(closeArea);
    closeRow->setContentsMargins(0, 0, 0, 0);
    auto* close = new kit::Button(QString(), closeArea);
    close->setObjectName(QStringLiteral("Close Sidebar"));
    close->setVariant(QStringLiteral("ghost"));
    close->setSize(QStringLiteral("icon-sm"));
    close->setIconName(QStringLiteral("panel-left-close"));
    close->setToolTip(QStringLiteral("Close Sidebar"));
    close->setAccessibleName(QStringLiteral("Close Sidebar"));
    connect(
        close, &QAbstractButton::clicked, this, [this] { m_app.commands.execute("view:toggle-sidebar"); });
    closeRow->addWidget(close);
    keepPressesFrom(closeArea);
    headerRow->addWidget(closeArea);
    column->addWidget(header);

    auto* content = new kit::SidebarContent(this);
    content->setObjectName(QStringLiteral("sidebar-content"));
    column->addWidget(content, 1);

    auto* entries = new kit::SidebarGroup(QString(), content);
    for (const Entry& e : entryTable) {
        auto* button = new kit::SidebarMenuButton(QString::fromLatin1(e.label), entries);
        button->setObjectName(QStringLiteral("sidebar-") + QString::fromLatin1(e.label));
        button->setIconName(QString::fromLatin1(e.icon));
        button->setProperty("tag", QString::fromLatin1(e.tag));
        button->setCursor(Qt::PointingHandCursor);
        // The handler captures its own copy of the tag, because it runs long after this loop has
        // ended.
        const QString tag = QString::fromLatin1(e.tag);
        connect(button, &QAbstractButton::clicked, this, [this, tag] {
            app::Json folder;
            if (tag == QLatin1String("recents"))
                folder = m_app.getRecentsFolder();
            else if (tag == QLatin1String("favorites"))
                folder = m_app.getFavoritesFolder();
            else if (tag == QLatin1String("trash"))
                folder = m_app.getTrashFolder();
            // Search has no folder to fetch from the app, so its entry is created through the
            // workspace API, and the empty folder value above is not used for it.
            workspace::FileEntry entry = tag == QLatin1String("search")
                ? m_files.api->createFileEntry(app::Json { { "isDirectory", true }, { "tag", "search" } })
                : workspace::FileEntry::fromJson(folder);
            m_files.explorer->setCurrentFolder(entry);
            m_files.explorer->setView(workspace::ExplorerStore::View::Folder);
        });
        entries->content()->addWidget(button);
        m_entries.push_back(button);
    }
    // Inserting at count() - 1 puts the group before the column's last item, which stays last.
    // With one item present, the entries land at index 0 and the Folders group, inserted the same
    // way later, at index 1.
    content->column()->insertWidget(content->column()->count() - 1, entries);

    auto* folders = new kit::SidebarGroup(QStringLiteral("Folders"), content);
    folders->setObjectName(QStringLiteral("sidebar-folders"));
    QToolButton* newFolder = folders->addAction(QStringLiteral("folder-plus"), QStringLiteral("New Folder"));
    newFolder->setObjectName(QStringLiteral("New Folder"));
    newFolder->setCursor(Qt::PointingHandCursor);
    connect(newFolder, &QToolButton::clicked, this, [this] {
        // The result handler captures nothing of the sidebar, so it can run whenever the outcome
        // arrives; a failure is only logged.
        m_app.commands.execute(
            "file:new-folder", app::Json { { "dirName", "New Folder" } }, [](app::Outcome o) {
                if (!o.ok())
                    qCritical().noquote()
                        << "Failed to create new folder" << QString::fromStdString(o.errorText());
            });
    });
    m_tree = new FolderTree(m_files, folders);
    folders->content()->addWidget(m_tree);
    content->column()->insertWidget(content->column()->count() - 1, folders);

    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("sidebar-footer"));
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(8, 8, 8, 8);
    footerRow->addStretch(1);
    auto* settings = new kit::Button(QString(), footer);
    settings->setObjectName(QStringLiteral("sidebar-settings"));
    settings->setVariant(QStringLiteral("ghost"));
    settings->setSize(QStringLiteral("icon-sm"));
    settings->setIconName(QStringLiteral("settings"));
    connect(
        settings, &QAbstractButton::clicked, this, [this] { m_app.commands.execute("view:show-settings"); });
    footerRow->addWidget(settings);
    column->addWidget(footer);

    connect(m_files.explorer, &workspace::ExplorerStore::changed, this, &AppSidebar::refreshActive);
    // The store may already hold a folder, for which no signal will come, so the first highlight
    // is set by hand.
    refreshActive();
}

void AppSidebar::refreshActive()
{
    const auto& folder = m_files.explorer->currentFolder();
    // No current folder and a folder without a tag both give an empty string, which the test below
    // turns into no active button.
    const QString tag = folder && folder->tag ? *folder->tag : QString();
    // Each button is set, not just the matching one, so the earlier highlight is cleared: with the
    // tag "trash", Trash gets true and the other three false.
    for (kit::SidebarMenuButton* button : m_entries)
        button->setActive(!tag.isEmpty() && button->property("tag").toString() == tag);
}

} // namespace brivo::ui
