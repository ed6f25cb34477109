/*
 * Checks which paths the file-system scope admits. A path is first resolved, with dots and links
 * worked out, and the result is then matched against the application's folders, the workspace, the
 * downloads folder and whatever was allowed by hand. The tests take resolving alone first, then
 * the default folders, the refusals, a workspace named in the settings file, and explicit
 * permissions. Many paths do not exist on purpose, since new files must be judged before they are
 * created.
 */
#include "host/services/FsScope.h"

#include "ServiceTestSupport.h"

#include <QDir>
#include <QFile>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace brivo::host;

namespace {

// Writes the settings with the workspace under state.workspaceDir. A second call replaces the
// file, because WriteOnly truncates it. The QFile closes when the function returns, so a scope
// asked afterwards reads the complete text.
void writeSettings(const QString& appData, const std::string& workspace)
{
    QDir().mkpath(appData);
    QFile file(appData + "/settings.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(Json {
        { "state", { { "workspaceDir", workspace }, { "darkMode", false } } },
        { "version", 0 } }.dump()));
}

class FsScopeTest : public ::testing::Test {
protected:
    test::TempHome home;
    // Lies beside Documents in the temporary home, not under it; its initialiser needs home to be
    // constructed first.
    QString outside = home.path() + "/elsewhere";

    void SetUp() override
    {
        QDir().mkpath(home.workspace() + "/Drafts");
        QDir().mkpath(home.downloads());
        QDir().mkpath(outside);
        QFile secret(outside + "/secret.txt");
        ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
        secret.write("secret");
    }
};

TEST_F(FsScopeTest, ResolvesDotsAndLinksBeforeMatching)
{
    fs::create_directory_symlink(outside.toStdString(), (home.workspace() + "/link").toStdString());
    // A link may be created before its target exists. The one after it holds the relative target
    // "Drafts", which counts from the folder containing the link.
    fs::create_symlink((outside + "/not-yet").toStdString(), (home.workspace() + "/dangling").toStdString());
    fs::create_symlink("Drafts", (home.workspace() + "/relative").toStdString());
    // The temporary folder may itself be reached through a link, so the expected paths are built
    // from canonical ones.
    const std::string ws = fs::canonical(home.workspace().toStdString()).string();
    const std::string out = fs::canonical(outside.toStdString()).string();

    // Follow resolves a link in the last position, while Keep leaves it: "/link" stays ws +
    // "/link". Links in earlier positions are followed. In the last case "missing/.." cancels out
    // although the folder does not exist, two more steps up lead from Documents/Brivo to the home
    // folder, and "elsewhere" gives out.
    struct Case {
        QString path;
        FsScope::LastLink last;
        std::string expected;
    } cases[] = {
        { home.workspace() + "/./Drafts/../Drafts/a.brivo", FsScope::LastLink::Follow,
            ws + "/Drafts/a.brivo" },
        { home.workspace() + "/link/secret.txt", FsScope::LastLink::Follow, out + "/secret.txt" },
        { home.workspace() + "/link", FsScope::LastLink::Keep, ws + "/link" },
        { home.workspace() + "/dangling", FsScope::LastLink::Follow, out + "/not-yet" },
        { home.workspace() + "/relative/x", FsScope::LastLink::Follow, ws + "/Drafts/x" },
        { home.workspace() + "/missing/../../../elsewhere", FsScope::LastLink::Follow, out },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FsScope::resolve(c.path.toStdString(), c.last).string(), c.expected)
            << c.path.toStdString();
}

TEST_F(FsScopeTest, AdmitsTheApplicationFoldersWorkspaceAndDownloads)
{
    // A scope with no settings file and no added paths, so what it admits here are the defaults.
    // Neither the files nor the folders above them need to exist, as "/new/deeper/file" shows.
    FsScope scope;
    for (const QString& path : { home.appData() + "/settings.json", home.path() + "/.config/app.brivo/x",
             home.path() + "/.cache/app.brivo/c", home.path() + "/.local/share/app.brivo/logs/today.log",
             home.workspace(), home.workspace() + "/.trash/old.brivo", home.workspace() + "/new/deeper/file",
             home.downloads() + "/Brivo.png" })
        EXPECT_TRUE(scope.isAllowed(path)) << path.toStdString();
}

TEST_F(FsScopeTest, RefusesEscapesAndNamesThePath)
{
    fs::create_directory_symlink(outside.toStdString(), (home.workspace() + "/link").toStdString());
    fs::create_symlink((outside + "/planted").toStdString(), (home.workspace() + "/dangling").toStdString());
    // This neighbour begins with the same letters as the workspace, so a plain prefix comparison
    // would let it in; matching has to respect folder boundaries.
    QDir().mkpath(home.documents() + "/BrivoOther");
    FsScope scope;
    const QString refused[] = {
        home.workspace() + "/../../elsewhere/secret.txt", // ".." escape
        home.workspace() + "/Drafts/../../Other", // ".." into Documents itself
        home.workspace() + "/link/secret.txt", // through a folder link
        home.workspace() + "/dangling", // a link whose target is not there yet
        outside + "/secret.txt", // absolute path elsewhere
        home.documents() + "/BrivoOther/x", // shares the workspace's name as a prefix
        home.documents(),
        home.path() + "/.local/share/other-app/data",
        "/etc/passwd",
    };
    for (const QString& path : refused) {
        EXPECT_FALSE(scope.isAllowed(path)) << path.toStdString();
        // check reports a refusal by throwing, and its message must contain the path as passed in.
        // ADD_FAILURE is reached only if check returned normally.
        try {
            scope.check(path);
            ADD_FAILURE() << "admitted " << path.toStdString();
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(path.toStdString()), std::string::npos) << e.what();
        }
    }
    // The link itself lives in the workspace: removing or renaming it is fine.
    EXPECT_TRUE(scope.isAllowed(home.workspace() + "/link", FsScope::LastLink::Keep));
}

TEST_F(FsScopeTest, FollowsTheWorkspaceNamedInTheSettings)
{
    const QString chosen = home.path() + "/Chosen";
    QDir().mkpath(chosen);
    FsScope scope;
    // The same object refuses now and admits after the settings are written, so the scope has to
    // notice a workspace that changes during its lifetime.
    EXPECT_FALSE(scope.isAllowed(chosen + "/a.brivo"));
    writeSettings(home.appData(), chosen.toStdString());
    EXPECT_TRUE(scope.isAllowed(chosen + "/a.brivo"));
    writeSettings(home.appData(), "relative/path");
    // A new scope carries nothing over from the earlier workspace. The relative workspaceDir must
    // not be taken as a folder under the home directory.
    FsScope fresh;
    EXPECT_FALSE(fresh.isAllowed(home.path() + "/relative/path"));
}

TEST_F(FsScopeTest, AdmitsWhatTheUserPicked)
{
    FsScope scope;
    // Allowing a folder covers everything tried below it, including a file in a subfolder that
    // does not exist yet.
    scope.allowDirectory(outside);
    EXPECT_TRUE(scope.isAllowed(outside + "/secret.txt"));
    EXPECT_TRUE(scope.isAllowed(outside + "/sub/new.brivo"));

    const QString single = home.path() + "/single";
    QDir().mkpath(single);
    // Allowing a file covers that one path; its sibling in the same folder stays refused.
    scope.allowFile(single + "/one.png");
    EXPECT_TRUE(scope.isAllowed(single + "/one.png"));
    EXPECT_FALSE(scope.isAllowed(single + "/two.png"));
}

} // namespace
