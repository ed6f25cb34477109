/*
 * Pins down the exact text a document is saved as: which keys appear, how numbers are cut, and
 * what missing or unusual values read back as. Single objects are read with readShape and written
 * with toJSON. Whole documents go through the fixture's store, whose root stays available to a
 * test after the load. Where documentText is used, its result is held against the tree path,
 * toJSON followed by toJsonText, so both writers must agree to the byte.
 */
#include "engine/model/format/DocFormat.h"

#include "engine/model/JsonWriter.h"
#include "engine/model/ShapeUtils.h"
#include "engine/model/Store.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Frame.h"
#include "engine/model/shapes/Image.h"
#include "engine/model/shapes/Mirror.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"
#include "engine/model/shapes/Text.h"

#include <bit>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

namespace brivo {
namespace {

// Binary mode keeps line endings as stored, which byte-for-byte comparison needs. A file that
// cannot be opened gives an empty string, so callers assert that the text is not empty.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DocFormatTest : public ::testing::Test {
protected:
    void SetUp() override { installDocumentFormat(); }
    // Members are built before SetUp runs, so this store is constructed before
    // installDocumentFormat() is called; it is loaded only afterwards, in the test bodies.
    Store store { shapeInstantiator() };

    // The document's text after reading text and writing it again.
    std::string roundTrip(const std::string& text)
    {
        // Replaces the root of the fixture's store, so a test can go on to inspect the loaded
        // objects through store.
        store.fromJSON(parseDocumentText(text));
        return toJsonText(store.toJSON());
    }
    // Builds one object on its own and leaves the fixture's store untouched.
    ObjPtr readShape(const Json& json) { return shapeInstantiator().createFromJson(json); }
};

TEST_F(DocFormatTest, NewDocumentHasTheExactText)
{
    auto doc = newDocument();
    // Ids differ from document to document, so they are taken from the new objects and spliced
    // into the expected text. Both references point into doc, which must outlive them.
    const std::string& d = doc->id;
    const std::string& p = doc->children.at(0)->id;
    EXPECT_EQ(d.size(), 21u);
    // Comparing text rather than trees also fixes the order of the keys and the absence of keys
    // such as version.
    EXPECT_EQ(toJsonText(doc->toJSON(true)),
        "{\"id\":\"" + d + "\",\"type\":\"Doc\",\"parent\":null,\"children\":[{\"id\":\"" + p
            + "\",\"type\":\"Page\",\"parent\":\"" + d + "\",\"name\":\"Page 1\",\"enable\":false}]}");
}

TEST_F(DocFormatTest, EveryShapeTypeRoundTripsByteForByte)
{
    std::string text = readFile(std::string(BRIVO_TEST_DATA) + "/shapes/every-shape.json");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(roundTrip(text), text);
    // Uses the root that roundTrip left in the store, so the same objects are now written by the
    // other writer.
    EXPECT_EQ(documentText(*store.root), text);
    // Every registered type is in the fixture.
    for (const std::string& type : shapeInstantiator().types())
        EXPECT_NE(text.find("\"type\":\"" + type + "\""), std::string::npos) << type;
    // References came back as objects.
    auto connector = std::dynamic_pointer_cast<Connector>(store.getById("connector1___________"));
    ASSERT_TRUE(connector);
    EXPECT_TRUE(connector->head.isObject());
    EXPECT_TRUE(connector->tail.isObject());
    auto mirror = std::dynamic_pointer_cast<Mirror>(store.getById("mirror1______________"));
    ASSERT_TRUE(mirror && mirror->subject.isObject());
}

TEST_F(DocFormatTest, NumbersAreCutWhenWritten)
{
    struct Case {
        const char* key;
        Json stored;
        const char* written;
    };
    // Cutting goes down, not toward zero: -1.234 becomes -123.4, then -124, written -1.24. The
    // anchor position keeps three decimals, the other keys here two. 0.29 is the delicate one:
    // times 100 it falls just below 29 in binary, and a plain floor would write 0.28.
    const Case cases[] = {
        { "left", 10.005, "10" },
        { "top", 0.29, "0.29" }, // already at two decimals
        { "top", 0.289, "0.28" },
        { "width", -1.234, "-1.24" },
        { "anchorPosition", 0.12345, "0.123" },
        { "anchorAngle", 45.999, "45.99" },
        { "shadowOffset", Json::array({ 1.119, -2.5 }), "[1.11,-2.5]" },
    };
    for (const Case& c : cases) {
        Json json = { { "type", "Rectangle" }, { c.key, c.stored } };
        Json out = readShape(json)->toJSON();
        // Stops before the lookup below, since operator[] on a mutable Json inserts a null for a
        // missing key.
        ASSERT_TRUE(out.contains(c.key)) << c.key;
        EXPECT_EQ(toJsonText(out[c.key]), c.written) << c.key;
    }
    // Anchors are cut to three decimals and path points to two, each coordinate on its own:
    // 0.12399 gives 0.123, while 10.555 gives 1055.5, then 1055, then 10.55.
    Json connector = { { "type", "Connector" }, { "headAnchor", { 0.5, 0.9999 } },
        { "tailAnchor", { 0.12399, 1 } }, { "path", { { 0.125, 10.555 }, { 3, 4 } } } };
    Json out = readShape(connector)->toJSON();
    EXPECT_EQ(toJsonText(out["headAnchor"]), "[0.5,0.999]");
    EXPECT_EQ(toJsonText(out["tailAnchor"]), "[0.123,1]");
    EXPECT_EQ(toJsonText(out["path"]), "[[0.12,10.55],[3,4]]");
    // A value cut to its default is left out.
    EXPECT_FALSE(readShape({ { "type", "Box" }, { "left", 0.001 } })->toJSON().contains("left"));
}

TEST_F(DocFormatTest, CutValuesStayTheSameOnEverySave)
{
    // Values that drifted a step down on each save.
    for (double v : { -1.09, 10.12, 0.29, 1.15, -0.07, 4.35, 123456789.01 }) {
        // Both keys take the same value, so two fields are checked at once. If -1.09 times 100
        // lands just under -109, a plain floor gives -110 and the saved value moves to -1.1, then
        // further on the next save.
        Json once = readShape({ { "type", "Rectangle" }, { "left", v }, { "width", v } })->toJSON();
        Json twice = readShape(once)->toJSON();
        EXPECT_EQ(once["left"].get<double>(), v);
        EXPECT_EQ(once["width"].get<double>(), v);
        EXPECT_EQ(twice, once) << v;
    }
    Json connector = { { "type", "Connector" }, { "headAnchor", { 0.007, 0.123 } },
        { "path", { { -1.09, 0.07 }, { 10.12, -4.35 } } } };
    Json out = readShape(connector)->toJSON();
    EXPECT_EQ(toJsonText(out["headAnchor"]), "[0.007,0.123]");
    EXPECT_EQ(toJsonText(out["path"]), "[[-1.09,0.07],[10.12,-4.35]]");
    // Every value with two (or three) decimals in a wide range, and each cut twice.
    std::vector<double> moved;
    // Covers -1000 to 999.99 in steps of 0.01 and -100 to 99.999 in steps of 0.001. Such values
    // must come back unchanged. The quotients by 997 rarely end at a few decimals, so for them
    // only a second cut must change nothing.
    for (int k = -100000; k < 100000; ++k) {
        for (int digits : { 2, 3 }) {
            const double v = k / (digits == 2 ? 100.0 : 1000.0);
            if (shapeUtils::cut(v, digits) != v)
                moved.push_back(v);
            const double other = k / 997.0;
            if (shapeUtils::cut(shapeUtils::cut(other, digits), digits) != shapeUtils::cut(other, digits))
                moved.push_back(other);
        }
    }
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(moved.empty()) << moved.size() << " moved, the first " << moved.front();
}

TEST_F(DocFormatTest, CutDecidesEveryValueAsMeasuringItsLastPlaceDoes)
{
    // The rule spelled out: round up only within four units in the last place.
    const auto measured = [](double value, int digits) {
        const double p = std::pow(10.0, digits);
        const double scaled = value * p;
        // A product that overflows, or a value that is not finite to begin with, is handed back
        // uncut.
        if (!std::isfinite(scaled))
            return value;
        const double down = std::floor(scaled);
        // Whole products take this way out, including very large ones that have no fraction left.
        // The floor of -0.0 is -0.0, so the sign of a zero survives.
        if (down == scaled)
            return down / p;
        const double up = down + 1;
        // The difference to nextafter is the spacing of doubles at scaled. For 0.29 the product is
        // 28.999999999999996, one spacing below 29, so it goes up and gives 0.29. For 0.289 the
        // gap to 29 is about 0.1, far more than four spacings, so it goes down to 0.28.
        return up - scaled <= 4 * (std::nextafter(scaled, HUGE_VAL) - scaled) ? up / p : down / p;
    };
    // A fixed seed makes a failure repeat with the same values.
    std::mt19937_64 random(7);
    // Edge cases: both zeros, the tiniest doubles, and the halves next to 2^52. There the spacing
    // is 0.5, so with 0 digits 4503599627370495.5 lies within four spacings of the next whole
    // number and is rounded up.
    std::vector<double> values = { 0.0, -0.0, 5e-324, -5e-324, 2.2250738585072014e-308, 1e-300, 0.5, -0.5,
        0.285, 1.005, 4503599627370495.5, -4503599627370495.5, 1e15 + 0.3, 9.999999999999999e22 };
    for (int i = 0; i < 100000; ++i) {
        // Gives multiples of 0.001 from -1000 to 1000. The cast to a signed type comes before the
        // subtraction, which would otherwise wrap around for small remainders.
        const double base = double(int64_t(random() % 2000001) - 1000000) / 1000.0;
        // Values a few units in the last place off a cut value, and arbitrary ones.
        values.push_back(std::nextafter(base, base + double(int(random() % 3) - 1)));
        values.push_back(base * std::pow(10.0, double(int(random() % 40) - 20)));
        // Arbitrary bit patterns include infinities and NaNs, which is why the comparison below
        // treats NaNs separately.
        values.push_back(std::bit_cast<double>(random()));
    }
    int differing = 0;
    std::ostringstream first;
    for (double v : values) {
        for (int digits : { 0, 1, 2, 3, 6 }) {
            const double got = shapeUtils::cut(v, digits), want = measured(v, digits);
            // Comparing bits tells -0.0 from 0.0, which == would not. Two NaNs count as equal
            // whatever their bits.
            const bool same = std::bit_cast<uint64_t>(got) == std::bit_cast<uint64_t>(want)
                || (std::isnan(got) && std::isnan(want));
            // The counter rises only for a mismatch, and only the first is described, in
            // hexadecimal so that its exact value can be used again.
            if (!same && differing++ == 0)
                first << std::hexfloat << v << " to " << digits << " digits: " << got << ", not " << want;
        }
    }
    EXPECT_EQ(differing, 0) << "the first: " << first.str();
}

TEST_F(DocFormatTest, ValuesWhoseCutOverflowsAreKept)
{
    // 1e307 times 100 is past the largest double, so cutting would lose the number. It has to be
    // saved whole, both for a key cut to two decimals and for anchorPosition, cut to three.
    for (double v : { 1e307, -1.7e308, 1.7976931348623157e308 }) {
        Json once = readShape({ { "type", "Rectangle" }, { "left", v } })->toJSON();
        ASSERT_TRUE(once["left"].is_number()) << v;
        EXPECT_EQ(once["left"].get<double>(), v);
        Json anchor = readShape({ { "type", "Box" }, { "anchorPosition", v } })->toJSON();
        EXPECT_EQ(anchor["anchorPosition"].get<double>(), v);
    }
}

// A missing key reads as the base default, so a class whose constructor sets another value must
// write that key even on a new object. Leaving it out would change the object on the next load.
TEST_F(DocFormatTest, BaseDefaultsAreLeftOutAndSubclassDefaultsWritten)
{
    struct Case {
        const char* type;
        const char* keys; // the class keys a new object writes
    };
    const Case cases[] = {
        { "Shape", "" },
        { "Box", "" },
        { "Rectangle", "wordWrap" },
        { "Ellipse", "wordWrap" },
        { "Text", "strokeColor fillColor horzAlign vertAlign" },
        { "Image", "sizable" },
        { "Frame", "name containable fillStyle" },
        { "Mirror", "name rotatable containable" },
        { "Page", "enable" },
        { "Connector", "" },
        { "Embed", "" },
        { "Doc", "" },
    };
    for (const Case& c : cases) {
        // Calls the registered constructor directly, so the object holds its class's own defaults
        // and nothing read from JSON.
        ObjPtr obj = shapeInstantiator().fnMap.at(c.type)();
        Json json = obj->toJSON();
        std::string keys;
        for (auto it = json.begin(); it != json.end(); ++it) {
            // These keys do not depend on class defaults, so they are kept out of the comparison.
            // The remaining ones are joined in the order written, which the test also checks.
            if (it.key() == "id" || it.key() == "type" || it.key() == "parent")
                continue;
            keys += (keys.empty() ? "" : " ") + it.key();
        }
        EXPECT_EQ(keys, c.keys) << c.type;
        // Read back, the object writes the same text.
        EXPECT_EQ(toJsonText(readShape(json)->toJSON()), toJsonText(json)) << c.type;
    }
}

TEST_F(DocFormatTest, MissingKeysReadAsTheBaseDefault)
{
    // A new Text writes horzAlign because its own default differs from the base one. Read without
    // the key, it gets the base value "center", which is then left out again on saving.
    auto text = std::dynamic_pointer_cast<Text>(readShape({ { "type", "Text" } }));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->horzAlign, "center");
    EXPECT_EQ(text->fillColor, "$background");
    EXPECT_FALSE(text->toJSON().contains("horzAlign"));
    auto page = std::dynamic_pointer_cast<Page>(readShape({ { "type", "Page" } }));
    // A new page is written with enable false, yet a page read without the key is enabled.
    EXPECT_TRUE(page->enable);
    // Doc version 1 is left out; another one is kept.
    EXPECT_FALSE(readShape({ { "type", "Doc" }, { "version", 1 } })->toJSON().contains("version"));
    EXPECT_EQ(readShape({ { "type", "Doc" }, { "version", 3 } })->toJSON()["version"], 3);
}

