// The small member types that keep a shape compact: rarely set text and
// references as one pointer, shared JSON values counted in place, short
// lists inside the object. Each must behave as the plain type it replaces.

#include "engine/model/FreeText.h"
#include "engine/model/JsonWriter.h"
#include "engine/model/Ref.h"
#include "engine/model/SharedJson.h"
#include "engine/model/shapes/Box.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Rectangle.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

namespace brivo {
namespace {

// Runs four texts through each way of reading, copying and converting a FreeText: an empty one, a
// single character, one past sixteen characters, and one with multi-byte and control characters.
// Each reading is compared with the std::string it was built from, so size() counts bytes, not
// characters.
TEST(FreeTextTest, BehavesAsTheTextItHolds)
{
    const std::vector<std::string> texts = { "", "a", "a name that is longer than sixteen", "é ✓ \n\t" };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const FreeText value = text;
        EXPECT_EQ(value.empty(), text.empty());
        EXPECT_EQ(value.size(), text.size());
        EXPECT_EQ(value.str(), text);
        EXPECT_EQ(std::string_view(value), text);
        // Binding to a const reference works whether the conversion yields a reference or a
        // temporary, since a temporary would live as long as the reference does.
        const std::string& asString = value;
        EXPECT_EQ(asString, text);
        EXPECT_TRUE(value == text);
        EXPECT_TRUE(value == std::string_view(text));
        EXPECT_EQ(value == "a", text == "a");
        EXPECT_EQ("<" + value + ">", "<" + text + ">");
        EXPECT_EQ(value + std::string("!"), text + "!");
        std::ostringstream out;
        out << value;
        EXPECT_EQ(out.str(), text);

        // Copies are independent values.
        FreeText copy = value;
        EXPECT_EQ(copy, value);
        // Overwriting the copy must not reach the source, as it would if the two merely shared one
        // pointer.
        copy = "changed";
        EXPECT_EQ(value.str(), text);
        copy = value;
        EXPECT_EQ(copy, value);
        FreeText moved = std::move(copy);
        EXPECT_EQ(moved, value);
        EXPECT_TRUE(copy.empty()); // NOLINT(bugprone-use-after-move): a moved-from text is empty

        // JSON both ways.
        const Json json = value;
        EXPECT_EQ(json, Json(text));
        EXPECT_EQ(json.get<FreeText>(), value);
    }

