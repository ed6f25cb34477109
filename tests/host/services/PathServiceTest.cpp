/*
 * Checks path commands against tables of inputs and expected answers. The first test covers
 * operations on the text of a path, so its example files need not exist; the second maps numbered
 * folders to places under a temporary home. Both send their commands through the shared call
 * helper, which waits for the asynchronous answer.
 */
#include "host/services/PathService.h"

#include "ServiceTestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace brivo::host;

namespace {

TEST(PathService, TextOperations)
{
    test::ensureApp();
    PathService service;
    // Some rows fix less obvious rules. In resolve, the absolute part "/c" discards "/a" and "b"
    // before it, giving "/c/d". Normalizing "../x/.." keeps the leading ".." because there is
    // nothing to cancel it against. For extname, "name." has an empty extension, whereas "README"
    // and ".brivo" have none and must fail.
    struct Case {
        std::string command;
        Json args;
        Json expected; // a string, or null when the command must fail
    } cases[] = {
        { "join", { { "paths", { "/home/u/Documents", "Brivo" } } }, "/home/u/Documents/Brivo" },
        { "join", { { "paths", { "/ws/", "Drafts", "a.brivo" } } }, "/ws/Drafts/a.brivo" },
        { "join", { { "paths", { "/ws", ".brivo", "recents.json" } } }, "/ws/.brivo/recents.json" },
        { "join", { { "paths", { "/ws", "./x/../y" } } }, "/ws/y" },
        { "join", { { "paths", { "a", "", "b" } } }, "a/b" },
        { "dirname", { { "path", "/ws/Drafts/a.brivo" } }, "/ws/Drafts" },
        { "dirname", { { "path", "/ws" } }, "/" },
        { "dirname", { { "path", "/" } }, nullptr },
        { "basename", { { "path", "/ws/Drafts/a.brivo" } }, "a.brivo" },
        { "basename", { { "path", "/ws/Drafts/" } }, "Drafts" },
        { "basename", { { "path", "/ws/a.brivo" }, { "ext", ".brivo" } }, "a" },
        { "basename", { { "path", "/" } }, nullptr },
        { "extname", { { "path", "/ws/a.brivo" } }, "brivo" },
        { "extname", { { "path", "/ws/archive.tar.gz" } }, "gz" },
        { "extname", { { "path", "/ws/.brivo" } }, nullptr },
        { "extname", { { "path", "/ws/README" } }, nullptr },
        { "extname", { { "path", "/ws/name." } }, "" },
        { "normalize", { { "path", "/a/./b/../c//d/" } }, "/a/c/d" },
        { "normalize", { { "path", "../x/.." } }, ".." },
        { "resolve", { { "paths", { "/a", "b", "/c", "d" } } }, "/c/d" },
        { "dirname", Json::object(), nullptr },
        { "join", { { "paths", "not a list" } }, nullptr },
    };
    for (const Case& c : cases) {
        test::Answer answer = test::call(service, c.command, c.args);
        ASSERT_TRUE(answer.arrived);
        EXPECT_FALSE(answer.synchronous);
        // A null expectation means failure, so an empty string stays available as a real result,
        // as in the "name." row. A failing command must also supply some error text.
        if (c.expected.is_null()) {
            EXPECT_FALSE(answer.reply.ok)
                << c.command << " " << c.args.dump() << " gave " << answer.reply.value;
            EXPECT_FALSE(answer.reply.errorText().empty());
        } else {
            EXPECT_TRUE(answer.reply.ok)
                << c.command << " " << c.args.dump() << ": " << answer.reply.errorText();
            EXPECT_EQ(answer.reply.value, c.expected) << c.command << " " << c.args.dump();
        }
    }
    EXPECT_EQ(test::call(service, "is_absolute", { { "path", "/a" } }).reply.value, true);
    EXPECT_EQ(test::call(service, "is_absolute", { { "path", "a/b" } }).reply.value, false);
    // No part is absolute, so the result is anchored at the current folder of the process.
    EXPECT_EQ(test::call(service, "resolve", { { "paths", { "x" } } }).reply.value,
        QDir::currentPath().toStdString() + "/x");
}

TEST(PathService, KnownFolders)
{
    // Has to exist before the table, whose expected paths are built from it. It also creates the
    // application, so ensureApp is not called here.
    test::TempHome home;
    PathService service;
    struct Case {
        // The folder is requested by number; 14, for example, gives the application data folder,
        // the same number the file service takes as baseDir.
        int directory;
        QString expected;
    } cases[] = {
        { 6, home.documents() },
        { 7, home.downloads() },
        { 14, home.appData() },
        { 13, home.path() + "/.config/app.brivo" },
        { 16, home.path() + "/.cache/app.brivo" },
        { 17, home.path() + "/.local/share/app.brivo/logs" },
        { 21, home.path() },
    };
    for (const Case& c : cases) {
        test::Answer answer = test::call(service, "resolve_directory", { { "directory", c.directory } });
        ASSERT_TRUE(answer.reply.ok) << c.directory << ": " << answer.reply.errorText();
        EXPECT_EQ(answer.reply.value, c.expected.toStdString()) << c.directory;
    }
    // An optional path is appended to the folder found.
    EXPECT_EQ(test::call(service, "resolve_directory", { { "directory", 14 }, { "path", "settings.json" } })
                  .reply.value,
        (home.appData() + "/settings.json").toStdString());
    // Neither an unknown number nor a missing one falls back to a default folder.
    EXPECT_FALSE(test::call(service, "resolve_directory", { { "directory", 99 } }).reply.ok);
    EXPECT_FALSE(test::call(service, "resolve_directory", Json::object()).reply.ok);
}

} // namespace
