// The start-up as a first run sees it: an empty home folder, the real host
// services, a stand-in for the workspace steps, then the editor hand-over.

#include "AppFixture.h"
#include "CoreTestEnv.h"
#include "app/core/App.h"
#include "app/core/Constants.h"
#include "app/core/CoreStores.h"
#include "app/core/StartApp.h"
#include "app/core/keymap/AppKeymapManager.h"
#include "engine/editor/Editor.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace brivo;
using namespace brivo::app;
using namespace brivo::app::coretest;

namespace {

// A file that cannot be opened reads as empty, so callers cannot tell a missing file from an empty
// one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the parent folders and replaces what was there. A failed ASSERT leaves this helper but not
// the test that called it, and it needs the void return type.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The working file a previous run left in page storage.
void storeWorkingFile(const coretest::TempHome& home, const QString& path)
{
    const Json entry = { { "fullPath", path.toStdString() }, { "isDirectory", false } };
    // The editor's state goes in as text: its JSON is dumped to a string, and that string is the
    // value under "editor" in the outer JSON, rather than a nested object.
    const Json editor = { { "state", { { "workingFile", entry } } }, { "version", 0 } };
    writeFile(home.appData() + "/page-storage.json",
        QByteArray::fromStdString(Json { { "items", { { "editor", editor.dump() } } } }.dump()));
}

// The editor pane's hand-over, with the working-state step run at once.
void handOver(StartRun& s, Editor& editor)
{
    // Must be set before appReady() for the step to use it. Even at zero the step comes by a
    // timer, so callers have to wait for opened or shown.
    s.started->app->workingStateDelayMs = 0;
    s.started->app->appReady(editor);
}

} // namespace

// Follows a whole first run with nothing stored: folders made, settings written with their
// defaults, then an empty editor given one page and the drafts folder put on show.
TEST(AppStartTest, FirstStartMakesTheDefaultWorkspaceAndShowsDrafts)
{
    coretest::TempHome home;
    coretest::TestHost host;
    FakeWorkspace workspace(host);
    StartRun s = start(host, workspace);
    // Nothing waits here, so start() has to bring the run to its end before it returns.
    ASSERT_TRUE(s.ended);
    ASSERT_TRUE(s.outcome.ok()) << s.outcome.errorText();
    App& app = *s.started->app;
    EXPECT_EQ(App::instance(), &app);
    EXPECT_EQ(app.productName, "Brivo");
    EXPECT_EQ(app.productId, "BRIVO.V1");
    EXPECT_EQ(app.version, "0.2.3");
    EXPECT_EQ(s.started->stores->appState.platform(), "linux");

    const QString ws = home.documents() + "/Brivo";
    for (const char* sub : { "", "/Drafts", "/.brivo", "/.trash" })
        EXPECT_TRUE(QFileInfo(ws + sub).isDir()) << sub;
    // Settings are written in the background, so the file is read once the storage is idle;
    // sooner, it might not be there yet.
    ASSERT_TRUE(coretest::waitFor([&]() -> bool { return s.started->stores->appDataStorage.isIdle(); }));
    // Compared as exact text, so the order of the fields and their defaults matter: a new setting
    // changes this string.
    const std::string expected = R"({"state":{"workspaceDir":")" + ws.toStdString()
        + R"(","darkMode":false,"showGrid":false,"snapToGrid":false,"snapToObjects":false,"showSidebar":true,)"
          R"("exportImageOptions":{"scale":1,"dark":false,"fillBackground":true,"format":"image/png","margin":4}},)"
          R"("version":0})";
    EXPECT_EQ(readFile(home.appData() + "/settings.json").toStdString(), expected);
    EXPECT_EQ(app.getDraftsDir(), ws.toStdString() + "/Drafts");
    EXPECT_EQ(app.getRecentsPath(), ws.toStdString() + "/.brivo/recents.json");
    EXPECT_EQ(app.getFavoritesFolder()["tag"], "favorites");
    EXPECT_EQ(s.started->stores->formattedKeys.label("view:zoom-in"), "Ctrl++");
    EXPECT_EQ(s.started->stores->menus.menus().size(), 5u);

    // The menu refresh before the editor exists logs and changes nothing.
    {
        coretest::LogCapture log;
        app.updateMenu();
        EXPECT_TRUE(log.contains("Failed to update UI state: "));
    }

    Editor editor;
    app.workingStateDelayMs = 0;
    bool ready = false;
    app.appReady(editor, [&](Outcome) { ready = true; });
    ASSERT_TRUE(coretest::waitFor([&] { return ready && !workspace.shown.empty(); }));
    EXPECT_TRUE(s.started->stores->appState.appReady());
    EXPECT_EQ(editor.getGridSize(), (Point { 10, 10 }));
    ASSERT_EQ(editor.getPages().size(), 1u);
    EXPECT_EQ(editor.getPages()[0]->name, "Page 1");
    EXPECT_EQ(workspace.shown[0]["fullPath"], ws.toStdString() + "/Drafts");
    EXPECT_EQ(workspace.shown[0]["tag"], "drafts");
    EXPECT_TRUE(workspace.opened.empty());
}

