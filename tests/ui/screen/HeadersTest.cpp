/*
 * Exercises the bars above the content: the plain title bar, the editor's header and the folder's
 * header with its search box. Clicks and keys go to real widgets, while their effects are captured
 * as two logs, one of commands with arguments and one of window actions. State flows the other way
 * through the settings, app state and editor stores, or through setFolder, and the tests check
 * what becomes visible. Both logs grow during a test, so checks that depend on absence must come
 * before the action or follow a clear.
 */
#include "ScreenTestEnv.h"
#include "app/core/menus/MenuModels.h"
#include "app/ui/files/EditableLabel.h"
#include "app/ui/headers/EditorHeader.h"
#include "app/ui/headers/FolderHeader.h"
#include "app/ui/kit/Button.h"
#include "app/ui/kit/DropdownMenu.h"
#include "app/ui/kit/Input.h"
#include "app/ui/kit/Tooltip.h"
#include "app/ui/theme/Theme.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace brivo::ui {
namespace {

using testing::ScreenEnv;

struct HeadersTest : ::testing::Test, ScreenEnv {
    HeadersTest()
    {
        // Both delays are static and stay at zero for later tests in the same process. With no
        // delay, one settle() is enough to see the result.
        EditableLabel::focusDelayMs = 0;
        EditorHeader::backDelayMs = 0;
        menus.setMenus(app::MENU_MODELS(), std::map<std::string, std::string> {});
        for (const char* id : { "view:toggle-sidebar", "file:quit", "view:show-export-image-dialog",
                 "view:dark-mode", "file:empty-trash" })
            record(id);
        // These two commands take arguments, so their rules are declared along with them: basePath
        // may be missing, while a rename names both the file and its new name.
        record("file:new", { { "basePath", app::ArgRule::optionalText() } });
        record("file:rename", { { "filePath", app::ArgRule::text() }, { "newName", app::ArgRule::text() } });
    }

    // Looks up by object name at any depth and returns null when there is no match, which the
    // macOS check uses to prove absence.
    template <class T> T* child(QWidget& root, const char* name)
    {
        return root.findChild<T*>(QString::fromLatin1(name));
    }

    // Searches the whole history, so it cannot tell a second run from the first. Tests that need
    // this compare ran.size() or look at the last entry.
    bool ranCommand(const std::string& id) const
    {
        for (const auto& [ranId, args] : ran)
            if (ranId == id)
                return true;
        return false;
    }
};

TEST_F(HeadersTest, TitleBarButtonsFollowSidebarAndPlatform)
{
    {
        // Lives in its own block so that it is gone before the platform changes.
        TitleBar bar(context());
        bar.resize(800, 48);
        bar.show();
        auto* open = child<kit::Button>(bar, "Open Sidebar");
        ASSERT_NE(open, nullptr);
        EXPECT_FALSE(open->isVisible()) << "the sidebar shows, so it cannot be opened";
        // The button reacts to the setting immediately, whereas a command started by a click is
        // looked for only after settle().
        settings.setShowSidebar(false);
        EXPECT_TRUE(open->isVisible());
        QTest::mouseClick(open, Qt::LeftButton);
        settle();
        EXPECT_TRUE(ranCommand("view:toggle-sidebar"));

        QTest::mouseClick(child<kit::Button>(bar, "Minimize"), Qt::LeftButton);
        QTest::mouseClick(child<kit::Button>(bar, "Maximize"), Qt::LeftButton);
        QTest::mouseClick(child<kit::Button>(bar, "Close"), Qt::LeftButton);
        settle();
        // Close is missing from this list because it runs file:quit as a command. An extra
        // "start_dragging" would mean that a button let its press through to the bar.
        EXPECT_EQ(windowCommands, (std::vector<std::string> { "minimize", "toggle_maximize" }))
            << "window buttons keep their press from the drag region";
        EXPECT_TRUE(ranCommand("file:quit"));

        windowCommands.clear();
        // The point is the middle of the 800 by 48 bar, away from the buttons, so the bar itself
        // handles the press.
        QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(400, 24));
        QTest::mouseDClick(&bar, Qt::LeftButton, {}, QPoint(400, 24));
        EXPECT_EQ(windowCommands, (std::vector<std::string> { "start_dragging", "toggle_maximize" }));
    }
    // Set before the second bar is built. The buttons must not exist at all on this platform, so
    // the check is for null and not for hidden.
    appState.setPlatform("darwin");
    TitleBar mac(context());
    EXPECT_EQ(child<kit::Button>(mac, "Close"), nullptr);
    EXPECT_EQ(child<QWidget>(mac, "window-buttons"), nullptr);
}

