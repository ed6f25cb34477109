/*
 * Shows the loaded files of the explorer's current folder as a grid of cards and turns clicks,
 * menus and drags into commands. A change in the explorer leads to refresh, which reuses cards by
 * path, then restores the selection, lays the cards out and reports the counts to the scroll area.
 * m_cards finds a card by path and m_order holds the same cards in display order, so the two must
 * change together. The selection is a list of paths, not cards. Commands go through run, which
 * reports failures in one place.
 */
#include "app/ui/files/FileGrid.h"

#include "app/core/CommandManager.h"
#include "app/core/SettingsStore.h"
#include "app/ui/files/EditableLabel.h"
#include "app/ui/files/FileCard.h"
#include "app/ui/files/FileDrag.h"
#include "app/ui/files/InfiniteScrollArea.h"
#include "app/ui/files/ThumbnailLoader.h"
#include "app/ui/kit/ContextMenu.h"
#include "app/workspace/ExplorerStore.h"
#include "app/workspace/Notifier.h"
#include "app/workspace/PathListStore.h"
#include "app/workspace/WorkspaceApi.h"
#include "app/workspace/WorkspaceConstants.h"

#include <QContextMenuEvent>
#include <QDebug>
#include <QDrag>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

namespace brivo::ui {

namespace {

using Json = nlohmann::ordered_json;

Json pathList(const QStringList& paths)
{
    Json list = Json::array();
    for (const QString& p : paths)
        list.push_back(p.toStdString());
    return list;
}

constexpr int gap = 16;
constexpr int sidePadding = 16;
constexpr int topPadding = 4;
constexpr int bottomPadding = 16;

} // namespace

// The widest limits come first, so the first match wins. A window of 1300 px is below 100 * 16 =
// 1600 but reaches 80 * 16 = 1280, which gives 5 columns. Anything under 16 * 16 = 256 px gets 1.
int FileGrid::columnsForWidth(int windowWidth)
{
    // Window width at least (rem of 16 px) → columns.
    static constexpr std::pair<int, int> table[] = { { 140, 8 }, { 120, 7 }, { 100, 6 }, { 80, 5 }, { 64, 4 },
        { 48, 3 }, { 40, 2 }, { 24, 2 }, { 16, 1 } };
    for (const auto& [rem, columns] : table)
        if (windowWidth >= rem * 16)
            return columns;
    return 1;
}

FileGrid::FileGrid(FilesContext context, QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_thumbnails(new ThumbnailLoader(m_context.api, this))
{
    setObjectName(QStringLiteral("file-grid"));
    // startDrag relies on this call returning only once the drag is over, as exec does.
    runDrag = [](QDrag* drag) { drag->exec(Qt::MoveAction); };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_scroll = new InfiniteScrollArea(this);
    column->addWidget(m_scroll);
    // Clicks on the bare area between cards land on the inner widget, so the grid watches it.
    m_scroll->inner()->installEventFilter(this);
    m_scroll->fetchFirst = [this] { m_context.explorer->fetchMoreFiles(); };
    m_scroll->fetchMore = [this] { m_context.explorer->fetchMoreFiles(); };
    connect(m_scroll, &InfiniteScrollArea::viewportMoved, this, &FileGrid::markNearView);

    m_empty = new QLabel(QStringLiteral("No files"), this);
    m_empty->setObjectName(QStringLiteral("file-grid-empty"));
    m_empty->setProperty("slot", QStringLiteral("file-grid-empty"));
    m_empty->setAlignment(Qt::AlignCenter);
    // The label is raised over the scroll area, so it must let the mouse through for the context
    // menu to work in an empty folder.
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_empty->hide();

    m_menu = new kit::ContextMenu(this);
    m_menu->setObjectName(QStringLiteral("file-grid-menu"));

    connect(m_context.explorer, &workspace::ExplorerStore::changed, this, &FileGrid::refresh);
    if (m_context.favorites)
        connect(m_context.favorites, &workspace::PathListStore::changed, this, &FileGrid::refreshFavorites);
    if (m_context.settings)
        connect(m_context.settings, &app::PersistedStore::changed, this, [this] {
            const bool dark = m_context.settings->darkMode();
            // The signal also comes for other settings, so the cards are touched only when the
            // mode really differs.
            if (dark == m_dark)
                return;
            m_dark = dark;
            for (FileCard* card : m_order)
                card->setDarkMode(dark);
        });
    // Must be set before refresh, which hands m_dark to the cards it creates.
    m_dark = m_context.settings && m_context.settings->darkMode();
    refresh();
}

FileGrid::~FileGrid() = default;

bool FileGrid::isTrashMode() const
{
    const auto& folder = m_context.explorer->currentFolder();
    return folder && folder->tag == QLatin1String(workspace::TAG_TRASH);
}

// Brings the cards in line with the explorer. Cards whose path is still loaded are kept and
// updated, new paths get new cards, and the rest are deleted. With no current folder the scroll
// area is only hidden and the old cards stay until the next folder.
void FileGrid::refresh()
{
    const auto& folder = m_context.explorer->currentFolder();
    m_scroll->setVisible(folder.has_value());
    if (!folder) {
        m_empty->hide();
        return;
    }
    // Path and tag are joined by a newline, so folders with the same path but different tags get
    // different keys.
    m_scroll->setFetchFirstKey(folder->fullPath + QLatin1Char('\n') + folder->tag.value_or(QString()));

    const auto& loaded = m_context.explorer->loadedFiles();
    const bool trash = isTrashMode();
    const QString workspaceDir = m_context.workspaceDir ? m_context.workspaceDir() : QString();
    // Read once, so all cards of this pass share the same time.
    const QDateTime time = now ? now() : QDateTime::currentDateTimeUtc();
    QHash<QString, FileCard*> kept;
    std::vector<FileCard*> order;
    order.reserve(loaded.size());
    // Only newly created cards receive these hooks. They capture nothing but the grid, so a card
    // kept over many refreshes still has valid ones.
    FileCard::Hooks hooks;
    hooks.open = [this](const QString& path) {
        run("file:open", { { "filePath", path.toStdString() } }, QStringLiteral("Failed to open file"));
    };
    // The flag is the state before the click: true means the file is a favorite now and is to be
    // removed.
    hooks.toggleFavorite = [this](const QString& path, bool favorite) {
        run(favorite ? "file:remove-from-favorites" : "file:add-to-favorites",
            { { "filePath", path.toStdString() } },
            favorite ? QStringLiteral("Failed to remove from favorites")
                     : QStringLiteral("Failed to add to favorites"));
    };
    hooks.rename = [this](const QString& path, const QString& name) {
        run("file:rename", { { "filePath", path.toStdString() }, { "newName", name.toStdString() } },
            QStringLiteral("Failed to rename file"));
    };
    hooks.pressed = [this](FileCard* card, Qt::KeyboardModifiers modifiers) { select(card, modifiers); };
    hooks.dragStarted = [this](FileCard* card) { startDrag(card); };
    for (const auto& entry : loaded) {
        // A path listed twice gets one card, from its first entry.
        if (kept.contains(entry.fullPath))
            continue;
        // take removes the card from m_cards, so after the loop m_cards holds just the cards whose
        // files are gone.
        FileCard* card = m_cards.take(entry.fullPath);
        if (!card) {
            card = new FileCard(*m_thumbnails, hooks, m_scroll->inner());
            card->setDarkMode(m_dark);
            // A child created under a parent that is already visible stays hidden until it is
            // shown.
            card->show();
        }
        card->setNow(time);
        card->setFileEntry(entry);
        card->setDisabled(trash);
        card->setFavorite(m_context.favorites && m_context.favorites->files().contains(entry.fullPath));
        if (m_context.api && !workspaceDir.isEmpty())
            card->setFolderText(m_context.api->getRelPath(workspaceDir, entry.dirname));
        kept.insert(entry.fullPath, card);
        order.push_back(card);
    }
    // Until m_order is replaced below, it still points to the deleted cards, so nothing may walk
    // it in between.
    for (FileCard* gone : std::as_const(m_cards))
        delete gone;
    m_cards = std::move(kept);
    m_order = std::move(order);

    // Only cards that are shown stay selected.
    QStringList selection;
    for (const QString& path : std::as_const(m_selection))
        if (m_cards.contains(path))
            selection << path;
    // Called even if the selection is unchanged, because it also sets the mark on newly created
    // cards.
    setSelection(selection);

    // The whole file list decides here, not the loaded part, so "No files" does not appear while
    // files still wait to be loaded.
    const bool empty = m_context.explorer->files().empty();
    m_empty->setVisible(empty);
    m_empty->setGeometry(rect());
    m_empty->raise();
    relayout();
    m_scroll->setCounts(
        static_cast<int>(loaded.size()), static_cast<int>(m_context.explorer->files().size()));
}

void FileGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_empty->setGeometry(rect());
    relayout();
}

// The window width sets the column count, but the viewport width sets the card size. With 5
// columns and a viewport of 1000 px, 1000 - 32 = 968 is available, a card is (968 - 4 * 16) / 5 =
// 180 px wide, and the second card starts at 16 + 196 = 212. The lower bound of 1 keeps the width
// positive in a very narrow viewport.
void FileGrid::relayout()
{
    const int columns = columnsForWidth(window()->width());
    m_columns = columns;
    const int available = m_scroll->viewport()->width() - 2 * sidePadding;
    const int cardWidth = std::max(1, (available - (columns - 1) * gap) / columns);
    const int cardHeight = FileCard::heightForCardWidth(cardWidth);
    int index = 0;
    for (FileCard* card : m_order) {
        const int row = index / columns;
        const int col = index % columns;
        card->setGeometry(sidePadding + col * (cardWidth + gap), topPadding + row * (cardHeight + gap),
            cardWidth, cardHeight);
        ++index;
    }
    // Rounds up: 11 cards in 5 columns make (11 + 4) / 5 = 3 rows. No cards make 0 rows and a
    // height of 0, without padding.
    const int rows = (index + columns - 1) / columns;
    const int height = rows ? topPadding + rows * cardHeight + (rows - 1) * gap + bottomPadding : 0;
    m_scroll->setContentHeight(height);
    // Moving the cards changes which are near the view, even if nothing was scrolled.
    markNearView();
}

void FileGrid::markNearView()
{
    // Cards within a screen of the viewport get their thumbnails; cards further than two
    // screens away give theirs back.
    const int top = m_scroll->verticalScrollBar()->value();
    const int screen = std::max(1, m_scroll->viewport()->height());
    for (FileCard* card : m_order) {
        const QRect r = card->geometry();
        // With top 1000 and a screen of 800, cards touching 200 to 2600 are turned on, and cards
        // wholly above -600 or below 3400 are turned off. Those in between keep their state, so
        // small scrolls back and forth do not load and drop the same thumbnails.
        if (r.bottom() >= top - screen && r.top() <= top + 2 * screen)
            card->setNearView(true);
        else if (r.bottom() < top - 2 * screen || r.top() > top + 3 * screen)
            card->setNearView(false);
    }
}

// Replaces the whole selection and updates every card, so the marks always match m_selection.
void FileGrid::setSelection(QStringList paths)
{
    m_selection = std::move(paths);
    for (FileCard* card : m_order)
        card->setSelected(m_selection.contains(card->fullPath()));
}

// No card clears the selection. A card already selected changes nothing, which lets a drag or menu
// started on it act on the whole selection. Shift adds the single card, not a range; otherwise the
// card becomes the only one selected.
void FileGrid::select(FileCard* card, Qt::KeyboardModifiers modifiers)
{
    if (!card) {
        setSelection({});
        return;
    }
    if (m_selection.contains(card->fullPath()))
        return;
    if (modifiers & Qt::ShiftModifier)
        setSelection(m_selection + QStringList { card->fullPath() });
    else
        setSelection({ card->fullPath() });
}

// childAt returns the deepest widget, such as a label inside a card, so this climbs the parents
// until it meets a card or reaches the content widget.
FileCard* FileGrid::cardAt(QWidget* widget) const
{
    for (QWidget* w = widget; w && w != m_scroll->inner(); w = w->parentWidget())
        if (auto* card = qobject_cast<FileCard*>(w))
            return card;
    return nullptr;
}

bool FileGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_scroll->inner())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        // Presses on a card are taken by the card; this one is outside every card.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            setSelection({});
        return false;
    }
    if (event->type() == QEvent::ContextMenu) {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        // A click on bare content finds no card, so openMenu gets null and clears the selection.
        openMenu(cardAt(m_scroll->inner()->childAt(menuEvent->pos())), menuEvent->modifiers(),
            menuEvent->globalPos());
        return true;
    }
    return false;
}