TEST(AppStartTest, StoredSettingsAreReadBeforeTheWorkspaceStep)
{
    coretest::TempHome home;
    coretest::TestHost host;
    const QString ws = home.path() + "/Elsewhere/Mine";
    // The workspace holds .brivo but no Drafts; the start must add the folder that is lacking and
    // keep this place.
    QDir().mkpath(ws + "/.brivo");
    const QByteArray stored
        = R"({"state":{"workspaceDir":")" + ws.toUtf8() + R"(","darkMode":true},"version":0})";
    writeFile(home.appData() + "/settings.json", stored);
    FakeWorkspace workspace(host);
    StartRun s = start(host, workspace);
    ASSERT_TRUE(s.outcome.ok()) << s.outcome.errorText();
    EXPECT_TRUE(QFileInfo(ws + "/Drafts").isDir());
    EXPECT_EQ(s.started->app->getWorkspaceDir(), ws.toStdString());
    EXPECT_TRUE(s.started->stores->settings.darkMode());
    // The stored text names just two settings. Writing the settings back would add defaults for
    // the rest, such as showGrid, and the bytes would differ.
    EXPECT_EQ(readFile(home.appData() + "/settings.json"), stored) << "nothing was written over it";
}

TEST(AppStartTest, UnusableStoredWorkspacesFallBackToTheDefault)
{
    // These are raw JSON values, quotes included, so that 42 can be a value of the wrong type.
    // FILE is a marker, replaced below by the path of an ordinary file.
    const char* stored[]
        = { "\"relative/path\"", "\"\"", "\"/\"", "\"/etc\"", "\"/usr/share\"", "42", "\"FILE\"" };
    for (const char* value : stored) {
        // A fresh home per value keeps what one start writes from reaching the next.
        coretest::TempHome home;
        coretest::TestHost host;
        writeFile(home.path() + "/afile", "x");
        QByteArray text = QByteArray(R"({"state":{"workspaceDir":)") + value + "}}";
        text.replace("FILE", (home.path() + "/afile").toUtf8());
        writeFile(home.appData() + "/settings.json", text);
        FakeWorkspace workspace(host);
        coretest::LogCapture log;
        StartRun s = start(host, workspace);
        ASSERT_TRUE(s.outcome.ok()) << value;
        EXPECT_EQ(s.started->app->getWorkspaceDir(), (home.documents() + "/Brivo").toStdString()) << value;
        if (std::string(value) != "\"\"") {
            EXPECT_TRUE(log.contains("using the default workspace")) << value;
        }
    }
}