TEST_F(DocFormatTest, LinksAreWrittenUnlessEmptyText)
{
    auto shape = std::dynamic_pointer_cast<Shape>(readShape({ { "type", "Shape" }, { "link", "" } }));
    EXPECT_FALSE(shape->toJSON().contains("link"));
    Json link = { { "url", "https://example.com" }, { "n", 1 } };
    shape = std::dynamic_pointer_cast<Shape>(readShape({ { "type", "Shape" }, { "link", link } }));
    EXPECT_EQ(shape->toJSON()["link"], link);
}

TEST_F(DocFormatTest, NonFiniteNumbersAreWrittenAsNullAndReadAsDefault)
{
    // The values are set on the object directly because JSON text has no notation for NaN or
    // infinity.
    auto rect = std::make_shared<Rectangle>();
    rect->left = std::numeric_limits<double>::quiet_NaN();
    rect->strokeWidth = std::numeric_limits<double>::infinity();
    std::string text = toJsonText(rect->toJSON());
    // The key is kept with a null rather than left out. On reading, null counts as missing, which
    // gives left 0 and strokeWidth 1.
    EXPECT_NE(text.find("\"left\":null"), std::string::npos);
    EXPECT_NE(text.find("\"strokeWidth\":null"), std::string::npos);
    auto back = std::dynamic_pointer_cast<Rectangle>(readShape(parseDocumentText(text)));
    EXPECT_EQ(back->left, 0);
    EXPECT_EQ(back->strokeWidth, 1);
}

