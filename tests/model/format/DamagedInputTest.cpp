/*
 * Feeds broken documents to the loading path and checks that they end in an Error or in default
 * values, never in a crash or another kind of exception. Text goes through parseDocumentText, then
 * the store builds objects from the JSON, and the tests aim at each stage in turn: cut or binary
 * text, deep nesting, wrong field types, unknown object types and badly formed properties. Error
 * messages are compared too, since their wording and length are part of what is promised.
 */
#include "engine/model/JsonWriter.h"
#include "engine/model/Store.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/format/ShapePropsSchema.h"
#include "engine/model/shapes/Shape.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace brivo {
namespace {

// Read as binary so that the bytes stay as they are. If the file cannot be read the text is empty,
// and the load of the whole document in the truncation test fails.
std::string fixture()
{
    std::ifstream in(std::string(BRIVO_TEST_DATA) + "/shapes/every-shape.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Loads text as the application does; true when it opened.
bool open(Store& store, const std::string& text)
{
    // Writing the document back is part of the check, so one that loads but cannot be saved counts
    // as not opened. Only Error is caught; another exception escapes and fails the test.
    try {
        store.fromJSON(parseDocumentText(text));
        toJsonText(store.toJSON());
        return true;
    } catch (const Error&) {
        return false;
    }
}

class DamagedInputTest : public ::testing::Test {
protected:
    // Runs before each test, so the call is repeated within one process.
    void SetUp() override { installDocumentFormat(); }
    Store store { shapeInstantiator() };
};

TEST_F(DamagedInputTest, TruncatedDocumentsFailCleanly)
{
    std::string text = fixture();
    // Tries every seventh length, starting with the empty text. The whole text is loaded at the
    // end to show that the cuts cause the failures.
    for (size_t n = 0; n < text.size(); n += 7)
        EXPECT_FALSE(open(store, text.substr(0, n))) << n;
    EXPECT_TRUE(open(store, text));
}

// What the message says of damaged text, and no more of the text than a short start.
TEST_F(DamagedInputTest, MessagesSayWhatTheTextLooksLikeAndQuoteLittleOfIt)
{
    // The string is never closed and holds two million characters, so a message that quoted its
    // input in full would break the size limit below.
    const std::string picture
        = R"({"type":"Doc","children":[{"type":"Image","imageData":"data:image/png;base64,)"
        + std::string(2'000'000, 'A');
    // The binary case passes its length, 10, because its leading NUL would otherwise end the
    // string at once: three control bytes and the seven letters of "garbage".
    const struct {
        const char* name;
        std::string text;
        std::string message; // the start of it
    } cases[] = {
        { "cut inside a picture", picture, "Invalid JSON: the text ends early; " },
        { "cut after a member", R"({"type":"Doc",)", "Invalid JSON: the text ends early; " },
        { "binary from a NUL byte", std::string("\0\x01\x02garbage", 10), "Invalid JSON: not a text file" },
        { "not UTF-8", "\xff\xfe{\"", "Invalid JSON: not a text file" },
        { "empty", "", "Invalid JSON: the text is empty" },
        { "a word after the document", R"({"type":"Doc"} trailing)" + std::string(1000, 'x'),
            "Invalid JSON: [json" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            parseDocumentText(c.text);
            FAIL() << "accepted";
        } catch (const Error& e) {
            const std::string message = e.what();
            EXPECT_TRUE(message.starts_with(c.message)) << message;
            EXPECT_LT(message.size(), 300u) << message;
        }
    }
}

TEST_F(DamagedInputTest, DeepNestingIsRefusedBeforeParsing)
{
    // Both arrays and objects are tried, 100000 levels each and never closed. The message must be
    // about depth and not about the text ending early, so depth is checked first.
    for (const char* open_ : { "[", "{\"a\":" }) {
        std::string text;
        for (int i = 0; i < 100000; ++i)
            text += open_;
        try {
            parseDocumentText(text);
            FAIL() << "accepted";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Document nested too deeply");
        }
    }
    // Deep children inside the limit of the text still stop at the builder's limit.
    std::string deep = "{\"type\":\"Doc\"";
    // Each round opens a children array with one Group in it; the second loop closes the 300 pairs
    // and the last brace closes the Doc, so the text is valid JSON.
    for (int i = 0; i < 300; ++i)
        deep += ",\"children\":[{\"type\":\"Group\"";
    for (int i = 0; i < 300; ++i)
        deep += "}]";
    deep += "}";
    EXPECT_FALSE(open(store, deep));
    // Brackets inside strings do not count.
    EXPECT_NO_THROW(parseDocumentText("{\"type\":\"Doc\",\"name\":\"" + std::string(100000, '[') + "\"}"));
}

TEST_F(DamagedInputTest, WrongTypesInEveryFieldFallBackToDefaults)
{
    // Not each value is wrong for each field, since "text" fits a string field and -1 a number.
    // What counts is that no pairing throws.
    const Json wrongValues[] = { nullptr, true, -1, 1e308, "text", Json::array(), Json::array({ 1, "a" }),
        Json::object(), Json::parse(R"({"id":5})") };
    for (const std::string& type : shapeInstantiator().types()) {
        ObjPtr blank = shapeInstantiator().fnMap.at(type)();
        for (const Json& wrong : wrongValues) {
            Json json = { { "type", type } };
            for (const Field& f : blank->fields().rows())
                json[f.name] = wrong;
            // Set after the loop, so that it wins over a row of the same name and the object is
            // built without children.
            json["children"] = Json::array();
            ObjPtr obj;
            ASSERT_NO_THROW(obj = shapeInstantiator().createFromJson(json)) << type;
            ASSERT_TRUE(obj);
            // Every value it holds is one its field accepts, and it writes valid JSON.
            std::string text = toJsonText(obj->toJSON(true));
            EXPECT_TRUE(Json::accept(text));
            // Types that are not shapes give null here and skip the calls below. For the others
            // the results do not matter, only that geometry can be worked out from the values left
            // after loading.
            if (auto* shape = asShape(obj.get())) {
                ASSERT_NO_THROW(shape->update(nullptr));
                shape->containsPoint(1, { 0, 0 });
                shape->getViewport();
            }
        }
    }
}

TEST_F(DamagedInputTest, UnknownTypesFailWithTheFactoryMessage)
{
    try {
        // The unknown type sits two levels down, so the error has to come up through the objects
        // being built around it.
        store.fromJSON(
            Json::parse(R"({"type":"Doc","children":[{"type":"Page","children":[{"type":"Blob"}]}]})"));
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "No registered type \"Blob\" in factory");
    }
}

TEST(ShapePropsSchemaTest, ChecksTheFormOfListedKeys)
{
    const char* valid[] = {
        R"({})",
        R"({"left":1,"name":"x","tags":["a"],"fillStyle":"hachure","padding":[1,2,3,4],"size":null,
            "headAnchor":[0,1],"path":[[1,2],[3,4]],"link":{"a":1},"scripts":[],"unknownKey":{"any":1}})",
        R"({"headEndType":"crowfoot-zero-many","borders":[true,false,true,false],"pageOrigin":[1,2]})",
    };
    for (const char* text : valid)
        EXPECT_TRUE(isValidShapeProps(Json::parse(text))) << text;
    // Each text breaks one rule, such as three paddings where four are needed, numbers in place of
    // booleans, or a string inside a path point. The last is not an object at all.
    const char* invalid[] = {
        R"({"left":"1"})",
        R"({"name":3})",
        R"({"enable":1})",
        R"({"fillStyle":"dotted"})",
        R"({"padding":[1,2,3]})",
        R"({"borders":[1,1,1,1]})",
        R"({"headAnchor":[0,1,2]})",
        R"({"path":[[1,"2"]]})",
        R"({"tags":[1]})",
        R"({"size":"big"})",
        R"({"constraints":{}})",
        R"([])",
    };
    for (const char* text : invalid)
        EXPECT_FALSE(isValidShapeProps(Json::parse(text))) << text;
    try {
        validateShapeProps(Json::parse(R"({"left":"1"})"));
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Invalid property \"left\": expected a number");
    }
}

} // namespace
} // namespace brivo