void FileGrid::contextMenuEvent(QContextMenuEvent* event)
{
    // Without a folder there is nothing the menu could act on, so the event is left to the parent.
    if (!m_context.explorer->currentFolder()) {
        event->ignore();
        return;
    }
    event->accept();
    openMenu(nullptr, event->modifiers(), event->globalPos());
}

void FileGrid::startDrag(FileCard* card)
{
    // Dragging an unselected card selects it alone; dragging a selected one takes the whole
    // selection along.
    select(card, {});
    QStringList paths;
    // Walking m_order puts the paths in display order, whatever order they were selected in.
    for (FileCard* shown : m_order)
        if (m_selection.contains(shown->fullPath()))
            paths << shown->fullPath();
    if (paths.isEmpty())
        return;
    const QString text = QStringLiteral("Moving %1 file(s)").arg(paths.size());
    QLabel image(text);
    image.setObjectName(QStringLiteral("custom-drag-image"));
    image.setProperty("slot", QStringLiteral("custom-drag-image"));
    image.ensurePolished();
    image.adjustSize();
    auto* drag = new QDrag(card);
    drag->setMimeData(fileDragData(paths));
    drag->setPixmap(image.grab());
    drag->setHotSpot(QPoint(0, 0));
    drag->setProperty("text", text);
    // Drop targets compare against this exact object, so it must be noted before the drag runs and
    // cleared as soon as it returns.
    noteFileDragStarted(drag->mimeData());
    // The drag is a child of the card and events are still handled while it runs, so it may be
    // gone afterwards. The guard turns null in that case.
    QPointer<QDrag> guard(drag);
    runDrag(drag);
    noteFileDragEnded();
    if (guard)
        guard->deleteLater();
}

