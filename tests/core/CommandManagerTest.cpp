/*
 * Checks how commands are registered, how their arguments are matched against a declared shape,
 * and what callers and event listeners see when one runs. A call passes from lookup to the
 * "before" event, then validation, the handler and the "done" event; a failure ends it at that
 * point with an error for the caller. run() turns the callback answer into a return value, and
 * Events writes the order of events down as text. The last test covers Emitter by itself.
 */
#include "app/core/CommandManager.h"

#include "LogCapture.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>

using namespace brivo::app;
using coretest::LogCapture;

namespace {

// For commands that answer before execute() returns. The callback writes to a local variable, so a
// later answer would reach one that is gone. A missing answer is reported as a test failure and a
// rejected outcome.
Outcome run(CommandManager& commands, const std::string& id, const Json& args = Json::object())
{
    std::optional<Outcome> result;
    commands.execute(id, args, [&](Outcome outcome) { result = std::move(outcome); });
    EXPECT_TRUE(result.has_value()) << id;
    return result.value_or(Outcome::reject("no answer"));
}

// The order of the fields matters: faults are listed in it and the handler's arguments are written
// in it. dark is optional without a default, so it is left out when not given, while the others
// get their default.
ArgShape imageShape()
{
    return {
        { "shapeIdArray", ArgRule::textList(Json::array()) },
        { "format",
            ArgRule::oneOf({ "image/png", "image/jpeg", "image/webp", "image/svg+xml" }, "image/png") },
        { "scale", ArgRule::number(1) },
        { "dark", ArgRule::optionalBoolean() },
        { "fillBackground", ArgRule::boolean(true) },
        { "margin", ArgRule::number(4) },
    };
}

// The listeners keep `this`, so the object must stay in place and outlive the last command run.
// When it is made after the registrations, it records no "reg" entries.
struct Events {
    std::vector<std::string> seen;
    explicit Events(CommandManager& commands)
    {
        commands.onCommandRegistered.addListener(
            [this](const std::string& id) { seen.push_back("reg " + id); });
        commands.onBeforeExecuteCommand.addListener(
            [this](const std::string& id) { seen.push_back("before " + id); });
        commands.onCommandExecuted.addListener(
            [this](const std::string& id) { seen.push_back("done " + id); });
    }
};

} // namespace

TEST(CommandManagerTest, RegistrationKeepsTheFirstEntryAndRefusesEmptyOnes)
{
    CommandManager commands;
    Events events(commands);
    LogCapture log;
    commands.registerSync("edit:undo", "Undo", {}, [](const Json&) { return Json("first"); });
    commands.registerSync("edit:undo", "Again", {}, [](const Json&) { return Json("second"); });
    commands.registerSync("", "Nothing", {}, [](const Json&) { return Json(); });
    // An empty handler is refused with the same message as an empty id, which is why that line
    // appears twice in the log.
    commands.registerCommand("edit:none", "No handler", {}, {});

    EXPECT_EQ(commands.ids(), std::vector<std::string> { "edit:undo" });
    EXPECT_EQ(events.seen, std::vector<std::string> { "reg edit:undo" });
    EXPECT_EQ(log.lines,
        (std::vector<std::string> { "Attempting to register an already-registered command: edit:undo",
            "Attempting to register a command with a missing id, or command function.",
            "Attempting to register a command with a missing id, or command function." }));
    EXPECT_EQ(run(commands, "edit:undo").get(), "first");
    EXPECT_EQ(commands.entry("edit:undo")->description, "Undo");
}

TEST(CommandManagerTest, UnknownCommandFailsWithoutEvents)
{
    CommandManager commands;
    Events events(commands);
    // The lookup fails ahead of the "before" event, unlike a fault in the arguments, which is
    // found after it.
    Outcome outcome = run(commands, "view:nothing");
    EXPECT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.errorText(), "Command not found: view:nothing");
    EXPECT_TRUE(events.seen.empty());
}

