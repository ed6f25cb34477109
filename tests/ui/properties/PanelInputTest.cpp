// The value the panel shows for a field of many records, against the rule it follows: every
// record's value gathered, then the one distinct value of them all.

#include "app/ui/properties/PanelInput.h"

#include "engine/model/shapes/Ellipse.h"
#include "engine/model/shapes/Line.h"
#include "engine/model/shapes/Rectangle.h"
#include "engine/model/shapes/Text.h"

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

// Live shapes of several classes are compared member by member where that tells; each answer
// must be the one their JSON values give, alone and inside a scope.
TEST(ShownValue, ShapesAnswerAsTheirJsonValuesDo)
{
    const auto make = [](std::shared_ptr<Shape> shape, const Json& fields) {
        for (auto it = fields.begin(); it != fields.end(); ++it)
            shape->setField(it.key(), *it);
        return shape;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Alike but for a few members each; -0 and 0 are one number but two JSON texts in a list.
    const Json base = { { "strokeWidth", 2 }, { "fontFamily", "Serif" }, { "horzAlign", "left" },
        { "strokePattern", Json::array({ 3, 4 }) }, { "opacity", 1 } };
    const std::vector<std::shared_ptr<Shape>> shapes = {
        make(std::make_shared<Rectangle>(), base),
        make(std::make_shared<Rectangle>(), base),
        make(std::make_shared<Rectangle>(),
            { { "corners", Json::array({ -0.0, 0, 0, 0 }) }, { "strokeWidth", 2.0 } }),
        make(std::make_shared<Rectangle>(),
            { { "corners", Json::array({ 0, 0, 0, 0 }) }, { "strokeWidth", -0.0 } }),
        make(std::make_shared<Rectangle>(),
            { { "strokeWidth", 0 }, { "borders", Json::array({ true, false, true, true }) } }),
        make(std::make_shared<Ellipse>(), base),
        make(std::make_shared<Text>(), base),
        make(std::make_shared<Line>(), { { "strokeWidth", 2 }, { "strokePattern", Json::array({ 3, 4 }) } }),
        make(std::make_shared<Rectangle>(),
            { { "opacity", nan }, { "strokePattern", Json::array({ 3, 4 }) } }),
        make(std::make_shared<Rectangle>(), { { "opacity", nan }, { "fontFamily", "Serif" } }),
    };
    const std::vector<std::pair<const char*, MaybeJson>> fields = { { "strokeWidth", std::nullopt },
        { "fontFamily", std::nullopt }, { "horzAlign", std::nullopt }, { "strokePattern", std::nullopt },
        { "corners", std::nullopt }, { "corners", Json::array({ 0, 0, 0, 0 }) }, { "borders", std::nullopt },
        { "opacity", std::nullopt }, { "type", std::nullopt }, { "lineType", Json("straight") },
        { "fillColor", Json("$background") }, { "absent", Json(1) } };
    // Every run of neighbours, forwards and backwards, so each shape comes first and after each other.
    std::vector<PanelInput> inputs;
    for (size_t from = 0; from < shapes.size(); ++from)
        for (size_t to = from + 1; to <= shapes.size(); ++to) {
            PanelInput forwards, backwards;
            for (size_t i = from; i < to; ++i) {
                forwards.emplace_back(shapes[i]);
                backwards.emplace_back(shapes[to - 1 - (i - from)]);
            }
            inputs.push_back(std::move(forwards));
            inputs.push_back(std::move(backwards));
        }
    // As text, so that a lone not-a-number equals itself.
    const auto text = [](const MaybeJson& value) { return value ? value->dump() : std::string("none"); };
    for (const PanelInput& input : inputs) {
        std::vector<std::string> expected;
        for (const auto& [name, missingAs] : fields)
            expected.push_back(text(gatheredValue(input, name, missingAs)));
        for (size_t k = 0; k < fields.size(); ++k) {
            SCOPED_TRACE(std::string(fields[k].first) + " of " + std::to_string(input.size()));
            EXPECT_EQ(text(shownValue(input, fields[k].first, fields[k].second)), expected[k]);
        }
        const ShownValuesScope scope(input);
        for (size_t k = 0; k < fields.size(); ++k) {
            SCOPED_TRACE(
                std::string(fields[k].first) + " of " + std::to_string(input.size()) + " in a scope");
            EXPECT_EQ(text(shownValue(input, fields[k].first, fields[k].second)), expected[k]);
        }
    }
}

} // namespace
} // namespace brivo::ui