// Settles the selection first, then builds the menu anew for it. The actions hold copies of the
// paths, so they act on what was selected when the menu opened, even if the selection changes
// later.
void FileGrid::openMenu(FileCard* card, Qt::KeyboardModifiers modifiers, const QPoint& globalPos)
{
    select(card, modifiers);
    QStringList paths;
    for (FileCard* shown : m_order)
        if (m_selection.contains(shown->fullPath()))
            paths << shown->fullPath();
    const bool one = paths.size() == 1;
    const bool any = !paths.isEmpty();
    m_menu->clear();
    auto add = [this](const QString& text, bool enabled, bool destructive, std::function<void()> act) {
        QAction* action = m_menu->addItem(text, {}, {}, destructive);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, std::move(act));
    };
    if (isTrashMode()) {
        add(QStringLiteral("Restore to Drafts"), any, false, [this, paths] {
            // The folder is asked for when the item is chosen, not when the menu is built.
            const QString drafts = m_context.draftsDir ? m_context.draftsDir() : QString();
            run("file:move", { { "filePaths", pathList(paths) }, { "newPath", drafts.toStdString() } },
                QStringLiteral("Failed to restore files to drafts"), [this, paths](const Json&) {
                    // Only a move that happened gets here: a failed one fails the command.
                    if (m_context.notifier)
                        m_context.notifier->success(
                            QStringLiteral("%1 file(s) restored to Drafts").arg(paths.size()));
                });
        });
        m_menu->addSeparator();
        add(QStringLiteral("Delete Permanently"), any, true, [this, paths] {
            m_context.confirm(QStringLiteral("Delete all selected files permanently?"),
                QStringLiteral("Delete Permanently"), [this, paths](bool ok) {
                    if (!ok)
                        return;
                    run("file:delete", { { "filePaths", pathList(paths) } },
                        QStringLiteral("Failed to delete files permanently"), [this, paths](const Json&) {
                            if (m_context.notifier)
                                m_context.notifier->success(
                                    QStringLiteral("%1 file(s) deleted permanently").arg(paths.size()));
                        });
                });
        });
    } else {
        // Empty unless exactly one file is selected; the three items that use it are disabled in
        // that case.
        const QString single = one ? paths.front() : QString();
        add(QStringLiteral("Open"), one, false, [this, single] {
            run("file:open", { { "filePath", single.toStdString() } }, QStringLiteral("Failed to open file"));
        });
        add(QStringLiteral("Rename"), one, false, [this, single] {
            // The card is looked up again by path, because a refresh may have deleted it since the
            // menu opened.
            if (FileCard* target = m_cards.value(single))
                target->nameLabel()->startEdit();
        });
        add(QStringLiteral("Duplicate"), one, false, [this, single] {
            run("file:duplicate", { { "filePath", single.toStdString() } },
                QStringLiteral("Failed to duplicate files"), [this](const Json& value) {
                    // The new file is added to the explorer only if the command returned a string,
                    // which is taken as its path.
                    if (value.is_string())
                        m_context.explorer->addFile(QString::fromStdString(value.get<std::string>()));
                });
        });
        m_menu->addSeparator();
        add(QStringLiteral("Move to Trash"), any, true, [this, paths] {
            run("file:move-to-trash", { { "filePaths", pathList(paths) } },
                QStringLiteral("Failed to move files to trash"));
        });
    }
    m_menu->popup(globalPos);
}

void FileGrid::refreshFavorites()
{
    if (!m_context.favorites)
        return;
    const QStringList& favorites = m_context.favorites->files();
    for (FileCard* card : m_order)
        card->setFavorite(favorites.contains(card->fullPath()));
}

// Runs a command and handles its outcome. A failure is logged with its details while the user sees
// only the short text; then is called on success alone and may be left out.
void FileGrid::run(
    const std::string& id, const Json& args, const QString& failure, std::function<void(const Json&)> then)
{
    // The outcome may come after the grid is gone. The failure is still logged then, but the
    // notifier and then, whose callbacks use the grid, are skipped.
    QPointer<FileGrid> self(this);
    m_context.commands->execute(id, args, [self, failure, then = std::move(then)](app::Outcome outcome) {
        if (!outcome.ok()) {
            qCritical().noquote() << failure + QLatin1Char(':')
                                  << QString::fromStdString(outcome.errorText());
            if (self && self->m_context.notifier)
                self->m_context.notifier->error(failure);
            return;
        }
        if (self && then)
            then(outcome.value);
    });
}

} // namespace brivo::ui