TEST(CommandManagerTest, ValidationCollectsEveryFaultWithItsPath)
{
    CommandManager commands;
    int ran = 0;
    auto count = [&](const Json&) { return ++ran, Json(); };
    commands.registerSync(
        "file:rename", "Rename", { { "filePath", ArgRule::text() }, { "newName", ArgRule::text() } }, count);
    commands.registerSync("file:delete", "Delete", { { "filePaths", ArgRule::textList() } }, count);
    commands.registerSync("view:file-sort", "Sort",
        { { "sortBy",
            ArgRule::object({ { "field", ArgRule::oneOf({ "name", "mtime" }) },
                { "direction", ArgRule::oneOf({ "asc", "desc" }) } }) } },
        count);
    commands.registerSync("edit:duplicate", "Duplicate",
        { { "parentId", ArgRule::optionalText() }, { "dx", ArgRule::optionalNumber() } }, count);
    commands.registerSync("edit:copy-image-to-clipboard", "Copy", imageShape(), count);
    Events events(commands);

    const std::string prefix = "Invalid arguments for command: ";
    struct Case {
        std::string id;
        Json args;
        std::string faults;
    };
    // Paths join names and zero-based list positions with dots: the 3 in { "a", 3, "c" } is
    // filePaths.1. A value of the wrong kind, such as an array for sortBy, gives one fault and
    // none for its fields. "Name" fails because case counts, and the missing direction is reported
    // beside it. Null is not the same as leaving an optional field out. Arguments that are not an
    // object are reported as root.
    const Case cases[] = {
        { "file:rename", Json::object(),
            "Field \"filePath\": Invalid input, Field \"newName\": Invalid input" },
        { "file:delete", { { "filePaths", { "a", 3, "c" } } }, "Field \"filePaths.1\": Invalid input" },
        { "view:file-sort", { { "sortBy", { { "field", "size" }, { "direction", "asc" } } } },
            "Field \"sortBy.field\": Invalid input" },
        { "view:file-sort", { { "sortBy", { { "field", "Name" } } } },
            "Field \"sortBy.field\": Invalid input, Field \"sortBy.direction\": Invalid input" },
        { "view:file-sort", { { "sortBy", Json::array() } }, "Field \"sortBy\": Invalid input" },
        { "edit:duplicate", { { "parentId", nullptr } }, "Field \"parentId\": Invalid input" },
        { "edit:duplicate", { { "dx", "3" } }, "Field \"dx\": Invalid input" },
        { "edit:duplicate", { { "dx", std::numeric_limits<double>::infinity() } },
            "Field \"dx\": Invalid input" },
        { "edit:duplicate", nullptr, "Field \"root\": Invalid input" },
        { "edit:duplicate", Json::array(), "Field \"root\": Invalid input" },
        { "edit:duplicate", "text", "Field \"root\": Invalid input" },
        { "edit:copy-image-to-clipboard",
            { { "format", "image/gif" }, { "dark", 1 }, { "fillBackground", "true" } },
            "Field \"format\": Invalid input, Field \"dark\": Invalid input, "
            "Field \"fillBackground\": Invalid input" },
    };
    for (const Case& c : cases) {
        events.seen.clear();
        Outcome outcome = run(commands, c.id, c.args);
        EXPECT_EQ(outcome.errorText(), prefix + "\"" + c.id + "\" - " + c.faults) << c.args.dump();
        // The "before" event has gone out by the time the arguments are refused, and no "done"
        // follows.
        EXPECT_EQ(events.seen, std::vector<std::string> { "before " + c.id });
    }
    // One counter serves the handlers of all five commands, so zero shows that none was reached.
    EXPECT_EQ(ran, 0);
}

TEST(CommandManagerTest, HandlerGetsDefaultsAndOnlyKnownKeys)
{
    CommandManager commands;
    Json received;
    commands.registerSync("edit:copy-image-to-clipboard", "Copy", imageShape(), [&](const Json& args) {
        received = args;
        return Json();
    });
    commands.registerSync("view:file-sort", "Sort",
        { { "sortBy",
            ArgRule::object({ { "field", ArgRule::oneOf({ "name", "mtime" }) },
                { "direction", ArgRule::oneOf({ "asc", "desc" }) } }) } },
        [&](const Json& args) { return received = args, Json(); });

    ASSERT_TRUE(run(commands, "edit:copy-image-to-clipboard").ok());
    EXPECT_EQ(received.dump(),
        R"({"shapeIdArray":[],"format":"image/png","scale":1,"fillBackground":true,"margin":4})");
    // extra is unknown to the shape and is dropped; dark and scale arrive in the order of the
    // shape, not of the call.
    ASSERT_TRUE(
        run(commands, "edit:copy-image-to-clipboard", { { "extra", 1 }, { "dark", true }, { "scale", 2 } })
            .ok());
    EXPECT_EQ(received.dump(),
        R"({"shapeIdArray":[],"format":"image/png","scale":2,"dark":true,"fillBackground":true,"margin":4})");
    // The same holds inside a nested object: size is dropped, and field comes first although
    // direction was given first.
    ASSERT_TRUE(run(commands, "view:file-sort",
        { { "sortBy", { { "direction", "desc" }, { "field", "mtime" }, { "size", 3 } } } })
                    .ok());
    EXPECT_EQ(received.dump(), R"({"sortBy":{"field":"mtime","direction":"desc"}})");
}

