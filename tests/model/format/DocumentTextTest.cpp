// The document text reader and writer against the tree ones (parseDocumentText
// then the store's fromJSON; toJSON then toJsonText), and the store's reading
// of a JSON tree against the migration of a copy of it: the same objects,
// field by field, the same text and the same errors, for fixtures, random
// documents of every type and damaged text. The parsed tree against the JSON
// library's own parser: the same values of the same kinds.

#include "engine/model/JsonWriter.h"
#include "engine/model/Store.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Rectangle.h"
#include "engine/model/shapes/Shape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <thread>

namespace brivo {
namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string describeTree(const Store& store);

// Everything a read decides: every object in tree order with every field
// (defaults included, references as ids and whether they resolved), the
// holder of each object, and the document text.
// Ids made while reading (for objects without a text id) are named by their
// place in the tree.
std::string describe(const Store& store, const std::string& text)
{
    if (!store.root)
        return "no root";
    std::vector<std::string> madeIds;
    store.root->traverse([&](Obj& obj, Obj*) {
        if (text.find("\"" + obj.id + "\"") == std::string::npos)
            madeIds.push_back(obj.id);
    });
    std::string out = describeTree(store);
    for (size_t i = 0; i < madeIds.size(); ++i) {
        const std::string name = "new id " + std::to_string(i);
        for (size_t at = out.find(madeIds[i]); at != std::string::npos; at = out.find(madeIds[i], at))
            out.replace(at, madeIds[i].size(), name);
    }
    return out;
}

std::string describeTree(const Store& store)
{
    std::string out;
    store.root->traverse([&](Obj& obj, Obj* holder) {
        out += obj.type + " " + obj.id + " in " + (holder ? holder->id : "-") + " parent "
            + (obj.parent ? obj.parent->id : "-") + " ";
        out += toJsonText(obj.toJSON(false, true, true));
        for (const Field& f : obj.fields().rows()) {
            if (f.isRef)
                out += " " + f.name + (f.getRef(obj).isObject() ? ":object" : ":unresolved");
        }
        out += "\n";
    });
    return out + toJsonText(store.toJSON());
}

struct Outcome {
    std::string error; // empty when it opened
    std::string state;
    bool keptPrevious = false;
};

template <typename Load> Outcome openWith(const std::string& text, Load load)
{
    Store store(shapeInstantiator());
    auto doc = newDocument();
    doc->id = "previous document";
    doc->children.front()->id = "its page";
    store.setRoot(doc);
    const ObjPtr previous = store.root;
    Outcome outcome;
    try {
        load(store, text);
    } catch (const Error& e) {
        outcome.error = e.what();
    }
    outcome.keptPrevious = store.root == previous;
    outcome.state = describe(store, text);
    return outcome;
}

Outcome viaTree(const std::string& text)
{
    return openWith(text, [](Store& store, const std::string& t) { store.fromJSON(parseDocumentText(t)); });
}

// How the store read a tree before it read one straight: a migrated copy,
// built, checked and repaired step by step.
Outcome viaMigratedCopy(const std::string& text)
{
    return openWith(text, [](Store& store, const std::string& t) {
        Json json = parseDocumentText(t);
        if (json.is_object())
            migrateDocJson(json);
        ObjPtr built = store.instantiator.createFromJson(json);
        if (!built || !dynamic_cast<Doc*>(built.get()))
            throw Error("Not a document");
        repairDoc(*built);
        store.setRoot(built);
    });
}

Outcome viaText(const std::string& text, bool* fast = nullptr)
{
    return openWith(text, [fast](Store& store, const std::string& t) {
        const bool taken = loadDocumentText(store, t);
        if (fast)
            *fast = taken;
    });
}

void expectSameRead(const std::string& text, bool expectFast = true)
{
    const Outcome reference = viaMigratedCopy(text);
    const Outcome tree = viaTree(text);
    bool fast = false;
    const Outcome streamed = viaText(text, &fast);
    for (const Outcome* read : { &tree, &streamed }) {
        const char* way = read == &tree ? "tree: " : "text: ";
        EXPECT_EQ(read->error, reference.error) << way << text.substr(0, 300);
        EXPECT_EQ(read->keptPrevious, reference.keptPrevious) << way << text.substr(0, 300);
        EXPECT_EQ(read->state, reference.state) << way << text.substr(0, 300);
    }
    if (expectFast && tree.error.empty()) {
        EXPECT_TRUE(fast) << "went the tree reader's way: " << text.substr(0, 300);
        Store store(shapeInstantiator());
        EXPECT_TRUE(loadDocumentTree(store, parseDocumentText(text)))
            << "the tree went through a migrated copy: " << text.substr(0, 300);
    }
}

// A page of rectangles as a scene is made: objects first, then their tree.
Json rectanglePageTree()
{
    auto doc = newDocument();
    auto& page = doc->children.front();
    for (int i = 0; i < 50; ++i) {
        auto r = std::make_shared<Rectangle>();
        r->left = i * 40.25;
        r->top = -i * 0.5;
        if (i % 2 == 0)
            r->text = convertStringToTextNode("Box " + std::to_string(i), "center");
        r->parent = page.get();
        page->children.push_back(r);
    }
    return doc->toJSON(true);
}

class DocumentReaderTest : public ::testing::Test {
protected:
    void SetUp() override { installDocumentFormat(); }
};

TEST_F(DocumentReaderTest, FixturesReadAsTheTreeReaderReadsThem)
{
    for (const std::string& path : { std::string(BRIVO_TEST_DATA) + "/shapes/every-shape.json",
             std::string(BRIVO_TEST_DATA) + "/../../render/data/export-page.json" }) {
        const std::string text = readFile(path);
        ASSERT_FALSE(text.empty()) << path;
        expectSameRead(text);
    }
    // Written back byte for byte.
    const std::string text = readFile(std::string(BRIVO_TEST_DATA) + "/shapes/every-shape.json");
    Store store(shapeInstantiator());
    loadDocumentText(store, text);
    EXPECT_EQ(documentText(*store.root), text);
}

// Values for any key: valid ones of every kind, wrong ones, unusual numbers
// and texts.
const char* const anyValues[] = {
    "null",
    "true",
    "false",
    "0",
    "-0",
    "-0.0",
    "1",
    "-1",
    "2.5",
    "-1.234",
    "10.005",
    "0.999999",
    "1e-7",
    "5e-324",
    "1.7976931348623157e308",
    "1e21",
    "123456789012",
    "-9007199254740993",
    "18446744073709551615",
    "123456789012345678901234567890",
    "\"\"",
    "\"text\"",
    "\"#ff0000\"",
    "\"$gray9\"",
    "\"hachure\"",
    "\"left\"",
    "\"ratio\"",
    "\"solid-arrow\"",
    "\"caf\\u00e9 \\ud83d\\ude00 \\u0000 \\\"q\\\"\"",
    "\"\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80 \xE4\xB8\xAD\"",
    "\"a\\nb\"",
    "[]",
    "[1,2]",
    "[0.5,0.9999]",
    "[-0.5,2]",
    "[1,2,3,4]",
    "[1,\"2\",3,4]",
    "[true,false,true,false]",
    "[true,1,true,false]",
    "[\"a\",\"b\"]",
    "[[1,2],[3,4.567]]",
    "[[1,2],[3]]",
    "[[0,0]]",
    "{}",
    "{\"id\":\"r1\"}",
    "{\"id\":5}",
    ("{\"type\":\"doc\",\"content\":[{\"type\":\"paragraph\",\"attrs\":{\"textAlign\":\"left\"},"
     "\"content\":[{\"type\":\"text\",\"text\":\"Hi\"}]}]}"),
    "{\"a\":1,\"a\":[2,{\"b\":null}],\"c\":-0}",
    "\"r1\"",
    "\"c2\"",
    "\"nowhere\"",
    "\"g0\"",
};

const char* const types[] = { "Shape", "Box", "Path", "Line", "Rectangle", "Ellipse", "Text", "Image", "Icon",
    "Connector", "Freehand", "Highlighter", "Group", "Frame", "Mirror", "Embed" };

class RandomDocument {
public:
    // idFirst: every shape's "id" before its other keys, as the writer puts it.
    explicit RandomDocument(unsigned seed, bool idFirst = false, int mostShapes = 12)
        : random_(seed)
        , idFirst_(idFirst)
        , mostShapes_(mostShapes)
    { }

