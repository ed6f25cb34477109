// Field members that share their values: rich text and lists shared until
// changed (and held as document text until first used), short lists kept
// inside the object, interned enumerated and colour texts. A shape that
// changes its value must never change another shape's or the default.

#include "engine/model/Atom.h"
#include "engine/model/JsonWriter.h"
#include "engine/model/SharedJson.h"
#include "engine/model/Store.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Box.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Rectangle.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace brivo {
namespace {

TEST(SharedJsonTest, AChangeStaysWithTheMemberThatMadeIt)
{
    const std::string defaultText = toJsonText(defaultBoxText());
    auto a = std::make_shared<Rectangle>();
    auto b = std::make_shared<Rectangle>();
    EXPECT_TRUE(a->text.sameAs(b->text));

    a->text.mut()["content"][0]["attrs"]["textAlign"] = "left";
    EXPECT_EQ(toJsonText(b->text), defaultText);
    EXPECT_EQ(toJsonText(defaultBoxText()), defaultText);
    EXPECT_EQ(a->text["content"][0]["attrs"]["textAlign"], "left");

    // A copy shares until either side changes.
    b->text = a->text;
    EXPECT_TRUE(a->text.sameAs(b->text));
    b->text.mut()["content"][0]["attrs"]["textAlign"] = "right";
    EXPECT_EQ(a->text["content"][0]["attrs"]["textAlign"], "left");
    EXPECT_EQ(b->text["content"][0]["attrs"]["textAlign"], "right");

    // Lists and the link: pushing onto one shape's list leaves the others empty.
    a->constraints.push_back({ { "id", "x" } });
    a->link = "https://example.org";
    EXPECT_EQ(toJsonText(a->constraints), R"([{"id":"x"}])");
    EXPECT_EQ(toJsonText(b->constraints), "[]");
    EXPECT_EQ(toJsonText(SharedJson::emptyArray()), "[]");
    EXPECT_EQ(toJsonText(b->link), R"("")");

    // A value of its own is replaced in place: a reference to it stays valid.
    const Json& own = a->link.get();
    a->link = "https://example.org/b";
    EXPECT_EQ(own, "https://example.org/b");
}

TEST(SharedJsonTest, DocumentTextIsParsedOnFirstUseAndDroppedOnChange)
{
    const std::string text = R"([{"type":"doc","content":[]},1.5,"é\n",null,{"a":{"b":[true,false]}}])";
    SharedJson value = SharedJson::fromText(text);
    ASSERT_TRUE(value.text());
    EXPECT_EQ(*value.text(), text);
    EXPECT_EQ(toJsonText(value), text);
    EXPECT_EQ(value[1], 1.5);

    SharedJson copy = value;
    copy.mut()[3] = 7;
    EXPECT_FALSE(copy.text()) << "a changed value has no document text any more";
    EXPECT_EQ(*value.text(), text);
    EXPECT_EQ(toJsonText(copy), R"([{"type":"doc","content":[]},1.5,"é\n",7,{"a":{"b":[true,false]}}])");

    value = Json::array();
    EXPECT_FALSE(value.text());
    EXPECT_EQ(toJsonText(value), "[]");
}

// Documents are read on worker threads too, and a copy of a member shares
// its value: whichever thread looks first parses it, once, for all.
TEST(SharedJsonTest, ThreadsReadingOneTextAtOnceSeeOneParsedValue)
{
    for (int round = 0; round < 50; ++round) {
        const SharedJson shared = SharedJson::fromText(R"({"a":[1,2,3],"b":"x"})");
        std::vector<const Json*> seen(4, nullptr);
        std::atomic<bool> go { false };
        std::vector<std::thread> threads;
        for (size_t t = 0; t < seen.size(); ++t)
            threads.emplace_back([&, t] {
                const SharedJson copy = shared;
                while (!go.load())
                    std::this_thread::yield();
                seen[t] = &copy.get();
                EXPECT_EQ(copy.get()["a"].size(), 3u);
                EXPECT_EQ(copy["b"], "x");
            });
        go = true;
        for (std::thread& thread : threads)
            thread.join();
        for (const Json* value : seen)
            EXPECT_EQ(value, &shared.get());
    }
}
class SharedFieldsDocumentTest : public ::testing::Test {
protected:
    void SetUp() override { installDocumentFormat(); }
    Store store { shapeInstantiator() };
    Box& box(size_t i) { return dynamic_cast<Box&>(*store.root->children.at(0)->children.at(i)); }
};

// The writer takes a value read as text straight from that text, so a value
// changed after reading must be written as changed, and an unchanged one
// exactly as the tree writer writes it.
TEST_F(SharedFieldsDocumentTest, ValuesReadAsTextAreWrittenAsTheyNowAre)
{
    const std::string label
        = R"({"type":"doc","content":[{"type":"paragraph","attrs":{"textAlign":"center"},"content":[{"type":"text","text":"Ünïcode \"q\" 1e21"}]}]})";
    const std::string input = R"({"id":"d","type":"Doc","children":[{"id":"p","type":"Page","children":[)"
                              R"({"id":"a","type":"Rectangle","text":)"
        + label
        + R"(,"constraints":[{"id":"set-size","width":1.0,"height":-0.0}],"link":{"href":"x"}},)"
          R"({"id":"b","type":"Rectangle","text":)"
        + label + R"(}]}]})";
    ASSERT_TRUE(loadDocumentText(store, input));
    Store tree { shapeInstantiator() };
    tree.fromJSON(parseDocumentText(input));
    const std::string expected = toJsonText(tree.root->toJSON(true));
    EXPECT_EQ(documentText(*store.root), expected);
    EXPECT_EQ(toJsonText(store.root->toJSON(true)), expected);
    EXPECT_EQ(box(0).text["content"][0]["content"][0]["text"], "Ünïcode \"q\" 1e21");

    box(0).text.mut()["content"][0]["content"][0]["text"] = "changed";
    box(1).constraints.push_back({ { "id", "anchor-on-parent" } });
    const std::string changed = documentText(*store.root);
    EXPECT_EQ(changed, toJsonText(store.root->toJSON(true)));
    EXPECT_NE(changed.find(R"("text":"changed")"), std::string::npos);
    EXPECT_NE(changed.find(R"("constraints":[{"id":"anchor-on-parent"}])"), std::string::npos);

    // A text that is the default again is left out, as the tree writer does.
    box(0).text = defaultBoxText();
    EXPECT_EQ(documentText(*store.root), toJsonText(store.root->toJSON(true)));
}

