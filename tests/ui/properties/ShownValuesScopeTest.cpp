// The panel's rows asking many fields of one input inside a scope, which reads the records
// once for all the fields asked before: each answer is the one asked alone gives.

#include "app/ui/properties/PanelInput.h"
#include "engine/model/shapes/Ellipse.h"
#include "engine/model/shapes/Line.h"
#include "engine/model/shapes/Rectangle.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace brivo::ui {
namespace {

// Records whose field "f<k>" first differs at record k (never, for k past the end); "list"
// is the same list everywhere; "gap" is missing from the second record.
PanelInput records(int n)
{
    PanelInput input;
    for (int i = 0; i < n; ++i) {
        Json preset = { { "type", "Rectangle" }, { "list", Json::array({ 1, 2 }) } };
        for (int k = 0; k < 8; ++k)
            preset["f" + std::to_string(k)] = i < k || k == 0 ? 1 : i;
        if (i != 1)
            preset["gap"] = "x";
        input.emplace_back(std::move(preset));
    }
    return input;
}

struct Ask {
    std::string name;
    MaybeJson missingAs;
};

std::vector<Ask> asks()
{
    std::vector<Ask> out;
    for (int k = 0; k < 8; ++k)
        out.push_back({ "f" + std::to_string(k), std::nullopt });
    out.push_back({ "list", std::nullopt });
    out.push_back({ "gap", std::nullopt });
    out.push_back({ "gap", Json("x") });
    out.push_back({ "absent", Json(2) });
    return out;
}

TEST(ShownValuesScope, AnswersWhatEachFieldAskedAloneGives)
{
    const PanelInput learn = records(3);
    for (const Ask& a : asks())
        shownValue(learn, a.name, a.missingAs);

    for (const int n : { 0, 1, 2, 5, 12 }) {
        SCOPED_TRACE(n);
        const PanelInput input = records(n);
        std::vector<MaybeJson> alone;
        for (const Ask& a : asks())
            alone.push_back(shownValue(input, a.name, a.missingAs));
        const PanelInput other = records(n + 3);
        const ShownValuesScope scope(input);
        // Asked backwards, and a field not asked before among them.
        const std::vector<Ask> all = asks();
        for (size_t i = all.size(); i-- > 0;) {
            SCOPED_TRACE(all[i].name);
            EXPECT_EQ(shownValue(input, all[i].name, all[i].missingAs), alone[i]);
        }
        EXPECT_EQ(shownValue(input, "type"), n ? MaybeJson(Json("Rectangle")) : std::nullopt);
        // Another input is not answered from this one's pass.
        EXPECT_EQ(shownValue(other, "f4"), n + 3 > 4 ? std::nullopt : MaybeJson(Json(1)));
    }
}

// Live shapes of several classes, runs of one class and single ones mixed, each field made
// to differ at its own record (or nowhere), with preset records among them: the one pass
// compares members where it can and JSON where it cannot, and drops each field as it differs.
TEST(ShownValuesScope, AnswersOfShapesOfManyClassesAreThoseAskedAlone)
{
    const std::vector<std::string> fields
        = { "strokeWidth", "fillColor", "strokeColor", "opacity", "corners", "borders", "strokePattern",
              "fontFamily", "lineType", "horzAlign", "visible", "tags", "name", "left" };
    const auto shapes = [](int n, int differsAt, bool preset) {
        PanelInput input;
        for (int i = 0; i < n; ++i) {
            ShapePtr s;
            // Rectangles in runs, an ellipse now and then, a line near the end.
            if (i == n - 2)
                s = std::make_shared<Line>();
            else if (i % 5 == 3)
                s = std::make_shared<Ellipse>();
            else
                s = std::make_shared<Rectangle>();
            s->left = i;
            if (i >= differsAt) {
                s->strokeWidth = 4;
                s->fillColor = Atom("#ff0000");
                s->opacity = 0.5;
                s->strokePattern = NumberList { 4, 4 };
                s->tags = StringList { "a" };
                s->visible = false;
            }
            if (i == differsAt + 1)
                s->strokeColor = Atom("#00ff00");
            if (auto* box = dynamic_cast<Box*>(s.get()); box && i >= differsAt + 2) {
                box->corners = NumberList { 1, 1, 1, 1 };
                box->borders = BooleanList { true, false, true, false };
            }
            input.emplace_back(s);
            if (preset && i == n / 2)
                input.emplace_back(
                    Json { { "type", "Rectangle" }, { "strokeWidth", 1 }, { "fillColor", "$background" } });
        }
        return input;
    };
    for (const std::string& f : fields)
        shownValue(shapes(2, 9, false), f);
    for (const int n : { 1, 2, 7, 30 })
        for (const int differsAt : { 0, 1, 4, 1000 })
            for (const bool preset : { false, true }) {
                SCOPED_TRACE(::testing::Message()
                    << n << " shapes, differing at " << differsAt << (preset ? ", with a preset" : ""));
                const PanelInput input = shapes(n, differsAt, preset);
                // Each record's JSON, lists compared as text, values by value: what the
                // members stand in for.
                std::vector<MaybeJson> truth, alone;
                for (const std::string& f : fields) {
                    MaybeJson first = input.front().field(f);
                    for (const PanelRecord& r : input) {
                        const MaybeJson v = r.field(f);
                        if (!first || !v || v->is_structured() != first->is_structured()
                            || (v->is_structured() ? v->dump() != first->dump() : *v != *first))
                            first.reset();
                    }
                    truth.push_back(first);
                    alone.push_back(shownValue(input, f));
                }
                const ShownValuesScope scope(input);
                for (size_t k = 0; k < fields.size(); ++k) {
                    EXPECT_EQ(alone[k], truth[k]) << fields[k];
                    EXPECT_EQ(shownValue(input, fields[k]), truth[k]) << fields[k];
                }
            }
}

} // namespace
} // namespace brivo::ui
