#include "../UiTestApp.h"
#include "app/core/App.h"
#include "app/core/CoreStores.h"
#include "app/core/StartApp.h"
#include "app/ui/editor/EditorPane.h"
#include "app/ui/headers/EditorHeader.h"
#include "app/ui/kit/Button.h"
#include "app/ui/kit/Toggle.h"
#include "app/ui/notifications/AppToaster.h"
#include "app/ui/screen/AppRoot.h"
#include "app/ui/screen/Screen.h"
#include "engine/editor/Editor.h"
#include "engine/editor/tools/Handler.h"
#include "engine/model/shapes/Page.h"
#include "engine/view/CanvasWidget.h"
#include "host/HostBridge.h"
#include "host/config/HostConfig.h"
#include "host/config/PageCapability.h"
#include "host/services/Services.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace brivo::ui {
namespace {

// The whole program on a temporary home folder: real host services, the application and
// its screen in a window, driven through the widgets.
struct ScreenStartTest : ::testing::Test, testing::AppReady {
    QTemporaryDir home;
    QWidget window;
    host::HostBridge bridge;
    std::shared_ptr<app::Started> started;

    ScreenStartTest()
    {
        const QByteArray h = home.path().toUtf8();
        qputenv("HOME", h);
        qputenv("XDG_CONFIG_HOME", h + "/config");
        qputenv("XDG_DATA_HOME", h + "/data");
        qputenv("XDG_CACHE_HOME", h + "/cache");
        QDir(home.path()).mkpath("Documents");
        window.setObjectName("main");
        window.resize(1280, 800);
        auto capability = std::make_shared<host::PageCapability>();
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

    ~ScreenStartTest() override { started.reset(); }

    void start()
    {
        app::StartOptions options = screenStartOptions(bridge, window);
        options.checkForUpdates = false;
        started = app::startApp(bridge, &window, std::move(options));
        window.show();
        ASSERT_TRUE(
            QTest::qWaitFor([] { return app::App::instance() && app::App::instance()->editor; }, 10000));
    }

    AppRoot* root() const { return window.findChild<AppRoot*>(); }
    QStringList toasts() const
    {
        auto* toaster = window.findChild<AppToaster*>();
        return toaster ? toaster->visibleTexts() : QStringList();
    }
    app::App& application() const { return *app::App::instance(); }

    void saveShot(const char* name)
    {
        const QImage shot = window.grab().toImage();
        shot.save(QStringLiteral(QT_TESTCASE_BUILDDIR "/") + name);
        EXPECT_GE(testing::distinctColors(shot, 5), 5) << name << " is blank";
    }
};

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
    const QString path = QString::fromStdString(*application().stores().editor.workingFilePath());
    EXPECT_TRUE(path.startsWith(drafts));
    EXPECT_TRUE(QFile::exists(path));

    auto* pane = r->findChild<EditorPane*>();
    ASSERT_NE(pane, nullptr);
    auto* rectangle = pane->findChild<kit::Toggle*>("tool-Rectangle");
    ASSERT_NE(rectangle, nullptr);
    QTest::mouseClick(rectangle, Qt::LeftButton);
    Editor& editor = *application().editor;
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
    application().commands.execute("file:save", app::Json::object(), [&](app::Outcome) { saved = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved; }, 5000));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("\"Rectangle\"")) << "the drawing is on disk";
    EXPECT_FALSE(application().stores().editor.modified());

    application().stores().settings.setDarkMode(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(r->property("class").toString(), "dark");
    saveShot("screen-editor-dark.png");
}

} // namespace
} // namespace brivo::ui
