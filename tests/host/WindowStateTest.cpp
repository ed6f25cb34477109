/*
 * Covers saving and restoring of window geometry at three levels: single records and files, the
 * service attached to a real MainWindow, and its commands through the bridge. Constructing a
 * WindowStateService already restores the window, so a test writes the file first, then builds the
 * window and the service, and looks at the result. Later tests check that a remembered window is
 * fitted to its screen and that the corrected record is written back. Fitting on two screens needs
 * a layout chosen before Qt starts, so one test runs this program again as a child process.
 */
#include "host/WindowState.h"

#include "TestEnv.h"
#include "host/MainWindow.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using namespace brivo::host;

namespace {

// A file that can't be opened gives null, and text that is no JSON gives a discarded value instead
// of an exception; neither passes is_object().
Json readJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return Json::parse(file.readAll().toStdString(), nullptr, false);
}

void writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    // ASSERT_TRUE needs a function returning void, and on failure it leaves just this helper: the
    // calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

struct WindowStateTest : ::testing::Test {
    void SetUp() override
    {
        hosttest::ensureApp();
        // The folder "state" does not exist yet. Tests that prepare a file create it first, and
        // the others rely on the service to do so.
        path = dir.filePath("state/.window-state.json");
    }
    QTemporaryDir dir;
    QString path;
};

// Set for the child process that runs on a layout of two screens.
constexpr const char* screensChildVariable = "BRIVO_TEST_WINDOW_STATE_ON_SCREENS";

// Builds the record expected for a window whose normal geometry is `normal`. When maximized, x and
// y are written as 0 and prev_x and prev_y hold the position to return to; otherwise both pairs
// are equal.
Json recordOf(const QRect& normal, bool maximized = false)
{
    return Json {
        { "width", normal.width() },
        { "height", normal.height() },
        { "x", maximized ? 0 : normal.x() },
        { "y", maximized ? 0 : normal.y() },
        { "prev_x", normal.x() },
        { "prev_y", normal.y() },
        { "maximized", maximized },
        { "visible", true },
        { "decorated", false },
        { "fullscreen", false },
    };
}

// Raw bytes, where readJson would hide a file rewritten in another layout.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A valid record to copy and damage. Its size is above the window's minimum, so restoring it
// changes no number.
const Json sampleRecord = {
    { "width", 700 },
    { "height", 500 },
    { "x", 30 },
    { "y", 40 },
    { "prev_x", 30 },
    { "prev_y", 40 },
    { "maximized", false },
    { "visible", true },
    { "decorated", false },
    { "fullscreen", false },
};

} // namespace

TEST(WindowStateFileLocation, IsTheApplicationDataFolderOfTheIdentifier)
{
    hosttest::ensureApp();
    EXPECT_EQ(WindowStateFile::defaultPath(),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/.window-state.json");
    // The folder name comes from the application name set in ensureApp; the organization name is
    // empty and adds no folder of its own.
    EXPECT_TRUE(WindowStateFile::defaultPath().endsWith("/app.brivo/.window-state.json"));
    EXPECT_TRUE(WindowStateFile::defaultPath().startsWith(hosttest::testHome()));
}

TEST(WindowStateRecord, ReadsOnlyWholeRecords)
{
    const auto record = WindowStateRecord::fromJson(sampleRecord);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->toJson(), sampleRecord);
    // Pins the order of the keys in the text as well as their values.
    EXPECT_EQ(record->toJson().dump(),
        R"({"width":700,"height":500,"x":30,"y":40,"prev_x":30,"prev_y":40,"maximized":false,)"
        R"("visible":true,"decorated":false,"fullscreen":false})");

    Json fractional = sampleRecord;
    // Fractions are rounded, not cut: 30.6 becomes 31.
    fractional["x"] = 30.6;
    EXPECT_EQ(WindowStateRecord::fromJson(fractional)->x, 31);

    // Each entry spoils one field: a size that is not positive, a wrong type, or a number too
    // large for a 32-bit int, whose limit is 2147483647. Numbers don't pass as booleans, nor
    // strings as either.
    const std::vector<std::pair<std::string, Json>> damage = {
        { "width", -5 },
        { "height", 0 },
        { "x", "30" },
        { "y", nullptr },
        { "prev_x", 1e300 },
        { "maximized", 1 },
        { "visible", "true" },
        { "decorated", Json::array() },
        { "width", 5e9 },
    };
    for (const auto& [key, value] : damage) {
        // A fresh copy each time, so a refusal is due to this one field.
        Json bad = sampleRecord;
        bad[key] = value;
        EXPECT_FALSE(WindowStateRecord::fromJson(bad)) << key << "=" << value.dump();
    }
    Json missing = sampleRecord;
    missing.erase("fullscreen");
    EXPECT_FALSE(WindowStateRecord::fromJson(missing));
    EXPECT_FALSE(WindowStateRecord::fromJson(Json::array()));
}

