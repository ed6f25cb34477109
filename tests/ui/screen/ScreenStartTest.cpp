/*
 * Starts the application with real host services in a temporary home folder and works it through
 * its widgets: buttons, canvas, menus and dialogs. The fixture prepares environment, permission
 * check and services in its constructor; start() must then run before a test reads the screen or
 * the application object. Most effects arrive through the event loop, so tests wait for a state
 * with a time limit before they go on. Results are checked where they end up: in the stores, on
 * disk, on the clipboard, or in the pixels of a window grab. The last test compares documents
 * opened with and without being read ahead.
 */
#include "../UiTestApp.h"
#include "app/core/App.h"
#include "app/core/CoreStores.h"
#include "app/core/StartApp.h"
#include "app/ui/dialogs/AboutDialog.h"
#include "app/ui/dialogs/ExportImageDialog.h"
#include "app/ui/dialogs/KeyboardShortcutsDialog.h"
#include "app/ui/dialogs/SettingsDialog.h"
#include "app/ui/editor/EditorPane.h"
#include "app/ui/files/EditableLabel.h"
#include "app/ui/headers/EditorHeader.h"
#include "app/ui/kit/Button.h"
#include "app/ui/kit/ContextMenu.h"
#include "app/ui/kit/DropdownMenu.h"
#include "app/ui/kit/Sidebar.h"
#include "app/ui/kit/SidebarProvider.h"
#include "app/ui/kit/Toggle.h"
#include "app/ui/menus/MenuRenderer.h"
#include "app/ui/notifications/AppToaster.h"
#include "app/ui/screen/AppRoot.h"
#include "app/ui/screen/Screen.h"
#include "app/ui/theme/ThemeTokens.h"
#include "app/workspace/AppSession.h"
#include "engine/editor/Editor.h"
#include "engine/editor/tools/Handler.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"
#include "engine/view/CanvasWidget.h"
#include "host/HostBridge.h"
#include "host/MainWindow.h"
#include "host/config/HostConfig.h"
#include "host/config/PageCapability.h"
#include "host/services/Services.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace brivo::ui {
namespace {

// The whole program on a temporary home folder: real host services, the application and
// its screen in a window, driven through the widgets.
struct ScreenStartTest : ::testing::Test, testing::AppReady {
    // Declared first so that it is destroyed last: QTemporaryDir removes the folder in its
    // destructor, when window, bridge and application are already gone.
    QTemporaryDir home;
    host::MainWindow window;
    host::HostBridge bridge;
    // Empty until start() has run.
    std::shared_ptr<app::Started> started;

    ScreenStartTest()
    {
        // The environment must point into the temporary folder before the services are registered
        // and the application starts, or they could read and write the real home folder of whoever
        // runs the tests.
        const QByteArray h = home.path().toUtf8();
        qputenv("HOME", h);
        qputenv("XDG_CONFIG_HOME", h + "/config");
        qputenv("XDG_DATA_HOME", h + "/data");
        qputenv("XDG_CACHE_HOME", h + "/cache");
        // Drafts and exported pictures are looked for under these two folders later on.
        QDir(home.path()).mkpath("Documents");
        QDir(home.path()).mkpath("Downloads");
        // These are static, so they stay at 0 for the rest of the process and not just for this
        // test.
        EditorHeader::backDelayMs = 0;
        EditableLabel::focusDelayMs = 0;
        // The canvas points, the border zones and the expected size of the screenshots all rest on
        // this size.
        window.resize(1280, 800);
        auto capability = std::make_shared<host::PageCapability>();
        // The lambda holds its own share of the capability, so the check works for as long as the
        // bridge keeps it. The context below gets the same object, so both see one set of
        // permissions.
        bridge.setPermissionCheck([capability](const std::string& label, const std::string& fullName) {
            return capability->checkCommand(label, fullName);
        });
        host::AppContext context;
        context.capability = capability;
        host::ServiceOptions options;
        options.exit = [](int) {};
        options.startAgain = [] { return false; };
        host::registerHostServices(bridge, context, &window, std::move(options));
    }

    // The application was given references to the bridge and the window, so it is released while
    // both still exist.
    ~ScreenStartTest() override { started.reset(); }