    std::string text()
    {
        std::string out = "{\"id\":\"doc\",\"type\":\"Doc\",\"parent\":null,\"version\":"
            + std::string(pick(anyValues)) + ",\"children\":[";
        const int pages = 1 + int(random_() % 2);
        for (int p = 0; p < pages; ++p) {
            if (p)
                out += ',';
            out += "{\"type\":\"Page\",\"id\":\"page" + std::to_string(p) + "\"";
            if (random_() % 2)
                out += ",\"size\":" + std::string(pick(anyValues));
            if (random_() % 3 == 0)
                out += ",\"pageOrigin\":[0,0]";
            out += ",\"children\":[" + shapes(int(random_() % unsigned(mostShapes_)), 0) + "]}";
        }
        return out + "]}";
    }

private:
    template <size_t N> const char* pick(const char* const (&list)[N]) { return list[random_() % N]; }

    std::string shapes(int count, int depth)
    {
        std::string out;
        for (int i = 0; i < count; ++i) {
            if (i)
                out += ',';
            out += shape(depth);
        }
        return out;
    }

    std::string shape(int depth)
    {
        const std::string id = std::string("abcgr")[random_() % 5] + std::to_string(random_() % 6);
        // Deep groups now and then.
        if (depth < 40 && random_() % 8 == 0)
            return "{\"id\":\"g" + std::to_string(depth) + "\",\"type\":\"Group\",\"children\":["
                + shapes(1 + int(random_() % 3), depth + 1) + "]}";
        static const char* const keys[] = { "name", "tags", "enable", "left", "top", "width", "height",
            "rotate", "strokeColor", "strokeWidth", "strokePattern", "fillStyle", "fontSize", "shadowOffset",
            "link", "reference", "constraints", "properties", "scripts", "padding", "corners", "borders",
            "borderPosition", "anchorPosition", "text", "wordWrap", "horzAlign", "vertAlign", "path",
            "imageData", "data", "lineType", "headEndType", "head", "tail", "headAnchor", "tailAnchor",
            "thinning", "subject", "src", "size", "unknownKey", "parent", "id" };
        std::vector<std::string> members;
        members.push_back("\"type\":\"" + std::string(pick(types)) + "\"");
        members.push_back("\"id\":\"" + id + "\"");
        if (idFirst_)
            std::swap(members[0], members[1]);
        const int n = int(random_() % 14);
        for (int k = 0; k < n; ++k)
            members.push_back("\"" + std::string(pick(keys)) + "\":" + pick(anyValues));
        // Keys in any order: the type may come after everything else.
        if (random_() % 4 == 0)
            std::shuffle(members.begin() + (idFirst_ ? 1 : 0), members.end(), random_);
        std::string out = "{";
        for (size_t k = 0; k < members.size(); ++k)
            out += (k ? "," : "") + members[k];
        return out + "}";
    }

