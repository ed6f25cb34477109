/*
 * Runs the host program from start to end inside death-test child processes and judges it by exit
 * code and stderr. Each such test fills a RunOptions with one function that makes the context and,
 * where needed, one that receives the finished window; runHost passes them to run(), whose result
 * becomes the child's exit code. HostRunTest hands parent and child the same home folder through
 * an environment variable, so the parent can read what a child saved. The last test stays in this
 * process and looks at service registration alone.
 */
#include "host/HostApp.h"

#include "TestEnv.h"
#include "host/HostBridge.h"
#include "host/MainWindow.h"
#include "host/WindowState.h"
#include "host/config/HostConfig.h"
#include "host/services/Services.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#ifdef __linux__
#include <pthread.h>
#endif

using namespace brivo::host;

namespace {

// One default WindowConfig is enough for run() to find its window "main"; a context with no window
// at all ends with code 101.
AppContext sampleContext()
{
    AppContext context;
    context.config.windows.push_back(WindowConfig {});
    return context;
}

// The child process of a death test runs `run` as the real program would.
int runHost(RunOptions options)
{
    // Static, because Qt's application object keeps references to argc and argv for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "brivo";
    static char* argv[] = { name, nullptr };
    return run(argc, argv, options);
}

// A folder for HOME that the death test's child process shares with this one.
QString sharedHome(QTemporaryDir& dir)
{
    const QByteArray key = "BRIVO_TEST_SHARED_HOME";
    // The parent finds the variable unset and stores its own folder. The child inherits it, so the
    // child's own `dir` is passed over.
    if (!qEnvironmentVariableIsSet(key))
        qputenv(key, dir.path().toLocal8Bit());
    const QString home = qEnvironmentVariable(key);
    hosttest::setHome(home);
    return home;
}

struct HostRunTest : ::testing::Test {
    void SetUp() override
    {
        // In this style the child starts the test binary again and repeats the test from SetUp on,
        // so code before an EXPECT_EXIT runs in both processes.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        home = sharedHome(dir);
    }
    // Without this the next test would find the variable set and use a folder already deleted with
    // this fixture.
    void TearDown() override { qunsetenv("BRIVO_TEST_SHARED_HOME"); }

    QTemporaryDir dir;
    QString home;
};

} // namespace

TEST_F(HostRunTest, FailingContextEndsWithCode101AndOneLine)
{
    RunOptions options;
    // The return type is spelled out because a lambda that only throws would be deduced as
    // returning void.
    options.createContext = []() -> AppContext { throw std::runtime_error("resource table is damaged"); };
    // The pattern below is anchored at both ends, so this extra line on stderr would fail the test
    // if a window were built after the context failed.
    options.buildContent
        = [](HostBridge&, MainWindow&, const AppContext&) { std::fputs("window built\n", stderr); };
    EXPECT_EXIT(std::exit(runHost(options)), ::testing::ExitedWithCode(101),
        "^the generated context failed during its creation: resource table is damaged\n$");
}

TEST_F(HostRunTest, ContextThreadThatCannotStartEndsWithCode101)
{
    RunOptions options;
    options.createContext = sampleContext;
    options.contextStackSize = std::size_t(1) << 62; // beyond any address space
    // Should the thread start after all, the program ends with 0 and the test fails instead of
    // hanging.
    options.buildContent = [](HostBridge&, MainWindow&, const AppContext&) {
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    };
    EXPECT_EXIT(std::exit(runHost(options)), ::testing::ExitedWithCode(101),
        "^unable to create thread with 8MiB stack: [^\n]+\n$");
}

TEST_F(HostRunTest, ContextWithoutTheMainWindowEndsWithCode101)
{
    RunOptions options;
    options.createContext = [] { return AppContext {}; };
    EXPECT_EXIT(std::exit(runHost(options)), ::testing::ExitedWithCode(101),
        "error while running the application: the configuration has no window \"main\"\n");
}