    // Returns once the application object and its editor exist, or fails after 10 seconds.
    // startApp() alone is not enough, because the editor may only appear as events are processed.
    void start()
    {
        app::StartOptions options = screenStartOptions(bridge, window);
        options.checkForUpdates = false;
        started = app::startApp(bridge, &window, std::move(options));
        window.show();
        // Focus and keyboard input need an active window, which showing it does not ensure on
        // every platform.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(
            QTest::qWaitFor([] { return app::App::instance() && app::App::instance()->editor; }, 10000));
    }

    // Searches the window's children on each call and gives null if the screen is not there.
    AppRoot* root() const { return window.findChild<AppRoot*>(); }
    // Serves mainly as failure text: where a wait runs out, the visible messages may tell why.
    QStringList toasts() const
    {
        auto* toaster = window.findChild<AppToaster*>();
        return toaster ? toaster->visibleTexts() : QStringList();
    }
    // Dereferences the global instance, so it may be used only after start() has succeeded.
    app::App& application() const { return *app::App::instance(); }

    // Draft folder shown, then "New File" and one rectangle drawn with the toolbar.
    void startAndDrawARectangle()
    {
        // A failed ASSERT leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop as well.
        start();
        AppRoot* r = root();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return r->view() == AppRoot::View::Folder && r->folderHeader()->folder(); }, 5000));
        QTest::mouseClick(r->folderHeader()->findChild<kit::Button*>("New File"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return r->view() == AppRoot::View::Editor; }, 5000));
        // The editor view and the path of the new file are separate states, so each is waited for.
        // Drawing begins only when both are there.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return application().stores().editor.workingFilePath().has_value(); }, 5000));
        auto* pane = r->findChild<EditorPane*>();
        QTest::mouseClick(pane->findChild<kit::Toggle*>("tool-Rectangle"), Qt::LeftButton);
        auto* canvas = pane->findChild<CanvasWidget*>();
        // A drag from (300, 200) to (420, 300) with a move on the way, which spans 120 by 100
        // widget pixels. The end point lies far from the start so that it counts as a drag and not
        // as a click.
        QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(300, 200));
        QTest::mouseMove(canvas, QPoint(360, 240));
        QTest::mouseMove(canvas, QPoint(420, 300));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(420, 300));
        ASSERT_EQ(application().editor->getCurrentPage()->children.size(), 1u);
    }

    // Valid only when the editor pane exists, for example after startAndDrawARectangle().
    CanvasWidget* canvas() const { return root()->findChild<EditorPane*>()->findChild<CanvasWidget*>(); }

    void saveShot(const char* name)
    {
        const QImage shot = window.grab().toImage();
        // Saved before the check, so the picture can be looked at when the check fails.
        shot.save(QStringLiteral(QT_TESTCASE_BUILDDIR "/") + name);
        EXPECT_GE(testing::distinctColors(shot, 5), 5) << name << " is blank";
    }
};

