/*
 * Checks the program's plain commands by sending them through a real HostBridge with
 * handle_host_command as its handler, so argument errors and unknown names appear as a caller gets
 * them. Font sorting and the log buffer are also tried directly, because an installed font set or
 * earlier log output would make exact results impossible. The developer tools test joins two
 * parts: messages caught by LogBuffer must show up in the window that the command opens.
 */
#include "host/HostCommands.h"

#include "TestEnv.h"
#include "host/DevToolsWindow.h"
#include "host/HostBridge.h"
#include "host/LogBuffer.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace brivo::host;
using brivo::host::hosttest::call;

namespace {

struct HostCommandsTest : ::testing::Test {
    void SetUp() override
    {
        hosttest::ensureApp();
        bridge.setCommandHandler(&handle_host_command);
    }
    HostBridge bridge;
};

} // namespace

TEST_F(HostCommandsTest, GreetAnswersOrNamesTheArgumentFault)
{
    struct Case {
        Json args;
        bool ok;
        std::string text; // whole answer, or the start of the error
    };
    const std::string prefix = "invalid args `name` for command `greet`: ";
    // The same text serves for an object without the key and for arguments that are no object at
    // all.
    const std::string missing = prefix + "command greet missing required key name";
    // An empty name is still a string and is greeted, and extra keys are ignored. Keys match by
    // exact case, so "Name" counts as missing. A value of another type is named in the error by
    // its JSON kind.
    const std::vector<Case> cases = {
        { { { "name", "Ada" } }, true, "Hello, Ada! You've been greeted from C++!" },
        { { { "name", "" } }, true, "Hello, ! You've been greeted from C++!" },
        { { { "name", "Zoë" }, { "extra", 1 } }, true, "Hello, Zoë! You've been greeted from C++!" },
        { Json::object(), false, missing },
        { nullptr, false, missing },
        { Json::array({ "Ada" }), false, missing },
        { { { "Name", "Ada" } }, false, missing },
        { { { "name", 5 } }, false, prefix + "invalid type: integer `5`, expected a string" },
        { { { "name", 1.5 } }, false, prefix + "invalid type: floating point `1.5`, expected a string" },
        { { { "name", true } }, false, prefix + "invalid type: boolean `true`, expected a string" },
        { { { "name", nullptr } }, false, prefix + "invalid type: null, expected a string" },
        { { { "name", Json::array() } }, false, prefix + "invalid type: sequence, expected a string" },
        { { { "name", Json::object() } }, false, prefix + "invalid type: map, expected a string" },
    };
    for (const Case& c : cases) {
        const HostReply reply = call(bridge, "greet", c.args);
        EXPECT_EQ(reply.ok, c.ok) << c.args.dump();
        if (c.ok)
            EXPECT_EQ(reply.value, c.text) << c.args.dump();
        else
            EXPECT_EQ(reply.errorText(), c.text) << c.args.dump();
    }
}

TEST_F(HostCommandsTest, NamesMatchExactly)
{
    // Each differs from a real command by case, a separator or trailing white space; none of these
    // may be trimmed or folded.
    for (std::string name : { "Get_system_fonts", "GREET", "open_devtools ", "get-system-fonts", "greet\n" })
        EXPECT_EQ(call(bridge, name).errorText(), "Command " + name + " not found") << name;
}

TEST_F(HostCommandsTest, SystemFontsAreSortedByTheirUtf8Bytes)
{
    const HostReply reply = call(bridge, "get_system_fonts");
    // A machine without fonts is a valid place to run this, but then the error text is all there
    // is to check.
    if (!reply.ok) {
        EXPECT_EQ(reply.errorText(), "no font found");
        return;
    }
    ASSERT_TRUE(reply.value.is_array());
    ASSERT_FALSE(reply.value.empty());
    const auto names = reply.value.get<std::vector<std::string>>();
    // std::string compares characters as unsigned bytes, so this is UTF-8 byte order and not the
    // order of a locale.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (const std::string& name : names)
        EXPECT_EQ(name.find(" ["), std::string::npos) << name;
}

// Upper case sorts before lower case (0x41 before 0x61) and "É" (first byte 0xC3) after ASCII.
// U+FF21 starts with 0xEF and U+1F600 with 0xF0, so the emoji comes last; comparing QStrings by
// UTF-16 unit would swap them, as its surrogate 0xD83D is below 0xFF21. A bracket is cut just at
// the end of a name, and duplicates stay, even those created by the cut.
TEST(SystemFontOrder, ByteWiseWithDuplicatesAndWithoutFoundries)
{
    const QStringList families = {
        "Arial Black",
        "arial",
        "Arial",
        "DejaVu Sans [Foundry A]",
        "DejaVu Sans [Foundry B]",
        "Zapf",
        QString::fromUtf8("\uFF21"),
        QString::fromUtf8("\U0001F600"),
        "Name [x] Tail",
        "Émile",
        "Arial",
    };
    const std::vector<std::string> expected = {
        "Arial",
        "Arial",
        "Arial Black",
        "DejaVu Sans",
        "DejaVu Sans",
        "Name [x] Tail",
        "Zapf",
        "arial",
        "Émile",
        "Ａ",
        "\U0001F600",
    };
    EXPECT_EQ(sortedFontFamilies(families), expected);
}

TEST_F(HostCommandsTest, OpenDevtoolsAnswersAtOnceAndShowsTheLog)
{
    LogBuffer::install();
    // Logged before the window is opened, so the line can reach it only through the buffer.
    qWarning("devtools marker %d", 42);
    // The command takes no arguments and ignores any it is given.
    const HostReply reply = call(bridge, "open_devtools", { { "window", 5 } });
    ASSERT_TRUE(reply.ok);
    EXPECT_TRUE(reply.value.is_null());

    // The command returns null, so the window has to be looked for among the top-level widgets.
    // The cast on the last return gives both returns the same type, which the lambda needs.
    auto findWindow = [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* tools = qobject_cast<DevToolsWindow*>(w); tools && tools->isVisible())
                return tools;
        }
        return static_cast<DevToolsWindow*>(nullptr);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return findWindow() != nullptr; }));
    DevToolsWindow* tools = findWindow();
    EXPECT_TRUE(tools->text().contains("WARN devtools marker 42"));
    EXPECT_FALSE(tools->testAttribute(Qt::WA_QuitOnClose)) << "the tools must not keep the program alive";

    // Logged while the window is open: the text must grow without another open_devtools.
    qWarning("later line");
    EXPECT_TRUE(QTest::qWaitFor([&] { return tools->text().contains("later line"); }));

    EXPECT_TRUE(call(bridge, "open_devtools").ok);
    // Flushes pending events so that a second window opened late would be counted below.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        shown += qobject_cast<DevToolsWindow*>(w) && w->isVisible();
    EXPECT_EQ(shown, 1) << "a second call shows the same window";
    // Top-level widgets outlive this test, so the window is hidden again for those that follow.
    tools->close();
}

TEST(LogBuffer, KeepsOnlyTheMostRecentLines)
{
    auto& log = LogBuffer::instance();
    for (std::size_t i = 0; i < LogBuffer::capacity + 10; ++i)
        log.append(QtInfoMsg, QString("line %1").arg(i));
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), qsizetype(LogBuffer::capacity));
    EXPECT_TRUE(lines.last().endsWith(QString("INFO line %1").arg(LogBuffer::capacity + 9)));
    EXPECT_TRUE(lines.first().endsWith("INFO line 10"));
}