TEST(CommandManagerTest, HandlerFailureReachesTheCallerWithoutExecutedEvent)
{
    CommandManager commands;
    // The exception does not leave execute(); its text becomes the error of the outcome.
    commands.registerSync(
        "shape:move", "Move", {}, [](const Json&) -> Json { throw std::runtime_error("No page found"); });
    Done later;
    commands.registerCommand("file:save", "Save", {}, [&](const Json&, Done done) { later = done; });
    Events events(commands);

    EXPECT_EQ(run(commands, "shape:move").errorText(), "No page found");
    EXPECT_EQ(events.seen, std::vector<std::string> { "before shape:move" });

    // An asynchronous handler finishes later; its event comes with its end, once.
    events.seen.clear();
    std::optional<Outcome> saved;
    commands.execute("file:save", Json::object(), [&](Outcome o) { saved = o; });
    EXPECT_FALSE(saved);
    later(Outcome::resolve(true));
    // A second answer is ignored: the result stays true and one "done" is seen.
    later(Outcome::resolve(false));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->get(), true);
    EXPECT_EQ(events.seen, (std::vector<std::string> { "before file:save", "done file:save" }));
}

TEST(CommandManagerTest, NestedCommandsEmitInsideTheOuterOne)
{
    CommandManager commands;
    commands.registerSync(
        "shape:move", "Move", { { "dy", ArgRule::number(0) } }, [](const Json& a) { return a["dy"]; });
    commands.registerCommand("shape:move-up", "Move up", {}, [&](const Json&, Done done) {
        // The outer command hands its own callback on, so it ends when the inner one does and
        // takes over its result, -10.
        commands.execute("shape:move", { { "dy", -10 } }, done);
    });
    Events events(commands);
    EXPECT_EQ(run(commands, "shape:move-up").get(), -10);
    // The inner "done" goes out before the inner command answers, and that answer is what ends the
    // outer command.
    EXPECT_EQ(events.seen,
        (std::vector<std::string> {
            "before shape:move-up", "before shape:move", "done shape:move", "done shape:move-up" }));
}

TEST(CommandManagerTest, PrintListsCommandsAndOneSchema)
{
    CommandManager commands;
    commands.registerSync("edit:undo", "Undo", {}, [](const Json&) { return Json(); });
    commands.registerSync("file:delete", "Delete files", { { "filePaths", ArgRule::textList() } },
        [](const Json&) { return Json(); });
    LogCapture log;
    commands.print();
    commands.print("file:delete");
    commands.print("nope");
    // print() logs a heading and one line per command, which makes three; the schema counts as one
    // entry despite its line breaks, and the unknown name gives the fifth.
    ASSERT_EQ(log.lines.size(), 5u);
    EXPECT_EQ(log.lines[0], "2 commands registered:");
    EXPECT_EQ(log.lines[1], "- edit:undo \u2015 Undo");
    EXPECT_EQ(log.lines[2], "- file:delete \u2015 Delete files");
    // rfind with position 0 looks at the start alone, so this asks whether the text begins this
    // way and leaves the rest of the schema open.
    EXPECT_EQ(log.lines[3].rfind(
                  "- id: file:delete\n- description: Delete files\n- parameters schema: {\n  \"type\"", 0),
        0u)
        << log.lines[3];
    EXPECT_NE(log.lines[3].find("\"required\""), std::string::npos);
    EXPECT_EQ(log.lines[4], "Command not found: nope");
}

TEST(EmitterTest, OnceListenersPipeAndThrowingListener)
{
    Emitter<int> source;
    Emitter<int> target;
    std::vector<std::string> calls;
    auto record = [&](const std::string& name) {
        return [&calls, name](const int& v) { calls.push_back(name + std::to_string(v)); };
    };
    source.emit(0); // nothing listens
    auto listener = Emitter<int>::makeListener(record("twice"));
    source.addListener(listener);
    source.addListener(listener);
    source.addOnceListener(record("once"));
    source.pipe(target);
    target.addListener(record("piped"));
    source.emit(1);
    source.emit(2);
    // Once listeners run after the ordinary ones: once1 follows piped1 although it was added
    // before the pipe. At the second event it is gone, while the listener added twice is again
    // called twice.
    EXPECT_EQ(calls,
        (std::vector<std::string> { "twice1", "twice1", "piped1", "once1", "twice2", "twice2", "piped2" }));

    Emitter<int> failing;
    calls.clear();
    failing.addListener([](const int&) { throw std::runtime_error("stop"); });
    failing.addListener(record("after"));
    // The exception passes out through emit(), and the listener added after the failing one is not
    // called.
    EXPECT_THROW(failing.emit(3), std::runtime_error);
    EXPECT_TRUE(calls.empty());
}