// Follows one file from an empty home folder to disk: the Drafts folder, a new file, a drawn
// rectangle, the save, and last the dark theme.
TEST_F(ScreenStartTest, FirstStartShowsDraftsThenANewFileIsDrawnAndSaved)
{
    start();
    AppRoot* r = root();
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return r->view() == AppRoot::View::Folder && r->folderHeader()->folder(); }, 5000))
        << "without a working file the Drafts folder is shown";
    EXPECT_EQ(r->folderHeader()->folder()->tag, "drafts");
    const QString drafts = home.path() + "/Documents/Brivo/Drafts";
    EXPECT_TRUE(QDir(drafts).exists());
    saveShot("screen-folder-light.png");

    auto* newFile = r->folderHeader()->findChild<kit::Button*>("New File");
    ASSERT_NE(newFile, nullptr);
    QTest::mouseClick(newFile, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return r->view() == AppRoot::View::Editor; }, 5000))
        << toasts().join(" | ").toStdString();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return application().stores().editor.workingFilePath().has_value(); }, 5000));
    // Taken by value, because the file is read through this path after the save.
    const QString path = QString::fromStdString(*application().stores().editor.workingFilePath());
    EXPECT_TRUE(path.startsWith(drafts));
    EXPECT_TRUE(QFile::exists(path));

    auto* pane = r->findChild<EditorPane*>();
    ASSERT_NE(pane, nullptr);
    auto* rectangle = pane->findChild<kit::Toggle*>("tool-Rectangle");
    ASSERT_NE(rectangle, nullptr);
    QTest::mouseClick(rectangle, Qt::LeftButton);
    Editor& editor = *application().editor;
    // The toolbar click must have switched the editor's active handler; otherwise the drag below
    // would not draw a rectangle.
    ASSERT_TRUE(editor.getActiveHandler());
    ASSERT_EQ(editor.getActiveHandler()->id, "Rectangle");
    auto* canvas = pane->findChild<CanvasWidget*>();
    ASSERT_NE(canvas, nullptr);
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(300, 200));
    QTest::mouseMove(canvas, QPoint(360, 240));
    QTest::mouseMove(canvas, QPoint(420, 300));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(420, 300));
    ASSERT_EQ(editor.getCurrentPage()->children.size(), 1u) << "one rectangle drawn";
    EXPECT_EQ(editor.getCurrentPage()->children.front()->type, "Rectangle");
    EXPECT_TRUE(application().stores().editor.modified());
    saveShot("screen-editor-light.png");

    bool saved = false;
    // The callback sets the flag whatever the outcome was, so it shows only that the command has
    // ended. Whether it worked is settled by the file content and the cleared modified flag.
    application().commands.execute("file:save", app::Json::object(), [&](app::Outcome) { saved = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved; }, 5000));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("\"Rectangle\"")) << "the drawing is on disk";
    EXPECT_FALSE(application().stores().editor.modified());

    application().stores().settings.setDarkMode(true);
    // Lets the screen react to the changed setting before its class property is read and the
    // picture is taken.
    QCoreApplication::processEvents();
    EXPECT_EQ(r->property("class").toString(), "dark");
    saveShot("screen-editor-dark.png");
}

// The part of `shot` that `widget` covers.
QImage regionOf(const QImage& shot, const QWidget& window, const QWidget* widget)
{
    // The widget's corner is mapped to window coordinates, which match the pixels of a window grab
    // at a device pixel ratio of 1. The widget must be a descendant of `window`, as mapTo()
    // requires.
    return shot.copy(QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size()));
}

// The colour that covers the most pixels, which for a panel is its background. Alpha is forced to
// opaque, so pixels that differ only in alpha count as one colour. An empty image gives 0, and on
// a tie the hash order decides.
QRgb dominantColor(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return best;
}

// The average brightness from 0 (black) to 255 (white).
double meanGray(const QImage& image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    // The lower bound of 1 makes an empty image give 0 instead of dividing by zero. The product is
    // formed in qsizetype so that it cannot overflow an int.
    return sum / std::max<qsizetype>(1, qsizetype(image.width()) * image.height());
}

// Gives the "#rrggbb" form without alpha, the same form as name() of the theme colours, so a
// failed comparison shows both colours readably.
std::string hex(QRgb rgb)
{
    return QColor(rgb).name().toStdString();
}

