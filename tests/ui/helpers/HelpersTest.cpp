/*
 * Checks the free helper functions with literal inputs and exact expected results: relative times,
 * duplicate and common values, JSON building, name conversion, text alignment and number parsing.
 * The tests call the helpers directly, share no state and build no widgets. Values go to the
 * comparing helpers as pointers, so a test can tell one object listed twice from two objects with
 * equal contents. Where a helper has a default or an empty answer, that path is checked beside the
 * normal one.
 */
#include "app/ui/helpers/Helpers.h"

#include "engine/model/shapes/Box.h"

#include <gtest/gtest.h>

namespace brivo::ui {
namespace {

TEST(RelativeTime, EveryBoundary)
{
    // Passing a fixed now keeps the results independent of the clock, so offsets exactly on a
    // boundary give the same text on every run.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    // Offsets are in milliseconds. Rows come in pairs around each switch of unit: 44 s is still "a
    // few seconds" while 45 s is "a minute", and 21 h stays in hours while 22 h becomes "a day".
    constexpr qint64 s = 1000, m = 60 * s, h = 60 * m, d = 24 * h;
    struct Case {
        qint64 offset; // negative: in the past
        const char* text;
    } cases[] = {
        { 0, "a few seconds ago" },
        { -30 * s, "a few seconds ago" },
        { -44 * s, "a few seconds ago" },
        { -45 * s, "a minute ago" },
        { -70 * s, "a minute ago" },
        { -89 * s, "a minute ago" },
        { -89500, "a minute ago" }, // 90 s rounded, one minute rounded
        { -90 * s, "2 minutes ago" },
        { -44 * m, "44 minutes ago" },
        { -45 * m, "an hour ago" },
        { -50 * m, "an hour ago" },
        { -89 * m, "an hour ago" },
        { -5370 * s, "an hour ago" }, // 90 min rounded, one hour rounded
        { -90 * m, "2 hours ago" },
        { -130 * m, "2 hours ago" },
        { -21 * h, "21 hours ago" },
        { -22 * h, "a day ago" },
        { -35 * h, "a day ago" },
        { -36 * h, "2 days ago" },
        { -25 * d, "25 days ago" },
        { -26 * d, "a month ago" },
        { -40 * d, "a month ago" },
        { -45 * d, "a month ago" },
        { -46 * d, "2 months ago" },
        { -300 * d, "10 months ago" },
        { -320 * d, "a year ago" },
        { -500 * d, "a year ago" },
        { -550 * d, "2 years ago" },
        { -3650 * d, "10 years ago" },
        { 3 * d, "in 3 days" },
        { 10 * s, "in a few seconds" },
        { 45 * m, "in an hour" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(relativeTimeFromNow(now.addMSecs(c.offset), now).toStdString(), c.text) << c.offset;
}

TEST(UniqueValues, KeepsFirstAppearanceAndObjectIdentity)
{
    // Numbers are compared by value although each is a separate object: 2, 1, 2, 3, 1 shrinks to
    // 2, 1, 3, in order of first appearance.
    const Json two = 2, one = 1, twoAgain = 2, three = 3, oneAgain = 1;
    auto unique = uniqueValues({ &two, &one, &twoAgain, &three, &oneAgain });
    ASSERT_EQ(unique.size(), 3u);
    EXPECT_EQ(*unique[0], 2);
    EXPECT_EQ(*unique[1], 1);
    EXPECT_EQ(*unique[2], 3);

    // Arrays are compared by object, not by contents. Two equal arrays stay two entries, and only
    // the same pointer given twice collapses to one.
    const Json listA = Json::array({ 0, 0, 0, 0 }), listB = Json::array({ 0, 0, 0, 0 });
    EXPECT_EQ(uniqueValues({ &listA, &listB }).size(), 2u);
    EXPECT_EQ(uniqueValues({ &listA, &listA }).size(), 1u);
}

TEST(CommonValue, ByIdentityAndByJson)
{
    // The third argument is the answer when the values differ or the list is empty; without it the
    // result holds no value.
    const Json one = 1, oneB = 1, oneC = 1, two = 2;
    EXPECT_EQ(commonValue({ &one, &oneB, &oneC }), Json(1));
    EXPECT_EQ(commonValue({ &one, &two }, false, Json("fallback")), Json("fallback"));
    EXPECT_FALSE(commonValue({ &one, &two }).has_value());
    EXPECT_EQ(commonValue({}, false, Json(7)), Json(7));

    // Equal arrays in separate objects match only when the second argument is true, which compares
    // them as JSON.
    const Json a = Json::array({ 0, 0, 0, 0 }), b = Json::array({ 0, 0, 0, 0 });
    EXPECT_FALSE(commonValue({ &a, &b }).has_value());
    auto common = commonValue({ &a, &b }, true);
    ASSERT_TRUE(common);
    EXPECT_EQ(*common, a);
    const Json c = Json::array({ 0, 1, 0, 0 });
    EXPECT_EQ(commonValue({ &a, &c }, true, Json(nullptr)), Json(nullptr));
    // Text and number with equal JSON text never match.
    const Json text = "1";
    EXPECT_FALSE(commonValue({ &one, &text }, true).has_value());

    EXPECT_EQ(commonValue<std::string>({ "a", "a" }), "a");
    EXPECT_FALSE(commonValue<double>({ 1.0, 2.0 }).has_value());
}

TEST(OmitUndefined, DropsOnlyUndefined)
{
    // A JSON null is a real value and stays in the object, while std::nullopt marks a key to leave
    // out.
    const Json out = omitUndefined({ { "a", Json(nullptr) }, { "b", std::nullopt }, { "c", Json(1) } });
    EXPECT_EQ(out.dump(), R"({"a":null,"c":1})");
}

TEST(KebabToTitleCase, Names)
{
    EXPECT_EQ(kebabToTitleCase("solid-arrow"), "Solid Arrow");
    EXPECT_EQ(kebabToTitleCase("dot"), "Dot");
    EXPECT_EQ(kebabToTitleCase("crowfoot-zero-many"), "Crowfoot Zero Many");
}

TEST(MimeToExtension, Formats)
{
    const std::pair<const char*, const char*> cases[] = { { "image/png", "png" }, { "image/jpeg", "jpg" },
        { "image/webp", "webp" }, { "image/svg+xml", "svg" }, { "image/gif", "unknown" } };
    for (const auto& [format, ext] : cases)
        EXPECT_EQ(mimeToExtension(Json { { "format", format } }), ext);
    // An object without a "format" key must give "unknown" too, not throw.
    EXPECT_EQ(mimeToExtension(Json::object()), "unknown");
}

TEST(SyncTextAlign, AlignsParagraphsWithAttributes)
{
    Box box;
    // The three nodes cover the three cases: a paragraph with attrs is changed, a paragraph
    // without attrs gains none, and a heading keeps its alignment.
    box.text = Json::parse(R"({"type":"doc","content":[
        {"type":"paragraph","attrs":{"textAlign":"center"},"content":[]},
        {"type":"paragraph","content":[]},
        {"type":"heading","attrs":{"textAlign":"center"}}]})");
    box.horzAlign = "left";
    syncTextAlign(box);
    EXPECT_EQ(box.text["content"][0]["attrs"]["textAlign"], "left");
    EXPECT_FALSE(box.text["content"][1].contains("attrs"));
    EXPECT_EQ(box.text["content"][2]["attrs"]["textAlign"], "center");

    // "justify" is not carried over to the text, so the paragraph still has the "left" written by
    // the previous call.
    box.horzAlign = "justify";
    syncTextAlign(box);
    EXPECT_EQ(box.text["content"][0]["attrs"]["textAlign"], "left");

    // Text that is a plain string has no nodes to align and must come through unchanged.
    box.text = "plain";
    box.horzAlign = "right";
    syncTextAlign(box);
    EXPECT_EQ(box.text.get(), "plain");
}

TEST(ParseFloatPrefix, ReadsLikeParseFloat)
{
    // The longest numeric prefix counts and the rest is ignored: "-2e3x" gives -2000, and "1e"
    // gives 1 because an exponent without digits is dropped. No digits at all gives no value, not
    // zero.
    const std::pair<const char*, std::optional<double>> cases[] = {
        { "12px", 12 },
        { "  3.5", 3.5 },
        { ".5", 0.5 },
        { "-2e3x", -2000 },
        { "1e", 1 },
        { "+4", 4 },
        { "12.50", 12.5 },
        { "abc", std::nullopt },
        { "", std::nullopt },
        { ".", std::nullopt },
        { "-", std::nullopt },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseFloatPrefix(text), expected) << text;
}

} // namespace
} // namespace brivo::ui
