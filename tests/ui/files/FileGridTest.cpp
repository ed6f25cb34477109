/*
 * Tests the file grid against real files in a temporary workspace: loading in pages, columns,
 * selection, the context menus of normal folders and the trash, renaming, thumbnails and dragging
 * onto the folder tree. A test writes its documents, calls mount to build the window, then
 * showFolder to list a folder, and waits until the expected number of cards is there. Input is
 * sent as Qt events to the widgets, and results are read from the cards, the disk, the
 * notifications and the session. Fixed short waits come before checks that nothing more has
 * happened.
 */
#include "app/ui/files/FileGrid.h"

#include "FilesTestEnv.h"
#include "app/ui/files/EditableLabel.h"
#include "app/ui/files/FileCard.h"
#include "app/ui/files/FileDrag.h"
#include "app/ui/files/FileEntryTree.h"
#include "app/ui/files/FolderTree.h"
#include "app/ui/files/InfiniteScrollArea.h"
#include "app/ui/files/ThumbnailLoader.h"
#include "app/ui/kit/Button.h"
#include "app/ui/kit/ContextMenu.h"
#include "app/ui/theme/Theme.h"
#include "app/workspace/ExplorerStore.h"
#include "app/workspace/PathListStore.h"
#include "engine/view/PreviewViews.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace brivo::ui {
namespace {

using Kind = workspace::LoggingNotifier::Kind;

// The grid and the tree are null until mount has run. Both are children of the window, which
// deletes them.
struct FileGridTest : ::testing::Test, testing::FilesEnv {
    QWidget window;
    FileGrid* grid = nullptr;
    FolderTree* folderTree = nullptr;

    // Call it once in a test, before anything that uses the grid. Its ASSERT leaves only this
    // method, so the test body would go on after a failure.
    void mount(int width = 1024, int height = 700, bool withTree = false)
    {
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        if (withTree) {
            folderTree = new FolderTree(context(), &window);
            folderTree->setFixedWidth(224);
            auto* column = new QVBoxLayout;
            column->addWidget(folderTree);
            // The stretch takes the spare height, which keeps the tree at the top of its column.
            column->addStretch(1);
            row->addLayout(column);
        }
        grid = new FileGrid(context(), &window);
        // With a stretch factor of 1 the grid takes all the width that the fixed tree leaves.
        row->addWidget(grid, 1);
        window.resize(width, height);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    std::size_t shown() const { return grid->cards().size(); }
    // Every opening asked for; an opening starts its command at once, however late it ends.
    int openings()
    {
        // The listener is added by the first call, so a test must call this once before the action
        // it wants to count. Later calls only read the counter.
        if (!openingsProbe)
            openingsProbe = commands.onBeforeExecuteCommand.addListener(
                [this](const std::string& id) { opened += id == "file:open"; });
        return opened;
    }
    // Handling one event can post another, so the queue is run three times instead of once.
    static void drainEvents()
    {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    int opened = 0;
    // Also marks that the listener has been added, so that no opening is counted twice.
    std::optional<EventEmitter<std::string>::Handle> openingsProbe;
    FileCard* cardOf(const QString& path) const { return grid->card(path); }

    // Turns the wheel until the list is at its end.
    void wheelToEnd()
    {
        // The event goes to the viewport, which is where a scroll area receives the wheel.
        QWidget* viewport = grid->scrollArea()->viewport();
        QScrollBar* bar = grid->scrollArea()->verticalScrollBar();
        const QPoint at = viewport->rect().center();
        // The maximum is read again on each turn because it grows when more cards load. The limit
        // of 100 turns ends the loop if the bar does not move.
        for (int turn = 0; turn < 100 && bar->value() < bar->maximum(); ++turn) {
            // One wheel notch is 120 units, so each turn is three notches down.
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120 * 3), Qt::NoButton, {},
                Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
        }
    }

    // Sends the context menu event itself, since a right click made by QTest consists of a press
    // and a release only. The menu returned is the grid's own, whichever widget was the target.
    QMenu* rightClick(QWidget* target, Qt::KeyboardModifiers modifiers = {})
    {
        const QPoint at = target->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at), modifiers);
        QApplication::sendEvent(target, &event);
        return grid->menu();
    }
    // Separators are left out; with enabledOnly, so are the greyed items.
    static QStringList itemTexts(QMenu* menu, bool enabledOnly = false)
    {
        QStringList texts;
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && (!enabledOnly || a->isEnabled()))
                texts << a->text();
        return texts;
    }
    // Clicks the item as a user would instead of triggering its action. A hidden menu or an
    // unknown text fails the test but leaves only this helper.
    void choose(QMenu* menu, const QString& text)
    {
        for (QAction* a : menu->actions())
            if (a->text() == text) {
                ASSERT_TRUE(menu->isVisible());
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                // The chosen command and the closing of the menu may both post events, so these
                // are handled before the window is made active again.
                drainEvents();
                QApplication::setActiveWindow(&window);
                return;
            }
        FAIL() << "no item " << text.toStdString();
    }

    // Numbers start at 0 and are padded to three digits, "Doc 007.brivo" for 7, so sorting by name
    // is also sorting by number.
    void writeMany(const QString& folder, int count)
    {
        QDir().mkpath(folder);
        for (int i = 0; i < count; ++i)
            writeDocument(folder + QStringLiteral("/Doc %1.brivo").arg(i, 3, 10, QLatin1Char('0')));
    }
};