// Takes four pictures first, both views in both themes, and compares them afterwards by header,
// sidebar and content.
TEST_F(ScreenStartTest, BothViewsAreDrawnInBothThemesWithTheThemeColours)
{
    ASSERT_NO_FATAL_FAILURE(startAndDrawARectangle());
    AppRoot* r = root();
    auto* header = r->findChild<QWidget*>("app-header");
    QWidget* sidebar = r->sidebar()->container();
    QWidget* content = r->content();
    auto* folderList = r->sidebar()->findChild<QScrollArea*>();
    ASSERT_TRUE(header && sidebar && content && folderList);
    ASSERT_EQ(window.size(), QSize(1280, 800));
    EXPECT_EQ(sidebar->width(), 224);

    struct Shot {
        QImage image;
        bool dark;
    };
    std::map<std::string, Shot> shots;
    // Switches the theme, grabs the window and files the picture under its name. The size check is
    // fatal, because the regions cut out later assume 1280 by 800; callers pass that failure on
    // with ASSERT_NO_FATAL_FAILURE.
    auto take = [&](const std::string& name, bool dark) {
        application().stores().settings.setDarkMode(dark);
        // Handling one event can post others, such as a restyle that asks for layout and paint, so
        // a single pass might grab a half-updated window.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QImage image = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(1280, 800));
        image.save(QStringLiteral(QT_TESTCASE_BUILDDIR "/screen-%1.png").arg(QString::fromStdString(name)));
        shots[name] = Shot { image, dark };
    };
    ASSERT_NO_FATAL_FAILURE(take("editor-light", false));
    ASSERT_NO_FATAL_FAILURE(take("editor-dark", true));

    QTest::mouseClick(r->editorHeader()->findChild<kit::Button*>("Back"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return r->view() == AppRoot::View::Folder; }, 5000));
    // The grid lists the drafts folder on its own time; the new file's card must be drawn.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return testing::distinctColors(regionOf(window.grab().toImage(), window, content), 6) >= 6; },
        5000));
    // The dark theme is still on from the editor pictures, so the folder view is first shown in
    // dark and then has to change to light while visible.
    ASSERT_NO_FATAL_FAILURE(take("folder-dark", true));
    ASSERT_NO_FATAL_FAILURE(take("folder-light", false));

    for (const std::string view : { "editor", "folder" }) {
        const Shot& light = shots[view + "-light"];
        const Shot& dark = shots[view + "-dark"];
        for (const auto& [part, widget] : std::vector<std::pair<std::string, QWidget*>> {
                 { "header", header }, { "sidebar", sidebar }, { "content", content } }) {
            // The same widgets cut both pictures, which works because their places do not depend
            // on the theme.
            const QImage l = regionOf(light.image, window, widget);
            const QImage d = regionOf(dark.image, window, widget);
            EXPECT_GE(testing::distinctColors(l, 4), 4) << view << " " << part << " is blank in light";
            EXPECT_GE(testing::distinctColors(d, 4), 4) << view << " " << part << " is blank in dark";
            // A part that ignored the theme would give a difference near 0. Means of 240 in light
            // and 40 in dark, for example, give 200 and pass.
            EXPECT_GT(meanGray(l) - meanGray(d), 60) << view << " " << part << " does not follow the theme";
        }
        for (const Shot* shot : { &light, &dark }) {
            // The expected colours come from the theme tables, so a changed palette needs no
            // change here.
            const ThemeColors& colors = themeColors(shot->dark);
            const char* theme = shot->dark ? " dark" : " light";
            EXPECT_EQ(hex(dominantColor(regionOf(shot->image, window, header))),
                colors.background.name().toStdString())
                << view << theme << ": the header strip is drawn in the page background";
            EXPECT_EQ(hex(dominantColor(regionOf(shot->image, window, sidebar))),
                colors.sidebar.name().toStdString())
                << view << theme;
            EXPECT_EQ(hex(dominantColor(regionOf(shot->image, window, folderList))),
                colors.sidebar.name().toStdString())
                << view << theme << ": the folder list is part of the sidebar, not a box of its own";
        }
    }
}

