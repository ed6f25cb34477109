// Keeping documents in order as a person does: the open file renamed in the header, its
// card dragged onto a folder of the sidebar, moved to the trash, restored and trashed
// again, and the trash emptied; the folders on disk follow each step.

#include "Program.h"
#include "app/core/CoreStores.h"
#include "app/ui/files/EditableLabel.h"
#include "app/ui/files/FileCard.h"
#include "app/ui/files/FileEntryTree.h"
#include "app/ui/files/FileGrid.h"
#include "app/ui/headers/EditorHeader.h"
#include "app/ui/headers/FolderHeader.h"
#include "app/ui/screen/AppRoot.h"
#include "engine/editor/Editor.h"
#include "engine/model/shapes/Page.h"
#include "engine/view/CanvasWidget.h"
#include "host/MainWindow.h"

#include <QAbstractButton>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace brivo::e2e {
namespace {

// Gives bare file names in name order, so a result can be compared with a whole list and a stray
// second document fails the check. A folder that does not exist gives an empty list just as an
// empty folder does, so emptiness says nothing about the folder itself.
QStringList documentsIn(const QString& folder)
{
    return QDir(folder).entryList({ QStringLiteral("*.brivo") }, QDir::Files, QDir::Name);
}

struct FilesScenario : ::testing::Test {
    // Members are built in this order and destroyed in reverse: the program is handed both the
    // home and the clock, so they have to be declared before it.
    Home home;
    TestClock clock;
    Program p { home, clock };

    // The delays are static members, shared by the whole process. They are set here because SetUp
    // runs before the test body calls p.start().
    void SetUp() override
    {
        // The waits a person never notices, taken out of the way.
        ui::EditorHeader::backDelayMs = 0;
        ui::EditableLabel::focusDelayMs = 0;
        ui::FileEntryTree::focusDelayMs = 0;
    }

    // Needs a window that already holds the grid, since the found pointer is dereferenced
    // unchecked; call it after p.start().
    ui::FileGrid& grid() const { return *p.find<ui::FileGrid>("file-grid"); }

    // The card of a document in the shown folder, once it is listed.
    ui::FileCard* card(const QString& path) const
    {
        ui::FileCard* found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                // The children are listed anew on each poll, so a card made during the wait is
                // seen. A hidden card does not count, and of several matches the last one wins.
                for (auto* c : grid().findChildren<ui::FileCard*>())
                    if (c->fullPath() == path && c->isVisible())
                        found = c;
                return found != nullptr;
            },
            5000);
        if (!found) {
            // On a timeout the message lists the cards the grid does hold, hidden ones marked,
            // which tells a wrong path from an empty folder.
            QStringList shown;
            for (auto* c : grid().findChildren<ui::FileCard*>())
                shown << c->fullPath() + (c->isVisible() ? "" : " (hidden)");
            ADD_FAILURE() << "no card for " << path.toStdString()
                          << "; shown: " << shown.join(", ").toStdString();
        }
        // Null after a timeout. The failure is recorded without ending the test, so callers check
        // the pointer before they use it.
        return found;
    }

    // The folder's node in the sidebar's tree, once it is listed.
    ui::FileEntryTreeNode* folderNode(const QString& name) const
    {
        ui::FileEntryTreeNode* found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                // Matches by the entry's name and not by its path, over the whole window. Two
                // visible folders of the same name could not be told apart here.
                for (auto* node : p.window().findChildren<ui::FileEntryTreeNode*>())
                    if (node->fileEntry().name == name && node->row()->isVisible())
                        found = node;
                return found != nullptr;
            },
            5000);
        if (!found)
            ADD_FAILURE() << "no folder " << name.toStdString() << " in the sidebar";
        return found;
    }

    // The folder's row in the sidebar's tree, once it is listed.
    QWidget* folderRow(const QString& name) const
    {
        ui::FileEntryTreeNode* node = folderNode(name);
        return node ? node->row() : nullptr;
    }

    // Returns void because the ASSERT macros leave a function with a plain return. A fatal failure
    // ends just this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop the test
    // too.
    void showFolder(const QString& tag, const QString& title)
    {
        auto* entry = p.find<QWidget>("sidebar-" + title);
        ASSERT_NE(entry, nullptr) << title.toStdString();
        p.clickOn(*entry);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // The header may have no folder yet, so the pointer is tested before its tag is
                // read. The view is checked as well, because a matching folder alone does not
                // prove that the editor has been left.
                auto folder = p.root().folderHeader()->folder();
                return p.root().view() == ui::AppRoot::View::Folder && folder && folder->tag == tag;
            },
            5000))
            << title.toStdString();
    }

    // Leaves the menu open for the chooseMenuItem call that follows it. Void for the same reason
    // as showFolder.
    void openCardMenu(const QString& path)
    {
        ui::FileCard* c = card(path);
        ASSERT_NE(c, nullptr);
        p.clickOn(*c->thumbnailArea(), Qt::RightButton);
    }
};

