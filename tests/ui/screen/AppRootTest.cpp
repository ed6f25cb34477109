/*
 * Checks the root widget of the application at chosen window sizes: its theme, headers and views,
 * and the sidebar as a column or a sheet. Each of these tests builds the root from parts(), whose
 * callbacks record into the fixture, then changes a setting, store or size and reads the widgets
 * back, usually after settle() has let pending events run. The last test needs no root: it gives
 * handOverEditor start-up callbacks that fail in different ways and compares the messages that
 * reach Qt's log.
 */
#include "app/ui/screen/AppRoot.h"

#include "ScreenTestEnv.h"
#include "app/core/menus/MenuModels.h"
#include "app/ui/kit/Button.h"
#include "app/ui/kit/Sheet.h"
#include "app/ui/kit/Sidebar.h"
#include "app/ui/kit/SidebarProvider.h"
#include "app/ui/kit/Tooltip.h"
#include "app/ui/screen/Screen.h"
#include "app/ui/theme/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <stdexcept>

namespace brivo::ui {
namespace {

struct AppRootTest : ::testing::Test, testing::ScreenEnv {
    // Name and value of each cookie in the order written, so back() is the latest state.
    std::vector<std::pair<std::string, std::string>> cookies;
    int refits = 0;

    // The parts hold pointers to the fixture's stores and callbacks that capture `this`, so a root
    // built from them must be destroyed before the fixture. The tests ensure this by keeping the
    // root, or the window that owns it, local to the test body.
    AppRoot::Parts parts()
    {
        AppRoot::Parts p;
        p.titleBar = context();
        p.editorStore = &editorStore;
        p.menus = &menus;
        p.refit = [this] { ++refits; };
        p.writeCookie = [this](const std::string& name, const std::string& value, int) {
            cookies.emplace_back(name, value);
        };
        return p;
    }
};

TEST_F(AppRootTest, ThemeHeaderAndViews)
{
    AppRoot root(parts());
    root.resize(1280, 800);
    root.show();
    settle();
    // The whole property is compared, so a leftover "dark" beside "light" would fail as well.
    EXPECT_EQ(root.property("class").toString(), "light");
    settings.setDarkMode(true);
    EXPECT_EQ(root.property("class").toString(), "dark");
    settings.setDarkMode(false);
    EXPECT_EQ(root.property("class").toString(), "light") << "exactly one theme class";

    EXPECT_EQ(root.editorHeader()->height(), 48);
    EXPECT_EQ(root.content()->mapTo(&root, QPoint(0, 0)).y(), 48) << "the content starts below the header";
    EXPECT_TRUE(root.editorHeader()->isVisible());
    EXPECT_FALSE(root.folderHeader()->isVisible());

    // Showing the root may already have refitted the view, so the count is compared with its value
    // here and not with zero.
    const int before = refits;
    root.setView(AppRoot::View::Folder);
    settle();
    EXPECT_TRUE(root.folderHeader()->isVisible());
    root.setView(AppRoot::View::Editor);
    settle();
    EXPECT_GT(refits, before) << "showing the editor again refits it";

    // A refit measures when it runs, so reports in a row share one; a store change that keeps
    // the view refits nothing.
    settle();
    // From this count on, two resizes and a setView() without a settle() between them must add
    // exactly one refit. The later setView(), which names the current view, must add none.
    const int settled = refits;
    root.resize(1200, 800);
    root.resize(1100, 700);
    root.setView(AppRoot::View::Editor);
    settle();
    EXPECT_EQ(refits, settled + 1);
    root.setView(AppRoot::View::Editor);
    settle();
    EXPECT_EQ(refits, settled + 1);
}

TEST_F(AppRootTest, SidebarFollowsTheSettingAndTheWindowWidth)
{
    AppRoot root(parts());
    root.resize(768, 600);
    root.show();
    // The width is handed over directly, so both sides of the limit can be tried without resizing
    // the window: 768 still gives the column, 767 the mobile form.
    root.sidebarProvider()->measure(768);
    settle();
    EXPECT_FALSE(root.sidebarProvider()->isMobile());
    EXPECT_TRUE(root.sidebarProvider()->isOpen());
    root.sidebarProvider()->measure(767);
    EXPECT_TRUE(root.sidebarProvider()->isMobile());

    settings.setShowSidebar(false);
    settle();
    EXPECT_FALSE(root.sidebarProvider()->isOpen());
    ASSERT_FALSE(cookies.empty());
    // The state is written as the text "false", and the last cookie counts because earlier ones
    // may have been written while the root was set up.
    EXPECT_EQ(cookies.back(), (std::pair<std::string, std::string> { "sidebar_state", "false" }));
}

TEST_F(AppRootTest, ANarrowWindowShowsTheSidebarAsASheet)
{
    AppRoot root(parts());
    root.resize(768, 600);
    root.show();
    auto* inset = root.findChild<QWidget*>("sidebar-inset");
    ASSERT_NE(inset, nullptr);
    // The inset may need several rounds of events to reach its place, so its position is polled
    // for up to two seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return inset->mapTo(&root, QPoint(0, 0)).x() == 224; }, 2000))
        << "at 768 px the inset starts beside the 224 px column";
    EXPECT_EQ(root.sidebar()->container()->width(), 224);
    EXPECT_EQ(root.sidebar()->mobileSheet(), nullptr);

    // One pixel less crosses the limit. The sheet, which did not exist before, is now present and
    // open, and its panel is 288 px wide against 224 for the column.
    root.resize(767, 600);
    settle();
    kit::Sheet* sheet = root.sidebar()->mobileSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isOpen());
    EXPECT_EQ(sheet->panel()->width(), 288);
    EXPECT_EQ(inset->mapTo(&root, QPoint(0, 0)).x(), 0) << "the sheet lies over the inset";