TEST_F(FileGridTest, LoadsFiftyMoreEachTimeTheEndComesIntoView)
{
    // With pages of 50, 120 files arrive as 50, 100 and 120, so the last page is a short one.
    writeMany(ws + "/Many", 120);
    refreshFolders();
    mount();
    showFolder(ws + "/Many");
    ASSERT_TRUE(wait([&] { return shown() == 50; }));
    // Gives an unwanted second page time to arrive; without the pause the count could be read too
    // early.
    QTest::qWait(50);
    EXPECT_EQ(shown(), 50u) << "the first page fills the window; nothing more is asked";
    wheelToEnd();
    QScrollBar* bar = grid->scrollArea()->verticalScrollBar();
    // On failure the message shows the scroll position and where the end marker lies, which tells
    // a list that did not scroll from one that did not load.
    ASSERT_TRUE(wait([&] { return shown() == 100; }))
        << bar->value() << "/" << bar->maximum() << " " << grid->scrollArea()->endMarker()->geometry().y()
        << " " << grid->scrollArea()->inner()->height();
    QTest::qWait(50);
    EXPECT_EQ(shown(), 100u);
    wheelToEnd();
    ASSERT_TRUE(wait([&] { return shown() == 120; }));
    wheelToEnd();
    QTest::qWait(50);
    // Asks the store and not the cards: reaching the end once more must not load a file twice.
    EXPECT_EQ(workspace->explorer.loadedFiles().size(), 120u);
    EXPECT_FALSE(grid->emptyLabel()->isVisible());
}

TEST_F(FileGridTest, EmptyFolderAndEmptyTrashShowNoFiles)
{
    QDir().mkpath(ws + "/Empty");
    mount();
    // The plain folder is shown without a tag and the trash with its own, as the two are listed in
    // different modes.
    for (const auto& [path, tag] :
        { std::pair<QString, QString> { ws + "/Empty", {} }, { trash(), "trash" } }) {
        showFolder(path, tag);
        ASSERT_TRUE(wait([&] { return grid->emptyLabel()->isVisible(); })) << path.toStdString();
        EXPECT_EQ(grid->emptyLabel()->text(), "No files");
        EXPECT_EQ(shown(), 0u);
    }
}