// One document travels through the whole test: from its first name to Plan.brivo in Drafts, then
// to New Folder, the trash, Drafts again, the trash again, and away. `renamed`, `moved` and
// `trashed` are its three paths, and its single shape is counted in the file at several stops to
// show that the content came along.
TEST_F(FilesScenario, RenameMoveByDraggingTrashRestoreAndEmptyTheTrash)
{
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.openNewFile());
    p.key(Qt::Key_R);
    p.drag({ 300, 220 }, { 460, 340 });
    ASSERT_EQ(p.page().children.size(), 1u);
    const QString first = p.workingFile();
    // Kept on the clipboard for the end.
    p.key(Qt::Key_V);
    // The drag above spans 300 to 460 by 220 to 340, so (380, 280) is its middle and the click
    // lands on the shape that Ctrl+C is to copy.
    p.click({ 380, 280 });
    p.key(Qt::Key_C, Qt::ControlModifier);

    // Renamed in the editor's header: a double click opens the name for typing.
    auto* name = p.find<ui::EditableLabel>("editor-header-name");
    ASSERT_NE(name, nullptr);
    p.doubleClickOn(*name->label());
    // The keys go to whatever has the focus. Without this wait the letters of the name could reach
    // the canvas, where single keys choose tools.
    ASSERT_TRUE(QTest::qWaitFor([&] { return name->field()->hasFocus(); }, 3000))
        << "the name takes the keys";
    // Selects the old name, so that the typing replaces it instead of adding to it.
    p.key(Qt::Key_A, Qt::ControlModifier);
    p.type("Plan");
    p.key(Qt::Key_Return);
    // The name is typed without its extension, and the file on disk still ends in .brivo.
    const QString renamed = home.drafts() + "/Plan.brivo";
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.workingFile() == renamed; }, 5000))
        << p.toasts().join(" | ").toStdString();
    // Comparing the whole list also rules out a copy left behind in Drafts.
    EXPECT_EQ(documentsIn(home.drafts()), QStringList { "Plan.brivo" });
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_EQ(name->label()->text(), "Plan");
    EXPECT_EQ(p.page().children.size(), 1u) << "the document stays open";
    ASSERT_TRUE(p.waitForAutoSave()) << "and is saved under its new name";
    EXPECT_EQ(shapesOf(readDocument(renamed)).size(), 1u);

    // Back to Drafts, and a new folder from the sidebar.
    auto* back = p.find<QAbstractButton>("Back");
    ASSERT_NE(back, nullptr);
    p.clickOn(*back);
    ASSERT_TRUE(p.waitForFolderView());
    auto* newFolder = p.find<QAbstractButton>("New Folder");
    ASSERT_NE(newFolder, nullptr);
    p.clickOn(*newFolder);
    const QString folder = home.workspace() + "/New Folder";
    // The directory, the sidebar's row and the header are waited for one after the other, since
    // none of them is taken to be ready when the click returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QDir(folder).exists(); }, 5000));
    QWidget* row = folderRow("New Folder");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            auto f = p.root().folderHeader()->folder();
            return f && f->fullPath == folder;
        },
        5000))
        << "the new folder is shown";
    // The grid lists the shown folder, so Drafts has to be shown again before Plan's card can be
    // found. `row` is kept across this switch and is the target of the drop below.
    p.clickOn(*folderRow("Drafts"));

    // The card dragged onto the folder: pressed, carried past the drag distance, dropped.
    ui::FileCard* plan = card(renamed);
    ASSERT_NE(plan, nullptr);
    // Starts as IgnoreAction, so the check after the drag also fails when the grid never starts
    // one.
    Qt::DropAction dropped = Qt::IgnoreAction;
    // The grid hands its drag to this function, which delivers the mime data to the row through
    // dropOn and keeps the action the row answers with. It must be set before the press, and it
    // refers to locals of this test, so it is good only while the body runs.
    grid().runDrag = [&](QDrag* drag) { dropped = p.dropOn(drag->mimeData(), *row); };
    {
        QWidget* top = plan->window();
        // The events go to the top-level window's handle and Qt finds the widget under the point,
        // so the card's centre is mapped into that window first.
        const QPoint from = plan->thumbnailArea()->mapTo(top, plan->thumbnailArea()->rect().center());
        QTest::mouseMove(top->windowHandle(), from);
        QTest::mousePress(top->windowHandle(), Qt::LeftButton, {}, from);
        // The steps lie (12, 4), (24, 8) and (36, 12) from the press, which is 16, 32 and 48
        // pixels counted along both axes. Qt's usual start distance for a drag is 10.
        for (int i = 1; i <= 3; ++i)
            QTest::mouseMove(top->windowHandle(), from + QPoint(12 * i, 4 * i));
        const QPoint to = row->mapTo(top, row->rect().center());
        // Ends the press. The drop itself is made in runDrag, not by this release.
        QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, to);
        Program::settle();
    }
    EXPECT_EQ(dropped, Qt::MoveAction) << "the folder takes the card";
    const QString moved = folder + "/Plan.brivo";
    // The accepted action tells just that the row took the drop; the file is waited for
    // separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(moved); }, 5000))
        << p.toasts().join(" | ").toStdString();
    EXPECT_TRUE(documentsIn(home.drafts()).isEmpty());
    // The document is still the working file while a folder is shown, so its path has to change
    // with the move or later saves would go to the old place.
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.workingFile() == moved; }, 5000))
        << "the open document follows its file: " << p.workingFile().toStdString();
    EXPECT_EQ(shapesOf(readDocument(moved)).size(), 1u);

    // Into the trash from the folder's own view.
    p.clickOn(*folderRow("New Folder"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto f = p.root().folderHeader()->folder();
            return f && f->fullPath == folder;
        },
        5000));
    ASSERT_NO_FATAL_FAILURE(openCardMenu(moved));
    ASSERT_TRUE(p.chooseMenuItem("Move to Trash"));
    const QString trashed = home.trash() + "/Plan.brivo";
    // Both halves are needed: a copy into the trash that left the original behind would satisfy
    // the first alone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(trashed) && !QFile::exists(moved); }, 5000))
        << p.toasts().join(" | ").toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.workingFile().isEmpty(); }, 5000))
        << "a trashed document is closed: " << p.workingFile().toStdString();
    EXPECT_EQ(shapesOf(readDocument(trashed)).size(), 1u) << "whole in the trash";

    // Restored from the trash's view, then trashed again.
    ASSERT_NO_FATAL_FAILURE(showFolder("trash", "Trash"));
    ASSERT_NO_FATAL_FAILURE(openCardMenu(trashed));
    ASSERT_TRUE(p.chooseMenuItem("Restore to Drafts"));
    // The file comes back to Drafts and not to New Folder, where it was trashed from. Its path
    // there is free, because the drag had emptied Drafts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(renamed) && !QFile::exists(trashed); }, 5000))
        << p.toasts().join(" | ").toStdString();
    // The text is compared whole, so the count of one file is checked along with the folder's
    // name.
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.toasts().contains("1 file(s) restored to Drafts"); }, 3000));
    EXPECT_EQ(shapesOf(readDocument(renamed)).size(), 1u);

    p.clickOn(*folderRow("Drafts"));
    ASSERT_NO_FATAL_FAILURE(openCardMenu(renamed));
    ASSERT_TRUE(p.chooseMenuItem("Move to Trash"));
    // The trash must hold exactly this file before it is emptied, or the check after Cancel would
    // have nothing to prove.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return documentsIn(home.trash()) == QStringList { "Plan.brivo" }; }, 5000));

    // Emptying the trash asks first; Cancel keeps the file, OK removes it.
    ASSERT_NO_FATAL_FAILURE(showFolder("trash", "Trash"));
    auto* empty = p.find<QAbstractButton>("Empty Trash");
    ASSERT_TRUE(empty && empty->isVisible());
    p.clickOn(*empty);
    ASSERT_TRUE(p.answerMessageBox("Cancel"));
    EXPECT_EQ(documentsIn(home.trash()), QStringList { "Plan.brivo" });
    // The same button is used a second time: after Cancel it has to ask again.
    p.clickOn(*empty);
    ASSERT_TRUE(p.answerMessageBox("OK"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return documentsIn(home.trash()).isEmpty(); }, 5000))
        << p.toasts().join(" | ").toStdString();
    EXPECT_TRUE(QDir(home.trash()).exists()) << "the trash folder itself stays";
    // With the trash empty too, these two checks show that the file was not put back in either
    // place it had been.
    EXPECT_TRUE(documentsIn(home.drafts()).isEmpty());
    EXPECT_TRUE(documentsIn(folder).isEmpty());
    // A shape pasted now goes into the empty document, and quitting writes no file back.
    p.key(Qt::Key_V, Qt::ControlModifier);
    // A count of one means that the page was empty before the paste and that the clipboard
    // outlived the document it was copied from. The keys are sent while the trash is still shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.page().children.size() == 1u; }, 5000)) << "pasted";
    p.key(Qt::Key_Q, Qt::ControlModifier);
    // The exit code has no value until the program has quit, so it is waited for before it is
    // read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.exitCode().has_value(); }, 5000)) << "Ctrl+Q quits";
    EXPECT_EQ(*p.exitCode(), 0);
    for (const QString& f : { home.drafts(), folder, home.trash() })
        EXPECT_TRUE(documentsIn(f).isEmpty())
            << f.toStdString() << ": " << documentsIn(f).join(", ").toStdString();
    auto* none = p.find<QLabel>("file-grid-empty");
    EXPECT_TRUE(none && QTest::qWaitFor([&] { return none->isVisible(); }, 3000))
        << "the trash shows no files";
}