    QTest::keyClick(sheet, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(sheet->isOpen());
    EXPECT_FALSE(settings.showSidebar()) << "closing the sheet is written back to the setting";
}

TEST_F(AppRootTest, AWindowAlreadyNarrowWhenTheScreenGoesInShowsTheSheet)
{
    // The host shows its window first and puts the screen into it afterwards.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.resize(700, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    // Allocated on the heap because adding it to the layout makes the window its parent, and the
    // window then deletes it.
    auto* root = new AppRoot(parts());
    layout->addWidget(root);
    root->show();
    settle();
    // Were the window to grow to fit the screen put into it, the checks below would no longer be
    // about a narrow window.
    ASSERT_EQ(window.width(), 700);
    EXPECT_TRUE(root->sidebarProvider()->isMobile());
    kit::Sheet* sheet = root->sidebar()->mobileSheet();
    ASSERT_NE(sheet, nullptr) << "a narrow window gets the sheet, not the column";
    auto* inset = root->findChild<QWidget*>("sidebar-inset");
    ASSERT_NE(inset, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return inset->mapTo(root, QPoint(0, 0)).x() == 0; }, 2000))
        << "the inset starts at the left edge, under the sheet";
}

TEST_F(AppRootTest, HeaderButtonsShowTheFocusRingOnlyForTheKeyboard)
{
    AppRoot root(parts());
    root.setFolder(HeaderFolder { "/ws/Drafts", "drafts" });
    // Where the focus is before the click, as the canvas holds it.
    auto* holder = new QLineEdit(&root);
    holder->setGeometry(600, 400, 100, 30);
    root.resize(1280, 800);
    root.show();
    // A widget reports hasFocus() only in the active window, so the focus checks below mean
    // nothing before the root is active.
    QApplication::setActiveWindow(&root);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
    settle();
    for (QWidget* header :
        { static_cast<QWidget*>(root.editorHeader()), static_cast<QWidget*>(root.folderHeader()) })
        for (const QString name : { "New File", "Minimize", "Maximize", "Toggle Dark Mode" }) {
            // A header's buttons are visible in its own view alone, so the view is switched before
            // the button is looked at or clicked.
            root.setView(header == root.editorHeader() ? AppRoot::View::Editor : AppRoot::View::Folder);
            // Each round starts with the focus back in the holder, so one button's result cannot
            // carry over to the next.
            holder->setFocus();
            settle();
            auto* button = header->findChild<QAbstractButton*>(name);
            ASSERT_NE(button, nullptr) << name.toStdString();
            ASSERT_TRUE(button->isVisible()) << name.toStdString();
            ASSERT_TRUE(holder->hasFocus());
            if (name == "Toggle Dark Mode") {
                // Its click changes the theme; the press alone is what takes the focus.
                QTest::mousePress(button, Qt::LeftButton);
                // Releasing at (-5, -5), outside the button, ends the press without a click, so
                // the theme stays as it is.
                QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-5, -5));
            } else {
                QTest::mouseClick(button, Qt::LeftButton);
            }
            settle();
            EXPECT_FALSE(button->hasFocus()) << name.toStdString() << ": a click leaves no focus frame";
            EXPECT_TRUE(holder->hasFocus()) << name.toStdString() << ": and the keys go where they went";
            // Turning focus off for the button altogether would satisfy the two checks above, but
            // would also take it out of the Tab order.
            EXPECT_NE(button->focusPolicy() & Qt::TabFocus, 0)
                << name.toStdString() << ": Tab still reaches it";
        }
}