// A stored path is judged by where it leads: ".." past the top and links into system folders.
TEST(AppStartTest, StoredWorkspacesThatLeadIntoSystemFoldersFallBackToTheDefault)
{
    coretest::TempHome home;
    const QString brivo = home.documents() + "/Brivo";
    // The folder must exist for the paths with ".." to resolve through it.
    QDir().mkpath(brivo);
    // Each slash in a clean absolute path is one level: /a/b/Brivo has three, so three steps up
    // reach the root. The extra step in depth + 1 stays at the root, and the path still leads to
    // /var/tmp/x.
    const int depth = int(QDir::cleanPath(brivo).count('/'));
    auto up = [&](int times) {
        QString path = brivo;
        for (int i = 0; i < times; ++i)
            path += "/..";
        return path;
    };
    ASSERT_TRUE(QFile::link("/etc", home.path() + "/settings-link"));
    ASSERT_TRUE(QFile::link("/var/tmp", home.path() + "/scratch"));
    // None of these starts with the system folder it leads to; they get there through ".." or a
    // link. The last part of a path, such as x, need not exist, so the check has to resolve the
    // part that does.
    const QString stored[] = {
        up(depth + 1) + "/var/tmp/x",
        up(depth) + "/var/tmp/x",
        up(6) + "/etc",
        home.path() + "/settings-link",
        home.path() + "/settings-link/brivo",
        home.path() + "/scratch/x",
    };
    for (const QString& ws : stored) {
        coretest::TestHost host;
        // The passes share one home, so the settings are written anew each time and an earlier
        // fallback does not carry over.
        writeFile(home.appData() + "/settings.json",
            R"({"state":{"workspaceDir":")" + ws.toUtf8() + R"("},"version":0})");
        FakeWorkspace workspace(host);
        coretest::LogCapture log;
        StartRun s = start(host, workspace);
        ASSERT_TRUE(s.outcome.ok()) << ws.toStdString();
        EXPECT_EQ(s.started->app->getWorkspaceDir(), brivo.toStdString()) << ws.toStdString();
        EXPECT_TRUE(log.contains("using the default workspace")) << ws.toStdString();
        EXPECT_FALSE(QFileInfo::exists("/var/tmp/x")) << ws.toStdString();
    }
}

TEST(AppStartTest, WorkingFileReopensOnlyInsideTheWorkspace)
{
    struct Case {
        const char* path; // relative to the workspace, or absolute when it starts with "/"
        bool create;
        bool opens;
    };
    // The third case starts with the workspace path as text but leaves it through "..", so
    // comparing the beginning alone would accept it.
    const Case cases[] = {
        { "/Drafts/a.brivo", true, true },
        { "/Drafts/gone.brivo", false, false },
        { "/../outside.brivo", true, false },
        { "OUTSIDE", true, false },
    };
    for (const Case& c : cases) {
        coretest::TempHome home;
        coretest::TestHost host;
        const QString ws = home.documents() + "/Brivo";
        // OUTSIDE is a marker for a file in the home folder; the other paths are appended to the
        // workspace, so /Drafts/a.brivo becomes Brivo/Drafts/a.brivo under the documents folder.
        QString path = std::string(c.path) == "OUTSIDE" ? home.path() + "/secret.brivo" : ws + c.path;
        if (c.create)
            writeFile(path, "{}");
        storeWorkingFile(home, path);
        FakeWorkspace workspace(host);
        StartRun s = start(host, workspace);
        ASSERT_TRUE(s.outcome.ok());
        Editor editor;
        handOver(s, editor);
        ASSERT_TRUE(coretest::waitFor([&] { return !workspace.opened.empty() || !workspace.shown.empty(); }))
            << c.path;
        EXPECT_EQ(workspace.opened.size(), c.opens ? 1u : 0u) << c.path;
        // gone.brivo counts as prepared although it does not open: reading ahead goes by where the
        // path lies, opening by whether the file is there.
        EXPECT_EQ(workspace.prepared.size(), std::string(c.path).starts_with("/Drafts") ? 1u : 0u)
            << c.path << ": only a file of the workspace is read ahead";
        EXPECT_EQ(workspace.shown.size(), c.opens ? 0u : 1u) << c.path;
    }
}

