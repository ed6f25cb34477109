/*
 * Pins the geometry functions to worked numbers, with most weight on the edges: zero-length lines,
 * empty paths, points on a boundary and values just past a limit. The y axis points down, which
 * decides what counts as clockwise. Results that are exact in a double are compared with
 * EXPECT_EQ; those that pass through trigonometry or division mostly go through a small tolerance.
 * Tables of cases hold input and expected output side by side, so a new case is one more row.
 */
#include "engine/model/Geometry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace brivo::geometry {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// A failure is reported at the lines in here and not at the call, so look at the printed values to
// find the case.
void expectNear(const Point& actual, const Point& expected, double eps = 1e-9)
{
    EXPECT_NEAR(actual[0], expected[0], eps);
    EXPECT_NEAR(actual[1], expected[1], eps);
}

// The angle is the bearing of q seen from p: straight up is 0 and it grows clockwise. From (-10,
// 0) the origin lies to the right, giving 90; from (10, 10) it lies up and to the left, giving
// 315.
TEST(Geometry, AngleFollowsTheScreenConvention)
{
    struct Case {
        Point p, q;
        double expected;
    };
    const Case cases[] = {
        { { 0, 10 }, { 0, 0 }, 0 },
        { { -10, 0 }, { 0, 0 }, 90 },
        { { 0, -10 }, { 0, 0 }, 180 },
        { { 10, 0 }, { 0, 0 }, 270 },
        { { 5, 15 }, { 5, 5 }, 0 },
        { { 10, 10 }, { 0, 0 }, 315 },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(angle(c.p, c.q), c.expected, 1e-9) << c.p[0] << "," << c.p[1];
}

// At most one full turn is added or taken away, so input more than a turn out of range stays out
// of range: -400 becomes -40 and 720 becomes 360.
TEST(Geometry, NormalizeAngleTurnsOnceAtMost)
{
    const std::pair<double, double> cases[]
        = { { -30, 330 }, { 360, 0 }, { -400, -40 }, { 0, 0 }, { 359.5, 359.5 }, { 720, 360 }, { -360, 0 } };
    for (auto [in, out] : cases)
        EXPECT_EQ(normalizeAngle(in), out) << in;
}

TEST(Geometry, QuantizeRoundsHalvesUpwards)
{
    // Halves go towards positive infinity, so -2.5 becomes -2, where std::round would give -3.
    // Values off the half go to the nearest integer, as -1.51 to -2.
    const std::pair<Point, Point> cases[] = { { { -2.5, 2.5 }, { -2, 3 } }, { { -0.5, 0.5 }, { 0, 1 } },
        { { 1.49, -1.51 }, { 1, -2 } }, { { -3.5, 3.5 }, { -3, 4 } } };
    for (auto [in, out] : cases)
        EXPECT_EQ(quantize(in), out);
}

TEST(Geometry, RotateTurnsClockwiseOnScreen)
{
    expectNear(rotate({ 10, 0 }, 90), { 0, 10 });
    // About the centre (10, 10) the point lies 10 to the right, so half a turn puts it 10 to the
    // left.
    expectNear(rotate({ 20, 10 }, 180, { 10, 10 }), { 0, 10 });
}

TEST(Geometry, PointsOnLinesAndPaths)
{
    EXPECT_EQ(distanceToLine({ 3, 4 }, { { { 0, 0 }, { 0, 0 } } }), 5);
    EXPECT_EQ(distanceToLine({ 5, 3 }, { { { 0, 0 }, { 10, 0 } } }), 3);
    // The point lies before the start of the segment, so the distance runs to the end point (0,
    // 0), which is 5, and not to the endless line, which would be 4.
    EXPECT_EQ(distanceToLine({ -3, 4 }, { { { 0, 0 }, { 10, 0 } } }), 5);
    // A path of one point has no segment to measure, so the result is this large finite number and
    // not the distance to the point.
    EXPECT_EQ(distanceToPath({ 0, 0 }, { { 1, 1 } }), 9007199254740991.0);
    // Two equal points give no direction to move in, so the start comes back whatever the
    // distance.
    EXPECT_EQ(getPointAtDistance({ 1, 1 }, { 1, 1 }, 5), (Point { 1, 1 }));
    expectNear(getPointAtDistance({ 0, 0 }, { 0, 10 }, 4), { 0, 4 });
    EXPECT_EQ(getPositionOnLine({ 0, 0 }, { 0, 0 }, { 0, 1e-8 }), 1);

    // First near segment wins even though the second one is nearer.
    Path path { { 0, 0 }, { 10, 0 }, { 10, 1 }, { 0, 1 } };
    // The point is 0.9 from segment 0 and 0.1 from segment 2, both within the tolerance of 2, and
    // index 0 is returned.
    EXPECT_EQ(getNearSegment({ 5, 0.9 }, path, 2), 0);
    EXPECT_EQ(getNearSegment({ 5, 50 }, path, 2), -1);
    EXPECT_EQ(findNearestOnPath({ 5, 0.9 }, path, 2), (Point { 5, 0 }));
    EXPECT_FALSE(findNearestOnPath({ 5, 50 }, path, 2));

    EXPECT_EQ(getPointOnPath({ { 0, 0 }, { 0, 0 }, { 10, 0 } }, 0), (Point { 0, 0 }));
    // The path is 20 long, so 0.75 means 15 along it: 10 for the first segment and 5 into the
    // second.
    expectNear(getPointOnPath({ { 0, 0 }, { 10, 0 }, { 10, 10 } }, 0.75), { 10, 5 });
    EXPECT_EQ(getPointOnPath({ { 0, 0 }, { 10, 0 } }, 1), (Point { 10, 0 }));
    EXPECT_NEAR(getPositionOnPath({ { 0, 0 }, { 10, 0 }, { 10, 10 } }, { 10, 5 }), 0.75, 1e-12);
    // A point near no segment gives 0, the same answer as the start of the path, so callers cannot
    // tell the two apart from the result.
    EXPECT_EQ(getPositionOnPath({ { 0, 0 }, { 10, 0 } }, { 50, 50 }), 0);
    // Past the end but within tolerance: clamped so getPointOnPath accepts it.
    EXPECT_EQ(getPositionOnPath({ { 0, 0 }, { 10, 0 } }, { 10.5, 0 }), 1);
}

TEST(Geometry, FractionsOutsideZeroToOneFail)
{
    // NaN fails every ordered comparison, so a range check written as t < 0 || t > 1 would let it
    // through.
    for (double t : { -0.01, 1.01, std::nan("") }) {
        // The inner catch checks the message, then rethrows so that EXPECT_THROW still sees the
        // exception and its type.
        EXPECT_THROW(
            {
                try {
                    getPointOnLine({ 0, 0 }, { 1, 1 }, t);
                } catch (const Error& e) {
                    EXPECT_STREQ(e.what(), "position should be a value between 0 and 1");
                    throw;
                }
            },
            Error);
        EXPECT_THROW(getPointOnPath({ { 0, 0 }, { 1, 1 } }, t), Error);
    }
}

TEST(Geometry, IntersectionsHonourExtensions)
{
    Segment horizontal { { { 0, 0 }, { 10, 0 } } };
    EXPECT_EQ(intersect(horizontal, { { { 5, -5 }, { 5, 5 } } }), (Point { 5, 0 }));
    EXPECT_FALSE(intersect(horizontal, { { { 5, 1 }, { 5, 5 } } }));
    // The third flag extends the second line beyond its start, from (5, 1) up to y = 0. Below, the
    // second flag extends the first line beyond its end, from x = 10 to 15.
    EXPECT_EQ(intersect(horizontal, { { { 5, 1 }, { 5, 5 } } }, false, false, true, false), (Point { 5, 0 }));
    EXPECT_FALSE(intersect(horizontal, { { { 0, 1 }, { 10, 1 } } })); // parallel
    EXPECT_EQ(intersect(horizontal, { { { 15, -5 }, { 15, 5 } } }, false, true), (Point { 15, 0 }));

    Path square { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 }, { 0, 0 } };
    EXPECT_EQ(pathIntersect(square, { { { 5, 20 }, { 5, 5 } } }, true, false), (Point { 5, 10 }));
    // Extended at both ends, the line meets the square at y = 10 and at y = 0. With the last
    // argument false the result is (5, 0), the hit farther from the line's start.
    EXPECT_EQ(pathIntersect(square, { { { 5, 20 }, { 5, 5 } } }, true, true, false), (Point { 5, 0 }));
    // The line starts inside the square and is extended at its end only, so it reaches y = 10 but
    // not y = 0.
    EXPECT_EQ(pathIntersect(square, { { { 5, 5 }, { 5, 6 } } }, false, true), (Point { 5, 10 }));
    EXPECT_FALSE(pathIntersect(square, { { { 20, 20 }, { 30, 20 } } }, false, false));
}

