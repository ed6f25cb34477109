// The value the panel shows for a field of many records, against the rule it follows: every
// record's value gathered, then the one distinct value of them all.

#include "app/ui/properties/PanelInput.h"

#include <gtest/gtest.h>
#include <limits>

namespace brivo::ui {
namespace {

// The rule spelled out: nothing when a record lacks the field, else the common value of all,
// by JSON text when any is a list or an object.
MaybeJson gatheredValue(const PanelInput& input, std::string_view name, const MaybeJson& missingAs)
{
    std::vector<Json> values;
    for (const PanelRecord& record : input) {
        MaybeJson value = record.field(name);
        if (!value)
            value = missingAs;
        if (!value)
            return std::nullopt;
        values.push_back(*value);
    }
    std::vector<const Json*> pointers;
    bool structured = false;
    for (const Json& v : values) {
        pointers.push_back(&v);
        structured = structured || v.is_structured();
    }
    return commonValue(pointers, structured);
}

TEST(ShownValue, IsTheOneValueEveryRecordHas)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Json list = Json::array({ 1, 2 });
    struct Case {
        const char* name;
        std::vector<Json> values; // null: the record lacks the field
        MaybeJson missingAs;
        MaybeJson expected;
    };
    const std::vector<Case> cases = {
        { "all alike", { 3, 3, 3, 3 }, std::nullopt, Json(3) },
        { "one differs last", { 3, 3, 3, 4 }, std::nullopt, std::nullopt },
        { "one differs first", { 4, 3, 3, 3 }, std::nullopt, std::nullopt },
        { "whole and fractional equal", { 1, 1.0, 1 }, std::nullopt, Json(1) },
        { "texts", { "a", "a" }, std::nullopt, Json("a") },
        { "a text and a number", { "1", 1 }, std::nullopt, std::nullopt },
        { "lists alike by text", { list, Json::array({ 1, 2 }) }, std::nullopt, list },
        { "lists apart", { list, Json::array({ 2, 1 }) }, std::nullopt, std::nullopt },
        { "a list after a number", { 1, list }, std::nullopt, std::nullopt },
        { "a number after a list", { list, 1 }, std::nullopt, std::nullopt },
        { "objects alike", { Json { { "a", 1 } }, Json { { "a", 1 } } }, std::nullopt, Json { { "a", 1 } } },
        { "one record lacks it", { 3, nullptr, 3 }, std::nullopt, std::nullopt },
        { "a lacking record counts as the stand-in", { 3, nullptr, 3 }, Json(3), Json(3) },
        { "the stand-in differs", { 3, nullptr }, Json(4), std::nullopt },
        { "every record lacks it", { nullptr, nullptr }, Json("x"), Json("x") },
        { "not a number twice", { nan, nan }, std::nullopt, std::nullopt },
        { "one record", { list }, std::nullopt, list },
        { "no record", {}, Json(5), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelInput input;
        for (const Json& value : c.values) {
            Json preset = { { "type", "Rectangle" } };
            if (!value.is_null())
                preset["v"] = value;
            input.emplace_back(std::move(preset));
        }
        const MaybeJson shown = shownValue(input, "v", c.missingAs);
        EXPECT_EQ(shown, c.expected);
        EXPECT_EQ(shown, gatheredValue(input, "v", c.missingAs));
    }
}

} // namespace
} // namespace brivo::ui