// An id that names no object in the document does not survive a load and save: the key disappears
// instead of being written back as text.
TEST_F(DocFormatTest, UnresolvedReferencesAreDroppedOnSave)
{
    Json json = { { "id", "d" }, { "type", "Doc" },
        { "children",
            { { { "id", "p" }, { "type", "Page" },
                { "children",
                    { { { "id", "c" }, { "type", "Connector" }, { "head", "missing" },
                        { "reference", "gone" }, { "path", { { 0, 0 }, { 10, 10 } } } } } } } } } };
    store.fromJSON(json);
    auto c = std::dynamic_pointer_cast<Connector>(store.getById("c"));
    EXPECT_FALSE(c->headShape());
    Json out = c->toJSON();
    EXPECT_FALSE(out.contains("head"));
    EXPECT_FALSE(out.contains("reference"));
}

TEST_F(DocFormatTest, DocumentTextIsTheTreeWritersText)
{
    auto doc = newDocument();
    // Checks only that the two writers agree, not what the text is; the exact text of a new
    // document has its own test.
    EXPECT_EQ(documentText(*doc), toJsonText(doc->toJSON(true)));
    // Values the writer treats specially: non-finite numbers, unresolved
    // references, malformed text, subclass defaults, nested children.
    Json json = {
        { "id", "d" }, { "type", "Doc" },
        { "children",
            { { { "id", "p" }, { "type", "Page" },
                { "children",
                    { { { "id", "c" }, { "type", "Connector" }, { "head", "missing" }, { "tail", "r" },
                          { "path", { { 0, 0 }, { 10.005, 10 } } } },
                        { { "id", "r" }, { "type", "Rectangle" }, { "name", "bad \xff text" },
                            { "link", { { "url", "x" } } },
                            { "children",
                                { { { "id", "t" }, { "type", "Text" }, { "left", 0.12345 } } } } } } } } } }
    };
    store.fromJSON(json);
    auto rect = std::dynamic_pointer_cast<Rectangle>(store.getById("r"));
    // Set after loading, so that the numbers reach the writers as they are.
    rect->top = std::numeric_limits<double>::quiet_NaN();
    rect->strokeWidth = std::numeric_limits<double>::infinity();
    EXPECT_EQ(documentText(*store.root), toJsonText(store.root->toJSON(true)));
}

