/*
 * Drives a mounted folder tree with synthetic mouse, key, menu and drag events, and checks the
 * outcome in the rows, the explorer's state and the real folders. Tests that need folders create
 * them first, refresh the explorer and then mount the tree. Actions that reach the host end later,
 * so their effects are awaited, while purely visual changes are checked at once. Rows are looked
 * up by path again after an action that may rebuild the tree, since an older row pointer may no
 * longer be valid.
 */
#include "app/ui/files/FolderTree.h"

#include "FilesTestEnv.h"
#include "app/ui/files/FileDrag.h"
#include "app/ui/files/FileEntryTree.h"
#include "app/ui/kit/ContextMenu.h"
#include "app/workspace/ExplorerStore.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QToolButton>
#include <gtest/gtest.h>

namespace brivo::ui {
namespace {

// The window is a member of the derived struct, so it is destroyed, with the tree it owns, before
// the FilesEnv base whose members the tree's context points to.
struct FolderTreeTest : ::testing::Test, testing::FilesEnv {
    QWidget window;
    FolderTree* folderTree = nullptr;

    void mount()
    {
        auto* layout = new QVBoxLayout(&window);
        folderTree = new FolderTree(context(), &window);
        layout->addWidget(folderTree);
        layout->addStretch(1);
        window.resize(280, 600);
        window.show();
        // A widget reports keyboard focus only inside the active window, and the rename tests wait
        // for hasFocus() on the name field.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    FileEntryTree& tree() const { return *folderTree->tree(); }
    // Gives null when no row has that path, which tests use to wait for a row to appear.
    FileEntryTreeNode* node(const QString& path) const { return tree().node(path); }

    // A right click on the row's name, then the menu's item of that text.
    QMenu* openMenuOn(FileEntryTreeNode* row)
    {
        QWidget* target = row->nameLabel();
        const QPoint at = target->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        // sendEvent delivers synchronously, so the menu can be fetched right after it. The event
        // needs both the local and the global position of the same point.
        QApplication::sendEvent(target, &event);
        return folderTree->menu();
    }
    static QAction* item(QMenu* menu, const QString& text)
    {
        for (QAction* a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    void choose(QMenu* menu, const QString& text)
    {
        QAction* action = item(menu, text);
        ASSERT_NE(action, nullptr) << text.toStdString();
        // The click below is aimed at the action's rectangle inside the menu, which is meaningful
        // once the menu is laid out and shown.
        ASSERT_TRUE(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        // The offscreen platform hands the activation to the closed popup; a desktop gives it back.
        for (int round = 0; round < 3; ++round) {
            // Handling one event can post another, so a single pass might leave some undelivered.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        QApplication::setActiveWindow(&window);
    }
};

TEST_F(FolderTreeTest, FreshWorkspaceShowsOnlyDraftsWhichCannotBeRenamedOrChanged)
{
    mount();
    // An ASSERT rather than an EXPECT, because front() on an empty list is undefined.
    ASSERT_EQ(tree().nodes().size(), 1u);
    FileEntryTreeNode* drafts = tree().nodes().front();
    EXPECT_EQ(drafts->id(), this->drafts());
    EXPECT_EQ(drafts->nameLabel()->text(), "Drafts");
    EXPECT_EQ(drafts->icon()->property("iconName").toString(), "folder-check");
    EXPECT_EQ(drafts->expander(), nullptr);

    // A double click starts the in-place rename on ordinary rows, as the rename test shows; here
    // it must have no effect.
    QTest::mouseDClick(drafts->nameLabel(), Qt::LeftButton);
    EXPECT_FALSE(drafts->isEditing());
    EXPECT_FALSE(drafts->nameField()->isVisible());

    QMenu* menu = openMenuOn(drafts);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(drafts->row()->property("ring").toBool(), true) << "the context row is ringed";
    for (const char* text : { "New Folder", "Rename", "Delete" }) {
        ASSERT_NE(item(menu, text), nullptr) << text;
        EXPECT_FALSE(item(menu, text)->isEnabled()) << text;
    }
    menu->hide();
    // Hiding the menu without a choice must clear both the ring and the remembered row, and must
    // do so at once, as nothing is awaited here.
    EXPECT_FALSE(drafts->row()->property("ring").toBool());
    EXPECT_EQ(folderTree->contextRowId(), std::nullopt);
}

TEST_F(FolderTreeTest, SubFoldersShowReversedAndIndentedAndAClickSelectsOnlyThatRow)
{
    QDir().mkpath(ws + "/Projects/Alpha");
    QDir().mkpath(ws + "/Projects/Beta");
    refreshFolders();
    mount();
    FileEntryTreeNode* projects = node(ws + "/Projects");
    ASSERT_NE(projects, nullptr);
    ASSERT_NE(projects->expander(), nullptr);
    ASSERT_EQ(projects->childNodes().size(), 2u);
    // The window is already exposed, so an invisible child means a collapsed parent and not an
    // unshown window.
    EXPECT_FALSE(projects->childNodes()[0]->isVisible()) << "collapsed at first";

    QTest::mouseClick(projects->expander(), Qt::LeftButton);
    EXPECT_FALSE(projects->isCollapsed());
    EXPECT_EQ(workspace->explorer.currentFolder(), std::nullopt) << "the chevron selects nothing";
    FileEntryTreeNode* first = projects->childNodes()[0];
    FileEntryTreeNode* second = projects->childNodes()[1];
    ASSERT_TRUE(first->isVisible());
    EXPECT_EQ(first->nameLabel()->text(), "Beta");
    EXPECT_EQ(second->nameLabel()->text(), "Alpha");
    // Positions are mapped to the window because each row's own coordinates are relative to its
    // parent. The smaller y is the upper row, so Beta stands above Alpha.
    EXPECT_LT(first->mapTo(&window, QPoint()).y(), second->mapTo(&window, QPoint()).y());
    EXPECT_EQ(first->indent(), 24);
    // The name of a child starts 16 pixels right of its parent's name; this is a separate measure
    // from the 24 that indent() reports.
    EXPECT_EQ(
        first->nameArea()->mapTo(&window, QPoint()).x() - projects->nameArea()->mapTo(&window, QPoint()).x(),
        16);

    QTest::mouseClick(second->nameLabel(), Qt::LeftButton);
    // The selection arrives through the event loop. Once the current folder is set, the view and
    // the row properties are expected to match without further waiting.
    ASSERT_TRUE(wait([&] { return workspace->explorer.currentFolder().has_value(); }));
    EXPECT_EQ(workspace->explorer.currentFolder()->fullPath, ws + "/Projects/Alpha");
    EXPECT_EQ(workspace->explorer.view(), workspace::ExplorerStore::View::Folder);
    EXPECT_EQ(second->property("data-selected").toString(), "on");
    EXPECT_EQ(projects->property("data-selected").toString(), "off");
    EXPECT_EQ(first->property("data-selected").toString(), "off");
}

TEST_F(FolderTreeTest, RenameInPlaceAsksFirstAndOnlyAChangedNameRuns)
{
    QDir().mkpath(ws + "/Projects");
    refreshFolders();
    mount();
    FileEntryTreeNode* row = node(ws + "/Projects");
    ASSERT_NE(row, nullptr);

    // Escape and an unchanged name ask nothing.
    QTest::mouseDClick(row->nameLabel(), Qt::LeftButton);
    ASSERT_TRUE(row->isEditing());
    ASSERT_TRUE(wait([&] { return row->nameField()->hasFocus(); }));
    // The whole name is selected when editing starts, so the typed text replaces it instead of
    // being appended.
    EXPECT_EQ(row->nameField()->selectedText(), "Projects");
    QTest::keyClicks(row->nameField(), "Other");
    QTest::keyClick(row->nameField(), Qt::Key_Escape);
    EXPECT_FALSE(row->isEditing());
    QTest::mouseDClick(row->nameLabel(), Qt::LeftButton);
    ASSERT_TRUE(wait([&] { return row->nameField()->hasFocus(); }));
    // Return with the name untouched ends the edit without a question; the field still holds
    // "Projects" because Escape threw "Other" away.
    QTest::keyClick(row->nameField(), Qt::Key_Return);
    ASSERT_TRUE(wait([&] { return !row->isEditing(); }));
    EXPECT_TRUE(asked.isEmpty());

    // Cancelled, then confirmed.
    for (bool answer : { false, true }) {
        answers = { answer };
        QTest::mouseDClick(node(ws + "/Projects")->nameLabel(), Qt::LeftButton);
        QLineEdit* field = node(ws + "/Projects")->nameField();
        ASSERT_TRUE(wait([&] { return field->hasFocus(); }));
        QTest::keyClicks(field, "Plans");
        QTest::keyClick(field, Qt::Key_Return);
        // `asked` is never cleared, so the refused round leaves one entry and the confirmed round
        // makes it two.
        ASSERT_TRUE(wait([&] { return asked.size() == (answer ? 2 : 1); }));
        EXPECT_EQ(asked.back(), "Rename Folder: Rename folder \"Projects\" to \"Plans\"?");
        if (!answer) {
            // That nothing happens cannot be waited for, so a rename started in spite of the
            // refusal gets 50 ms to show itself.
            QTest::qWait(50);
            EXPECT_TRUE(QDir(ws + "/Projects").exists());
            EXPECT_EQ(node(ws + "/Projects")->nameLabel()->text(), "Projects");
        }
    }
    // The row appears under its new path once the rename has run and the tree has been read again;
    // the disk is checked after that.
    ASSERT_TRUE(wait([&] { return node(ws + "/Plans") != nullptr; }));
    EXPECT_TRUE(QDir(ws + "/Plans").exists());
    EXPECT_FALSE(QDir(ws + "/Projects").exists());
    EXPECT_EQ(node(ws + "/Plans")->nameLabel()->text(), "Plans");
}

TEST_F(FolderTreeTest, MenuMakesNewFoldersWithACounterAndKeepsExpandedRows)
{
    QDir().mkpath(ws + "/Projects");
    refreshFolders();
    mount();
    choose(openMenuOn(node(ws + "/Projects")), "New Folder");
    ASSERT_TRUE(wait([&] { return QDir(ws + "/Projects/New Folder").exists(); }));
    // The folder exists on disk before the tree has caught up. The row may be missing while the
    // tree is read again, hence the null check before expander(), which a row has once it has a
    // child.
    ASSERT_TRUE(wait([&] { return node(ws + "/Projects") && node(ws + "/Projects")->expander(); }));
    QTest::mouseClick(node(ws + "/Projects")->expander(), Qt::LeftButton);

    // "New Folder" is taken by now, so the second one must become "New Folder (1)".
    choose(openMenuOn(node(ws + "/Projects")), "New Folder");
    ASSERT_TRUE(wait([&] { return node(ws + "/Projects/New Folder (1)") != nullptr; }))
        << QDir(ws + "/Projects").entryList().join(",").toStdString() << " | "
        << (notifier.notifications().empty() ? "" : notifier.notifications().back().text.toStdString());
    EXPECT_TRUE(QDir(ws + "/Projects/New Folder (1)").exists());
    // The tree was read again; the row of an unchanged path stays expanded.
    EXPECT_FALSE(node(ws + "/Projects")->isCollapsed());
    EXPECT_TRUE(wait([&] { return node(ws + "/Projects/New Folder (1)")->isVisible(); }));
}

TEST_F(FolderTreeTest, MenuRenameStartsTheInPlaceEditAndDeleteAsksThenRefusesANonEmptyFolder)
{
    QDir().mkpath(ws + "/Projects");
    writeDocument(ws + "/Projects/Plan.brivo");
    refreshFolders();
    mount();
    choose(openMenuOn(node(ws + "/Projects")), "Rename");
    ASSERT_TRUE(node(ws + "/Projects")->isEditing());
    ASSERT_TRUE(wait([&] { return node(ws + "/Projects")->nameField()->hasFocus(); }));
    // Ends the edit without a rename, so the row is back to normal before the next menu opens and
    // no question has been asked yet.
    QTest::keyClick(node(ws + "/Projects")->nameField(), Qt::Key_Escape);

    // Assigning replaces whatever is left in the queue, so this Delete is refused and the next one
    // confirmed.
    answers = { false };
    choose(openMenuOn(node(ws + "/Projects")), "Delete");
    ASSERT_TRUE(wait([&] { return asked.size() == 1; }));
    EXPECT_EQ(asked.back(), "Delete Folder: Delete folder \"Projects\" permanently?");
    answers = { true };
    choose(openMenuOn(node(ws + "/Projects")), "Delete");
    ASSERT_TRUE(wait([&] { return !notifier.notifications().empty(); }));
    // Comparing the whole list also proves that the error was reported exactly once and that the
    // refused Delete before it reported none.
    EXPECT_EQ(notifications(workspace::LoggingNotifier::Kind::Error), QStringList { "Folder is not empty." });
    EXPECT_TRUE(QFile::exists(ws + "/Projects/Plan.brivo"));
}

TEST_F(FolderTreeTest, DropsFromOutsideTheGridAreIgnored)
{
    QDir().mkpath(ws + "/Target");
    writeDocument(drafts() + "/Doc.brivo");
    refreshFolders();
    mount();
    QWidget* row = node(ws + "/Target")->row();
    // Paths under our own type, as another program could offer them.
    std::unique_ptr<QMimeData> foreign(fileDragData({ drafts() + "/Doc.brivo" }));
    foreign->setData("application/json", QByteArray("[\"" + (drafts() + "/Doc.brivo").toUtf8() + "\"]"));
    // An event built by hand, with no QDrag running, has no source widget, just like a drag that
    // began in another program.
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, foreign.get(), Qt::LeftButton, {});
    QApplication::sendEvent(row, &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::MoveAction, foreign.get(), Qt::LeftButton, {});
    QApplication::sendEvent(row, &drop);
    EXPECT_FALSE(drop.isAccepted());
    // Leaves time for a wrongly started move to reach the disk before the file is checked at its
    // old place.
    QTest::qWait(50);
    EXPECT_TRUE(QFile::exists(drafts() + "/Doc.brivo"));
    EXPECT_FALSE(node(ws + "/Target")->isDropTarget());
}

} // namespace
} // namespace brivo::ui