    std::mt19937 random_;
    bool idFirst_;
    int mostShapes_;
};

TEST_F(DocumentReaderTest, RandomDocumentsOfEveryTypeReadAsTheTreeReaderReadsThem)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        const std::string text = RandomDocument(seed).text();
        // Integers beyond 64 bits are left to the tree reader.
        const bool fast = text.find("123456789012345678901234567890") == std::string::npos;
        expectSameRead(text, fast);
    }
}

// Every value with its kind: integers signed or not, doubles to the last bit
// with the sign of a zero, keys in their order.
std::string kinds(const Json& json)
{
    switch (json.type()) {
    case Json::value_t::object: {
        std::string out = "{";
        for (const auto& [key, value] : json.get_ref<const Json::object_t&>())
            out += toJsonText(Json(key)) + ":" + kinds(value) + ",";
        return out + "}";
    }
    case Json::value_t::array: {
        std::string out = "[";
        for (const Json& item : json)
            out += kinds(item) + ",";
        return out + "]";
    }
    case Json::value_t::number_integer:
        return "i" + std::to_string(json.get<int64_t>());
    case Json::value_t::number_unsigned:
        return "u" + std::to_string(json.get<uint64_t>());
    case Json::value_t::number_float: {
        char digits[40];
        std::snprintf(digits, sizeof digits, "f%.17g", json.get<double>());
        return digits;
    }
    default:
        return json.dump();
    }
}

TEST_F(DocumentReaderTest, ParsedTreesAreTheJsonLibrarysTrees)
{
    std::vector<std::string> texts;
    for (unsigned seed = 1; seed <= 300; ++seed)
        texts.push_back(RandomDocument(seed).text());
    for (const char* value : anyValues) {
        const std::string v = value;
        texts.push_back(
            "{\"a\":" + v + ",\"b\":[" + v + "," + v + "],\"a\":{\"c\":" + v + ",\"c\":" + v + "}}");
        texts.push_back(" " + v + " ");
    }
    const std::string fixture = readFile(std::string(BRIVO_TEST_DATA) + "/shapes/every-shape.json");
    texts.push_back(fixture);
    texts.push_back("\xEF\xBB\xBF" + fixture);
    for (size_t n = 0; n < fixture.size(); n += 211)
        texts.push_back(fixture.substr(0, n));
    for (const char* odd : { "{} x", "{}{}", "[1,]", "{\"a\" 1}", "[01]", "[1.]", "[.5]", "[-]", "[+1]",
             "[NaN]", "[Infinity]", "/* c */ {}", "[\"\\x\"]", "[\"a\tb\"]", "tru", "nul", "[1e400]",
             "[-0,0]", "-0", "[\n-0\r]", "{\"a\":-0}", "[\"\\ud800\"]",
             "[-9223372036854775808,-9223372036854775809,18446744073709551616]", "[1E+2,1e-2]" })
        texts.emplace_back(odd);
    texts.push_back(std::string("{}\0", 3));
    for (const std::string& text : texts) {
        std::optional<Json> expected;
        try {
            expected = Json::parse(text);
        } catch (const Json::exception&) { }
        const std::optional<Json> tape = parseDocumentTape(text);
        if (!expected) {
            EXPECT_FALSE(tape) << "the tape read what the JSON library refuses: " << text.substr(0, 300);
            continue;
        }
        EXPECT_EQ(kinds(parseDocumentText(text)), kinds(*expected)) << text.substr(0, 300);
        if (tape) {
            EXPECT_EQ(kinds(*tape), kinds(*expected)) << text.substr(0, 300);
        }
    }
    // The tape takes a document of every shape, and ids and texts that hold "-0".
    EXPECT_TRUE(parseDocumentTape(fixture));
    EXPECT_TRUE(parseDocumentTape(
        R"({"id":"a-0","type":"Doc","children":[{"id":"-0b","type":"Page","name":"x-0 y-0","o":[0,-0.5]}]})"));
}