TEST_F(FileGridTest, ColumnsFollowTheWindowWidth)
{
    // Pairs such as 383 and 384 pin the exact width of a step; 2240 and 4000 both give 8, which is
    // the upper limit.
    const std::pair<int, int> table[]
        = { { 200, 1 }, { 256, 1 }, { 383, 1 }, { 384, 2 }, { 767, 2 }, { 768, 3 }, { 1023, 3 }, { 1024, 4 },
              { 1280, 5 }, { 1600, 6 }, { 1920, 7 }, { 2240, 8 }, { 4000, 8 } };
    for (const auto& [width, columns] : table)
        EXPECT_EQ(FileGrid::columnsForWidth(width), columns) << width;

    writeMany(drafts(), 6);
    mount(1024, 700);
    showFolder(drafts(), "drafts");
    ASSERT_TRUE(wait([&] { return shown() == 6; }));
    // Without the tree the grid is as wide as the window, so 1024 gives four columns.
    EXPECT_EQ(grid->columns(), 4);
    const auto& cards = grid->cards();
    // Card 3 ends the first row and card 4 begins the second, directly under card 0.
    EXPECT_EQ(cards[3]->y(), cards[0]->y());
    EXPECT_GT(cards[4]->y(), cards[0]->y());
    EXPECT_EQ(cards[4]->x(), cards[0]->x());
    // QRect::right() is the last pixel inside the card. A card at 0 with a width of 100 ends at
    // 99, and with a gap of 16 the next one starts at 116, which makes 17.
    EXPECT_EQ(cards[1]->x() - cards[0]->geometry().right(), 17) << "16 px gaps";
    // The height follows from the card's width less 2: a card 242 wide has a thumbnail 180 high.
    EXPECT_EQ(cards[0]->thumbnailArea()->height(), qRound((cards[0]->width() - 2) * 0.75));
}