TEST_F(AppRootTest, HeadersInTheRootCarryTheirTitlesAndFollowTheStores)
{
    // The second argument is an empty map, and the tooltips below are expected to be the bare
    // button names with nothing added.
    menus.setMenus(app::MENU_MODELS(), std::map<std::string, std::string> {});
    record("file:empty-trash");
    std::vector<QString> asked;
    AppRoot::Parts p = parts();
    // Stands in for the question dialog: it notes the message and answers no at once, before the
    // call returns. The hook has to be set before the parts are moved into the root.
    p.folderHooks.confirm = [&](const QString& message, const QString&, std::function<void(bool)> done) {
        asked.push_back(message);
        done(false);
    };
    AppRoot root(std::move(p));
    root.resize(1280, 800);
    root.show();
    settle();

    // A missing button or tooltip comes back as a readable text, so the comparison fails with its
    // cause instead of the test crashing on a null pointer.
    auto tooltipOf = [](QWidget* header, const QString& name) {
        auto* button = header->findChild<QWidget*>(name);
        if (!button)
            return QStringLiteral("(no button)");
        kit::Tooltip* tooltip = kit::Tooltip::of(button);
        return tooltip ? tooltip->text() : QStringLiteral("(no tooltip)");
    };
    for (const QString name : { "Open Sidebar", "Back", "New File", "Export Image", "Toggle Dark Mode",
             "Menu", "Minimize", "Maximize", "Close" })
        EXPECT_EQ(tooltipOf(root.editorHeader(), name), name) << name.toStdString();
    for (const QString name : { "Open Sidebar", "New File", "Sort By", "Toggle Dark Mode", "Menu", "Minimize",
             "Maximize", "Close" })
        EXPECT_EQ(tooltipOf(root.folderHeader(), name), name) << name.toStdString();

    // The button exists while the sidebar is open and is merely hidden, so the same pointer serves
    // before and after the setting changes.
    auto* openSidebar = root.editorHeader()->findChild<QWidget*>("Open Sidebar");
    EXPECT_FALSE(openSidebar->isVisible()) << "no Open Sidebar while the sidebar shows";
    settings.setShowSidebar(false);
    settle();
    EXPECT_TRUE(openSidebar->isVisible());
    EXPECT_EQ(openSidebar->mapTo(root.editorHeader(), QPoint(0, 0)).x(), 16);

    auto* modified = root.editorHeader()->findChild<QLabel*>("editor-header-modified");
    EXPECT_FALSE(modified->isVisible());
    // There is no settle() after this line: the mark has to appear as soon as the store changes.
    editorStore.setModified(true);
    EXPECT_TRUE(modified->isVisible());
    EXPECT_EQ(modified->text(), QString::fromUtf8(" •"));

    root.setFolder(HeaderFolder { "/ws/.trash", "trash" });
    root.setView(AppRoot::View::Folder);
    settle();
    // The button is looked up after the header has been given a folder of kind "trash".
    QTest::mouseClick(root.folderHeader()->findChild<kit::Button*>("Empty Trash"), Qt::LeftButton);
    settle();
    EXPECT_EQ(asked, std::vector<QString> { "Remove all files in trash permanently?" });
    EXPECT_TRUE(ran.empty()) << "a cancelled Empty Trash runs nothing";
}