// Lists of any length a value is given are kept as they are and written;
// reading still takes only four.
TEST_F(SharedFieldsDocumentTest, ListsOfAnyLengthSurvive)
{
    auto r = std::make_shared<Rectangle>();
    const struct {
        const char* field;
        Json value;
    } cases[] = {
        { "padding", Json::array({ 1, 2, 3, 4 }) },
        { "padding", Json::array({ 1, 2, 3, 4, 5, 6 }) },
        { "corners", Json::array() },
        { "corners", Json::array({ 7.5 }) },
        { "borders", Json::array({ true, false, true, false, true }) },
        { "borders", Json::array({ false }) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + toJsonText(c.value));
        r->setField(c.field, c.value);
        EXPECT_EQ(toJsonText(r->getField(c.field)), toJsonText(c.value));
        EXPECT_EQ(toJsonText(r->toJSON()[c.field]), toJsonText(c.value));
        auto copy = std::make_shared<Rectangle>();
        copy->fromJSON(r->toJSON());
        const Json expected = c.value.size() == 4 ? c.value : copy->fields().find(c.field)->defaultValue;
        EXPECT_EQ(toJsonText(copy->getField(c.field)), toJsonText(expected));
    }
    NumberList list { 1, 2 };
    list.push_back(3);
    NumberList copy = list;
    copy = { 9, 2, 3 };
    EXPECT_EQ(list, (std::vector<double> { 1, 2, 3 }));
    EXPECT_EQ(copy, (std::vector<double> { 9, 2, 3 }));
    copy = { 4 };
    EXPECT_EQ(std::vector<double>(copy), (std::vector<double> { 4 }));
}

TEST(AtomTest, EqualTextsAreOneValue)
{
    const Atom a("#ff0000");
    const Atom b(std::string("#ff") + "0000");
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_TRUE(a == "#ff0000");
    EXPECT_TRUE(a == std::string("#ff0000"));
    EXPECT_FALSE(a == "#ff000");
    EXPECT_TRUE(Atom().empty());
    EXPECT_EQ(Atom(""), Atom());
    EXPECT_EQ("x" + a + "y", "x#ff0000y");
    Json json = a;
    EXPECT_EQ(json, "#ff0000");
    EXPECT_EQ(json.get<Atom>(), a);

    auto shape = std::make_shared<Rectangle>();
    shape->setField("fillColor", "#00ff00");
    EXPECT_EQ(shape->fillColor, "#00ff00");
    EXPECT_EQ(shape->getField("fillColor"), "#00ff00");
    EXPECT_THROW(shape->setField("fillColor", 3), Error);
    EXPECT_EQ(shape->fillColor, "#00ff00");
}

} // namespace
} // namespace brivo
