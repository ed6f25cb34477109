/*
 * Checks shapes made of points: what lines, freehand strokes and highlighters draw, where paths
 * are hit, and where connectors attach. Most tests build a shape with makePath(), draw it through
 * rendered() and compare the recorded numbers, which depend on the order in which shadow, markers,
 * body and fill are drawn. The hit and connector tests need geometry only and work on a small
 * page, since turned parents change where a point ends up. The last test covers the scaling of a
 * path that has no width.
 */
#include "FakeCanvas.h"
#include "engine/model/Geometry.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Freehand.h"
#include "engine/model/shapes/Highlighter.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"

#include <gtest/gtest.h>

namespace brivo {
namespace {

using test::FakeCanvas;
using test::FakeTarget;

// Sets the box from the points as well, because the loose shape has not been updated yet and its
// box would otherwise not match its path.
template <typename T> std::shared_ptr<T> makePath(brivo::Path points)
{
    auto s = std::make_shared<T>();
    s->path = points;
    Rect r = geometry::boundingRect(points);
    s->left = r[0][0];
    s->top = r[0][1];
    s->width = r[1][0] - r[0][0];
    s->height = r[1][1] - r[0][1];
    return s;
}

// Updates the shape and returns its recording. The shape holds that recording, so the reference
// must not be used after the shape is gone, and a second call for the same shape starts the log
// afresh. The shared target keeps nothing between calls.
FakeCanvas& rendered(Shape& shape)
{
    static FakeTarget target;
    shape.update(&target);
    return test::recording(shape.memoCanvas.get());
}

// The size is asserted first so that the loop cannot read past the shorter list.
void expectNear(const std::vector<double>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << i;
}

TEST(LineTest, MarkersAndWhereTheBodyEnds)
{
    auto line = makePath<Line>({ { 0, 0 }, { 100, 0 } });
    line->headEndType = "arrow";
    FakeCanvas& canvas = rendered(*line);
    auto polylines = canvas.named("polyline");
    ASSERT_EQ(polylines.size(), 2u);
    // The arrow is drawn before the body: one barb, the tip at the line's end, the other barb, 20
    // back and 8 to each side.
    expectNear(polylines[0].values, { 80, 8, 100, 0, 80, -8 });
    expectNear(polylines[1].values, { 0, 0, 100, 0 });

    struct Case {
        const char* tail;
        const char* head;
        std::vector<double> body;
    };
    // The body stops where a marker begins, so that it does not show through. From 100, a triangle
    // takes 28 and leaves 72, a diamond takes 24 and leaves 76, a crowfoot-zero-one takes 32 and
    // leaves 68. At the tail the same is added to 0. Flat, circle-plus and unknown names take
    // nothing.
    const Case cases[] = {
        { "flat", "triangle", { 0, 0, 72, 0 } },
        { "crowfoot-zero-many", "diamond", { 32, 0, 76, 0 } },
        { "circle", "circle-filled", { 16, 0, 84, 0 } },
        { "square", "crowfoot-zero-one", { 16, 0, 68, 0 } },
        { "unknown", "circle-plus", { 0, 0, 100, 0 } },
    };
    for (const Case& c : cases) {
        line->tailEndType = c.tail;
        line->headEndType = c.head;
        auto ops = rendered(*line).named("polyline");
        ASSERT_FALSE(ops.empty()) << c.head;
        // The body is the last polyline, because markers may add polylines of their own before it.
        expectNear(ops.back().values, c.body);
    }
}

TEST(LineTest, MarkersAreSolidAxisParallelSquaresAndNeverNaN)
{
    auto line = makePath<Line>({ { 0, 0 }, { 100, 100 } });
    line->strokePattern = { 2, 2 };
    line->headEndType = "square";
    FakeCanvas& canvas = rendered(*line);
    auto square = canvas.named("strokeRect")[0].values;
    // On a diagonal line the marker still measures 16 by 16 along the axes, so it is not turned
    // with the line.
    EXPECT_NEAR(square[2] - square[0], 16, 1e-9);
    EXPECT_NEAR(square[3] - square[1], 16, 1e-9);
    EXPECT_EQ(canvas.strokePattern, (std::vector<double> { 2, 2 })); // the body is dashed again
    // Vertical and zero-length end segments.
    for (brivo::Path points : { brivo::Path { { 0, 0 }, { 0, 100 } }, brivo::Path { { 0, 0 }, { 0, -100 } },
             brivo::Path { { 0, 0 }, { 5, 5 }, { 5, 5 } }, brivo::Path { { 3, 3 }, { 3, 3 } } }) {
        // Replacing the line drops the old shape, and its recording with it, so each canvas is
        // read before the next line is made.
        line = makePath<Line>(points);
        line->headEndType = "arrow";
        line->tailEndType = "triangle-filled";
        FakeCanvas& c = rendered(*line);
        // An end segment such as [5, 5] to [5, 5] has length 0, and dividing by it to get a
        // direction would give NaN. The polygon check below makes sure the markers were still
        // drawn.
        EXPECT_TRUE(c.allFinite());
        EXPECT_FALSE(c.named("polygon").empty());
    }
    line = makePath<Line>({ { 0, 0 }, { 0, 100 } });
    line->headEndType = "arrow";
    // The horizontal arrow turned by a quarter: each [x, y] becomes [-y, x], so [80, 8] turns into
    // [-8, 80].
    expectNear(rendered(*line).named("polyline")[0].values, { -8, 80, 0, 100, 8, 80 });
    // Fewer than two points draw no markers.
    line = makePath<Line>({ { 1, 1 } });
    line->headEndType = "arrow";
    // Only the body: an arrow would have added a second polyline.
    EXPECT_EQ(rendered(*line).named("polyline").size(), 1u);
}

TEST(LineTest, ShadowIsTheWholeLineMovedAndSolid)
{
    auto line = makePath<Line>({ { 0, 0 }, { 100, 0 } });
    line->headEndType = "arrow";
    line->shadow = true;
    line->shadowOffset = { 0, 10 };
    line->shadowColor = "$gray5";
    line->strokePattern = { 4 };
    FakeCanvas& canvas = rendered(*line);
    auto polylines = canvas.named("polyline");
    // Shadow arrow, shadow body, arrow, body. The shadow comes first so that the line covers it,
    // and its points are the line's own moved down by 10: the tip goes from [100, 0] to [100, 10].
    ASSERT_EQ(polylines.size(), 4u);
    expectNear(polylines[0].values, { 80, 18, 100, 10, 80, 2 });
    EXPECT_EQ(polylines[0].text, "$gray5");
    EXPECT_EQ(polylines[1].text, "$gray5");
    expectNear(polylines[1].values, { 0, 10, 100, 10 });
    EXPECT_EQ(polylines[3].text, "$foreground");
}

TEST(LineTest, CurvesOutlinesAndViewport)
{
    auto line = makePath<Line>({ { 0, 0 }, { 50, 50 }, { 100, 0 } });
    line->lineType = "curve";
    FakeCanvas& canvas = rendered(*line);
    EXPECT_EQ(canvas.named("strokeCurve").size(), 1u);
    EXPECT_GT(line->getOutline().size(), 3u);
    // The box 0 to 100 by 0 to 50 grows by 12 on every side.
    EXPECT_EQ(line->getViewport(), (Rect { Point { -12, -12 }, Point { 112, 62 } }));
    auto two = makePath<Line>({ { 0, 0 }, { 10, 0 } });
    two->lineType = "curve";
    two->update(nullptr);
    // Two points give a straight line, so the outline is the path itself with no points added.
    EXPECT_EQ(two->getOutline(), two->path);
    // A closed, filled line is filled after its markers.
    auto closed = makePath<Line>({ { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 0.5 } });
    closed->headEndType = "arrow";
    auto& ops = rendered(*closed).ops;
    // Read before the next rendering, which records into the log again.
    EXPECT_EQ(ops.front().name, "polyline");
    EXPECT_EQ(rendered(*closed).named("fillPolygon").size(), 1u);
}

TEST(PathHitTest, OpenPathsByDistanceClosedFilledOnesInside)
{
    auto open = makePath<PathShape>({ { 0, 0 }, { 100, 0 } });
    open->update(nullptr);
    // The limit for an open path lies between 5 and 7 units from the line.
    EXPECT_TRUE(open->containsPoint(1, { 50, 5 }));
    EXPECT_FALSE(open->containsPoint(1, { 50, 7 }));
    auto closed = makePath<PathShape>({ { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 }, { 0, 0.5 } });
    closed->update(nullptr);
    EXPECT_TRUE(closed->containsPoint(1, { 50, 50 }));
    closed->fillStyle = "none";
    // With no fill only the edges can be hit, and [50, 50] is 50 away from each of them.
    EXPECT_FALSE(closed->containsPoint(1, { 50, 50 }));
    EXPECT_TRUE(open->overlapRect(1, { Point { 40, -1 }, Point { 60, 1 } }));
    // Area selection has no such margin: an area that starts 1 unit below the line does not touch
    // it.
    EXPECT_FALSE(open->overlapRect(1, { Point { 40, 1 }, Point { 60, 2 } }));
    // Each segment starts at the end asked for and leads inward, so the two calls give opposite
    // directions; with two points it is the same segment reversed.
    EXPECT_EQ(open->getEndSegment(true), (std::array<Point, 2> { Point { 0, 0 }, Point { 100, 0 } }));
    EXPECT_EQ(open->getEndSegment(false), (std::array<Point, 2> { Point { 100, 0 }, Point { 0, 0 } }));
    // A path draws nothing itself.
    EXPECT_TRUE(rendered(*open).ops.empty());
    // Rotated inside a rotated parent.
    auto page = std::make_shared<Page>();
    auto parent = std::make_shared<Rectangle>();
    parent->width = 100;
    parent->height = 100;
    parent->rotate = 90;
    parent->parent = page.get();
    page->children.push_back(parent);
    auto child = makePath<PathShape>({ { 0, 50 }, { 100, 50 } });
    child->rotate = 90;
    child->parent = parent.get();
    parent->children.push_back(child);
    page->update(nullptr);
    // Two quarter turns about the same centre: the horizontal line stays horizontal.
    EXPECT_EQ(page->getShapeAt(1, { 10, 52 }), child);
    // With only one of the two turns applied the line would stand upright at x = 50, and this
    // point would hit the child instead of the parent.
    EXPECT_EQ(page->getShapeAt(1, { 50, 10 }), parent);
}

TEST(ConnectorTest, AnchorPoints)
{
    auto page = std::make_shared<Page>();
    auto box = std::make_shared<Rectangle>();
    box->left = 100;
    box->top = 100;
    box->width = 100;
    box->height = 50;
    box->rotate = 90;
    auto open = makePath<PathShape>({ { 0, 0 }, { 100, 0 } });
    auto c = makePath<Connector>({ { 1, 2 }, { 3, 4 } });
    for (const ObjPtr& s : std::vector<ObjPtr> { box, open, c }) {
        s->parent = page.get();
        page->children.push_back(s);
    }
    // With nothing attached, the anchors are the path's own first and last points.
    EXPECT_EQ(c->getTailAnchorPoint(), (Point { 1, 2 }));
    EXPECT_EQ(c->getHeadAnchorPoint(), (Point { 3, 4 }));
    EXPECT_EQ(c->getBoundingRect(true), c->getBoundingRect());
    EXPECT_FALSE(c->getHeadOutline());
    c->tail = Ref(ObjPtr(box));
    c->tailAnchor = { 0, 0 };
    c->head = Ref(ObjPtr(box));
    c->headAnchor = { 1, 1 };
    // Anchors are fractions of the box before its turn: [0, 0] is its top left corner and [1, 1]
    // is [100 + 100, 100 + 50], although the box is turned by 90.
    EXPECT_EQ(c->getTailAnchorPoint(), (Point { 100, 100 }));
    EXPECT_EQ(c->getHeadAnchorPoint(), (Point { 200, 150 }));
    // Spans the stored path and the attached points together: 1, 2 comes from the path and 200,
    // 150 from the head's anchor.
    EXPECT_EQ(c->getBoundingRect(true), (Rect { Point { 1, 2 }, Point { 200, 150 } }));
    c->head = Ref(ObjPtr(open));
    c->headAnchor = { 0.25, 0.75 };
    // On a path the anchor runs along its points: 0.25 of the way from 0 to 100 is 25.
    EXPECT_EQ(c->getHeadAnchorPoint(), (Point { 25, 0 }));
    c->headAnchor = { 7, 0 }; // never read out of range
    EXPECT_EQ(c->getHeadAnchorPoint(), (Point { 100, 0 }));
    page->update(nullptr);
    EXPECT_EQ(*c->getTailOutline(), box->getEnclosure());
    // An unresolved id attaches to nothing.
    c->head = Ref(std::string("missing"));
    // The connector falls back to the end stored in its own path.
    EXPECT_EQ(c->getHeadAnchorPoint(), (Point { 3, 4 }));
}

TEST(ConnectorTest, AnAnchorInATurnedFrameTurnsWithTheFrameNotWithItsShape)
{
    auto page = std::make_shared<Page>();
    auto frame = std::make_shared<Rectangle>();
    frame->left = 0;
    frame->top = 0;
    frame->width = 400;
    frame->height = 200;
    frame->rotate = 180;
    auto box = std::make_shared<Rectangle>();
    box->left = 100;
    box->top = 50;
    box->width = 100;
    box->height = 50;
    box->rotate = 90;
    frame->parent = page.get();
    page->children.push_back(frame);
    box->parent = frame.get();
    frame->children.push_back(box);
    auto c = makePath<Connector>({ { 1, 2 }, { 3, 4 } });
    c->parent = page.get();
    page->children.push_back(c);
    c->tail = Ref(ObjPtr(box));
    c->tailAnchor = { 0, 0 };
    c->head = Ref(ObjPtr(box));
    c->headAnchor = { 0.5, 0.5 };
    // Half round the frame's centre [200, 100]; the box's own turn leaves the points be.
    const Point tail = c->getTailAnchorPoint();
    const Point head = c->getHeadAnchorPoint();
    // Compared with a tolerance, since the sine of half a turn is not exactly 0 in floating point.
    EXPECT_NEAR(tail[0], 300, 1e-9);
    EXPECT_NEAR(tail[1], 150, 1e-9);
    EXPECT_NEAR(head[0], 250, 1e-9);
    EXPECT_NEAR(head[1], 125, 1e-9);
}

TEST(FreehandTest, TapersFillAndStrokeWidth)
{
    auto pen = makePath<Freehand>({ { 0, 0 }, { 100, 0 } });
    pen->strokeWidth = 4;
    pen->thinning = 0.5;
    pen->tailTaper = 0.5;
    auto stroke = rendered(*pen).named("strokeFreehand");
    ASSERT_EQ(stroke.size(), 1u);
    EXPECT_EQ((std::vector<double>(stroke[0].values.begin(), stroke[0].values.begin() + 3)),
        (std::vector<double> { 0.5, 50, 0 }));
    EXPECT_TRUE(rendered(*pen).named("fillPolygon").empty());
    auto closed = makePath<Freehand>({ { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 0.5 } });
    // A width of 0 leaves out the stroke but not the fill of a closed path.
    closed->strokeWidth = 0;
    FakeCanvas& canvas = rendered(*closed);
    EXPECT_EQ(canvas.named("fillPolygon").size(), 1u);
    EXPECT_TRUE(canvas.named("strokeFreehand").empty());
    closed->shadow = true;
    closed->shadowColor = "$gray5";
    closed->strokeWidth = 2;
    // The shadow's stroke is the first one recorded, and its colour is found as the fill colour,
    // which is what the fake canvas keeps for freehand strokes.
    EXPECT_EQ(rendered(*closed).named("strokeFreehand")[0].text, "$gray5");

    auto marker = makePath<Highlighter>({ { 0, 0 }, { 100, 0 } });
    marker->strokeWidth = 24;
    stroke = rendered(*marker).named("strokeFreehand");
    ASSERT_EQ(stroke.size(), 1u);
    // A highlighter has an even width: no thinning and no tapers.
    EXPECT_EQ((std::vector<double>(stroke[0].values.begin(), stroke[0].values.begin() + 3)),
        (std::vector<double> { 0, 0, 0 }));
    // At 10 from the line the point is inside the drawn band, which reaches 24 / 2 = 12 to each
    // side, yet it misses.
    EXPECT_FALSE(marker->containsPoint(1, { 50, 10 })); // hit by its points, not its drawn width
    EXPECT_EQ(marker->getViewport(), (Rect { Point { -12, -12 }, Point { 112, 12 } }));
}

TEST(PathGeometryTest, ProjectingAFlatPathKeepsItsOffsets)
{
    brivo::Path points { { 5, 0 }, { 5, 100 } };
    // Both boxes have no width, so scaling x by new width over old would be 0 / 0, which is NaN.
    // The height doubles from 100 to 200, so the second point must land at y = 200.
    brivo::Path moved = geometry::projectPoints(
        points, { Point { 5, 0 }, Point { 5, 100 } }, { Point { 10, 0 }, Point { 10, 200 } });
    for (const Point& p : moved) {
        EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]));
    }
    EXPECT_EQ(moved[1][1], 200);
}

} // namespace
} // namespace brivo