// Trees made in code hold what no text gives: signed integers, a negative
// zero, numbers that are not finite. Read straight, they read as their
// migrated copies read.
TEST_F(DocumentReaderTest, TreesMadeInCodeReadAsTheirMigratedCopies)
{
    const Json rich = convertStringToTextNode("a\nb", "center");
    Json shapes = Json::array();
    shapes.push_back({ { "type", "Rectangle" }, { "id", "r" }, { "left", int64_t(5) }, { "top", -0.0 },
        { "width", std::nan("") }, { "height", INFINITY }, { "text", "plain\ntext" },
        { "horzAlign", "right" }, { "tags", Json::array({ "x", int64_t(-1) }) },
        { "link", Json::object({ { "k", -0.0 } }) } });
    shapes.push_back({ { "type", "Ellipse" }, { "id", "e" }, { "text", rich },
        { "strokePattern", { 1, -0.0 } }, { "reference", "r" } });
    shapes.push_back({ { "type", "Connector" }, { "id", "c" }, { "tail", "r" }, { "head", "e" },
        { "tailAnchor", { -1, 2 } }, { "path", Json::array() } });
    shapes.push_back({ { "type", "Group" }, { "id", "g" },
        { "children", Json::array({ Json { { "type", "Mirror" }, { "id", "m" }, { "subject", "m" } } }) } });
    const Json trees[] = {
        { { "type", "Doc" }, { "id", "d" }, { "pageSize", { int64_t(800), 600.5 } },
            { "children",
                Json::array({ Json { { "type", "Page" }, { "id", "p" }, { "children", shapes } },
                    Json { { "type", "Page" }, { "id", "q" }, { "size", nullptr } } }) } },
        { { "type", "Doc" }, { "id", "d" } },
        { { "type", "Doc" }, { "id", "d" }, { "children", Json::array({ Json { { "type", "Page" } } }) } },
        rectanglePageTree(),
    };
    for (const Json& tree : trees) {
        const std::string text = tree.dump();
        const Outcome reference = openWith(text, [&](Store& store, const std::string&) {
            Json copy = tree;
            migrateDocJson(copy);
            ObjPtr built = store.instantiator.createFromJson(copy);
            repairDoc(*built);
            store.setRoot(built);
        });
        bool straight = false;
        const Outcome read = openWith(
            text, [&](Store& store, const std::string&) { straight = loadDocumentTree(store, tree); });
        EXPECT_TRUE(straight) << text.substr(0, 300);
        EXPECT_EQ(read.error, reference.error) << text.substr(0, 300);
        EXPECT_EQ(read.state, reference.state) << text.substr(0, 300);
    }
}

TEST_F(DocumentReaderTest, WrittenTextIsTheTreeWritersText)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        Store store(shapeInstantiator());
        store.fromJSON(parseDocumentText(RandomDocument(seed).text()));
        // Values the reader never gives: numbers beyond what is cut, other texts.
        int i = 0;
        store.root->traverse([&](Obj& obj, Obj*) {
            if (auto* shape = dynamic_cast<Shape*>(&obj); shape && ++i % 3 == 0) {
                shape->left = i % 2 ? 1e300 * 10 : -1e-9 * i;
                shape->width = i * 0.1 + 1e21;
                shape->name = i % 2 ? "\xFF\xFE" : "x\u2028\x7f";
                shape->fillColor = i % 2 ? "\xFF" : "$background";
                shape->strokePattern = { 0.1 * i, -0.0, 5e-324 };
                shape->shadowOffset = { 12.3456, std::nan("") };
            }
        });
        EXPECT_EQ(documentText(*store.root), toJsonText(store.root->toJSON(true))) << seed;
    }
}

TEST_F(DocumentReaderTest, OlderDocumentsAreMigratedAsBefore)
{
    struct Case {
        const char* text;
        bool fast; // migration leaves the tree as it is
    };
    const Case cases[] = {
        // Another root type, a page size, shapes straight under the root, plain texts.
        { R"({"id":"d","type":"Diagram","pageSize":[800,600],"children":[{"id":"p","type":"Page"},{"id":"q","type":"Page","size":null}]})",
            false },
        { R"({"id":"d","type":"Doc","name":"N","description":"D","children":[{"id":"r","type":"Rectangle","text":"a\nb"},{"id":"e","type":"Ellipse"}]})",
            false },
        { R"({"id":"d","type":"Doc","children":[{"id":"p","type":"Page","children":[{"type":"Text","text":"x\ny","horzAlign":"right"},{"type":"Box","horzAlign":7,"text":""},{"type":"Rectangle","text":"z"}]}]})",
            true },
        { R"({"id":"d","type":"Doc","children":[{"id":"p","type":"Page","parent":""}],"pageSize":null})",
            true },
        { R"({"id":"d","type":"Doc"})", true },
        { R"({"id":"d","type":"Doc","children":{}})", true },
        { R"({"id":"d","type":"Doc","children":[]})", true },
        { R"({"children":[{"type":"Page","id":"p"}],"type":"Doc","id":"d"})", true },
        // Connectors repaired, references resolved inside their subtree first.
        { R"({"id":"d","type":"Doc","children":[{"id":"p","type":"Page","children":[{"id":"c","type":"Connector","tailAnchor":[-0.5,2],"path":[]},{"id":"x","type":"Rectangle"},{"id":"g","type":"Group","children":[{"id":"x","type":"Ellipse"},{"id":"m","type":"Mirror","subject":"x","reference":"m"}]}]}]})",
            true },
    };
    for (const Case& c : cases)
        expectSameRead(c.text, c.fast);
}