// Checks the border in three ways: which widget lies at a point and with what cursor, who receives
// a real press, and what happens when the window is maximised.
TEST_F(ScreenStartTest, TheFramelessWindowResizesFromItsBorderOnly)
{
    start();
    AppRoot* r = root();
    ASSERT_EQ(window.content(), r);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return r->view() == AppRoot::View::Folder && r->folderHeader()->folder(); }, 5000));
    QWidget* header = r->folderHeader();
    const int w = window.width(), h = window.height();
    // A point in window coordinates and the resize cursor expected there.
    struct Zone {
        QPoint at;
        Qt::CursorShape cursor;
    };
    // The middle of each edge and then the four corners. A corner point such as (1, 1) lies on the
    // left and the top border at once and must give the diagonal cursor. The F shape runs from top
    // left to bottom right, the B shape from top right to bottom left.
    for (const Zone& zone : std::vector<Zone> {
             { { 0, h / 2 }, Qt::SizeHorCursor },
             { { w - 1, h / 2 }, Qt::SizeHorCursor },
             { { w / 2, 0 }, Qt::SizeVerCursor },
             { { w / 2, h - 1 }, Qt::SizeVerCursor },
             { { 1, 1 }, Qt::SizeFDiagCursor },
             { { w - 2, h - 2 }, Qt::SizeFDiagCursor },
             { { w - 2, 1 }, Qt::SizeBDiagCursor },
             { { 1, h - 2 }, Qt::SizeBDiagCursor },
         }) {
        // childAt() returns the topmost visible child at the point, so it shows whether the border
        // lies over the screen there.
        QWidget* hit = window.childAt(zone.at);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->cursor().shape(), zone.cursor) << zone.at.x() << "," << zone.at.y();
        EXPECT_FALSE(r->isAncestorOf(hit)) << "the border belongs to the window, above the screen";
    }
    // Inside the border the screen takes the pointer: the title bar and the close button.
    EXPECT_TRUE(header->isAncestorOf(window.childAt(w / 2, host::MainWindow::gripWidth + 2)));
    QWidget* close = header->findChild<QWidget*>("Close");
    // The result must be the button itself, which shows that nothing covers its centre.
    EXPECT_EQ(window.childAt(close->mapTo(&window, close->rect().center())), close);

    // A press on the top border resizes; just below it the title bar takes it and moves the window.
    struct PressCounter : QObject {
        int presses = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            // The comparison adds 1 for a press and 0 for any other event. Returning false lets
            // the event go on to the header as if no filter were there.
            presses += event->type() == QEvent::MouseButtonPress;
            return false;
        }
    } counter;
    header->installEventFilter(&counter);
    // Sent to the native window and not to a widget, so Qt picks the receiver by position. A press
    // sent straight to the header would skip the border under test.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, QPoint(w / 2, 1));
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, QPoint(w / 2, 1));
    EXPECT_EQ(counter.presses, 0) << "the border's press never reaches the drag region";
    // At y = 24 the point is below the border and still inside the header.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, QPoint(w / 2, 24));
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, QPoint(w / 2, 24));
    EXPECT_EQ(counter.presses, 1);
    header->removeEventFilter(&counter);

    window.showMaximized();
    QCoreApplication::processEvents();
    // isAncestorOf() is false for the widget itself, so the case where the root lies directly
    // under the point is tested separately.
    EXPECT_TRUE(r->isAncestorOf(window.childAt(w / 2, 0)) || window.childAt(w / 2, 0) == r)
        << "a maximised window has no border to resize from";
}

// Runs menu items against the real commands and stores, from the canvas menu to the file name
// field and then the sort menu of the folder view.
TEST_F(ScreenStartTest, MenusRunTheirCommandsInTheRunningProgram)
{
    ASSERT_NO_FATAL_FAILURE(startAndDrawARectangle());
    AppRoot* r = root();
    CanvasWidget* area = canvas();
    auto actionOf = [](QMenu& menu, const std::string& id) -> QAction* {
        // A lambda cannot name itself, so the recursion into submenus goes through a std::function
        // captured by reference. It is used only during this call, while `find` is alive.
        std::function<QAction*(QMenu&)> find = [&](QMenu& m) -> QAction* {
            for (QAction* action : m.actions()) {
                if (MenuRenderer::actionId(action) == id)
                    return action;
                if (action->menu())
                    if (QAction* inner = find(*action->menu()))
                        return inner;
            }
            return nullptr;
        };
        return find(menu);
    };
    auto rightClick = [&] {
        // This point lies outside the drawn rectangle, which ends at (420, 300).
        const QPoint at(500, 400);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, area->mapToGlobal(at));
        QCoreApplication::sendEvent(area, &event);
    };
    // Copy needs a selection.
    QTest::keyClick(area, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(application().editor->selection.getShapes().size(), 1u);
    rightClick();
    auto* menu = r->findChild<EditorPane*>()->findChild<kit::ContextMenu*>();
    ASSERT_TRUE(menu && menu->isVisible());
    QAction* snap = actionOf(*menu, "view.snap-to-grid");
    ASSERT_NE(snap, nullptr);
    // The test expects a change from whatever the setting is, so it does not depend on the
    // default.
    const bool snapBefore = application().stores().settings.snapToGrid();
    EXPECT_EQ(snap->isChecked(), snapBefore);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(snap).center());
    // Two waits, because the click changes the setting first and the menu's mark follows from the
    // store.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return application().stores().settings.snapToGrid() != snapBefore; }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return snap->isChecked() != snapBefore; }, 3000))
        << "the check follows the setting while the menu stays open";
    EXPECT_TRUE(menu->isVisible());
    QAction* copy = actionOf(*menu, "edit.copy");
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(copy).center());
    EXPECT_FALSE(menu->isVisible()) << "Copy closes the menu";

    // While the file name is edited the canvas opens no menu. (The closed popup leaves the
    // offscreen window inactive; a person's click would activate it.)
    QApplication::setActiveWindow(&window);
    // A double click on the label turns it into an edit field.
    QTest::mouseDClick(r->editorHeader()->nameLabel()->label(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return r->editorHeader()->nameLabel()->isEditing(); }, 3000));
    QWidget* nameField = r->editorHeader()->nameLabel()->field();
    // Editing may begin before the field has the focus, and it is the focus that keeps the menu
    // away.
    ASSERT_TRUE(QTest::qWaitFor([&] { return nameField->hasFocus(); }, 3000));
    rightClick();
    EXPECT_FALSE(menu->isVisible());
    // Ends the editing before the test leaves the editor with the Back button.
    QTest::keyClick(nameField, Qt::Key_Escape);

    QTest::mouseClick(r->editorHeader()->findChild<kit::Button*>("Back"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return r->view() == AppRoot::View::Folder; }, 5000));
    QTest::mouseClick(r->folderHeader()->findChild<kit::Button*>("Sort By"), Qt::LeftButton);
    auto* sortMenu = r->folderHeader()->findChild<kit::DropdownMenu*>();
    ASSERT_TRUE(sortMenu && sortMenu->isVisible());
    QAction* zToA = nullptr;
    // Only the start of the text is compared, since a key label could follow it after a tab.
    for (QAction* action : sortMenu->actions())
        if (action->text().startsWith("Alphabetical: Z-A"))
            zToA = action;
    ASSERT_NE(zToA, nullptr);
    QTest::mouseClick(sortMenu, Qt::LeftButton, {}, sortMenu->actionGeometry(zToA).center());
    // The chosen item's arguments must arrive as the stored sort order, both field and direction.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return application().steps().fileSort()
                == app::Json { { "field", "name" }, { "direction", "desc" } };
        },
        3000));
}