TEST_F(HeadersTest, EditorHeaderShowsZoomModifiedAndRenames)
{
    EditorHeader header(context(), &editorStore, &menus, {});
    header.resize(1000, 48);
    header.show();
    // The scale is shown as a whole percentage: 0.333 gives 33.3, displayed as "33%".
    for (const auto& [scale, text] : std::vector<std::pair<double, QString>> {
             { 1, "100%" }, { 0.333, "33%" }, { 2.5, "250%" }, { 0.1, "10%" } }) {
        editorStore.setScale(scale);
        EXPECT_EQ(child<kit::Button>(header, "Zoom")->text(), text);
    }
    auto* modified = child<QLabel>(header, "editor-header-modified");
    EXPECT_FALSE(modified->isVisible());
    editorStore.setModified(true);
    EXPECT_TRUE(modified->isVisible());
    EXPECT_EQ(modified->text(), QString::fromUtf8(" •"));

    EXPECT_TRUE(header.isReadOnly()) << "no working file counts as read-only";
    editorStore.setWorkingFile(
        app::Json { { "fullPath", "/ws/Drafts/Plan.brivo" }, { "readonly", false } }, nullptr);
    EXPECT_FALSE(header.isReadOnly());
    EditableLabel* name = header.nameLabel();
    // The label shows neither folder nor extension: "/ws/Drafts/Plan.brivo" becomes "Plan".
    EXPECT_EQ(name->value(), "Plan");

    QTest::mouseDClick(name->label(), Qt::LeftButton);
    // Lets the zero-length focus delay expire, so the field is ready before keys are sent to it.
    settle();
    ASSERT_TRUE(name->isEditing());
    // Makes the typed text replace the old name wherever the caret happens to be.
    name->field()->selectAll();
    QTest::keyClicks(name->field(), "Roadmap");
    QTest::keyClick(name->field(), Qt::Key_Return);
    settle();
    ASSERT_FALSE(ran.empty());
    EXPECT_EQ(ran.back().first, "file:rename");
    // The command gets the bare new name together with the full path of the existing file.
    EXPECT_EQ(ran.back().second["newName"], "Roadmap");
    EXPECT_EQ(ran.back().second["filePath"], "/ws/Drafts/Plan.brivo");
    EXPECT_TRUE(windowCommands.empty()) << "a double click on the name does not maximise";

    // A rename is already in the log, so only an unchanged count shows that Escape ran nothing.
    const size_t before = ran.size();
    QTest::mouseDClick(name->label(), Qt::LeftButton);
    settle();
    QTest::keyClicks(name->field(), "x");
    QTest::keyClick(name->field(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(ran.size(), before) << "Escape gives the old name back";
    EXPECT_FALSE(name->isEditing());

    // The zoom button opens the "view" model below itself.
    QTest::mouseClick(child<kit::Button>(header, "Zoom"), Qt::LeftButton);
    // The header may own several menus, so the one just opened is recognised by being visible.
    kit::DropdownMenu* zoomMenu = nullptr;
    for (auto* menu : header.findChildren<kit::DropdownMenu*>())
        if (menu->isVisible())
            zoomMenu = menu;
    ASSERT_NE(zoomMenu, nullptr);
    QStringList zoomItems;
    for (QAction* action : zoomMenu->actions())
        zoomItems << action->text().section('\t', 0, 0);
    EXPECT_TRUE(zoomItems.contains("Zoom In")) << zoomItems.join(", ").toStdString();
    zoomMenu->close();

    QTest::mouseClick(child<kit::Button>(header, "Export Image"), Qt::LeftButton);
    QTest::mouseClick(child<kit::Button>(header, "New File"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(ranCommand("view:show-export-image-dialog"));
    EXPECT_TRUE(ranCommand("file:new"));
}

TEST_F(HeadersTest, FolderHeaderTitlesEmptyTrashAndNewFile)
{
    // These locals are captured by reference in the hooks, so they are declared ahead of the
    // header that calls them.
    std::vector<std::pair<QString, QString>> asked;
    bool answer = false;
    FolderHeader::Hooks hooks;
    hooks.breadcrumb = [](const QString&) { return QStringList { "Work", "2026" }; };
    hooks.confirm = [&](const QString& message, const QString& title, std::function<void(bool)> done) {
        asked.emplace_back(message, title);
        // The answer is read at the time of the call, so changing the variable later turns the
        // same hook from cancel into confirm.
        done(answer);
    };
    int searches = 0;
    hooks.search = [&](const QString&, std::function<void()> done) {
        ++searches;
        // Finishes the search at once, which is why the box must no longer be busy right after
        // Return.
        done();
    };
    FolderHeader header(context(), &menus, hooks);
    header.resize(1000, 48);
    header.show();
    EXPECT_FALSE(header.leftArea()->isVisible()) << "no folder, nothing drawn";

    auto titleTexts = [&] {
        QStringList texts;
        // Collects only labels inside the title area and skips empty ones, so the result is the
        // visible title split into its parts.
        for (auto* label : child<QWidget>(header, "folder-header-title")->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                texts << label->text();
        return texts;
    };
    // The breadcrumb hook returns "Work" and "2026" for any path, so a single title proves that
    // the tag takes precedence over it.
    for (const auto& [tag, title] : std::vector<std::pair<QString, QString>> { { "drafts", "Drafts" },
             { "recents", "Recents" }, { "favorites", "Favorites" }, { "trash", "Trash" } }) {
        header.setFolder(HeaderFolder { "/ws/x", tag });
        EXPECT_EQ(titleTexts(), QStringList { title }) << tag.toStdString();
    }
    header.setFolder(HeaderFolder { "/ws/Work/2026", "" });
    EXPECT_EQ(titleTexts(), (QStringList { "Work", "2026" }));
    auto* emptyTrash = child<kit::Button>(header, "Empty Trash");
    EXPECT_FALSE(emptyTrash->isVisible());

    header.setFolder(HeaderFolder { "/ws/.trash", "trash" });
    EXPECT_TRUE(emptyTrash->isVisible());
    QTest::mouseClick(emptyTrash, Qt::LeftButton);
    settle();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, "Remove all files in trash permanently?");
    EXPECT_EQ(asked[0].second, "Empty Trash");
    // Has to be checked before the confirmed click, as the log would contain the command from then
    // on.
    EXPECT_FALSE(ranCommand("file:empty-trash")) << "cancelled";
    answer = true;
    QTest::mouseClick(emptyTrash, Qt::LeftButton);
    settle();
    EXPECT_TRUE(ranCommand("file:empty-trash"));

    QTest::mouseClick(child<kit::Button>(header, "New File"), Qt::LeftButton);
    settle();
    EXPECT_EQ(ran.back().first, "file:new");
    // The default in value() turns a missing argument into a failed comparison and not an
    // exception.
    EXPECT_EQ(ran.back().second.value("basePath", ""), "/ws/.trash");

    // This path names a JSON file and not a directory, so it must not be handed on as the place
    // for a new file.
    header.setFolder(HeaderFolder { "/ws/.brivo/recents.json", "recents" });
    QTest::mouseClick(child<kit::Button>(header, "New File"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(ran.back().second.contains("basePath")) << "a pseudo-folder's new file goes to Drafts";

    header.setFolder(HeaderFolder { "", "search" });
    ASSERT_TRUE(header.searchBox()->isVisible());
    QTest::keyClicks(header.searchBox()->input(), "plan");
    QTest::keyClick(header.searchBox()->input(), Qt::Key_Return);
    EXPECT_EQ(searches, 1);
    EXPECT_FALSE(header.searchBox()->isBusy());
    EXPECT_EQ(header.searchBox()->input()->placeholderText(), "Search...");
}

TEST_F(HeadersTest, ChoosingSearchFocusesTheFieldAndTheFieldFitsInsideItsBox)
{
    FolderHeader::Hooks hooks;
    hooks.breadcrumb = [](const QString&) { return QStringList { "Work" }; };
    FolderHeader header(context(), &menus, hooks);
    header.resize(1000, 48);
    header.show();
    // A widget gets keyboard focus only in the active window, so the window is activated first and
    // the test stops if that fails.
    QApplication::setActiveWindow(&header);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&header));
    // Starts from an ordinary folder, so that choosing search is a real change from a hidden box
    // to a shown one.
    header.setFolder(HeaderFolder { "/ws/Work", "" });
    settle();
    header.setFolder(HeaderFolder { "", "search" });
    SearchBox* box = header.searchBox();
    // Focus may arrive some time after the folder change, so it is polled for up to two seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->input()->hasFocus(); }, 2000))
        << "typing right after choosing Search goes into the field";
    // Sent to whichever widget has the focus. Keys sent directly to the input would reach it even
    // if the focus were elsewhere.
    QTest::keyClicks(QApplication::focusWidget(), "plan");
    EXPECT_EQ(box->input()->text(), "plan");

    // The magnifier and the input lie inside the box's border, which is drawn whole.
    const QRect inside = box->rect().adjusted(1, 1, -1, -1);
    QLabel* icon = nullptr;
    for (QLabel* label : box->findChildren<QLabel*>())
        if (!label->pixmap().isNull())
            icon = label;
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(inside.contains(box->input()->geometry())) << box->input()->geometry().height();
    // In logical pixels, to match the widget geometry: a 32 pixel pixmap at a ratio of 2 counts as
    // 16.
    const QSize glyph = icon->pixmap().deviceIndependentSize().toSize();
    // The label can be larger than its picture, so the rectangle tested is the glyph's own,
    // centred in the label.
    EXPECT_TRUE(inside.contains(
        QRect(icon->geometry().center() - QPoint(glyph.width() / 2, glyph.height() / 2), glyph)));
    const QImage image = box->grab().toImage();
    const QColor border = currentColors().border;
    // Allows a difference of up to 11 per channel, so slight blending of the line with its
    // surroundings still counts as border.
    auto isBorder = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return std::abs(c.red() - border.red()) < 12 && std::abs(c.green() - border.green()) < 12
            && std::abs(c.blue() - border.blue()) < 12;
    };
    // Samples the middle of the edges, away from the corners, and in the image's own pixels, which
    // may outnumber the widget's.
    const int midX = image.width() / 2;
    EXPECT_TRUE(isBorder(midX, image.height() - 1)) << "the bottom border";
    EXPECT_TRUE(isBorder(midX, 0)) << "the top border";
    EXPECT_TRUE(isBorder(0, image.height() / 2)) << "the border left of the magnifier";
    image.save(QStringLiteral(QT_TESTCASE_BUILDDIR "/search-box.png"));

    // In the dark theme the magnifier is drawn light, as the text is.
    auto brightest = [](const QPixmap& pixmap) {
        // Finds the lightest grey among nearly opaque pixels. The alpha limit of 200 leaves out
        // soft glyph edges, and a picture without opaque pixels gives 0.
        const QImage glyphImage = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        int best = 0;
        for (int y = 0; y < glyphImage.height(); ++y)
            for (int x = 0; x < glyphImage.width(); ++x)
                if (qAlpha(glyphImage.pixel(x, y)) > 200)
                    best = std::max(best, qGray(glyphImage.pixel(x, y)));
        return best;
    };
    EXPECT_LT(brightest(icon->pixmap()), 128);
    // The theme is shared by the whole process, so the test switches back to light at its end. The
    // pixmap is fetched again after settling, because the icon is redrawn for the new theme.
    Theme::instance().apply(true);
    settle();
    EXPECT_GT(brightest(icon->pixmap()), 128);
    box->grab().save(QStringLiteral(QT_TESTCASE_BUILDDIR "/search-box-dark.png"));
    Theme::instance().apply(false);
}

TEST_F(HeadersTest, TheFolderTitleMovesTheWindowAndTheSearchBoxKeepsItsPresses)
{
    FolderHeader::Hooks hooks;
    hooks.breadcrumb = [](const QString&) { return QStringList { "Work", "2026" }; };
    FolderHeader header(context(), &menus, hooks);
    header.resize(1000, 48);
    header.show();
    header.setFolder(HeaderFolder { "/ws/Work/2026", "" });
    settle();
    // The first part of the breadcrumb is enough; it is a child label, so its presses must be
    // passed on to count for the window.
    auto* crumb = header.findChild<QLabel*>("breadcrumb-item");
    ASSERT_NE(crumb, nullptr);
    QTest::mousePress(crumb, Qt::LeftButton);
    QTest::mouseRelease(crumb, Qt::LeftButton);
    QTest::mouseDClick(crumb, Qt::LeftButton);
    // The exact list also shows that the release and the double click start no second drag.
    EXPECT_EQ(windowCommands, (std::vector<std::string> { "start_dragging", "toggle_maximize" }))
        << "a press on the title moves the window, a double click maximises it";

    // Removes the two entries from the title, so that an empty list afterwards speaks for the
    // search box alone.
    windowCommands.clear();
    header.setFolder(HeaderFolder { "", "search" });
    settle();
    QTest::mousePress(header.searchBox()->input(), Qt::LeftButton);
    QTest::mouseRelease(header.searchBox()->input(), Qt::LeftButton);
    QTest::mouseDClick(header.searchBox()->input(), Qt::LeftButton);
    EXPECT_TRUE(windowCommands.empty()) << "presses in the search box place the caret instead";
}

} // namespace
} // namespace brivo::ui