// Steps of migration that change single objects are taken while reading the
// text; only a root that must be rebuilt goes the tree reader's way.
TEST_F(DocumentReaderTest, DocumentsWhoseObjectsAloneMigrateAreReadFromTheText)
{
    const char* const texts[] = {
        R"({"id":"d","type":"Doc","pageSize":[800,600],"children":[{"id":"p","type":"Page"},{"id":"q","type":"Page","size":[1,2]}]})",
        R"({"id":"d","type":"Doc","pageSize":{"w":1},"children":[{"id":"p","type":"Page","children":[{"type":"Text","text":"a","horzAlign":"right","horzAlign":"center"}]}]})",
        R"({"id":"d","type":"Doc","pageSize":[800,600],"children":[{"id":"p","type":"Page","children":[]},{"id":"r","type":"Rectangle","text":"x"}]})",
        R"({"id":"d","type":"Doc","children":[{"type":"Box","type":"Page"}]})",
    };
    for (const char* text : texts)
        expectSameRead(text);
    // Shapes straight under the root move into a new page: only the tree does that.
    bool fast = true;
    viaText(R"({"id":"d","type":"Doc","children":[{"type":"Page","type":"Rectangle"}]})", &fast);
    EXPECT_FALSE(fast);
}

// The reader looks a key up from the row after the last key it found, keeps
// the constructor of the last type, and repairs only trees that hold a
// connector: keys out of the rows' order, repeated or unknown, a run of one
// type broken by an unknown one, and a connector deep among other shapes.
TEST_F(DocumentReaderTest, KeysOutOfOrderTypeRunsAndDeepConnectorsReadAsTheTreeReaderReadsThem)
{
    const char* const texts[] = {
        R"({"id":"d","type":"Doc","children":[{"id":"p","type":"Page","children":[)"
        R"({"id":"a","type":"Rectangle","tailTaper":1,"height":4,"width":3,"top":2,"left":1,"left":9,"name":"a"},)"
        R"({"id":"b","type":"Rectangle","left":1,"nope":2,"top":3,"fillColor":"#f00","left":5,"strokeColor":"$gray9"},)"
        R"({"id":"e","type":"Ellipse","corners":[1,2,3,4],"left":1,"src":"x","borders":[true,false,true,false]}]}]})",
        R"({"id":"d","type":"Doc","children":[{"id":"p","type":"Page","children":[{"id":"r","type":"Rectangle"},)"
        R"({"id":"f","type":"Frame","children":[{"id":"g","type":"Group","children":[{"id":"s","type":"Ellipse"},)"
        R"({"id":"c","type":"Connector","tail":"s","head":"k","tailAnchor":[2,-1],"path":[[1,1]]},)"
        R"({"id":"k","type":"Connector","head":"r","path":[]}]}]},{"id":"t","type":"Text","text":"x"}]}]})",
    };
    for (const char* text : texts)
        expectSameRead(text);
    expectSameRead(
        R"({"id":"d","type":"Doc","children":[{"id":"p","type":"Page","children":[)"
        R"({"type":"Rectangle"},{"type":"Rectangle"},{"type":"Rectangles"},{"type":"Rectangle"}]}]})");
}

// The reader compares each key with the one the last object of its class had
// at that place: objects of one class whose keys move, repeat, drop out, name
// no field or outnumber what the reader keeps of an object, one after another.
TEST_F(DocumentReaderTest, KeysThatChangePlaceFromObjectToObjectReadAsTheTreeReaderReadsThem)
{
    std::string many = R"("type":"Rectangle","id":"m")";
    for (int i = 0; i < 20; ++i)
        many += std::string(",") + (i % 3 ? R"("left":)" : R"("top":)") + std::to_string(i);
    const std::string shapes[] = {
        R"("type":"Rectangle","id":"a","left":1,"top":2,"width":3)",
        R"("type":"Rectangle","id":"b","top":4,"left":5,"width":6)",
        R"("id":"c","type":"Rectangle","left":7,"left":8,"name":"c")",
        R"("type":"Rectangle","id":"d","unknown":1,"top":9,"text":"d","horzAlign":"right")",
        many,
        R"("type":"Rectangle","id":"e","left":10)",
        R"("type":"Ellipse","id":"f","top":11,"left":12)",
        R"("type":"Rectangle","id":"g","horzAlign":"left","text":"g","top":13,"wordWrap":true)",
        R"("type":"Rectangle","id":"h","parent":"x","left":14,"children":[],"top":15)",
        R"("type":"Rectangle","id":"i")",
        R"("type":"Rectangle","id":"j","id":"k","width":16,"left":17,"top":18,"height":19)",
    };
    std::string text = R"({"id":"d","type":"Doc","children":[{"id":"p","type":"Page","children":[)";
    for (size_t i = 0; i < std::size(shapes); ++i)
        text += (i ? ",{" : "{") + shapes[i] + "}";
    expectSameRead(text + "]}]}");
}