TEST(Geometry, ContainmentAndRects)
{
    Path triangle { { 0, 0 }, { 10, 0 }, { 0, 10 }, { 0, 0 } };
    EXPECT_TRUE(inPolygon({ 2, 2 }, triangle));
    EXPECT_FALSE(inPolygon({ 8, 8 }, triangle));
    EXPECT_TRUE(inRect({ 5, 5 }, { { { 10, 10 }, { 0, 0 } } }));
    // This point and the next lie exactly on the boundary, which counts as inside: (3, 4) is 5
    // away from the centre.
    EXPECT_TRUE(inSquare({ 2, 2 }, { 0, 0 }, 2));
    EXPECT_TRUE(inCircle({ 3, 4 }, { 0, 0 }, 5));
    // Neither end is inside the rectangle; crossing it is enough. The next line stays left of x =
    // 0 and misses it, although its y range covers the whole rectangle.
    EXPECT_TRUE(lineOverlapRect({ { { -5, 5 }, { 15, 5 } } }, { { { 0, 0 }, { 10, 10 } } }));
    EXPECT_FALSE(lineOverlapRect({ { { -5, -5 }, { -1, 20 } } }, { { { 0, 0 }, { 10, 10 } } }));

    // No points give an inverted, infinite rectangle and no error, so callers must handle an empty
    // path before using its size.
    Rect empty = boundingRect({});
    EXPECT_EQ(empty, (Rect { { { inf, inf }, { -inf, -inf } } }));
    EXPECT_EQ(boundingPath({ { 1, 2 }, { 3, -4 } }).size(), 5u);
    // Touching at a single corner counts as overlap; a gap of 0.1 does not.
    EXPECT_TRUE(overlapRect({ { { 0, 0 }, { 10, 10 } } }, { { { 10, 10 }, { 20, 20 } } }));
    EXPECT_FALSE(overlapRect({ { { 0, 0 }, { 10, 10 } } }, { { { 10.1, 0 }, { 20, 20 } } }));
    EXPECT_TRUE(includeRect({ { { 0, 0 }, { 10, 10 } } }, { { { 0, 0 }, { 10, 10 } } }));
    EXPECT_EQ(normalizeRect({ { { 5, 1 }, { 1, 5 } } }), (Rect { { { 1, 1 }, { 5, 5 } } }));
    EXPECT_EQ(width({ { { 5, 1 }, { 1, 5 } } }), 4);
}