// Follows a picture to its two real destinations, then checks that closing and reopening uses the
// same dialog object.
TEST_F(ScreenStartTest, ExportReallyWritesIntoDownloadsAndCopyReallyFillsTheClipboard)
{
    ASSERT_NO_FATAL_FAILURE(startAndDrawARectangle());
    AppRoot* r = root();
    // The dialogs are built as they are first opened.
    EXPECT_EQ(window.findChildren<AboutDialog*>().size(), 0);
    EXPECT_EQ(window.findChildren<SettingsDialog*>().size(), 0);
    EXPECT_EQ(window.findChildren<KeyboardShortcutsDialog*>().size(), 0);
    EXPECT_EQ(window.findChildren<ExportImageDialog*>().size(), 0);
    EXPECT_EQ(window.findChildren<AppToaster*>().size(), 1);
    // Emptied first, so an image found there later can only have come after this point.
    QGuiApplication::clipboard()->clear();
    auto* exportButton = r->editorHeader()->findChild<kit::Button*>("Export Image");
    QTest::mouseClick(exportButton, Qt::LeftButton);
    ExportImageDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Looked up again on each pass, because the dialog does not exist until the button's
            // action has built it.
            dialog = window.findChild<ExportImageDialog*>();
            return dialog && dialog->isOpen() && dialog->isVisible();
        },
        3000));
    EXPECT_EQ(window.findChildren<AboutDialog*>().size(), 0) << "only the dialog opened is built";

    const QDir downloads(home.path() + "/Downloads");
    QTest::mouseClick(dialog->exportButton(), Qt::LeftButton);
    // The first message marks the end of the export, so the folder is read only after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->messages().isEmpty(); }, 10000))
        << toasts().join(" | ").toStdString();
    EXPECT_EQ(dialog->messages(), QStringList { "Exported to the downloads folder!" });
    const QStringList written = downloads.entryList(QDir::Files);
    ASSERT_EQ(written.size(), 1) << written.join(",").toStdString();
    EXPECT_TRUE(written[0].endsWith(".png"));
    QImage exported(downloads.filePath(written[0]));
    ASSERT_FALSE(exported.isNull()) << "a readable PNG";
    // Rectangle and background make at least two colours; a blank picture would have one.
    EXPECT_GE(testing::distinctColors(exported, 2), 2) << "the rectangle is in the picture";

    QTest::mouseClick(dialog->copyButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QGuiApplication::clipboard()->image().isNull(); }, 10000))
        << toasts().join(" | ").toStdString();
    // Export and copy use the same dialog settings, so both pictures must be of equal size.
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), exported.size());
    // The message of the export is still listed, so the copy brings the count to 2.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->messages().size() == 2; }, 3000));
    EXPECT_TRUE(dialog->messages().contains("Copied to clipboard!"));

    // Once built, the dialog follows its store: Escape closes it and the button opens the same one.
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isOpen(); }, 3000));
    EXPECT_FALSE(application().stores().exportImageDialog.isOpen());
    QTest::mouseClick(exportButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isOpen() && dialog->isVisible(); }, 3000));
    // The count is still 1, so reopening did not build a second dialog beside the first.
    EXPECT_EQ(window.findChildren<ExportImageDialog*>().size(), 1);
}