TEST_F(WindowStateTest, DamagedFilesGiveNoRecordsAndKeepTheirNeighbours)
{
    QDir().mkpath(dir.filePath("state"));
    // Broken JSON, valid JSON that is no object, an empty file and bytes that are not UTF-8 all
    // read as no records.
    for (QByteArray text :
        { QByteArray("{not json"), QByteArray("[1,2]"), QByteArray(""), QByteArray("\xff\xfe") }) {
        writeText(path, text);
        EXPECT_TRUE(WindowStateFile::read(path).empty()) << text.toStdString();
    }
    // The unusable entry is dropped alone; the valid one beside it is kept.
    writeText(path, QByteArray::fromStdString(Json { { "main", sampleRecord }, { "other", 5 } }.dump()));
    const auto records = WindowStateFile::read(path);
    EXPECT_EQ(records.size(), 1u);
    EXPECT_EQ(records.count("main"), 1u);
    EXPECT_TRUE(WindowStateFile::read(dir.filePath("absent.json")).empty());
}

TEST_F(WindowStateTest, WithoutAFileTheConfiguredSizeHolds)
{
    MainWindow window;
    WindowStateService service(&window, path);
    EXPECT_EQ(window.size(), QSize(800, 600));
    // Starting without a file must not create one.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(WindowStateTest, ClosingWritesTheStateAndTheNextWindowGetsItBeforeShowing)
{
    {
        // The window is declared before the service, so the service, which works on its pointer,
        // is destroyed first.
        MainWindow window;
        WindowStateService service(&window, path);
        window.show();
        window.setGeometry(25, 35, 640, 500);
        window.close();
    }
    const Json saved = readJson(path);
    ASSERT_TRUE(saved.is_object()) << saved.dump();
    ASSERT_TRUE(saved.contains("main"));
    EXPECT_EQ(saved["main"]["width"], 640);
    EXPECT_EQ(saved["main"]["height"], 500);
    EXPECT_EQ(saved["main"]["x"], 25);
    EXPECT_EQ(saved["main"]["y"], 35);
    EXPECT_EQ(saved["main"]["visible"], true) << "saved while still shown";
    EXPECT_EQ(saved["main"]["decorated"], false);
    EXPECT_EQ(saved["main"].size(), 10u);

    MainWindow next;
    WindowStateService service(&next, path);
    // Constructing the service applies the geometry but does not show the window.
    EXPECT_FALSE(next.isVisible());
    EXPECT_EQ(next.geometry(), QRect(25, 35, 640, 500));
}

TEST_F(WindowStateTest, MaximizedWindowComesBackMaximizedOverItsNormalGeometry)
{
    QDir().mkpath(dir.filePath("state"));
    Json record = sampleRecord;
    record["maximized"] = true;
    record["x"] = 0;
    record["y"] = 0;
    // 60, 70 is the normal position. Using x and y, both 0 for a maximized window, would bring it
    // back to the corner of the screen.
    record["prev_x"] = 60;
    record["prev_y"] = 70;
    writeText(path, QByteArray::fromStdString(Json { { "main", record } }.dump()));

    MainWindow window;
    WindowStateService service(&window, path);
    window.show();
    EXPECT_TRUE(window.isMaximized());
    window.showNormal();
    // Leaving the maximized state may take some events to settle, so the geometry is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.geometry() == QRect(60, 70, 700, 500); }))
        << window.geometry().x() << "," << window.geometry().y();
}

TEST_F(WindowStateTest, RestoredStateKeepsTheWindowReachableAndLegal)
{
    QDir().mkpath(dir.filePath("state"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    Json record = sampleRecord;
    // 5000 beyond the right edge, where no part of the window could be seen.
    record["x"] = screen.right() + 5000;
    record["prev_x"] = screen.right() + 5000;
    record["width"] = 100; // below the minimum size
    record["height"] = 100;
    writeText(path, QByteArray::fromStdString(Json { { "main", record } }.dump()));

    MainWindow window;
    // A recognisable position: if it is unchanged below, the remembered one was skipped. The size
    // is still applied, raised from 100x100 to the minimum.
    window.move(10, 20);
    WindowStateService service(&window, path);
    EXPECT_EQ(window.pos(), QPoint(10, 20)) << "a position on no screen is not applied";
    EXPECT_EQ(window.size(), QSize(600, 480));
}

TEST_F(WindowStateTest, RecordsOfOtherWindowsSurviveASave)
{
    QDir().mkpath(dir.filePath("state"));
    writeText(path, QByteArray::fromStdString(Json { { "other", sampleRecord } }.dump()));
    MainWindow window;
    WindowStateService service(&window, path);
    // save() has to merge its record into the file and not replace the whole content.
    ASSERT_TRUE(service.save());
    const Json saved = readJson(path);
    EXPECT_TRUE(saved.contains("other"));
    EXPECT_TRUE(saved.contains("main"));
}

TEST_F(WindowStateTest, AFailedWriteIsIgnored)
{
    // A plain file already has the folder's name, so the folder can't be created and the write has
    // to fail.
    writeText(dir.filePath("state"), "a file where the folder should be");
    MainWindow window;
    WindowStateService service(&window, path);
    window.show();
    EXPECT_FALSE(service.save());
    window.close(); // nothing thrown, nothing written
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(WindowStateTest, CommandsThroughTheBridge)
{
    MainWindow window;
    window.show();
    HostBridge bridge;
    // The bridge owns the service and is declared after the window, so the service is gone before
    // the window is.
    bridge.registerService(std::make_unique<WindowStateService>(&window, path));
    bridge.setPermissionCheck([](const std::string&, const std::string&) { return std::string(); });

    EXPECT_EQ(hosttest::call(bridge, "plugin:window-state|filename").value, ".window-state.json");

    window.setGeometry(50, 60, 610, 490);
    ASSERT_TRUE(
        hosttest::call(bridge, "plugin:window-state|save_window_state", { { "flags", StateAll } }).ok);
    EXPECT_EQ(readJson(path)["main"]["width"], 610);

    // Only the size is saved: the remembered position stays.
    window.setGeometry(80, 90, 620, 495);
    // The flags choose which fields are taken from the window; the others keep what the file
    // holds. The window stands at 80, 90, but x stays 50 from the first save.
    ASSERT_TRUE(
        hosttest::call(bridge, "plugin:window-state|save_window_state", { { "flags", StateSize } }).ok);
    const Json saved = readJson(path)["main"];
    EXPECT_EQ(saved["width"], 620);
    EXPECT_EQ(saved["x"], 50);

    ASSERT_TRUE(hosttest::call(
        bridge, "plugin:window-state|restore_state", { { "label", "main" }, { "flags", StateAll } })
                    .ok);
    // The result joins both saves: position 50, 60 from the first and size 620x495 from the
    // second.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.geometry() == QRect(50, 60, 620, 495); }));

    // Without its arguments restore_state fails; it does not fall back to defaults.
    EXPECT_FALSE(hosttest::call(bridge, "plugin:window-state|restore_state", Json::object()).ok);
    // This error names the command without "plugin:", as the bridge found the service and the
    // service did not know the command.
    EXPECT_EQ(hosttest::call(bridge, "plugin:window-state|nope").errorText(),
        "Command window-state|nope not found");
}

TEST_F(WindowStateTest, AHugeRememberedWindowIsFittedToTheScreenAndWrittenBack)
{
    QDir().mkpath(dir.filePath("state"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    writeText(
        path, QByteArray::fromStdString(Json { { "main", recordOf(QRect(0, 0, 100000, 100000)) } }.dump()));

    {
        MainWindow window;
        WindowStateService service(&window, path);
        // 100000x100000 is cut to the available area of the screen.
        EXPECT_EQ(window.geometry(), screen);
    }
    const Json written = readJson(path)["main"];
    // The window was never shown, yet the expected record has "visible" true: the correction
    // changes the geometry and keeps the remembered flags.
    EXPECT_EQ(written, recordOf(screen)) << written.dump();

    // The next start meets a record that fits, and leaves the file as it is.
    const QByteArray before = readBytes(path);
    MainWindow next;
    WindowStateService service(&next, path);
    EXPECT_EQ(next.geometry(), screen);
    EXPECT_EQ(readBytes(path), before);
}

// The child: restores remembered windows on a small screen with a larger one to its right.
TEST(WindowStateOnScreensChild, FitsEachWindowIntoTheScreenItLiesOn)
{
    const QString path = qEnvironmentVariable(screensChildVariable);
    // In a normal run the variable is unset and the test is skipped, since the layout it needs is
    // missing.
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the child of WindowStateOnScreens.RestoresOnASmallScreen";
    hosttest::ensureApp();
    std::vector<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back(screen->availableGeometry());
    // Sorted by x so the check doesn't depend on the order in which Qt lists the screens.
    std::sort(screens.begin(), screens.end(), [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
    ASSERT_EQ(screens, std::vector<QRect>({ { 0, 0, 1024, 600 }, { 1024, 0, 1280, 800 } }));

    // The size is first limited to the screen, then the position is moved until the window fits.
    // The large screen ends at 2304 and 800, so 700x500 at (2000, 500) moves to 2304 - 700 = 1604
    // and 800 - 500 = 300. At (700, 50) the width 900 reaches 1600, past the small screen's 1024,
    // so x becomes 124: the screen holding the corner wins although 576 columns lie on the other.
    // On no screen, the window keeps its own position and takes just the size.
    const struct {
        const char* name;
        QRect remembered;
        bool maximized;
        QRect restored;
    } cases[] = {
        { "huge on the small screen", { 0, 0, 100000, 100000 }, false, { 0, 0, 1024, 600 } },
        { "huge on the large screen", { 1500, 100, 100000, 100000 }, false, { 1024, 0, 1280, 800 } },
        { "past the large screen's corner", { 2000, 500, 700, 500 }, false, { 1604, 300, 700, 500 } },
        { "starting on the small screen", { 700, 50, 900, 500 }, false, { 124, 50, 900, 500 } },
        { "above the large screen", { 1500, -300, 700, 500 }, false, { 1500, 0, 700, 500 } },
        { "past the small screen's bottom", { 100, 300, 700, 500 }, false, { 100, 100, 700, 500 } },
        { "on no screen", { 50000, 50000, 700, 500 }, false, { 10, 20, 700, 500 } },
        { "maximized over a huge normal size", { 1100, 0, 5000, 5000 }, true, { 1024, 0, 1280, 800 } },
        { "fitting already", { 1200, 100, 800, 600 }, false, { 1200, 100, 800, 600 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(
            path, QByteArray::fromStdString(Json { { "main", recordOf(c.remembered, c.maximized) } }.dump()));
        const QByteArray before = readBytes(path);
        MainWindow window;
        // The position that the case "on no screen" expects to find unchanged.
        window.move(10, 20);
        WindowStateService service(&window, path);
        EXPECT_EQ(window.geometry(), c.restored);
        EXPECT_EQ(window.isMaximized(), c.maximized);
        // The file must hold the fitted geometry already after construction, with no save or
        // close.
        EXPECT_EQ(readJson(path)["main"], recordOf(c.restored, c.maximized)) << readJson(path).dump();
        if (c.remembered == c.restored) {
            EXPECT_EQ(readBytes(path), before) << "a record that fits is not written again";
        }
    }
}

TEST(WindowStateOnScreens, RestoresOnASmallScreen)
{
    // Gives this process its application object, which applicationFilePath below needs.
    hosttest::ensureApp();
    QTemporaryDir dir;
    const QString config = dir.filePath("screens.json");
    const Json screens = { { "screens",
        Json::array({
            { { "name", "small" }, { "x", 0 }, { "y", 0 }, { "width", 1024 }, { "height", 600 } },
            { { "name", "large" }, { "x", 1024 }, { "y", 0 }, { "width", 1280 }, { "height", 800 } },
        }) } };
    writeText(config, QByteArray::fromStdString(screens.dump()));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Does two jobs: it switches the child test on and names the state file for it to use.
    env.insert(screensChildVariable, dir.filePath(".window-state.json"));
    // The layout is read when the platform plugin starts, too late for this process. ensureApp in
    // the child leaves a value starting with "offscreen" alone, so the option survives.
    env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        { "--gtest_filter=WindowStateOnScreensChild.FitsEachWindowIntoTheScreenItLiesOn" });
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray out = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // A skipped test, or a filter that matches nothing, also ends with code 0. This line proves
    // that the child test really ran.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}