TEST_F(FileGridTest, PressesAndTheMenuSelectAndTheMenuFollowsTheSelection)
{
    writeMany(drafts(), 3);
    mount();
    showFolder(drafts(), "drafts");
    ASSERT_TRUE(wait([&] { return shown() == 3; }));
    FileCard* a = grid->cards()[0];
    FileCard* b = grid->cards()[1];

    QMenu* menu = rightClick(a->timeLabel());
    // A menu opened on a card that was not selected selects that card first.
    EXPECT_EQ(grid->selection(), QStringList { a->fullPath() });
    EXPECT_TRUE(a->isSelected());
    EXPECT_EQ(itemTexts(menu), (QStringList { "Open", "Rename", "Duplicate", "Move to Trash" }));
    EXPECT_EQ(itemTexts(menu, true), (QStringList { "Open", "Rename", "Duplicate", "Move to Trash" }));
    menu->hide();

    // Shift adds to the selection, in the order of the clicks.
    QTest::mouseClick(b->timeLabel(), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(grid->selection(), (QStringList { a->fullPath(), b->fullPath() }));
    // Were the selection reduced to the pressed card, a drag could never carry several files.
    QTest::mouseClick(a->timeLabel(), Qt::LeftButton);
    EXPECT_EQ(grid->selection().size(), 2) << "a press on a selected card changes nothing";
    QTest::mouseClick(b->timeLabel(), Qt::RightButton);
    EXPECT_EQ(grid->selection().size(), 2);
    menu = rightClick(b->timeLabel());
    // The items stay in the menu, but those that work on a single file are disabled while two are
    // selected.
    EXPECT_EQ(itemTexts(menu, true), QStringList { "Move to Trash" });
    menu->hide();

    // A press beside the cards clears the selection, as does a menu opened there.
    QWidget* inner = grid->scrollArea()->inner();
    QTest::mouseClick(inner, Qt::LeftButton, {}, QPoint(inner->width() - 4, inner->height() - 4));
    EXPECT_TRUE(grid->selection().isEmpty());
    EXPECT_FALSE(a->isSelected());

    // Moving a selected card to the trash drops it from the selection.
    const QString name = QFileInfo(a->fullPath()).fileName();
    // The file name is read before the move, as the card may be gone afterwards.
    menu = rightClick(a->timeLabel());
    choose(menu, "Move to Trash");
    ASSERT_TRUE(wait([&] { return shown() == 2; }));
    EXPECT_TRUE(grid->selection().isEmpty());
    EXPECT_TRUE(QFile::exists(trash() + "/" + name));
}

TEST_F(FileGridTest, TheMenuOpensOnTheEmptySpaceBelowTheCards)
{
    writeMany(drafts(), 2);
    mount();
    showFolder(drafts(), "drafts");
    ASSERT_TRUE(wait([&] { return shown() == 2; }));
    // Something has to be selected first, or the empty selection at the end would prove nothing.
    QTest::mouseClick(grid->cards()[0]->timeLabel(), Qt::LeftButton);
    ASSERT_EQ(grid->selection().size(), 1);

    QWidget* viewport = grid->scrollArea()->viewport();
    QWidget* inner = grid->scrollArea()->inner();
    // The inner widget ends below the last row of cards, so 40 px further down is the bare
    // viewport. The two checks that follow make sure of it.
    const QPoint below(viewport->width() / 2, inner->geometry().bottom() + 40);
    ASSERT_LT(below.y(), viewport->height()) << "the window leaves room below the cards";
    ASSERT_EQ(viewport->childAt(below), nullptr);
    QContextMenuEvent event(QContextMenuEvent::Mouse, below, viewport->mapToGlobal(below));
    QApplication::sendEvent(viewport, &event);
    QMenu* menu = grid->menu();
    // Here the menu is waited for, as its items are read while it is open.
    ASSERT_TRUE(wait([&] { return menu->isVisible(); }));
    EXPECT_EQ(itemTexts(menu), (QStringList { "Open", "Rename", "Duplicate", "Move to Trash" }));
    EXPECT_TRUE(itemTexts(menu, true).isEmpty()) << "nothing is selected out there";
    EXPECT_TRUE(grid->selection().isEmpty());
    menu->hide();
}

TEST_F(FileGridTest, TrashMenuRestoresWithACountAndDeletesOnlyAfterConfirming)
{
    // Drafts already has a Doc 001, so restoring the one in the trash runs into a taken name.
    writeDocument(drafts() + "/Doc 001.brivo");
    for (const char* name : { "Doc 001.brivo", "Doc 002.brivo", "Doc 003.brivo" })
        writeDocument(trash() + "/" + name);
    mount();
    showFolder(trash(), "trash");
    ASSERT_TRUE(wait([&] { return shown() == 3; }));
    for (FileCard* card : grid->cards()) {
        EXPECT_TRUE(card->isDisabled());
        EXPECT_FALSE(card->heartButton()->isVisible());
    }
    FileCard* first = cardOf(trash() + "/Doc 001.brivo");
    FileCard* second = cardOf(trash() + "/Doc 002.brivo");
    ASSERT_TRUE(first && second);
    // The first call starts the count, so it has to stand before the double click.
    EXPECT_EQ(openings(), 0);
    QTest::mouseDClick(first->thumbnailArea(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(openings(), 0) << "no opening in the trash";
    EXPECT_EQ(session->workingFile(), std::nullopt);

    // A plain click and then one with Shift select two cards, and the menu opened on the second
    // keeps both.
    QTest::mouseClick(first->timeLabel(), Qt::LeftButton);
    QTest::mouseClick(second->timeLabel(), Qt::LeftButton, Qt::ShiftModifier);
    QMenu* menu = rightClick(second->timeLabel());
    EXPECT_EQ(itemTexts(menu), (QStringList { "Restore to Drafts", "Delete Permanently" }));
    choose(menu, "Restore to Drafts");
    ASSERT_TRUE(wait([&] { return !notifications(Kind::Success).isEmpty(); }));
    EXPECT_EQ(notifications(Kind::Success), QStringList { "2 file(s) restored to Drafts" });
    // The document already in Drafts keeps its name; the restored one becomes "Doc 001 (1)".
    EXPECT_TRUE(QFile::exists(drafts() + "/Doc 001 (1).brivo")) << "the name taken in Drafts gets a counter";
    EXPECT_TRUE(QFile::exists(drafts() + "/Doc 002.brivo"));
    EXPECT_FALSE(QFile::exists(trash() + "/Doc 001.brivo"));
    ASSERT_TRUE(wait([&] { return shown() == 1; }));

    // Cancelled: nothing deleted, nothing said; confirmed: deleted with its count.
    notifier.clear();
    FileCard* last = grid->cards()[0];
    // The answer is set before the menu item is chosen, because the question is put while the
    // command runs.
    answers = { false };
    choose(rightClick(last->timeLabel()), "Delete Permanently");
    ASSERT_TRUE(wait([&] { return asked.size() == 1; }));
    EXPECT_EQ(asked.back(), "Delete Permanently: Delete all selected files permanently?");
    // Leaves time for a deletion that should not happen.
    QTest::qWait(50);
    EXPECT_TRUE(QFile::exists(trash() + "/Doc 003.brivo"));
    EXPECT_TRUE(notifier.notifications().empty());
    answers = { true };
    // The same card can be used again, since cancelling left it in the grid.
    choose(rightClick(last->timeLabel()), "Delete Permanently");
    ASSERT_TRUE(wait([&] { return !notifications(Kind::Success).isEmpty(); }));
    EXPECT_EQ(notifications(Kind::Success), QStringList { "1 file(s) deleted permanently" });
    EXPECT_FALSE(QFile::exists(trash() + "/Doc 003.brivo"));
}

TEST_F(FileGridTest, AFailedRestoreShowsItsFailureAndNoSuccess)
{
    writeDocument(trash() + "/Gone.brivo");
    mount();
    showFolder(trash(), "trash");
    ASSERT_TRUE(wait([&] { return shown() == 1; }));
    // Removed behind the grid's back: the move cannot find it.
    QFile::remove(trash() + "/Gone.brivo");
    choose(rightClick(grid->cards()[0]->timeLabel()), "Restore to Drafts");
    ASSERT_TRUE(wait([&] { return !notifications(Kind::Error).isEmpty(); }));
    // A success message or a third error could still follow the first one, so the lists are
    // compared only after a pause.
    QTest::qWait(100);
    // The command's own notification, then the grid's for the failed command.
    EXPECT_EQ(notifications(Kind::Error),
        (QStringList { "Failed to move file.", "Failed to restore files to drafts" }));
    EXPECT_TRUE(notifications(Kind::Success).isEmpty());
}

TEST_F(FileGridTest, CardShowsItsPageLockTimeAndHeartAndOpensOnDoubleClick)
{
    writeDocument(drafts() + "/Plan.brivo");
    writeDocument(drafts() + "/Locked.brivo");
    writeDocument(drafts() + "/Broken.brivo", "{ not json");
    // Taking away the write permission is what should bring up the lock.
    QFile::setPermissions(drafts() + "/Locked.brivo", QFile::ReadOwner | QFile::ReadGroup);
    mount();
    showFolder(drafts(), "drafts");
    ASSERT_TRUE(wait([&] { return shown() == 3; }));
    FileCard* plan = cardOf(drafts() + "/Plan.brivo");
    FileCard* locked = cardOf(drafts() + "/Locked.brivo");
    FileCard* broken = cardOf(drafts() + "/Broken.brivo");
    // The thumbnails are built later than the cards, so both final states are awaited: loaded for
    // the valid document, failed for the broken one.
    ASSERT_TRUE(wait([&] {
        return plan->thumbnailState() == FileCard::Thumbnail::Loaded
            && broken->thumbnailState() == FileCard::Thumbnail::Failed;
    }));
    EXPECT_GE(testing::distinctColors(plan->preview()->image(), 3), 3) << "the rectangle is drawn";
    EXPECT_EQ(plan->nameLabel()->label()->text(), "Plan");
    EXPECT_EQ(plan->timeLabel()->text(), "a few seconds ago");
    // Some accounts, such as root, can write to the file in spite of its permissions, and then no
    // lock is expected.
    if (!QFileInfo(drafts() + "/Locked.brivo").isWritable()) {
        EXPECT_TRUE(locked->lockIcon()->isVisible());
    }
    EXPECT_FALSE(plan->lockIcon()->isVisible());
    EXPECT_FALSE(broken->heartButton()->isVisible());

    // The heart of a card that is not a favourite shows only under the pointer.
    EXPECT_FALSE(plan->isHeartShown());
    // Entering and leaving are sent as events, so the test does not depend on where the real
    // pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), plan->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(plan, &enter);
    EXPECT_TRUE(plan->isHeartShown());
    EXPECT_EQ(plan->heartButton()->toolTip(), "Add to Favorites");
    QTest::mouseClick(plan->heartButton(), Qt::LeftButton);
    // The card is asked first and the store after it, so both must know about the favourite.
    ASSERT_TRUE(wait([&] { return plan->isFavorite(); }));
    EXPECT_TRUE(workspace->favorites.files().contains(plan->fullPath()));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(plan, &leave);
    EXPECT_TRUE(plan->isHeartShown()) << "a favourite keeps its heart";
    EXPECT_EQ(plan->heartButton()->toolTip(), "Remove from Favorites");

    // Starts the count at zero before the first double click.
    EXPECT_EQ(openings(), 0);
    QTest::mouseDClick(broken->thumbnailArea(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(openings(), 0) << "a failed card does not open by double click";
    EXPECT_EQ(session->workingFile(), std::nullopt);
    QTest::mouseDClick(plan->preview(), Qt::LeftButton);
    // The command starts with the double click, so it is counted at once; the working file is set
    // later and has to be awaited.
    EXPECT_EQ(openings(), 1);
    ASSERT_TRUE(wait([&] { return session->workingFile().has_value(); }));
    EXPECT_EQ(session->workingFile()->fullPath, drafts() + "/Plan.brivo");
}

TEST_F(FileGridTest, RenameInPlaceKeepsTheNameWhenItIsTaken)
{
    // The delay is a static value shared by all tests, so it is put back to 100 at the end.
    EditableLabel::focusDelayMs = 0;
    writeDocument(drafts() + "/One.brivo");
    writeDocument(drafts() + "/Two.brivo");
    mount();
    showFolder(drafts(), "drafts");
    ASSERT_TRUE(wait([&] { return shown() == 2; }));
    FileCard* one = cardOf(drafts() + "/One.brivo");
    choose(rightClick(one->timeLabel()), "Rename");
    QLineEdit* field = one->nameLabel()->field();
    // Typing before the field has the focus would test nothing, so the focus is awaited.
    ASSERT_TRUE(wait([&] { return field->hasFocus(); }));
    // With everything selected, the typed name replaces the old one instead of being added to it.
    field->selectAll();
    QTest::keyClicks(field, "Two");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(wait([&] { return !notifications(Kind::Error).isEmpty(); }));
    // "Two" is typed without its extension and still collides with Two.brivo. The label then goes
    // back to the old name.
    EXPECT_EQ(notifications(Kind::Error), QStringList { "File already exists." });
    EXPECT_EQ(one->nameLabel()->label()->text(), "One");
    EXPECT_TRUE(QFile::exists(drafts() + "/One.brivo"));

    // A double click on the name is the second way into the same field.
    QTest::mouseDClick(one->nameLabel()->label(), Qt::LeftButton);
    ASSERT_TRUE(wait([&] { return field->hasFocus(); }));
    field->selectAll();
    QTest::keyClicks(field, "Three");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(wait([&] { return QFile::exists(drafts() + "/Three.brivo"); }));
    // Cards are looked up by their full path, so the renamed file has to be asked for under its
    // new one.
    ASSERT_TRUE(wait([&] { return cardOf(drafts() + "/Three.brivo") != nullptr; }));
    EditableLabel::focusDelayMs = 100;
}

TEST_F(FileGridTest, MenuDuplicatesToTheFrontAndOpens)
{
    writeDocument(drafts() + "/Plan.brivo");
    mount();
    showFolder(drafts(), "drafts");
    ASSERT_TRUE(wait([&] { return shown() == 1; }));
    choose(rightClick(grid->cards()[0]->timeLabel()), "Duplicate");
    ASSERT_TRUE(wait([&] { return shown() == 2; }));
    // The copy is put first, which moves the original to index 1, where the next step opens it.
    EXPECT_EQ(grid->cards()[0]->fullPath(), drafts() + "/Copy of Plan.brivo");
    EXPECT_TRUE(QFile::exists(drafts() + "/Copy of Plan.brivo"));
    choose(rightClick(grid->cards()[1]->timeLabel()), "Open");
    ASSERT_TRUE(wait([&] { return session->workingFile().has_value(); }));
    EXPECT_EQ(session->workingFile()->fullPath, drafts() + "/Plan.brivo");
}

TEST_F(FileGridTest, ASavedDocumentGetsANewThumbnail)
{
    const QString path = drafts() + "/Plan.brivo";
    writeDocument(path, testing::documentWithRectangle(100, "#e5484d"));
    mount();
    showFolder(drafts(), "drafts");
    ASSERT_TRUE(wait([&] { return shown() == 1; }));
    FileCard* card = grid->cards()[0];
    ASSERT_TRUE(wait([&] { return card->thumbnailState() == FileCard::Thumbnail::Loaded; }));
    const QImage before = card->preview()->image();
    // The middle of the image lies inside the rectangle, so one pixel is enough to tell the two
    // versions apart.
    const QPoint middle(before.width() / 2, before.height() / 2);
    EXPECT_EQ(QColor(before.pixel(middle)).name(), "#e5484d");

    writeDocument(path, testing::documentWithRectangle(100, "#0090ff"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Two writes in quick succession could get the same file time, so the second is set 2 seconds
    // ahead to be clearly newer.
    file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(2), QFileDevice::FileModificationTime);
    file.close();
    // Refreshes this one file without listing the folder again.
    auto update = workspace->explorer.updateFile(path);
    ASSERT_TRUE(wait([&] { return update.isDone(); }));
    ASSERT_EQ(grid->card(path), card) << "the card is kept";
    // The state alone is not enough, because it could still be Loaded for the old picture; the
    // colour must have changed too.
    ASSERT_TRUE(wait([&] {
        return card->thumbnailState() == FileCard::Thumbnail::Loaded
            && QColor(card->preview()->image().pixel(middle)).name() == "#0090ff";
    }));
    // One build for each version of the document, and none besides.
    EXPECT_EQ(grid->thumbnails().buildCount(), 2);
}

TEST_F(FileGridTest, CardsDraggedOntoAFolderRowMoveThereAndOnlyOurDragIsAccepted)
{
    // Creates both folders, Target and the Inner one inside it.
    QDir().mkpath(ws + "/Target/Inner");
    writeMany(drafts(), 4);
    refreshFolders();
    mount(1280, 700, true);
    showFolder(drafts(), "drafts");
    ASSERT_TRUE(wait([&] { return shown() == 4; }));
    FileEntryTreeNode* target = folderTree->tree()->node(ws + "/Target");
    ASSERT_NE(target, nullptr);
    // Inner has no visible row until its parent is expanded, and a drop needs that row.
    QTest::mouseClick(target->expander(), Qt::LeftButton);
    FileEntryTreeNode* inner = folderTree->tree()->node(ws + "/Target/Inner");
    ASSERT_TRUE(inner && wait([&] { return inner->isVisible(); }));

    QString dragText;
    bool wasMarked = false;
    // Starts as the opposite of the expected value, so the check fails if the drop code below
    // never runs.
    bool afterDropMarked = true;
    // The grid hands its drag to this hook, which sends the enter and drop events itself. A real
    // drag would run its own event loop and wait for the mouse.
    grid->runDrag = [&](QDrag* drag) {
        dragText = drag->property("text").toString();
        EXPECT_FALSE(drag->pixmap().isNull());
        QWidget* row = inner->row();
        const QPoint at = row->rect().center();
        QDragEnterEvent enter(at, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(row, &enter);
        EXPECT_TRUE(enter.isAccepted());
        // Read between the two events, as the row is marked only while the drag is over it.
        wasMarked = inner->isDropTarget();
        QDropEvent drop(QPointF(at), Qt::MoveAction, drag->mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(row, &drop);
        EXPECT_TRUE(drop.isAccepted());
        afterDropMarked = inner->isDropTarget();
    };
    FileCard* c0 = grid->cards()[0];
    FileCard* c1 = grid->cards()[1];
    FileCard* c2 = grid->cards()[2];
    QTest::mouseClick(c0->timeLabel(), Qt::LeftButton);
    QTest::mouseClick(c1->timeLabel(), Qt::LeftButton, Qt::ShiftModifier);
    QTest::mouseClick(c2->timeLabel(), Qt::LeftButton, Qt::ShiftModifier);
    // The paths are copied now, because the move empties these places on disk.
    const QStringList moved = grid->selection();
    ASSERT_EQ(moved.size(), 3);

    // Press on a selected card and drag it past the threshold.
    QWidget* handle = c1->timeLabel();
    // From (10, 5) to (60, 40) is 50 across and 35 down, which is well past the distance that
    // starts a drag.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(10, 5));
    // Built by hand so that it carries the held left button; without it the move is no drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 40), handle->mapToGlobal(QPointF(60, 40)), Qt::NoButton,
        Qt::LeftButton, {});
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(60, 40));
    EXPECT_EQ(dragText, "Moving 3 file(s)");
    EXPECT_TRUE(wasMarked);
    EXPECT_FALSE(afterDropMarked) << "the drop-target ring goes off after the drop";
    ASSERT_TRUE(wait([&] { return QDir(ws + "/Target/Inner").entryList(QDir::Files).size() == 3; }));
    for (const QString& path : moved)
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    // Three of the four cards have moved away, so one is left.
    ASSERT_TRUE(wait([&] { return shown() == 1; }));

    // Paths of files outside the workspace are never accepted, even in our own drag.
    QTemporaryDir elsewhere;
    writeDocument(elsewhere.path() + "/Outside.brivo");
    std::unique_ptr<QMimeData> data(fileDragData({ elsewhere.path() + "/Outside.brivo" }));
    // Marks the data as a drag of our own, so that a refusal can only come from the path. The mark
    // is taken off again after the drop.
    noteFileDragStarted(data.get());
    QDropEvent drop(QPointF(5, 5), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(inner->row(), &drop);
    noteFileDragEnded();
    EXPECT_FALSE(drop.isAccepted());
    QTest::qWait(50);
    EXPECT_TRUE(QFile::exists(elsewhere.path() + "/Outside.brivo"));
}

TEST_F(FileGridTest, ScreenshotOfAFolderWithCardsShowsTheirPages)
{
    const char* colors[] = { "#e5484d", "#30a46c", "#0090ff", "#ffc53d", "#8e4ec6", "#12a594" };
    // The six documents differ in colour and in size, from 60 for the first to 260 for the last.
    for (int i = 0; i < 6; ++i)
        writeDocument(drafts() + QStringLiteral("/Sketch %1.brivo").arg(i + 1),
            testing::documentWithRectangle(60 + 40 * i, colors[i]));
    Theme::instance().apply(false);
    mount(1024, 560);
    showFolder(drafts(), "drafts");
    ASSERT_TRUE(wait([&] { return shown() == 6; }));
    // All thumbnails must be loaded before the window is grabbed, or some cards would be caught
    // without their page.
    ASSERT_TRUE(wait([&] {
        for (FileCard* card : grid->cards())
            if (card->thumbnailState() != FileCard::Thumbnail::Loaded)
                return false;
        return true;
    }));
    // One card is selected so that the saved picture shows that state too.
    QTest::mouseClick(grid->cards()[1]->timeLabel(), Qt::LeftButton);
    QTest::qWait(50);
    const QImage shot = window.grab().toImage();
    shot.save(QStringLiteral(QT_TESTCASE_BUILDDIR "/files-folder-view.png"));
    for (FileCard* card : grid->cards()) {
        const QRect area(card->thumbnailArea()->mapTo(&window, QPoint()), card->thumbnailArea()->size());
        // The grabbed image is measured in device pixels. At a ratio of 2, an area at (10, 20) of
        // 100 by 75 is read at (20, 40) with 200 by 150.
        const QImage thumb = shot.copy(
            QRect(area.topLeft() * shot.devicePixelRatio(), area.size() * shot.devicePixelRatio()));
        EXPECT_GE(testing::distinctColors(thumb, 4), 4) << card->fullPath().toStdString() << " is blank";
    }
    // The loader built each document once; a refresh of the same listing builds nothing.
    const int builds = grid->thumbnails().buildCount();
    EXPECT_EQ(builds, 6);
    showFolder(drafts(), "drafts");
    ASSERT_TRUE(wait([&] { return shown() == 6; }));
    // Leaves time for a needless build to show up in the counter.
    QTest::qWait(50);
    EXPECT_EQ(grid->thumbnails().buildCount(), builds);
}

} // namespace
} // namespace brivo::ui