TEST_F(DocumentReaderTest, DamagedTextFailsWithTheSameErrorAndKeepsTheDocument)
{
    const std::string text = readFile(std::string(BRIVO_TEST_DATA) + "/shapes/every-shape.json");
    for (size_t n = 0; n < text.size(); n += 97)
        expectSameRead(text.substr(0, n));
    // Shorter texts after longer ones: the reader's kept buffers still hold
    // the rest of the longer text, which must not be read.
    for (size_t n = text.size(); n > 0; n -= std::min(n, size_t(89)))
        expectSameRead(text.substr(0, n));
    std::string deep = "{\"type\":\"Doc\",\"children\":[{\"type\":\"Page\"";
    for (int i = 0; i < 300; ++i)
        deep += ",\"children\":[{\"type\":\"Group\"";
    for (int i = 0; i < 300; ++i)
        deep += "}]";
    deep += "}]}";
    const std::string brackets(100000, '[');
    const std::string damaged[] = {
        "",
        "   ",
        "\xEF\xBB\xBF{\"id\":\"d\",\"type\":\"Doc\"}",
        "{\"id\":\"d\",\"type\":\"Doc\",\"name\":\"\xC3\x28\"}",
        "{\"id\":\"d\",\"type\":\"Doc\",\"name\":\"\xED\xA0\x80\"}",
        "{\"id\":\"d\",\"type\":\"Doc\",\"name\":\"a\x01\"}",
        "{\"id\":\"d\",\"type\":\"Doc\"} x",
        "{\"id\":\"d\",\"type\":\"Doc\",\"version\":01}",
        "{\"id\":\"d\",\"type\":\"Doc\",\"children\":[{\"type\":\"Page\",\"children\":[{\"type\":\"Blob\"}]}]"
        "}",
        "{\"id\":\"d\",\"type\":\"Doc\",\"children\":[{\"type\":\"Page\",\"children\":[{\"type\":5}]}]}",
        "{\"id\":\"d\",\"type\":\"Doc\",\"children\":[{\"type\":\"Page\",\"children\":[3]}]}",
        "{\"id\":\"d\",\"type\":\"Doc\",\"children\":[{\"type\":\"Page\",\"children\":[{\"id\":\"no "
        "type\"}]}]}",
        "{\"id\":\"p\",\"type\":\"Page\"}",
        "{\"id\":\"d\"}",
        "[1,2]",
        "\"Doc\"",
        deep,
        brackets,
    };
    for (const std::string& t : damaged)
        expectSameRead(t);
}