// The folder's name is part of the open document's path, so renaming the folder has to reach the
// working file, the header and the next save. The last part of the test shows the save by drawing
// a second shape and reading the file.
TEST_F(FilesScenario, RenamingTheFolderOfTheOpenDocumentKeepsItsSavesInside)
{
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.waitForFolderView());
    auto* newFolder = p.find<QAbstractButton>("New Folder");
    ASSERT_NE(newFolder, nullptr);
    p.clickOn(*newFolder);
    const QString folder = home.workspace() + "/New Folder";
    // A new file is made in the shown folder, so the header must name this one before openNewFile
    // is called.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto f = p.root().folderHeader()->folder();
            return f && f->fullPath == folder;
        },
        5000))
        << "the new folder is shown";

    // New File in that folder's header makes the document inside it.
    ASSERT_TRUE(p.openNewFile());
    ASSERT_TRUE(p.workingFile().startsWith(folder + "/")) << p.workingFile().toStdString();
    // The program picks the file's name. It is kept so that the path can be put together again
    // under the new folder.
    const QString base = QFileInfo(p.workingFile()).fileName();
    p.key(Qt::Key_R);
    p.drag({ 300, 220 }, { 460, 340 });
    ASSERT_TRUE(p.waitForAutoSave());

    // Renamed in the sidebar with a double click, after a question.
    auto* back = p.find<QAbstractButton>("Back");
    ASSERT_NE(back, nullptr);
    p.clickOn(*back);
    ui::FileEntryTreeNode* node = folderNode("New Folder");
    ASSERT_NE(node, nullptr);
    p.doubleClickOn(*node->nameLabel());
    ASSERT_TRUE(QTest::qWaitFor([&] { return node->nameField()->hasFocus(); }, 3000));
    p.key(Qt::Key_A, Qt::ControlModifier);
    p.type("Ideas");
    p.key(Qt::Key_Return);
    ASSERT_TRUE(p.answerMessageBox("OK")) << "the rename is asked first";
    const QString renamed = home.workspace() + "/Ideas";
    // The old directory must be gone as well, or a copied folder would pass for a renamed one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QDir(renamed).exists() && !QDir(folder).exists(); }, 5000))
        << p.toasts().join(" | ").toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.workingFile() == renamed + "/" + base; }, 5000))
        << "the open document follows its folder: " << p.workingFile().toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            auto f = p.root().folderHeader()->folder();
            return f && f->fullPath == renamed;
        },
        5000))
        << "the renamed folder is shown";

    // Opened again from its card and edited: the save goes into the renamed folder.
    ui::FileCard* c = card(renamed + "/" + base);
    ASSERT_NE(c, nullptr);
    p.doubleClickOn(*c->thumbnailArea());
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.root().view() == ui::AppRoot::View::Editor; }, 5000));
    // Waits until the saved rectangle is loaded. Drawing earlier could make the count of two below
    // wrong.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.page().children.size() == 1u; }, 5000));
    // Puts the focus on the canvas, so that the next key chooses a tool there.
    p.canvas().setFocus();
    p.key(Qt::Key_O);
    // Starts at x 500, to the right of the first shape's edge at 460, so the drag draws a new
    // shape instead of touching the old one.
    p.drag({ 500, 220 }, { 600, 300 });
    ASSERT_EQ(p.page().children.size(), 2u);
    ASSERT_TRUE(p.waitForAutoSave());
    EXPECT_EQ(shapesOf(readDocument(renamed + "/" + base)).size(), 2u);
    EXPECT_FALSE(QDir(folder).exists()) << "nothing is written under the old name";
    // The second save must have gone over the same file, not beside it under another name.
    EXPECT_EQ(documentsIn(renamed), QStringList { base });
}

} // namespace
} // namespace brivo::e2e