TEST_F(AppRootTest, OnMacOSTheHeadersHaveNoWindowButtons)
{
    // The platform is set before the root is built, because the window buttons must not be created
    // at all: the lookups below expect null, not a hidden widget.
    appState.setPlatform("darwin");
    settings.setShowSidebar(false);
    AppRoot root(parts());
    root.resize(1280, 800);
    root.show();
    settle();
    for (QWidget* header :
        { static_cast<QWidget*>(root.editorHeader()), static_cast<QWidget*>(root.folderHeader()) }) {
        for (const char* name : { "Minimize", "Maximize", "Close", "window-buttons" })
            EXPECT_EQ(header->findChild<QWidget*>(name), nullptr) << name;
    }
    auto* openSidebar = root.editorHeader()->findChild<QWidget*>("Open Sidebar");
    ASSERT_TRUE(openSidebar->isVisible());
    // Without the macOS controls the same button starts at 16, so 72 px are left free for them.
    EXPECT_EQ(openSidebar->mapTo(root.editorHeader(), QPoint(0, 0)).x(), 88)
        << "room for the system's window controls";
}

// Captures Qt's log messages for as long as it lives and then puts the previous handler back.
// Instances share one list, so two must not be alive at the same time.
struct ConsoleLines {
    static QStringList& lines()
    {
        // Qt takes a plain function pointer as message handler, so the lambda cannot capture a
        // member. The list is therefore static and reached through this function.
        static QStringList captured;
        return captured;
    }
    QtMessageHandler previous;
    ConsoleLines()
    {
        // The static list outlives each instance, so what the previous case logged has to be
        // removed first.
        lines().clear();
        previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { lines() << text; });
    }
    ~ConsoleLines() { qInstallMessageHandler(previous); }
};

TEST(HandOverEditor, AFailingAppReadyLeavesOneConsoleLine)
{
    testing::AppReady ready;
    const QString prefix = QStringLiteral("Failed to initialize the app: ");
    struct Case {
        const char* name;
        std::function<void(app::Done)> appReady;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        { "throws", [](app::Done) { throw std::runtime_error("No page found"); },
            { prefix + "No page found" } },
        { "reports", [](app::Done done) { done(app::Outcome::reject("Workspace unreadable")); },
            { prefix + "Workspace unreadable" } },
        { "reports, then throws",
            [](app::Done done) {
                done(app::Outcome::reject("first"));
                throw std::runtime_error("second");
            },
            { prefix + "first" } },
        { "succeeds", [](app::Done done) { done(app::Outcome::resolve()); }, {} },
    };
    for (const Case& c : cases) {
        // A new capture for each case, restored at the end of the round, keeps the cases apart.
        ConsoleLines console;
        EXPECT_NO_THROW(handOverEditor(c.appReady)) << c.name;
        // The complete list is compared, so a doubled message fails, and so does any message at
        // all in the case that succeeds.
        EXPECT_EQ(ConsoleLines::lines(), c.expected) << c.name;
    }
}

} // namespace
} // namespace brivo::ui