TEST(Geometry, FitScaleTo)
{
    struct Case {
        Size size, box;
        double maxScale;
        std::array<double, 3> expected;
    };
    // The scale is the smallest of the two side ratios and maxScale. For 50 x 20 in 100 x 100 the
    // ratios are 2 and 5: a limit of 1 keeps the size, a limit of 4 allows 2 and gives 100 x 40.
    const Case cases[] = {
        { { 200, 100 }, { 100, 100 }, 1, { 100, 50, 0.5 } },
        { { 50, 20 }, { 100, 100 }, 1, { 50, 20, 1 } },
        { { 50, 20 }, { 100, 100 }, 4, { 100, 40, 2 } },
        { { 3, 3 }, { 10, 1 }, 1, { 1, 1, 1.0 / 3 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitScaleTo(c.size, c.box, c.maxScale), c.expected);
}

TEST(Geometry, ReducePaths)
{
    struct Case {
        Path in;
        double tolerance;
        Path out;
    };
    // Here the tolerance is an angle in degrees. (5, 0) goes because the path does not turn there,
    // and a repeated inner point goes too.
    const Case oblique[] = {
        { { { 0, 0 }, { 5, 0 }, { 10, 0 }, { 10, 10 } }, 10, { { 0, 0 }, { 10, 0 }, { 10, 10 } } },
        { { { 0, 0 }, { 0, 0 }, { 10, 0 }, { 10, 10 } }, 10, { { 0, 0 }, { 10, 0 }, { 10, 10 } } },
        { { { 0, 0 }, { 5, 1 }, { 10, 0 } }, 10,
            { { 0, 0 }, { 5, 1 }, { 10, 0 } } }, // a turn of about 23 degrees stays
        { { { 0, 0 }, { 10, 0 }, { 10, 0 } }, 10,
            { { 0, 0 }, { 10, 0 }, { 10, 0 } } }, // the duplicate end stays
    };
    for (const Case& c : oblique)
        EXPECT_EQ(reduceObliquePath(c.in, c.tolerance), c.out);

    // Here the tolerance is a length. A jog of 1 is below 5, so the runs at x = 0 and x = 1 merge
    // at 0.5, which moves the end points as well; a jog of 10 stays. In the last row no run
    // follows the short segment, so nothing merges.
    const Case rectilinear[] = {
        { { { 0, 0 }, { 0, 10 }, { 1, 10 }, { 1, 20 } }, 5, { { 0.5, 0 }, { 0.5, 20 } } },
        { { { 0, 0 }, { 0, 10 }, { 10, 10 }, { 10, 20 } }, 5,
            { { 0, 0 }, { 0, 10 }, { 10, 10 }, { 10, 20 } } },
        { { { 0, 0 }, { 0, 10 }, { 1, 10 } }, 5, { { 0, 0 }, { 0, 10 }, { 1, 10 } } },
    };
    for (const Case& c : rectilinear)
        EXPECT_EQ(reduceRectilinearPath(c.in, c.tolerance), c.out);
}

TEST(Geometry, PathPredicatesAndGenerators)
{
    // Three points are not closed even when the last equals the first. The next path has four, and
    // its end may be 0.5 away from the start.
    EXPECT_FALSE(isClosed({ { 0, 0 }, { 5, 5 }, { 0, 0 } }));
    EXPECT_TRUE(isClosed({ { 0, 0 }, { 5, 5 }, { 5, 0 }, { 0.5, 0 } }));
    EXPECT_TRUE(isRectilinear({ { 0, 0 }, { 0, 5 }, { 5, 5 } }));
    EXPECT_FALSE(isRectilinear({ { 0, 0 }, { 1, 5 } }));
    EXPECT_TRUE(isVert({ 1, 1 }, { 1, 1 }));
    // The longer side is split in the middle: width 10 against height 4 bends at x = 5, and with
    // the sides exchanged the bend is at y = 5.
    EXPECT_EQ(generatePath({ 0, 0 }, { 10, 4 }, true), (Path { { 0, 0 }, { 5, 0 }, { 5, 4 }, { 10, 4 } }));
    EXPECT_EQ(generatePath({ 0, 0 }, { 4, 10 }, true), (Path { { 0, 0 }, { 0, 5 }, { 4, 5 }, { 4, 10 } }));
    EXPECT_TRUE(equalsPath({ { 0, 0 }, { 1, 1 } }, { { 0, 0.5 }, { 1, 1 } }, 0.5));
    // Paths with different numbers of points are unequal however large the tolerance is.
    EXPECT_FALSE(equalsPath({ { 0, 0 } }, { { 0, 0 }, { 1, 1 } }, 100));
    EXPECT_EQ(centroidPolygon({}), (Point { 0, 0 }));
    EXPECT_EQ(rectToPolygon({ { { 0, 0 }, { 1, 2 } } }, false).size(), 4u);
}

TEST(Geometry, ProjectPointsKeepsOffsetsOnAFlatAxis)
{
    Path vertical { { 5, 0 }, { 5, 10 } };
    // The source rectangle has no width, so x cannot be scaled by a ratio; its offset from the
    // left edge, 0, is added to 20 instead. y scales as usual, from 10 to 40.
    Path projected = projectPoints(vertical, { { { 5, 0 }, { 5, 10 } } }, { { { 20, 0 }, { 20, 40 } } });
    EXPECT_EQ(projected, (Path { { 20, 0 }, { 20, 40 } }));
    EXPECT_EQ(projectPoints({ { 1, 1 } }, { { { 0, 0 }, { 2, 2 } } }, { { { 0, 0 }, { 4, 8 } } }),
        (Path { { 2, 4 } }));
}

TEST(Geometry, Curves)
{
    EXPECT_THROW(curveToBezier({ { 0, 0 }, { 1, 1 } }), Error);
    try {
        curvePathPoints({ { 0, 0 } });
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "A curve must have at least three points.");
    }
    Path through { { 0, 0 }, { 50, 50 }, { 100, 0 } };
    Path bezier = curveToBezier(through);
    // One start point plus three points for each of the two cubic pieces makes 7, so the given
    // points sit at indices 0, 3 and 6.
    ASSERT_EQ(bezier.size(), 7u);
    EXPECT_EQ(bezier[3], through[1]);
    EXPECT_EQ(bezier[6], through[2]);

    Path flat = curvePathPoints(through);
    EXPECT_EQ(flat.front(), through.front());
    EXPECT_EQ(flat.back(), through.back());
    EXPECT_GT(flat.size(), 8u);
    // Every flattened point lies near the curve, whose top is at the middle point.
    for (const Point& p : flat)
        EXPECT_LE(p[1], 50 + 1e-9);
    Path simplified = pointsOnBezier(bezier, 0.15, 5);
    EXPECT_LT(simplified.size(), flat.size());
    EXPECT_EQ(simplified.back(), through.back());

    Path ellipse = pointsOnEllipse({ 0, 0 }, 10, 5, 4);
    // Four steps give five points, as the first is repeated at the end. The equality below is
    // exact, so a last point computed from the sine of a full turn could miss by rounding.
    ASSERT_EQ(ellipse.size(), 5u);
    expectNear(ellipse[1], { 0, 5 });
    EXPECT_EQ(ellipse.front(), ellipse.back());
    Path arc = pointsOnArc({ 0, 0 }, 10, 10, 0, 90, 2);
    ASSERT_EQ(arc.size(), 3u);
    expectNear(arc[2], { 0, 10 });
}

} // namespace
} // namespace brivo::geometry
