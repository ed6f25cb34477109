// The developer tools of the program as it is put together for a person: what was logged
// while it started is there when the window opens, and later lines follow.

#include "Program.h"
#include "app/core/CoreStores.h"
#include "app/ui/screen/Screen.h"
#include "engine/model/log.h"
#include "host/DevToolsWindow.h"
#include "host/HostCommands.h"
#include "host/LogBuffer.h"
#include "host/MainWindow.h"
#include "host/config/HostConfig.h"
#include "host/config/PageCapability.h"
#include "host/services/Services.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace brivo::e2e {
namespace {

// Puts the program together by hand, in the order a start needs, and checks that the developer
// tools window shows log lines from before and after it opened. The log buffer goes in first, so a
// warning raised during the start is kept until a window exists to show it. The helper finds that
// window among the top-level widgets by type and visibility, and gives null until it is on screen,
// which lets the test poll it.
host::DevToolsWindow* shownDevTools()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* tools = qobject_cast<host::DevToolsWindow*>(top); tools && tools->isVisible())
            return tools;
    return nullptr;
}

TEST(DevToolsScenario, TheWindowShowsWhatWasLoggedBeforeItOpenedAndWhatFollows)
{
    ui::testing::ensureApplication();
    host::LogBuffer::install();
    Home home;
    // A stored workspace that cannot be used: the start warns about it.
    const QString settings = app::CoreStores::defaultAppDataFolder() + "/settings.json";
    // Opening a file for writing does not create missing folders, so the path is made first.
    QDir().mkpath(QFileInfo(settings).path());
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"state":{"workspaceDir":"/etc"},"version":0})");
    // Closing flushes the text, so the start below reads the whole setting.
    file.close();

    auto bridge = std::make_unique<host::HostBridge>();
    const host::AppContext context = host::createContext();
    host::WindowConfig config;
    for (const host::WindowConfig& w : context.config.windows)
        if (w.label == "main")
            config = w;
    auto window = std::make_unique<host::MainWindow>(config);
    window->resize(1280, 800);
    host::ServiceOptions services;
    // A request to exit or to start again must not end the test process.
    services.exit = [](int) {};
    services.startAgain = [] { return false; };
    host::registerHostServices(*bridge, context, window.get(), std::move(services));
    bridge->setCommandHandler(&host::handle_host_command);
    if (auto capability = context.capability)
        bridge->setPermissionCheck([capability](const std::string& label, const std::string& fullName) {
            return capability->checkCommand(label, fullName);
        });
    // What the program's entry puts in its window, without the update check.
    app::applicationContent([](host::HostBridge& b, QWidget& w) {
        app::StartOptions options = ui::screenStartOptions(b, w);
        options.checkForUpdates = false;
        return options;
    })(*bridge, *window, context);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(QTest::qWaitFor([] { return app::App::instance() && app::App::instance()->editor; }, 10000));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    QTest::keyClick(window.get(), Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    host::DevToolsWindow* tools = nullptr;
    // The assignment inside the condition leaves the found window in tools for the checks below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (tools = shownDevTools()) != nullptr; }, 5000))
        << "Ctrl+Alt+I opens the developer tools";
    EXPECT_TRUE(tools->text().contains("\"/etc\" cannot be used; using the default workspace"))
        << tools->text().toStdString();

    log::warn("a line logged while the tools are open");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return tools->text().contains("a line logged while the tools are open"); }));
    tools->close();
    log::setSink({});
    // The content holds on to services reached through the bridge, which was passed to it by
    // reference, so the window goes before the bridge.
    window.reset();
    bridge.reset();
    Program::settle();
}

} // namespace
} // namespace brivo::e2e