// What the editor shows after a document text was opened: the document, its view and
// history, or the failure.
std::string shownAfter(Editor& editor, const std::function<void()>& open)
{
    // A failure is put in front of the state and does not replace it, so two runs are equal only
    // if they fail alike and also leave the editor alike.
    std::string failure;
    try {
        open();
    } catch (const std::exception& e) {
        failure = std::string("failed: ") + e.what() + " | ";
    }
    const Point origin = editor.getOrigin();
    return failure + documentText(*editor.getDoc()) + " page " + editor.getCurrentPage()->id + " at "
        + std::to_string(origin[0]) + "," + std::to_string(origin[1]) + " x"
        + std::to_string(editor.getScale()) + " undo " + std::to_string(editor.transform.undoHistory.size())
        + " selected " + std::to_string(editor.selection.getShapes().size());
}

// Each case opens a text twice from the same starting state, once plainly and once through a
// session that had read a text ahead. Both must leave the same description, so reading ahead may
// never show in the result, not even in the error.
TEST_F(ScreenStartTest, ADocumentReadAheadIsShownOnlyForTheTextItWasReadFrom)
{
    start();
    Editor& editor = *application().editor;
    // Builds a document with one page and one rectangle. `extra` is inserted after the page's
    // name, so it must be empty or begin with a comma.
    const auto docText = [](const char* page, const char* extra) {
        return std::string(R"({"type":"Doc","id":"d","children":[{"type":"Page","id":")") + page
            + R"(","name":"P")" + extra
            + R"(,"children":[{"type":"Rectangle","id":"r","left":10,"top":20,"width":30,"height":40}]}]})";
    };
    // The two texts differ in page id, origin and scale, so a document shown from the wrong one is
    // visible in the description: `a` reads "page a" with a scale of 1.500000.
    const std::string a = docText("a", R"(,"pageOrigin":[-40,25],"pageScale":1.5)");
    const std::string b = docText("b", "");
    const std::string bad = "{ not json";
    // Valid JSON, but its root is a page, so this passes the parser and tests the check of the
    // root.
    const std::string page = R"({"type":"Page","id":"p"})";
    // `readAhead` is handed to the session first, and `opened` is the text then loaded.
    struct Case {
        const char* name;
        std::string readAhead;
        std::string opened;
    };
    const Case cases[] = {
        { "the same text", a, a },
        { "the file changed since", a, b },
        { "the same text that is no document", bad, bad },
        { "the same text whose root is no document", page, page },
        { "read ahead from a text that was no document", bad, a },
        { "opened from a text that is no document", a, bad },
    };
    for (const Case& c : cases) {
        // As the text reads when nothing was read ahead, after an edit and a selection.
        auto before = [&] {
            editor.newDoc();
            editor.loadFromText(b);
            ShapePtr added = editor.factory.createRectangle({ { { 0, 0 }, { 5, 5 } } });
            added->id = "added";
            editor.actions.insert(added);
            editor.selection.selectAll();
        };
        before();
        // The reference result, taken from the editor's own loading of the text.
        const std::string plain = shownAfter(editor, [&] { editor.loadFromText(c.opened); });
        before();
        // A new session for each case, so no text read ahead for one case can serve the next.
        workspace::AppSession session(bridge);
        session.attach(application());
        session.prepareDocumentText(c.readAhead);
        // In the second case `a` was read ahead and `b` is opened, so the description must say
        // "page b".
        EXPECT_EQ(shownAfter(editor, [&] { session.loadDocumentText(c.opened); }), plain) << c.name;
    }
    // Read ahead and never opened: the reading ends with the session.
    workspace::AppSession(bridge).prepareDocumentText(a);
}

} // namespace
} // namespace brivo::ui
