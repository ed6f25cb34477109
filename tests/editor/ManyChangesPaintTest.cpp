/*
 * Compares the page an editor keeps painted through large batches of edits with a fresh repaint of
 * the same document. One seeded random document is opened in four views, and in each a share of
 * the shapes is moved or recoloured, then undone and partly redone, with a comparison after every
 * stage. The stages build on one another, so the undo and redo calls depend on the order of the
 * edits before them.
 */
#include "EditorTestEnv.h"
#include "FreshCanvasFixture.h"
#include "engine/editor/PagePainter.h"
#include "engine/model/shapes/Page.h"

#include <random>
#include <sstream>

namespace brivo::test {
namespace {

// Small shapes scattered over a page larger than the view, a few of them hatched or turned.
std::string scatteredShapes(int count, std::mt19937& random)
{
    // Both bounds are included, and the generator is shared by reference, so each call moves it
    // on.
    auto n = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(random); };
    std::string shapes;
    for (int i = 0; i < count; ++i) {
        std::ostringstream extra;
        extra << R"("strokeWidth":)" << n(1, 3) << R"(,"fillColor":"$blue)" << n(3, 9) << R"(")";
        if (i % 7 == 0)
            extra << R"(,"roughness":1,"fillStyle":"hachure")";
        if (i % 11 == 0)
            extra << R"(,"rotate":)" << n(1, 359);
        shapes += (i ? "," : "")
            + rectJson("s" + std::to_string(i), n(-200, 900), n(-150, 700), n(3, 40), n(3, 30), extra.str());
    }
    return shapes;
}

// Edits of many shapes at once damage many areas, overlapping and far apart,
// gathered into one region: the kept page then shows what a fresh editor paints,
// at 100 %, fitted, zoomed in, in both themes, and after undo and redo.
TEST(ManyChangesPaintTest, ManyShapesEditedAtOncePaintAsAFreshRepaint)
{
    ensureWidgetApplication();
    // A fixed seed repeats the same shapes on every run, so a failure can be reproduced.
    std::mt19937 random(59);
    Editor saved;
    saved.loadFromJSON(pageJson(scatteredShapes(400, random), R"("pageOrigin":[0,0])"));
    const Json json = saved.saveToJSON();
    struct View {
        const char* name;
        double scale; // 0: fitted
        bool dark;
    };
    const View views[] = { { "100 %", 1, false }, { "fitted", 0, false }, { "zoomed", 2.5, false },
        { "fitted, dark", 0, true } };
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        Editor editor;
        editor.setSize(320, 240);
        editor.loadFromJSON(json);
        editor.setDarkMode(v.dark);
        if (v.scale)
            editor.setScale(v.scale);
        else
            editor.fitToScreen();
        // Paints the whole page once, so the edits below have a kept page to be painted into.
        editor.repaint();
        auto& children = editor.getCurrentPage()->children;
        // Changes shapes 0, every, 2 * every and so on as one undo step; with 23 and 400 shapes
        // that is 18 shapes, the last at index 391.
        auto edit = [&](int every, const std::function<void(Transaction&, const ObjPtr&, size_t)>& fn) {
            editor.transform.startAction("edit");
            editor.transform.transact([&](Transaction& tx) {
                // A copy, so the loop doesn't depend on the live child list while the transaction
                // changes shapes.
                const std::vector<ObjPtr> shapes(children.begin(), children.end());
                for (size_t i = 0; i < shapes.size(); i += size_t(every))
                    fn(tx, shapes[i], i);
            });
            editor.transform.endAction();
            editor.backingImage();
        };
        auto moveBy = [](double dx, double dy) {
            return [dx, dy](Transaction& tx, const ObjPtr& obj, size_t) {
                const auto* s = asShape(obj.get());
                tx.assign(obj, "left", s->left + dx);
                tx.assign(obj, "top", s->top + dy);
            };
        };
        // Far apart: a region of many rects, painted in part.
        edit(23, moveBy(3, -2));
        EXPECT_FALSE(editor.painterStats().full);
        // More than one rect shows that the distant areas weren't merged into a single large one.
        EXPECT_GT(editor.painterStats().painted.rectCount(), 1);
        expectAFreshRepaint(editor, nullptr, "a few far apart, nudged");
        edit(2, moveBy(1, 1));
        expectAFreshRepaint(editor, nullptr, "half of them nudged");
        edit(3, moveBy(0.37, -12.5));
        expectAFreshRepaint(editor, nullptr, "a third moved by parts of a unit");
        edit(5, [](Transaction& tx, const ObjPtr& obj, size_t i) {
            // Picks $red3 to $red9 by index: shape 5 gets $red8, shape 10 gets $red6.
            tx.assign(obj, "fillColor", "$red" + std::to_string(3 + i % 7));
        });
        expectAFreshRepaint(editor, nullptr, "recoloured");
        editor.transform.undo();
        editor.repaint();
        expectAFreshRepaint(editor, nullptr, "recolouring undone");
        // Takes back the move of every third shape and then that of every second; the redo below
        // brings back only the latter.
        editor.transform.undo();
        editor.transform.undo();
        editor.repaint();
        expectAFreshRepaint(editor, nullptr, "two moves undone at once");
        editor.transform.redo();
        editor.repaint();
        expectAFreshRepaint(editor, nullptr, "one redone");
    }
}

} // namespace
} // namespace brivo::test