TEST_F(HostRunTest, ContextIsBuiltOnItsOwnThreadWithALargeStack)
{
    RunOptions options;
    options.createContext = [] {
        // An exception here turns into exit code 101 with its text on stderr, so a wrong thread
        // fails the expected code 0 and says why.
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            throw std::runtime_error("context built on the main thread");
#ifdef __linux__
        // Asks for the attributes of the running thread, which give the stack size really in force
        // and not the one requested.
        pthread_attr_t attr;
        std::size_t size = 0;
        pthread_getattr_np(pthread_self(), &attr);
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        if (size < ContextThread::defaultStackSize || std::string(name) != "context")
            throw std::runtime_error("stack of " + std::to_string(size) + " bytes on thread " + name);
#endif
        return sampleContext();
    };
    options.buildContent = [](HostBridge&, MainWindow&, const AppContext&) {
        // QCoreApplication::exit has no effect before the event loop runs, so the call waits in a
        // zero timer until the loop starts.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    };
    EXPECT_EXIT(std::exit(runHost(options)), ::testing::ExitedWithCode(0), "");
}

TEST_F(HostRunTest, ExitCodeOfTheEventLoopIsTheProcessCodeAndStateSurvivesRestart)
{
    // First run: place the window and quit with a code, as the process service does.
    RunOptions first;
    // The child for the second EXPECT_EXIT repeats this test from its top and skips the first run,
    // but it does read the saved file below, which it finds through the shared home.
    first.createContext = sampleContext;
    first.buildContent = [](HostBridge&, MainWindow& window, const AppContext&) {
        QTimer::singleShot(0, &window, [&window] {
            // 700x520 lies above the minimum size of 600x480, so the saved numbers are exactly
            // these.
            window.setGeometry(40, 50, 700, 520);
            QCoreApplication::exit(7);
        });
    };
    EXPECT_EXIT(std::exit(runHost(first)), ::testing::ExitedWithCode(7), "");

    const QString path = home + "/data/app.brivo/.window-state.json";
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    const WindowStateRecords records = WindowStateFile::read(path);
    ASSERT_EQ(records.count("main"), 1u);
    EXPECT_EQ(records.at("main").width, 700);
    EXPECT_EQ(records.at("main").height, 520);
    EXPECT_EQ(records.at("main").x, 40);
    EXPECT_EQ(records.at("main").y, 50);

    // Second run: the state is in place before the window is shown.
    RunOptions second;
    second.createContext = sampleContext;
    second.buildContent = [](HostBridge&, MainWindow& window, const AppContext&) {
        // Taken while the content is being built: the geometry must already be back and the window
        // still hidden. Code 3 reports success and 4 failure.
        const bool restored = !window.isVisible() && window.geometry() == QRect(40, 50, 700, 520);
        QTimer::singleShot(0, [restored] { QCoreApplication::exit(restored ? 3 : 4); });
    };
    EXPECT_EXIT(std::exit(runHost(second)), ::testing::ExitedWithCode(3), "");
}

TEST_F(HostRunTest, RealContextGuardsServiceCommandsWithItsPermissionTable)
{
    RunOptions options;
    options.createContext = &createContext;
    options.buildContent = [](HostBridge& bridge, MainWindow&, const AppContext&) {
        // Shared ownership, because the answers arrive after buildContent has returned.
        auto results = std::make_shared<std::vector<std::string>>();
        auto record = [results](HostReply reply) {
            results->push_back(reply.ok ? reply.value.dump() : reply.errorText());
            // Answers come in the order of the calls, so the third one completes the set and the
            // fixed indexes below hold.
            if (results->size() < 3)
                return;
            const bool good = (*results)[0] == "Command plugin:shell|execute not allowed by ACL"
                && (*results)[1] == "\".window-state.json\"" && (*results)[2].starts_with("\"Hello, ");
            if (!good) {
                for (const auto& line : *results)
                    std::fprintf(stderr, "%s\n", line.c_str());
            }
            QCoreApplication::exit(good ? 5 : 6);
        };
        // One call for each outcome: a service command the table refuses, one it allows, and a
        // plain command that passes no table.
        bridge.invoke("plugin:shell|execute", { { "program", "sh" } }, record);
        bridge.invoke("plugin:window-state|filename", Json::object(), record);
        bridge.invoke("greet", { { "name", "x" } }, record);
    };
    EXPECT_EXIT(std::exit(runHost(options)), ::testing::ExitedWithCode(5), "");
}

TEST(HostServicesRegistry, TheNineHostServicesComeFirstInTheirOrder)
{
    hosttest::ensureApp();
    HostBridge bridge;
    MainWindow window;
    registerHostServices(bridge, sampleContext(), &window);
    const std::vector<std::string> names = bridge.serviceNames();
    const std::vector<std::string> order = { "clipboard-manager", "shell", "updater", "dialog", "fs",
        "window-state", "os", "opener", "process" };
    // Must stop the test when it fails: the range built below would otherwise run past the end of
    // a shorter list. Services after the ninth are allowed.
    ASSERT_GE(names.size(), order.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + order.size()), order);
    EXPECT_NE(dynamic_cast<WindowStateService*>(bridge.service("window-state")), nullptr);
}
