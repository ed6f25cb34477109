/*
 * Attaches small scripts to one rectangle and checks what becomes of their results: the outline,
 * the viewport, the drawing, the logged errors and the limit on generated points. Scene::setScript
 * only stores the source; update runs it, and the getters and the recording canvas are read after
 * that. The last two tests skip this path and call runShapeScript directly, with no canvas.
 * Expected numbers follow from the box in Scene, which spans (10, 20) to (110, 70).
 */
#include "FakeCanvas.h"
#include "engine/model/log.h"
#include "engine/model/shapes/Group.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"
#include "engine/model/shapes/ShapeScripts.h"

#include <gtest/gtest.h>

namespace brivo {
namespace {

using test::FakeCanvas;
using test::FakeTarget;
using test::recording;

// Collects error messages for as long as it lives. The sink holds a pointer to this object, so the
// object must stay where it is until the destructor takes the sink away.
struct LogCapture {
    std::vector<std::string> errors;
    LogCapture()
    {
        log::setSink([this](log::Level level, const std::string& m) {
            if (level == log::Level::Error)
                errors.push_back(m);
        });
    }
    // Installs an empty sink, not whichever one was set before, so two captures cannot be nested.
    ~LogCapture() { log::setSink({}); }
};

struct Scene {
    std::shared_ptr<Page> page = std::make_shared<Page>();
    std::shared_ptr<Rectangle> box = std::make_shared<Rectangle>();
    FakeTarget target;
    Scene()
    {
        box->left = 10;
        box->top = 20;
        box->width = 100;
        box->height = 50;
        // The second and fourth values come off the width and the first and third off the height:
        // innerWidth is 100 - 2 - 4 = 94, innerHeight is 50 - 1 - 3 = 46, and innerLeft is 10 + 4
        // = 14.
        box->padding = { 1, 2, 3, 4 };
        box->parent = page.get();
        page->children.push_back(box);
    }
    void setScript(std::string_view id, const std::string& source)
    {
        // An entry with the same id is overwritten in place, so setting a script twice leaves one
        // entry for it and the later source counts.
        Json& scripts = box->scripts.mut();
        for (Json& entry : scripts) {
            if (entry["id"] == id) {
                entry["script"] = source;
                return;
            }
        }
        scripts.push_back({ { "id", id }, { "script", source } });
    }
    // Ask again after each update instead of keeping the reference, as the canvas belongs to the
    // latest drawing.
    FakeCanvas& drawn() { return recording(box->memoCanvas.get()); }
};

TEST(ShapeScriptTest, OutlineScriptGivesTheOutlineUsedByHitTests)
{
    Scene s;
    // A triangle in the shape's frame, built from the shape's own fields.
    s.setScript("outline",
        "[[(. shape :left) (. shape :top)] [(. shape :right) (. shape :top)] "
        "[(. shape :left) (. shape :bottom)] [(. shape :left) (. shape :top)]]");
    s.box->update(&s.target);
    EXPECT_EQ(s.box->getOutline(), (Path { { 10, 20 }, { 110, 20 }, { 10, 70 }, { 10, 20 } }));
    // The slanted side runs from (110, 20) to (10, 70). At x = 20 it lies at y = 65, so 30 is
    // inside; at x = 100 it lies at y = 25, so 65 is outside.
    EXPECT_TRUE(s.box->containsPoint(1, { 20, 30 }));
    EXPECT_FALSE(s.box->containsPoint(1, { 100, 65 })); // inside the box, outside the triangle

    // Through geometry: the box's enclosure turned about its centre.
    s.setScript(
        "outline", "(map (fn* [p] (. geometry :rotate p 90 (. shape :getCenter))) (. shape :getEnclosure))");
    s.box->update(&s.target);
    Path outline = s.box->getOutline();
    ASSERT_EQ(outline.size(), 5u);
    // The corner (10, 20) is (-50, -25) from the centre (60, 45). A turn by 90 degrees makes that
    // (25, -50), which lands on (85, -5). The turned box spans x 35 to 85 and y -5 to 95, hence
    // the two hit tests below.
    EXPECT_NEAR(outline[0][0], 85, 1e-9);
    EXPECT_NEAR(outline[0][1], -5, 1e-9);
    EXPECT_TRUE(s.box->containsPoint(1, { 60, 90 }));
    EXPECT_FALSE(s.box->containsPoint(1, { 15, 25 }));
}

TEST(ShapeScriptTest, ViewportScriptGivesTheDrawnArea)
{
    Scene s;
    // Growing the box by innerLeft, 14, on each side gives (10 - 14, 20 - 14) to (110 + 14, 70 +
    // 14).
    s.setScript("viewport", "(. geometry :expandRect (. shape :getBoundingRect) (. shape :innerLeft))");
    s.box->update(&s.target);
    EXPECT_EQ(s.box->getViewport(), (Rect { Point { -4, 6 }, Point { 124, 84 } }));
    // Anything but a rect leaves the bounding rect as the drawn area.
    s.setScript("viewport", "[]");
    s.box->update(&s.target);
    EXPECT_EQ(s.box->getViewport(), s.box->getBoundingRect());
}

TEST(ShapeScriptTest, RenderScriptDrawsThroughTheCanvas)
{
    Scene s;
    s.box->shadow = true;
    s.box->shadowOffset = { 3, 3 };
    // The nested calls work because the setters and drawing methods used this way give the canvas
    // back.
    s.setScript("render",
        "(do (. (. canvas :setStrokeColor \"#ff0000\") :setStrokeWidth 3)"
        "    (. (. canvas :line 0 0 (. shape :innerWidth) 1) :polygon [[0 0] [5 0] [5 5]] 7)"
        "    (. canvas :roundRect 0 0 10 10 [1 2 3 4])"
        "    (. canvas :strokePath [[\"M\" 0 0] [\"L\" 4 4]])"
        "    (. canvas :fillText 1 2 (str (. shape :type) \" \" (. (. canvas :textMetric \"x\") :width))))");
    s.box->update(&s.target);
    FakeCanvas& c = s.drawn();
    EXPECT_EQ(c.strokeColor, "#ff0000");
    EXPECT_EQ(c.strokeWidth, 3);
    // The shadow is still drawn before the script's drawing; the box's own figure is not.
    ASSERT_FALSE(c.named("fillRoundRect").empty());
    // The box's left of 10 moved by the shadow offset of 3.
    EXPECT_EQ(c.named("fillRoundRect")[0].values[0], 13);
    ASSERT_EQ(c.named("line").size(), 1u);
    EXPECT_EQ(c.named("line")[0].values, (std::vector<double> { 0, 0, 94, 1 }));
    ASSERT_EQ(c.named("polygon").size(), 1u);
    EXPECT_EQ(c.named("strokeRoundRect").size(), 1u);
    EXPECT_EQ(c.named("strokeRoundRect")[0].values, (std::vector<double> { 0, 0, 10, 10, 1, 2, 3, 4 }));
    EXPECT_EQ(c.named("strokePath")[0].text, "ML");
    EXPECT_TRUE(c.named("renderText").empty());
    ASSERT_EQ(c.named("fillText").size(), 1u);
    EXPECT_EQ(c.named("fillText")[0].text, "Rectangle 40");

    // A render script may draw the shape's own figure and add to it.
    s.setScript("render", "(do (. shape :renderDefault canvas) (. canvas :line 1 2 3 4))");
    s.box->update(&s.target);
    // One line, not two: what the earlier script drew is not carried into the new drawing.
    EXPECT_EQ(s.drawn().named("renderText").size(), 1u);
    EXPECT_EQ(s.drawn().named("line").size(), 1u);
}

TEST(ShapeScriptTest, AFailingScriptIsLoggedAndKeepsThePreviousResult)
{
    Scene s;
    s.setScript("outline", "[[0 0] [1 0] [1 1]]");
    s.setScript("viewport", "[[0 0] [9 9]]");
    s.box->update(&s.target);
    // Capture starts after the good update, so the list below holds only what the second one logs.
    LogCapture log;
    s.setScript("outline", "(. geometry :center 5)");
    s.setScript("viewport", "(throw \"no viewport\")");
    s.setScript("render", "(do (. canvas :line 0 0 1 1) (nth [] 3) (. canvas :line 2 2 3 3))");
    s.box->update(&s.target);
    EXPECT_EQ(s.box->getOutline(), (Path { { 0, 0 }, { 1, 0 }, { 1, 1 } }));
    EXPECT_EQ(s.box->getViewport(), (Rect { Point { 0, 0 }, Point { 9, 9 } }));
    // What the render script drew before it failed stays.
    EXPECT_EQ(s.drawn().named("line").size(), 1u);
    // The order is part of the check: the outline script runs first, then the viewport script,
    // then the render script. One failing does not keep the next from running.
    EXPECT_EQ(log.errors,
        (std::vector<std::string> {
            "[Script Error] geometry.center: argument 1 must be a rect [[x1 y1] [x2 y2]]",
            "[Script Error] \"no viewport\"",
            "[Script Error] nth: index out of range",
        }));
}

TEST(ShapeScriptTest, ScriptsReachShapesAndGeometryByName)
{
    Scene s;
    auto group = std::make_shared<Group>();
    group->name = "g";
    group->parent = s.page.get();
    s.page->children.push_back(group);
    s.box->reference = Ref(ObjPtr(group));
    struct Case {
        const char* script;
        Json result;
    };
    // An unknown field or property gives nil, while a missing or wrong argument throws, with
    // arguments counted from 1. The rotate row rounds through floor because the cosine of 90
    // degrees does not come out as exactly 0. In the fitScaleTo row the smaller ratio wins: 100 /
    // 200 = 0.5 against 100 / 100, giving 100 x 50.
    const Case cases[] = {
        { "(. shape :innerHeight)", 46 }, { "(. (. shape :parent) :type)", "Page" },
        { "(count (. (. shape :parent) :children))", 2 }, { "(. (. shape :reference) :name)", "g" },
        { "(. (. (. shape :parent) :findByQuery \"@Group\") :id)", group->id },
        { "(. shape :findByQuery \"@Group\")", nullptr }, { "(. (. shape :getPage) :type)", "Page" },
        { "(. shape :localCoordTransform [0 0])", Json::array({ 0, 0 }) }, { "(. shape :nothing)", nullptr },
        { "(. shape :getPropertyValue \"none\")", nullptr }, { "(. geometry :distance [0 0] [3 4])", 5 },
        { "(. geometry :center [[0 0] [10 20]])", Json::array({ 5, 10 }) },
        { "(map (fn* [v] (floor (+ v 0.5))) (. geometry :rotate [1 0] 90))", Json::array({ 0, 1 }) },
        { "(. geometry :intersect [[0 0] [1 0]] [[0 1] [1 1]])", nullptr },
        { "(. geometry :intersect [[0 0] [2 2]] [[0 2] [2 0]])", Json::array({ 1, 1 }) },
        { "(count (. geometry :pointsOnEllipse [0 0] 5 5 8))", 9 },
        { "(count (. geometry :rectToPolygon [[0 0] [1 1]] false))", 4 },
        { "(. geometry :fitScaleTo [200 100] [100 100])", Json::array({ 100, 50, 0.5 }) },
        { "(. geometry :inPolygon [1 1] [[0 0] [2 0] [2 2] [0 2]])", true },
        { "(try* (. geometry :distance [0 0]) (catch* e e))",
            "geometry.distance: argument 2 must be a point [x y]" },
        { "(try* (. geometry :pointsOnEllipse [0 0] 1 1 -1) (catch* e e))",
            "geometry.pointsOnEllipse: argument 4 must be a count from 0 to 1000000" },
        { "(try* (. canvas :line 0 0) (catch* e e))", "'canvas' not found" }, // only render scripts draw
    };
    for (const Case& c : cases) {
        Json result;
        try {
            result = runShapeScript(*s.box, c.script, nullptr);
        } catch (const std::exception& e) {
            // Turning an exception into a result makes that row fail with its message and lets the
            // remaining rows run.
            result = std::string("error: ") + e.what();
        }
        EXPECT_EQ(result, c.result) << c.script;
    }
}

TEST(ShapeScriptTest, GeneratedPointsAreChargedToTheScriptsBudget)
{
    Scene s;
    // The second ellipse is refused before any of its points is made.
    EXPECT_THROW(runShapeScript(*s.box,
                     "(do (. geometry :pointsOnEllipse [0 0] 1 1 1000) "
                     "    (. geometry :pointsOnEllipse [0 0] 1 1 1000000))",
                     nullptr),
        std::exception);
    // Each of these cubics subdivides into 65,536 points.
    std::string cubics = "[0 0]";
    // A cubic starts at the end of the one before, so three points add one more. Twenty of them
    // would make 20 * 65,536 = 1,310,720 points.
    for (int i = 0; i < 20; ++i)
        cubics += " [1e300 0] [0 1e300] [1 1]";
    EXPECT_THROW(runShapeScript(*s.box, "(count (. geometry :pointsOnBezier [" + cubics + "] 0))", nullptr),
        std::exception);
    // The control points sit on the ends, so the curve is straight and its two end points are
    // enough.
    EXPECT_EQ(
        runShapeScript(*s.box, "(count (. geometry :pointsOnBezier [[0 0] [0 0] [10 0] [10 0]]))", nullptr),
        2);
}

} // namespace
} // namespace brivo
