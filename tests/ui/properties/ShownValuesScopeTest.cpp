// The panel's rows asking many fields of one input inside a scope, which reads the records
// once for all the fields asked before: each answer is the one asked alone gives.

#include "app/ui/properties/PanelInput.h"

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

} // namespace
} // namespace brivo::ui