TEST(AppStartTest, AKeyBeforeTheHandOverWaitsAndWhatItOpensStaysShown)
{
    coretest::TempHome home;
    coretest::TestHost host;
    FakeWorkspace workspace(host);
    StartRun s = start(host, workspace);
    ASSERT_TRUE(s.outcome.ok()) << s.outcome.errorText();
    App& app = *s.started->app;
    const std::string made = app.getDraftsDir() + "/made.brivo";
    int news = 0;
    // A second registration of an id is refused, so this works because nothing has registered
    // file:new by now.
    app.commands.registerSync("file:new", "New", {}, [&](const Json&) -> Json {
        ++news;
        s.started->stores->editor.setWorkingFile(
            { { "fullPath", made }, { "isDirectory", false } }, std::make_shared<Doc>());
        return nullptr;
    });

    // Ctrl+N as soon as the workspace folder exists, before the editor is there.
    EXPECT_TRUE(app.keymaps->handleKey("ctrl-n"));
    EXPECT_EQ(news, 0) << "nothing runs on a screen still being built";

    Editor editor;
    app.workingStateDelayMs = 0;
    app.appReady(editor);
    // There is no wait before this check: the held command runs inside appReady(), ahead of the
    // delayed step.
    EXPECT_EQ(news, 1);
    // Timers of one interval fire in the order they were set: this one ends after the
    // delayed start-up step.
    bool passed = false;
    QTimer::singleShot(0, [&] { passed = true; });
    ASSERT_TRUE(coretest::waitFor([&] { return passed; }));
    EXPECT_TRUE(workspace.shown.empty()) << "the folder view does not replace the new document";
    EXPECT_EQ(s.started->stores->editor.workingFilePath(), made);
}

TEST(AppStartTest, AWorkingFileTheHostRefusesIsClosedAndItsOpenSaysWhy)
{
    coretest::TempHome home;
    coretest::TestHost host;
    const QString ws = home.documents() + "/Brivo";
    // A link in the workspace to a file outside every folder the program may use.
    writeFile(home.path() + "/secret.brivo", "{}");
    QDir().mkpath(ws + "/Drafts");
    const QString link = ws + "/Drafts/a very long name of a document that goes on and on.brivo";
    // The link's own path lies inside the workspace, so the check of the path lets it through and
    // the open is tried; the host refuses it for where it leads.
    ASSERT_TRUE(QFile::link(home.path() + "/secret.brivo", link));
    storeWorkingFile(home, link);
    FakeWorkspace workspace(host);
    StartRun s = start(host, workspace);
    ASSERT_TRUE(s.outcome.ok());
    Editor editor;
    handOver(s, editor);
    // Both must happen here: the open is tried and fails, and the drafts folder is shown in its
    // place.
    ASSERT_TRUE(coretest::waitFor([&] { return !workspace.opened.empty() && !workspace.shown.empty(); }));
    EXPECT_EQ(workspace.opened, std::vector<std::string>({ link.toStdString() }));
    EXPECT_EQ(workspace.shown[0]["tag"], "drafts");
    EXPECT_TRUE(s.started->stores->editor.workingFile().is_null());
}

namespace {

// Waits for a message box to appear and gives back null if none does in time, so callers check
// before use.
QMessageBox* visibleMessageBox()
{
    QMessageBox* found = nullptr;
    coretest::waitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                found = box;
        return found != nullptr;
    });
    return found;
}

// Compares the whole text and returns null when no button has it, so a changed label shows up at
// the caller's null check.
QAbstractButton* buttonWithText(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* button : box->buttons())
        if (button->text() == text)
            return button;
    return nullptr;
}

} // namespace

