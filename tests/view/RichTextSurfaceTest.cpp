/*
 * Drives a RichTextSurface through key events and the clipboard and compares the JSON it returns
 * with the expected document. Small builders put the expected JSON together as strings, and a list
 * of steps describes what is typed. The fixture gives a test a fresh, shown surface with the
 * cursor at the end, and its run method picks the way each step is sent. Marks and the check for
 * an editing widget are tested at the end without the fixture.
 */
#include "engine/view/RichTextSurface.h"

#include "ViewTestApp.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace brivo {
namespace {

// Undo cases expect exactly this text back, with its alignment and its empty content list, so it
// serves both as the starting point and as an expected result.
const char* const kEmpty
    = R"({"type":"doc","content":[{"type":"paragraph","attrs":{"textAlign":"left"},"content":[]}]})";

// The key Qt reports for "я", where a Latin layout has Z.
constexpr Qt::Key kCyrillicYa = static_cast<Qt::Key>(0x042F);

// Holds either text to type or one key with its modifiers. When the text is not empty, run ignores
// the key.
struct Step {
    QString text; // typed when not empty
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

Step type(const char* text)
{
    return { QString::fromUtf8(text) };
}
Step key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    return { QString(), k, m };
}

// The content is pasted in as it stands, so the caller supplies the commas between several runs.
// Alignment is written out even when it is left, because the surface started from a paragraph that
// carries the attribute.
std::string para(const std::string& content, const char* align = "left")
{
    return R"({"type":"paragraph","attrs":{"textAlign":")" + std::string(align) + R"("},"content":[)"
        + content + "]}";
}
// Marks are passed as a ready JSON array. Without them the key is left out altogether, since an
// unmarked run has no marks key in the surface's output.
std::string text(const char* t, const char* marks = nullptr)
{
    if (!marks)
        return R"({"type":"text","text":")" + std::string(t) + R"("})";
    return R"({"type":"text","marks":)" + std::string(marks) + R"(,"text":")" + std::string(t) + R"("})";
}
std::string item(const std::string& content)
{
    return R"({"type":"listItem","content":[)" + content + "]}";
}
std::string bullets(const std::string& items)
{
    return R"({"type":"bulletList","content":[)" + items + "]}";
}
std::string doc(const std::string& blocks)
{
    return R"({"type":"doc","content":[)" + blocks + "]}";
}

class RichTextSurfaceTest : public ::testing::Test {
protected:
    // The application has to exist before any QWidget is made. The run style comes before the
    // content, and focus comes last, once the surface is shown and has a paragraph to put the
    // cursor in.
    void SetUp() override
    {
        viewtest::ensureApplication();
        surface = std::make_unique<RichTextSurface>();
        richText::RunStyle style;
        style.resolveColor = [](const std::string&) { return QColor(Qt::black); };
        surface->setRunStyle(style);
        surface->resize(400, 200);
        surface->setContent(Json::parse(kEmpty));
        surface->show();
        surface->focusAt("end");
    }
    // QTest types only Latin text; other letters go as the key events a
    // keyboard with that layout sends.
    void press(int key, Qt::KeyboardModifiers modifiers, const QString& text)
    {
        QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(surface.get(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(surface.get(), &up);
    }
    void run(const std::vector<Step>& steps)
    {
        for (const Step& s : steps) {
            if (!s.text.isEmpty()) {
                // Goes through 16-bit units, so the text of a step has to stay within characters
                // that fit in one.
                for (QChar c : s.text) {
                    if (c.unicode() < 128)
                        QTest::keyClicks(surface.get(), QString(c));
                    else
                        press(c.toUpper().unicode(), Qt::NoModifier, QString(c));
                }
            } else if (s.key > 0xff && s.key < 0x10000) {
                // Key codes between 0xff and 0x10000 are letters outside Latin, such as 0x042F,
                // which QTest cannot type. Qt's special keys, Return or Tab among them, lie above
                // that range and go through QTest like the Latin ones.
                press(s.key, s.modifiers, QString());
            } else {
                QTest::keyClick(surface.get(), s.key, s.modifiers);
            }
        }
    }
    std::unique_ptr<RichTextSurface> surface;
};

// Runs every case from the same empty paragraph on one surface. It covers markers that turn into
// marks or lists while typing, the keys that nest, lift and leave list items, and the shortcuts
// for marks, alignment, line breaks and undo.
TEST_F(RichTextSurfaceTest, TypingRulesAndKeys)
{
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::string expected;
    };
    const std::string bold = R"([{"type":"bold"}])";
    const std::string italic = R"([{"type":"italic"}])";
    const std::string strike = R"([{"type":"strike"}])";
    // Some results are less obvious than their names. A list started right after another of the
    // same kind joins it, so "+ a", two Returns and "* b" give one list with two items. The three
    // letters of "abc" are undone in one step. Marks come back in a fixed order, which is why
    // strike precedes underline although it was applied last. With Shift held, a keyboard may
    // report the symbols of 8 and 7 in place of the digits, and both forms have to work.
    const Case cases[] = {
        { "two asterisks", { type("a **b** c") },
            doc(para(text("a ") + "," + text("b", bold.c_str()) + "," + text(" c"))) },
        { "two underscores", { type("__b__") }, doc(para(text("b", bold.c_str()))) },
        { "one asterisk", { type("x *i*") }, doc(para(text("x ") + "," + text("i", italic.c_str()))) },
        { "one underscore", { type("_i_ y") }, doc(para(text("i", italic.c_str()) + "," + text(" y"))) },
        { "two tildes", { type("~~s~~") }, doc(para(text("s", strike.c_str()))) },
        { "markers inside a word stay", { type("a**b**") }, doc(para(text("a**b**"))) },
        { "dash starts a bullet list", { type("- one") }, doc(bullets(item(para(text("one"))))) },
        { "plus and star too", { type("+ a"), key(Qt::Key_Return), key(Qt::Key_Return), type("* b") },
            doc(bullets(item(para(text("a"))) + "," + item(para(text("b"))))) },
        { "number starts an ordered list from it", { type("3. three"), key(Qt::Key_Return), type("four") },
            doc(R"({"type":"orderedList","attrs":{"start":3,"type":null},"content":[)"
                + item(para(text("three"))) + "," + item(para(text("four"))) + "]}") },
        { "Tab nests, Shift-Tab lifts", { type("- a"), key(Qt::Key_Return), type("b"), key(Qt::Key_Tab) },
            doc(bullets(item(para(text("a")) + "," + bullets(item(para(text("b"))))))) },
        { "Shift-Tab lifts back",
            { type("- a"), key(Qt::Key_Return), type("b"), key(Qt::Key_Tab), key(Qt::Key_Backtab) },
            doc(bullets(item(para(text("a"))) + "," + item(para(text("b"))))) },
        { "Tab on the first item does nothing", { type("- a"), key(Qt::Key_Tab) },
            doc(bullets(item(para(text("a"))))) },
        { "Shift-Tab on the outer level leaves the list", { type("- a"), key(Qt::Key_Backtab) },
            doc(para(text("a"))) },
        { "Enter on an empty item leaves the list",
            { type("- a"), key(Qt::Key_Return), key(Qt::Key_Return), type("b") },
            doc(bullets(item(para(text("a")))) + "," + para(text("b"))) },
        { "Mod-Shift-8 and Mod-Shift-7", { type("a"), key(Qt::Key_8, ctrlShift), key(Qt::Key_7, ctrlShift) },
            doc(R"({"type":"orderedList","attrs":{"start":1,"type":null},"content":[)" + item(para(text("a")))
                + "]}") },
        { "Mod-Shift-8 twice", { type("a"), key(Qt::Key_8, ctrlShift), key(Qt::Key_8, ctrlShift) },
            doc(para(text("a"))) },
        { "the shifted symbols of 8 and 7",
            { type("a"), key(Qt::Key_Asterisk, ctrlShift), key(Qt::Key_Ampersand, ctrlShift) },
            doc(R"({"type":"orderedList","attrs":{"start":1,"type":null},"content":[)" + item(para(text("a")))
                + "]}") },
        { "alignment needs Shift", { type("a"), key(Qt::Key_E, ctrl) }, doc(para(text("a"))) },
        { "Mod-Shift-b is still bold", { key(Qt::Key_B, ctrlShift), type("x") },
            doc(para(text("x", bold.c_str()))) },
        { "center", { type("a"), key(Qt::Key_E, ctrlShift) }, doc(para(text("a"), "center")) },
        { "right", { type("a"), key(Qt::Key_R, ctrlShift) }, doc(para(text("a"), "right")) },
        { "justify", { type("a"), key(Qt::Key_J, ctrlShift) }, doc(para(text("a"), "justify")) },
        { "left", { type("a"), key(Qt::Key_R, ctrlShift), key(Qt::Key_L, ctrlShift) }, doc(para(text("a"))) },
        { "Shift-Enter", { type("a"), key(Qt::Key_Return, Qt::ShiftModifier), type("b") },
            doc(para(text("a") + R"(,{"type":"hardBreak"},)" + text("b"))) },
        { "Mod-Enter", { type("a"), key(Qt::Key_Return, ctrl), type("b") },
            doc(para(text("a") + R"(,{"type":"hardBreak"},)" + text("b"))) },
        { "Mod-b then typing", { key(Qt::Key_B, ctrl), type("x"), key(Qt::Key_B, ctrl), type("y") },
            doc(para(text("x", bold.c_str()) + "," + text("y"))) },
        { "Mod-i, Mod-u, Mod-Shift-s on a selection",
            { type("ab"), key(Qt::Key_Left, Qt::ShiftModifier), key(Qt::Key_I, ctrl), key(Qt::Key_U, ctrl),
                key(Qt::Key_S, ctrlShift) },
            doc(para(text("a") + ","
                + text("b", R"([{"type":"italic"},{"type":"strike"},{"type":"underline"}])"))) },
        { "Mod-Alt-0 keeps the paragraph", { type("a"), key(Qt::Key_0, ctrl | Qt::AltModifier) },
            doc(para(text("a"))) },
        { "undo", { type("abc"), key(Qt::Key_Z, ctrl) }, kEmpty },
        { "redo with Shift-Mod-z", { type("abc"), key(Qt::Key_Z, ctrl), key(Qt::Key_Z, ctrlShift) },
            doc(para(text("abc"))) },
        { "redo with Mod-y", { type("abc"), key(Qt::Key_Z, ctrl), key(Qt::Key_Y, ctrl) },
            doc(para(text("abc"))) },
        { "undo on a Cyrillic layout", { type("abc"), key(kCyrillicYa, ctrl) }, kEmpty },
        { "redo on a Cyrillic layout", { type("abc"), key(kCyrillicYa, ctrl), key(kCyrillicYa, ctrlShift) },
            doc(para(text("abc"))) },
        { "Cyrillic text", { type("Привет") }, doc(para(text("Привет"))) },
    };
    // Setting the content anew also starts a new undo history, so a case cannot undo into the text
    // of the one before it. The focus call then puts the cursor back, and without it the keys
    // would depend on where the last case ended.
    for (const Case& c : cases) {
        surface->setContent(Json::parse(kEmpty));
        surface->focusAt("end");
        run(c.steps);
        // Parsing the expected string and dumping it again removes differences in spacing and key
        // order that come from the way the builders wrote it.
        EXPECT_EQ(surface->getJSON().dump(), Json::parse(c.expected).dump()) << c.name;
    }
}

TEST_F(RichTextSurfaceTest, UpdatesFollowChangesButNotSetContent)
{
    int updates = 0;
    // The callback is set after the fixture has loaded its own content, so the count covers only
    // what this test does.
    surface->onUpdate = [&] { ++updates; };
    surface->setContent(Json::parse(doc(para(text("abc")))));
    EXPECT_EQ(updates, 0);
    surface->focusAt("end");
    QTest::keyClicks(surface.get(), "d");
    // One typed letter may report more than one change, so only a lower bound is checked.
    EXPECT_GE(updates, 1);
    EXPECT_EQ(surface->getText(), "abcd");
    // The text's own undo starts at the content that was set.
    QTest::keyClick(surface.get(), Qt::Key_Z, Qt::ControlModifier);
    // The first undo removes the "d". The second finds nothing left to undo and must leave "abc",
    // not go back to the empty paragraph that was there before.
    QTest::keyClick(surface.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(surface->getText(), "abc");
}

// Markers that arrive in one paste must be found as they are when typed, several in one text, and
// the plain pieces between them keep their blanks.
TEST_F(RichTextSurfaceTest, PastedMarkersBecomeMarks)
{
    QApplication::clipboard()->setText("say **loud** and ~~no~~ more");
    QTest::keyClick(surface.get(), Qt::Key_V, Qt::ControlModifier);
    const std::string bold = R"([{"type":"bold"}])";
    const std::string strike = R"([{"type":"strike"}])";
    EXPECT_EQ(surface->getJSON().dump(),
        Json::parse(doc(para(text("say ") + "," + text("loud", bold.c_str()) + "," + text(" and ") + ","
                        + text("no", strike.c_str()) + "," + text(" more"))))
            .dump());
}

TEST_F(RichTextSurfaceTest, TextStyleAttributesSetAndUnset)
{
    QTest::keyClicks(surface.get(), "ab");
    surface->selectAllText();
    surface->setTextStyle("color", "$blue9");
    surface->setTextStyle("fontSize", "20px");
    // The two calls share one textStyle mark, which lists all four attributes and holds null for
    // those not set. The colour stays the token that was given, although the run style resolves it
    // to black.
    EXPECT_EQ(surface->getJSON()["content"][0]["content"][0]["marks"],
        Json::parse(
            R"([{"type":"textStyle","attrs":{"color":"$blue9","fontFamily":null,"fontSize":"20px","fontWeight":null}}])"));
    surface->unsetTextStyle("color");
    surface->unsetTextStyle("fontSize");
    // Once the last attribute is gone, the mark goes too, and with it the marks key, so no mark
    // full of nulls is left behind.
    EXPECT_FALSE(surface->getJSON()["content"][0]["content"][0].contains("marks"));
}

// Adding bold to a list that holds italic puts bold first: a mark goes to its place in a fixed
// order, not to the end. A null list is accepted and becomes an array, and removing the last mark
// gives null again, not an empty array. These calls work on JSON alone, so the application is made
// only afterwards, for the widgets.
TEST(RichTextSurfaceKeys, MarksOrderAndTextEditingFlag)
{
    const Json bold = Json::parse(R"({"type":"bold"})");
    const Json italic = Json::parse(R"({"type":"italic"})");
    EXPECT_EQ(addMark(Json::array({ italic }), bold), Json::array({ bold, italic }));
    EXPECT_EQ(addMark(Json(), italic), Json::array({ italic }));
    EXPECT_TRUE(removeMark(Json::array({ bold }), "bold").is_null());
    viewtest::ensureApplication();
    RichTextSurface surface;
    QWidget plain;
    EXPECT_TRUE(isRichTextEditing(&surface));
    EXPECT_FALSE(isRichTextEditing(&plain));
}

} // namespace
} // namespace brivo