    FreeText value = "abc";
    value = std::string();
    EXPECT_TRUE(value.empty());
    // EXPECT_STREQ tells a null pointer from "", so c_str() on an empty value has to point at a
    // real, terminated string.
    EXPECT_STREQ(value.c_str(), "");
    value.assign(std::string_view("de"));
    EXPECT_EQ(value, "de");
    value.clear();
    EXPECT_EQ(value, "");
    EXPECT_LT(FreeText("a"), FreeText("b"));
}

TEST(FreeTextTest, ShapeTextFieldsGoThroughTheirRows)
{
    auto a = std::make_shared<Rectangle>();
    a->setField("name", "first");
    a->setField("description", "a longer description of the first shape");
    a->containableFilter = "Rectangle";
    EXPECT_EQ(a->getField("name"), "first");
    EXPECT_EQ(a->getField("movableParentFilter"), "");
    // A number is the wrong type for a text field: setField throws, and the next line shows that
    // the old value survives the failed call.
    EXPECT_THROW(a->setField("name", 3), Error);
    EXPECT_EQ(a->name, "first");

    auto b = std::make_shared<Rectangle>();
    b->fromJSON(a->toJSON());
    EXPECT_EQ(b->name, "first");
    EXPECT_EQ(b->description, a->description);
    EXPECT_EQ(b->containableFilter, "Rectangle");
    EXPECT_TRUE(b->movableParentFilter.empty());
    // Comparing the whole JSON text also covers fields not named above, and catches a change in
    // their order or written form.
    EXPECT_EQ(toJsonText(b->toJSON()), toJsonText(a->toJSON()));
}

enum class RefKind { Empty, Id, Object, Expired };

// Builds one reference of each kind and checks how it answers, how it survives copy and move, and
// which other kinds it equals. Expired has the same expected row as Empty, so these queries cannot
// tell a destroyed object from no reference at all.
TEST(RefTest, EachKindReadsAsItShould)
{
    auto live = std::make_shared<Rectangle>();
    live->id = "live";
    struct Case {
        RefKind kind;
        bool isEmpty, isId, isObject;
        std::string id;
    };
    const std::vector<Case> cases = {
        { RefKind::Empty, true, false, false, "" },
        { RefKind::Id, false, true, false, "some-id" },
        { RefKind::Object, false, false, true, "live" },
        { RefKind::Expired, true, false, false, "" },
    };
    auto make = [&](RefKind kind) {
        switch (kind) {
        case RefKind::Empty:
            return Ref();
        case RefKind::Id:
            return Ref("some-id");
        case RefKind::Object:
            return Ref(std::static_pointer_cast<Obj>(live));
        // gone is the only owner of its rectangle and dies as the lambda returns, so the result
        // already refers to a destroyed object. This works because Ref does not keep its object
        // alive; live, by contrast, is held by the test throughout.
        case RefKind::Expired: {
            auto gone = std::make_shared<Rectangle>();
            return Ref(std::static_pointer_cast<Obj>(gone));
        }
        }
        // Each enumerator returns above. This covers a value outside the list, a path that
        // compilers may otherwise warn about.
        return Ref();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        const Ref ref = make(c.kind);
        EXPECT_EQ(ref.isEmpty(), c.isEmpty);
        EXPECT_EQ(ref.isId(), c.isId);
        EXPECT_EQ(ref.isObject(), c.isObject);
        EXPECT_EQ(ref.id(), c.id);
        // An id that has not been resolved has no object, so object() gives null for three of the
        // four kinds.
        EXPECT_EQ(ref.object().get(), c.kind == RefKind::Object ? live.get() : nullptr);

        // Copies, assignments and moves keep what it refers to.
        Ref copy = ref;
        EXPECT_TRUE(copy == ref);
        Ref assigned = Ref("other");
        assigned = ref;
        EXPECT_TRUE(assigned == ref);
        const Ref& same = assigned;
        assigned = same; // self-assignment keeps it
        EXPECT_TRUE(assigned == ref);
        Ref moved = std::move(copy);
        EXPECT_TRUE(moved == ref);
        EXPECT_TRUE(copy.isEmpty()); // NOLINT(bugprone-use-after-move): a moved-from reference is empty

        // Identity against every other kind.
        for (const Case& other : cases) {
            // The second half matters for Empty against Expired, which are equal although their
            // kinds differ, while Id against Object stays false. Each make() call builds a new
            // Ref, so equality has to come from what is referred to.
            const bool same = c.kind == other.kind
                || (c.isEmpty && other.isEmpty && !c.isId && !other.isId); // an expired object reads as empty
            EXPECT_EQ(ref == make(other.kind), same) << int(other.kind);
        }
    }
    EXPECT_TRUE(Ref("") == Ref(std::string()));
    EXPECT_FALSE(Ref("").isEmpty()) << "an empty id is still an id";
    EXPECT_FALSE(Ref("a") == Ref("b"));
    EXPECT_TRUE(Ref(nullptr).isEmpty());
    EXPECT_TRUE(Ref(std::shared_ptr<Obj>()).isEmpty());
}

// Follows two references from id to object to expired. Both start as the id "head"; resolveRefs
// looks it up in the map and puts the object in its place, and toJSON turns the object back into
// its id.
TEST(RefTest, ShapeReferencesResolveAndExpire)
{
    auto connector = std::make_shared<Connector>();
    auto head = std::make_shared<Rectangle>();
    head->id = "head";
    connector->setRef("head", Ref("head"));
    connector->tail = connector->head;
    EXPECT_TRUE(connector->getRef("head").isId());

    IdMap ids { { "head", head } };
    connector->resolveRefs(ids);
    EXPECT_EQ(connector->head.object(), head);
    EXPECT_EQ(connector->tail.object(), head);
    connector->tail = Ref("elsewhere");
    EXPECT_EQ(connector->head.object(), head) << "a copy changes alone";
    EXPECT_EQ(connector->toJSON()["head"], "head");

    // The local pointer and the map are the two owners of the rectangle, so both must let go
    // before it is destroyed. The connector owns nothing: its reference turns empty and is written
    // as null, not as the old id.
    head.reset();
    ids.clear();
    EXPECT_TRUE(connector->head.isEmpty());
    EXPECT_EQ(connector->toJSON()["head"], nullptr);
}

// Walks one value through sharing, separation, change in place, move and swap. The steps build on
// each other: the address checks depend on how many holders the lines before them have left, so
// reordering them changes what they test.
TEST(SharedJsonTest, CopiesShareUntilOneChanges)
{
    const SharedJson constant = SharedJson::emptyArray();
    SharedJson a = constant;
    EXPECT_TRUE(a.sameAs(constant));
    // push_back on a shared value must first take its own copy, or the constant would become [1]
    // for its other holders.
    a.push_back(1);
    EXPECT_FALSE(a.sameAs(constant));
    EXPECT_EQ(toJsonText(constant), "[]");

    SharedJson b = a;
    SharedJson c;
    c = b;
    EXPECT_TRUE(b.sameAs(a));
    EXPECT_TRUE(c.sameAs(a));
    // Three holders share [1] here. mut() separates c before the change, which also leaves c as
    // the single holder that the address checks below rely on.
    c.mut().push_back(2);
    EXPECT_EQ(toJsonText(a), "[1]");
    EXPECT_EQ(toJsonText(b), "[1]");
    EXPECT_EQ(toJsonText(c), "[1,2]");

    // The last holder of a value changes it in place.
    const Json* place = &c.get();
    c = Json::array({ 3 });
    EXPECT_EQ(&c.get(), place);
    // With one holder there is nothing to separate, so asking for write access does not move the
    // value either.
    EXPECT_EQ(&c.mut(), place);

    // A shared value is never changed in place.
    const Json* shared = &a.get();
    // b still shares this value, so assigning to a has to put 4 in new storage and leave [1] to b.
    a = Json(4);
    EXPECT_NE(&a.get(), shared);
    EXPECT_EQ(toJsonText(b), "[1]");
    EXPECT_EQ(a, Json(4));

    // Moving hands the value over; what is left holds null.
    SharedJson moved = std::move(b);
    EXPECT_EQ(toJsonText(moved), "[1]");
    EXPECT_TRUE(b.is_null()); // NOLINT(bugprone-use-after-move)
    b = moved;
    EXPECT_TRUE(b.sameAs(moved));
    const SharedJson& same = b;
    b = same;
    EXPECT_EQ(toJsonText(b), "[1]");
    std::swap(a, b);
    EXPECT_EQ(toJsonText(a), "[1]");
    // The right side is built separately, so this equality comes from the content and not from
    // shared storage.
    EXPECT_EQ(a, SharedJson(Json::array({ 1 })));
    EXPECT_EQ(toJsonText(b), "4");

    // Text read from a document is kept by copies until one changes.
    SharedJson read = SharedJson::fromText(R"({"a":[1,2]})");
    SharedJson readCopy = read;
    EXPECT_EQ(readCopy.text(), std::optional<std::string_view>(R"({"a":[1,2]})"));
    // Indexing the copy leaves the text alone, as read.text() below still returns it. Only mut()
    // drops it, and only for the copy, since the text would no longer match the changed value.
    EXPECT_EQ(readCopy["a"][1], 2);
    readCopy.mut()["a"] = 0;
    EXPECT_FALSE(readCopy.text());
    EXPECT_EQ(read.text(), std::optional<std::string_view>(R"({"a":[1,2]})"));
    EXPECT_EQ(read["a"].size(), 2u);
}

TEST(SharedListTest, KeepsListsOfEveryLengthAndSharesThemUntilSet)
{
    // The same steps run for lengths 0 to 7, so behaviour cannot depend on how a given length is
    // stored. For n = 3 the items are 0.5, 1.5 and 2.5; halves are exact in a double, so plain
    // equality is enough.
    for (size_t n = 0; n <= 7; ++n) {
        SCOPED_TRACE(n);
        std::vector<double> items;
        for (size_t i = 0; i < n; ++i)
            items.push_back(double(i) + 0.5);
        NumberList list = items;
        EXPECT_EQ(list.size(), n);
        EXPECT_EQ(list.empty(), n == 0);
        EXPECT_EQ(std::vector<double>(list), items);
        EXPECT_TRUE(list == items);

        NumberList copy = list;
        EXPECT_TRUE(copy.sameAs(list));
        copy = { 9 };
        EXPECT_EQ(copy.size(), 1u);
        EXPECT_EQ(std::vector<double>(list), items) << "setting a copy leaves the source";
        copy = list;
        EXPECT_TRUE(copy == list);
        const NumberList& same = copy;
        // An assignment that released its old items before reading the source would lose them
        // here, as both sides are one list.
        copy = same;
        EXPECT_TRUE(copy == list);
        NumberList moved = std::move(copy);
        EXPECT_TRUE(moved == list);
        EXPECT_TRUE(copy.empty()); // NOLINT(bugprone-use-after-move): a moved-from list is empty

        // Growing item by item must give a list equal to the one built in a single step. For n = 7
        // the added -1 becomes the eighth item.
        NumberList grown;
        for (double item : items)
            grown.push_back(item);
        EXPECT_TRUE(grown == list);
        grown.push_back(-1);
        EXPECT_EQ(grown.size(), n + 1);
        EXPECT_EQ(grown.back(), -1);
        grown.clear();
        EXPECT_TRUE(grown.empty());
    }

    StringList tags { "red", "a tag longer than sixteen characters" };
    StringList other = tags;
    other.push_back("blue");
    // The parentheses around the expected vector keep the commas inside its braces from splitting
    // the macro's arguments.
    EXPECT_EQ(std::vector<std::string>(tags),
        (std::vector<std::string> { "red", "a tag longer than sixteen characters" }));
    EXPECT_EQ(other.size(), 3u);
    EXPECT_EQ(other[2], "blue");
    EXPECT_TRUE(std::find(tags.begin(), tags.end(), "red") != tags.end());
}

// Takes list fields from the shared default to a value of their own and, for padding, back again.
// sameAs asks whether storage is shared, which is a stricter question than equality.
TEST(SharedListTest, DefaultListsAreSharedConstants)
{
    auto a = std::make_shared<Rectangle>();
    auto b = std::make_shared<Rectangle>();
    EXPECT_TRUE(a->padding.sameAs(fourZeros()));
    EXPECT_TRUE(a->corners.sameAs(b->corners));
    EXPECT_TRUE(a->borders.sameAs(fourTrues()));

    // A value equal to a constant, bit for bit, shares it; -0 is not 0.
    a->setField("padding", Json::array({ 1, 2, 3, 4 }));
    EXPECT_FALSE(a->padding.sameAs(fourZeros()));
    EXPECT_TRUE(b->padding.sameAs(fourZeros())) << "one box's change never reaches another";
    a->setField("padding", Json::array({ 0, 0, 0, 0 }));
    EXPECT_TRUE(a->padding.sameAs(fourZeros()));
    // -0.0 == 0 is true, so a lookup by plain equality would pick the constant and lose the sign.
    a->setField("corners", Json::array({ -0.0, 0, 0, 0 }));
    EXPECT_FALSE(a->corners.sameAs(fourZeros()));
    EXPECT_TRUE(std::signbit(a->corners[0])) << "the value is kept as it was set";
    a->setField("borders", Json::array({ true, true, true, true }));
    EXPECT_TRUE(a->borders.sameAs(fourTrues()));
    a->setField("borders", Json::array({ true, false, true, true }));
    EXPECT_EQ(a->getField("borders"), Json::array({ true, false, true, true }));
    EXPECT_TRUE(b->borders.sameAs(fourTrues()));
}

} // namespace
} // namespace brivo