TEST(AppStartTest, AStoredWorkspaceThatIsGoneIsMadeAgainOnlyWhenTheUserAgrees)
{
    struct Case {
        const char* name;
        bool folderExists; // an empty mount point rather than a missing folder
        bool agree;
    };
    const Case cases[] = {
        { "missing, declined", false, false },
        { "empty mount point, declined", true, false },
        { "missing, agreed", false, true },
    };
    for (const Case& c : cases) {
        coretest::TempHome home;
        coretest::TestHost host;
        host.window.show();
        const QString ws = home.path() + "/media/usb/Brivo";
        if (c.folderExists)
            QDir().mkpath(ws);
        writeFile(home.appData() + "/settings.json",
            R"({"state":{"workspaceDir":")" + ws.toUtf8() + R"("},"version":0})");
        FakeWorkspace workspace(host);
        coretest::LogCapture log;
        // Declared before startApp() because the callback fills it in later, once the question has
        // been answered with a click.
        StartRun s;
        StartOptions options;
        options.steps = workspace.steps();
        options.checkForUpdates = false;
        s.started = startApp(host.bridge, &host.window, options, [&s](Outcome o) {
            s.outcome = o;
            s.ended = true;
        });
        QMessageBox* box = visibleMessageBox();
        ASSERT_NE(box, nullptr) << c.name;
        EXPECT_TRUE(box->text().contains(ws)) << box->text().toStdString();
        ASSERT_NE(buttonWithText(box, c.agree ? "Make New Workspace" : "Not Now"), nullptr);
        buttonWithText(box, c.agree ? "Make New Workspace" : "Not Now")->click();
        ASSERT_TRUE(coretest::waitFor([&] { return s.ended; })) << c.name;
        EXPECT_TRUE(s.outcome.ok()) << c.name;
        EXPECT_EQ(QFileInfo(ws + "/Drafts").isDir(), c.agree) << c.name;
        // Declining must leave the disk as it was: a missing folder stays missing, and an empty
        // mount point is kept but gets no Drafts.
        EXPECT_EQ(QFileInfo(ws).exists(), c.agree || c.folderExists) << c.name;
        // The stored path is kept even when the user declines, unlike the unusable paths above,
        // which give way to the default.
        EXPECT_EQ(s.started->app->getWorkspaceDir(), ws.toStdString()) << c.name;
        EXPECT_TRUE(log.contains(ws.toStdString())) << c.name;
    }
}

TEST(AppStartTest, ACloseRequestSavesFirstAndAFailedSaveKeepsTheWindow)
{
    coretest::TempHome home;
    coretest::TestHost host;
    FakeWorkspace workspace(host);
    host.window.resize(400, 300);
    host.window.show();
    StartRun s = start(host, workspace, &host.window);
    ASSERT_TRUE(s.outcome.ok()) << s.outcome.errorText();
    EXPECT_EQ(host.window.contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_FALSE(host.window.acceptDrops());

    workspace.saveFails = true;
    {
        coretest::LogCapture log;
        host.window.close();
        ASSERT_TRUE(coretest::waitFor([&] { return workspace.saves == 1; }));
        // The condition is never true, so this just lets time pass; a close that came late would
        // show up in the next line.
        coretest::waitFor([] { return false; }, 100);
        EXPECT_TRUE(host.window.isVisible());
        EXPECT_TRUE(log.contains("disk full"));
    }
    workspace.saveFails = false;
    // A failed save must not block later attempts: this close saves again, and the window goes
    // once that works.
    host.window.close();
    ASSERT_TRUE(coretest::waitFor([&] { return !host.window.isVisible(); }));
    EXPECT_EQ(workspace.saves, 2);
}

TEST(AppStartTest, PlatformNamesAndExternalLinks)
{
    // The first three results are the platform names that the keymap tests build AppKeymapManager
    // with; a system not known here gives "unknown".
    EXPECT_EQ(App::platformName("macos"), "darwin");
    EXPECT_EQ(App::platformName("windows"), "win32");
    EXPECT_EQ(App::platformName("linux"), "linux");
    EXPECT_EQ(App::platformName("freebsd"), "unknown");
    for (const char* good :
        { "https://example.org/about", "http://example.org", "mailto:hi@example.org", "tel:+123" })
        EXPECT_TRUE(isAllowedExternalLink(good)) << good;
    // Refused are other schemes, a bare path, an empty link, and an https link that names no host.
    for (const char* bad : { "file:///etc/passwd", "/usr/bin/sh", "javascript:alert(1)", "ftp://x.org",
             "https://", "smb://host/share", "" })
        EXPECT_FALSE(isAllowedExternalLink(bad)) << bad;
}