// Rectangles that never touched their padding alternate with ones given equal, different or empty
// lists, so a writer that recognises the default list must still decide correctly for each object.
TEST_F(DocFormatTest, ListsSharingTheirDefaultAreLeftOutAndOthersWrittenInAnyOrder)
{
    auto doc = newDocument();
    auto& page = doc->children.front();
    const std::vector<std::vector<double>> paddings
        = { {}, { 0, 0, 0, 0 }, { 1, 2, 3, 4 }, {}, { 0, 0, 0 }, { 0, 0, 0, 0 }, { -0.0, 0, 0, 0 }, {} };
    for (size_t i = 0; i < paddings.size(); ++i) {
        auto r = std::make_shared<Rectangle>();
        r->id = "r" + std::to_string(i);
        // The first and last rectangles keep the list they were built with, while number 3 is
        // explicitly given an empty one. That is why an empty padding is expected as "[]" only
        // there.
        if (!paddings[i].empty() || i == 3)
            r->padding = paddings[i];
        // Only odd rectangles differ from the all-true default, so only they should write borders.
        r->borders = i % 2 ? BooleanList { true, false, true, true } : BooleanList { true, true, true, true };
        // The parent link and the children list are separate, so both are set by hand.
        r->parent = page.get();
        page->children.push_back(r);
    }
    const std::string text = documentText(*doc);
    EXPECT_EQ(text, toJsonText(doc->toJSON(true)));
    const Json read = Json::parse(text)["children"][0]["children"];
    // An empty string stands for a key left out. Defaults are compared by value and length: four
    // zeros, even with a -0.0 among them, are left out, while three zeros are written.
    const std::vector<std::string> written = { "", "", "[1,2,3,4]", "[]", "[0,0,0]", "", "", "" };
    for (size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(i);
        // contains() must come first, because read is const and operator[] may not be used there
        // with a missing key.
        EXPECT_EQ(read[i].contains("padding") ? toJsonText(read[i]["padding"]) : "", written[i]);
        EXPECT_EQ(read[i].contains("borders"), i % 2 == 1);
    }
}

} // namespace
} // namespace brivo
