// Resolving the constraints of a page of 10,000 shapes in one transaction:
// boxes sized by value with children aligned to them, connectors keeping
// their routes, and labels anchored on the connectors.

#include "engine/editor/constraints/BuiltinConstraints.h"
#include "engine/model/Store.h"
#include "engine/model/Transform.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/operations/ConstraintResolution.h"
#include "engine/model/shapes/Shape.h"

#include <benchmark/benchmark.h>
#include <string>

namespace brivo {
namespace {

// Eight shapes per unit.
Json unit(int i)
{
    const std::string n = std::to_string(i);
    // Units stand in rows of 50, with 400 between columns and 300 between rows. Unit 123 is in
    // column 23 of row 2, so its corner is at (9200, 600).
    const double x = (i % 50) * 400, y = (i / 50) * 300;
    auto rect = [](const std::string& id, double left, double top, double w, double h) {
        return Json { { "id", id }, { "type", "Rectangle" }, { "left", left }, { "top", top }, { "width", w },
            { "height", h } };
    };
    auto sizeTo = [](double w, double h) {
        return Json { { "id", "set-size" }, { "width", "value" }, { "height", "value" }, { "widthValue", w },
            { "heightValue", h } };
    };

    Json a = rect("a" + n, x, y, 80, 60);
    a["padding"] = { 5, 5, 5, 5 };
    // The box starts 80 wide and is to become 100, so resolving has real work here: the children
    // aligned to its right edge and its centre must follow the new width.
    a["constraints"] = Json::array({ sizeTo(100, 60) });
    Json a1 = rect("a1" + n, x + 10, y + 10, 20, 10);
    a1["constraints"] = Json::parse(R"([{"id":"align-to-parent","horz":"right","vert":"bottom"}])");
    Json a2 = rect("a2" + n, x + 10, y + 10, 20, 10);
    a2["constraints"]
        = Json::parse(R"([{"id":"align-to-parent","horz":"center","vert":"middle","innerArea":true}])");
    a["children"] = Json::array({ a1, a2 });

    Json b = rect("b" + n, x + 200, y, 80, 60);
    // Heights stay, so the route stays straight and settles at once.
    b["constraints"] = Json::array({ sizeTo(90, 60) });
    Json b1 = rect("b1" + n, x + 210, y + 20, 20, 10);
    b1["constraints"] = Json::parse(
        R"([{"id":"align-to-parent","horz":"left","vert":"top","horzOffset":4,"vertOffset":4}])");
    b["children"] = Json::array({ b1 });

    // The label starts at the unit's corner, away from the connector's line, and at 30 x 14
    // instead of 40 x 16, so both its place and its size have to change.
    Json label = { { "id", "l" + n }, { "type", "Text" }, { "left", x }, { "top", y }, { "width", 30 },
        { "height", 14 }, { "anchored", true }, { "anchorPosition", 0.5 }, { "anchorLength", 10 } };
    label["constraints"] = Json::array({ Json { { "id", "anchor-on-parent" } }, sizeTo(40, 16) });
    // The path joins the centres of the two boxes as they are before resolving. In unit 0 it runs
    // from (40, 30) to (240, 30), hence the width of 200 and the height of 0.
    Json c = { { "id", "c" + n }, { "type", "Connector" }, { "tail", "a" + n }, { "head", "b" + n },
        { "left", x + 40 }, { "top", y + 30 }, { "width", 200 }, { "height", 0 },
        { "path",
            Json::parse("[[" + std::to_string(x + 40) + "," + std::to_string(y + 30) + "],["
                + std::to_string(x + 240) + "," + std::to_string(y + 30) + "]]") },
        { "constraints", Json::parse(R"([{"id":"adjust-route"}])") },
        { "children", Json::array({ label }) } };

    // Box a with two children, box b with one, the connector with its label and the plain box d
    // make the eight. Box d carries no constraint.
    return Json::array({ a, b, c, rect("d" + n, x, y + 150, 50, 50) });
}

// Members are built in the order they are declared, so the store must stay ahead of the transform
// that is constructed from it.
struct ConstrainedPage {
    Store store { shapeInstantiator() };
    Transform transform { store };
    ObjPtr page;

    explicit ConstrainedPage(int units)
    {
        constraints::ensureBuiltinConstraints();
        installDocumentFormat();
        Json children = Json::array();
        for (int i = 0; i < units; ++i)
            for (const Json& shape : unit(i))
                children.push_back(shape);
        store.fromJSON(Json { { "id", "D" }, { "type", "Doc" },
            { "children",
                Json::array({ Json { { "id", "P" }, { "type", "Page" }, { "children", children } } }) } });
        page = store.getById("P");
        asShape(page.get())->update(nullptr);
    }
    // All changes go into a single transaction, which lets the first benchmark return to the
    // unresolved page with one undo.
    void resolve()
    {
        transform.transact([&](Transaction& tx) { operations::resolveAllConstraints(tx, page, nullptr); });
    }
};

// From the unresolved page every time: every constraint has work to do.
void BM_ResolveAllConstraints(benchmark::State& state)
{
    // The argument counts shapes, so 10,000 becomes 1,250 units. It should be a multiple of 8: the
    // division rounds down, while the items reported below use the full argument.
    ConstrainedPage doc(static_cast<int>(state.range(0)) / 8);
    for (auto _ : state) {
        doc.resolve();
        state.PauseTiming();
        // Without this undo, the second iteration onwards would measure a page that is already
        // resolved. The clock is stopped around it so that only resolving is timed.
        doc.transform.undo();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ResolveAllConstraints)->Arg(10'000)->Unit(benchmark::kMillisecond);

// A page already resolved, as in every drag step that moves nothing held by a constraint.
void BM_ResolveSettledConstraints(benchmark::State& state)
{
    ConstrainedPage doc(static_cast<int>(state.range(0)) / 8);
    // This first pass does the real changes before the clock starts, and nothing is undone
    // afterwards, so the timed passes start from its result.
    doc.resolve();
    for (auto _ : state)
        doc.resolve();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ResolveSettledConstraints)->Arg(10'000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace brivo