// What JSON.parse makes of text the JSON grammar allows but a strict parser
// refuses: a lone surrogate escape is a code unit of its own, which a UTF-8
// text keeps as U+FFFD; a number past the double's range is infinite (and
// written as null), one below it zero.
TEST_F(DocumentReaderTest, LoneSurrogatesAndNumbersPastTheDoubleReadAsJsonParseReadsThem)
{
    const struct {
        const char* escaped;
        const char* read;
    } names[] = {
        { "\\ud800", "\uFFFD" }, { "ab\\ud83d", "ab\uFFFD" }, // a pair cut at its end
        { "\\udc00x", "\uFFFDx" }, { "\\udc00\\ud800", "\uFFFD\uFFFD" }, // a reversed pair
        { "\\ud83d\\u0041", "\uFFFDA" }, { "\\uD83D\\n", "\uFFFD\n" },
        { "\\\\ud800", "\\ud800" }, // an escaped backslash, no escape
        { "\\ud83d\\ude00", "\U0001F600" }, // a whole pair
    };
    for (const auto& name : names) {
        const std::string text
            = std::string(R"({"id":"d","type":"Doc","children":[{"id":"p","type":"Page","name":")")
            + name.escaped + R"(","children":[{"id":"t","type":"Text","text":{"type":"doc","content":[)"
            + R"({"type":"paragraph","content":[{"type":"text","text":")" + name.escaped + R"("}]}]}}]}]})";
        SCOPED_TRACE(text);
        for (bool fast : { false, true }) {
            Store store(shapeInstantiator());
            if (fast)
                loadDocumentText(store, text);
            else
                store.fromJSON(parseDocumentText(text));
            const Obj& page = *store.root->children.at(0);
            const Obj& shape = *page.children.at(0);
            EXPECT_EQ(page.toJSON(false, false, true).value("name", Json()), name.read);
            EXPECT_EQ(
                shape.toJSON(false, false, true)["text"]["content"][0]["content"][0]["text"], name.read);
            const std::string saved = documentText(*store.root);
            Store again(shapeInstantiator());
            loadDocumentText(again, saved);
            EXPECT_EQ(documentText(*again.root), saved);
            EXPECT_NE(saved.find(std::string("\"name\":") + toJsonText(Json(name.read))), std::string::npos);
        }
        expectSameRead(text, false);
    }

    const struct {
        const char* number;
        double read;
        const char* written;
    } numbers[] = {
        { "1e400", INFINITY, "null" },
        { "-1e400", -INFINITY, "null" },
        { "1.7976931348623159e308", INFINITY, "null" }, // past the halfway point to 2^1024
        { "1.7976931348623158e308", 1.7976931348623157e308, "1.7976931348623157e+308" },
        { "-0.00012e-320", -0.0, "0" },
        { "1e-400", 0, "0" },
        { "1e999999999999999999999", INFINITY, "null" },
        { "0e999999999999999999999", 0, "0" },
    };
    std::string hundreds = "1";
    hundreds.append(400, '0');
    for (const auto& n : numbers) {
        for (const std::string& number : { std::string(n.number), hundreds }) {
            const double read = number == hundreds ? INFINITY : n.read;
            const std::string written = number == hundreds ? "null" : n.written;
            const std::string text
                = R"({"id":"d","type":"Doc","children":[{"id":"p","type":"Page","children":[)"
                  R"({"id":"r","type":"Rectangle","left":)"
                + number + R"(,"top":[1e400,2],"width":3}]}]})";
            SCOPED_TRACE(text);
            for (bool fast : { false, true }) {
                Store store(shapeInstantiator());
                if (fast)
                    loadDocumentText(store, text);
                else
                    store.fromJSON(parseDocumentText(text));
                const Json shape = store.root->children.at(0)->children.at(0)->toJSON(false, false, true);
                const double left = shape.value("left", 0.0);
                EXPECT_EQ(left, read);
                EXPECT_EQ(std::signbit(left), std::signbit(read));
                EXPECT_EQ(shape.value("width", 0.0), 3); // the numbers after it still in place
                const std::string saved = documentText(*store.root);
                if (read != 0) {
                    EXPECT_NE(saved.find("\"left\":" + written), std::string::npos) << saved;
                }
            }
            expectSameRead(text, false);
        }
    }
    // Text the rewriting leaves as damaged as it was still fails.
    for (const char* damaged : { R"({"id":"d","type":"Doc","name":"\ud800",})",
             R"({"id":"d","type":"Doc","version":1e400,"x":01})" }) {
        EXPECT_THROW(parseDocumentText(damaged), Error) << damaged;
        expectSameRead(damaged);
    }
}

TEST_F(DocumentReaderTest, WrongTypesInEveryFieldReadAsBefore)
{
    const char* const wrongValues[] = { "null", "true", "-1", "1e308", "\"text\"", "[]", "[1,\"a\"]", "{}",
        "{\"id\":5}", "[[1,2],[3,4]]", "[true,true,true,true]" };
    for (const std::string& type : shapeInstantiator().types()) {
        if (type == "Doc" || type == "Page")
            continue;
        ObjPtr blank = shapeInstantiator().fnMap.at(type)();
        for (const char* wrong : wrongValues) {
            std::string shape = "{\"type\":\"" + type + "\",\"id\":\"s\"";
            for (const Field& f : blank->fields().rows())
                shape += ",\"" + f.name + "\":" + wrong;
            shape += "}";
            expectSameRead(R"({"id":"d","type":"Doc","children":[{"id":"p","type":"Page","children":[)"
                + shape + "]}]}");
        }
    }
}

// Big documents are read on several threads, the first page's shapes in
// pieces; here pieces of any size, so that small documents are read so.
class DocumentPiecesTest : public DocumentReaderTest {
protected:
    void SetUp() override
    {
        DocumentReaderTest::SetUp();
        saved_ = pieceSizes();
        setPieceSizes({ 1, 1 });
    }
    void TearDown() override { setPieceSizes(saved_); }

    // Reads in pieces while f runs; none where there is one core only.
    template <typename F> size_t piecesWhile(F f)
    {
        const size_t before = readsInPieces();
        f();
        return readsInPieces() - before;
    }
    static bool severalCores() { return std::thread::hardware_concurrency() > 1; }

private:
    PieceSizes saved_;
};

// A page as the writer writes it: rectangles with and without texts, groups
// with shapes inside, connectors and a mirror whose ends lie far from them in
// the list, and maybe a second page.
std::string piecesDocument(bool secondPage = true)
{
    std::string shapes;
    for (int i = 0; i < 120; ++i) {
        const std::string id = "s" + std::to_string(i);
        std::string shape = "{\"id\":\"" + id + "\",\"type\":";
        if (i % 17 == 3)
            shape += "\"Group\",\"parent\":\"p\",\"children\":[{\"id\":\"" + id
                + "a\",\"type\":\"Ellipse\",\"left\":1},{\"id\":\"" + id + "b\",\"type\":\"Rectangle\"}]";
        else if (i % 13 == 5)
            shape += "\"Connector\",\"tail\":\"s" + std::to_string((i * 7) % 120) + "\",\"head\":\"s"
                + std::to_string((i * 31 + 50) % 120) + "b\",\"path\":[]";
        else if (i % 29 == 7)
            shape += "\"Mirror\",\"subject\":\"s" + std::to_string((i + 60) % 120) + "\"";
        else
            shape += "\"Rectangle\",\"parent\":\"p\",\"left\":" + std::to_string(i * 3.25)
                + ",\"text\":\"Box " + std::to_string(i) + "\\nline\"";
        shapes += (i ? "," : "") + shape + "}";
    }
    return R"({"id":"d","type":"Doc","parent":null,"pageSize":[800,600],"children":[)"
           R"({"id":"p","type":"Page","parent":"d","name":"one","children":[)"
        + shapes + R"(],"pageOrigin":[0,0]})"
        + (secondPage ? R"(,{"id":"q","type":"Page","children":[{"id":"t","type":"Text"},{"id":"u","type":"Text"}]})"
                      : "")
        + R"(],"version":2})";
}

TEST_F(DocumentPiecesTest, DocumentsReadInPiecesAsTheTreeReaderReadsThem)
{
    const std::string text = piecesDocument();
    EXPECT_EQ(piecesWhile([&] {
        expectSameRead(text);
        expectSameRead(piecesDocument(false));
    }) == 2,
        severalCores());
    // Written by the writer: every id first.
    Store store(shapeInstantiator());
    loadDocumentText(store, text);
    expectSameRead(documentText(*store.root));
    expectSameRead(toJsonText(rectanglePageTree()));
    for (unsigned seed = 1; seed <= 300; ++seed) {
        const std::string random = RandomDocument(seed, true, 40).text();
        const bool fast = random.find("123456789012345678901234567890") == std::string::npos;
        expectSameRead(random, fast);
    }
}

// Where a piece or the text around the pieces goes wrong: the same error as
// one read of the whole, also when an earlier shape fails and a later part
// of the text does not parse, and the shapes of other lists that look like
// the cuts between two shapes of the page.
TEST_F(DocumentPiecesTest, DamagedDocumentsFailInPiecesAsWhole)
{
    const std::string text = piecesDocument();
    const auto shapeAt = [&](int i) { return text.find("{\"id\":\"s" + std::to_string(i) + "\""); };
    const auto replaced = [&](int i, const std::string& what) {
        std::string out = text;
        const size_t at = shapeAt(i);
        return out.replace(at, shapeAt(i + 1) - 1 - at, what);
    };
    const std::string unknownType = replaced(60, R"({"id":"x","type":"Blob"})");
    std::vector<std::string> damaged = {
        unknownType,
        replaced(2, R"({"id":"x","type":"Blob"})"),
        replaced(118, R"({"id":"x","type":7})"),
        replaced(60, "3"),
        replaced(61, R"({"id":"x"})"),
        replaced(60, R"({"id":"x","type":"Rectangle"},1e999999)"),
        replaced(60,
            R"({"id":"x","type":"Group","children":[{"id":"y","type":"Rectangle"},{"id":"z","type":"Blob"}]})"),
        replaced(60,
            R"({"id":"x","type":"Rectangle","children":[{"id":"y","type":"Ellipse"},{"id":"z","type":"Rectangle"}],"children":[]})"),
        replaced(60, R"({"id":"x","type":"Rectangle","name":"\"},{\"id\":\""})"),
        replaced(90, R"({"id":"x","type":"Rectangle","name":"a\x01"})"),
        // An earlier shape of an unknown type, a later text that does not parse.
        unknownType.substr(0, unknownType.size() * 9 / 10),
    };
    // Deeper than a document may nest, inside a piece.
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "{\"id\":\"g" + std::to_string(i) + "\",\"type\":\"Group\",\"children\":[";
    for (int i = 0; i < 300; ++i)
        deep += "]}";
    damaged.push_back(replaced(60, deep));
    std::string lateBrace = text;
    lateBrace.replace(shapeAt(100), 1, "{{");
    lateBrace.replace(shapeAt(2) + 19, 9, "Blob");
    damaged.push_back(lateBrace);
    // The page's list given twice, the cut in the first.
    std::string twice = text;
    twice.insert(text.find(R"(,"pageOrigin")"), R"(,"children":[{"id":"only","type":"Ellipse"}])");
    damaged.push_back(twice);
    // The root's first child not a page, or not an object.
    std::string notPage = text;
    notPage.replace(text.find(R"("type":"Page")"), 13, R"("type":"Group")");
    // Its shapes move into a new page, which only the tree reader does.
    expectSameRead(notPage, false);
    std::string listFirst = text;
    listFirst.insert(text.find(R"({"id":"p")"), "[],");
    damaged.push_back(listFirst);
    EXPECT_EQ(piecesWhile([&] {
        for (const std::string& t : damaged)
            expectSameRead(t);
    }) > 0,
        severalCores());
    for (size_t n = 0; n < text.size(); n += 101)
        expectSameRead(text.substr(0, n));
}

} // namespace
} // namespace brivo
