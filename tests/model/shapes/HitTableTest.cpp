/*
 * Runs one table of shape types through the same hit test, each turned inside a turned group. For
 * each case it builds a fresh page, checks the outline the shape reports, and then maps each probe
 * from the shape's own frame to the document and compares the hit with the table. A new shape type
 * needs a row with its maker, its kind of outline and its probes.
 */
#include "FakeCanvas.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Ellipse.h"
#include "engine/model/shapes/Embed.h"
#include "engine/model/shapes/Frame.h"
#include "engine/model/shapes/Freehand.h"
#include "engine/model/shapes/Group.h"
#include "engine/model/shapes/Highlighter.h"
#include "engine/model/shapes/Icon.h"
#include "engine/model/shapes/Image.h"
#include "engine/model/shapes/Line.h"
#include "engine/model/shapes/Mirror.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Rectangle.h"
#include "engine/model/shapes/Text.h"

#include <functional>
#include <gtest/gtest.h>

namespace brivo {
namespace {

// Every type, turned 30 degrees inside a group turned 90: a point given in
// the shape's own frame is mapped to the document before it is tested, so
// a hit test that ignored either rotation would miss.
struct Probe {
    // In the shape's own coordinates, before its turn and the group's.
    Point local;
    bool hit;
};

// What getOutline() must return: the same points as getEnclosure(), a closed ring on the ellipse,
// or the path's own points.
enum class OutlineKind { Enclosure, Ellipse, Points };

struct Case {
    const char* type;
    std::function<ShapePtr()> make;
    OutlineKind outline;
    std::vector<Probe> probes;
};

// Returns a maker, not a shape, so that the shape is created only when its case runs. Position and
// size are filled in by the loop.
template <typename T> std::function<ShapePtr()> box()
{
    return [] { return std::make_shared<T>(); };
}

// The same for types with a path. The lambda keeps its own copy of the points, so the maker does
// not depend on the argument it was given.
template <typename T> std::function<ShapePtr()> path(Path points)
{
    return [points] {
        auto s = std::make_shared<T>();
        s->path = points;
        return s;
    };
}

// Both paths span exactly the box the loop sets, 120 to 180 by 20 to 60, so path and box agree.
const Path kOpen = { { 120, 20 }, { 180, 60 } };
const Path kClosed = { { 120, 20 }, { 180, 20 }, { 180, 60 }, { 120, 60 }, { 120, 20 } };

// Box probes: centre, a point near the corner, and one 10 below the bottom edge.
const std::vector<Probe> kFilled = { { { 150, 40 }, true }, { { 123, 23 }, true }, { { 150, 70 }, false } };
// The first probe is the middle of the line and the second lies beside its start. The last is
// inside the bounding box but about 17 units from the line, so it fails if the box is tested
// instead.
const std::vector<Probe> kLine = { { { 150, 40 }, true }, { { 121, 21 }, true }, { { 150, 20 }, false } };

TEST(HitTableTest, EveryTypeRotatedInsideARotatedGroup)
{
    // Two rows differ from the plain box. For the ellipse, [123, 23] is inside the box but gives
    // 0.9² + 0.85² = 1.53, more than 1, and so misses. The frame's title is 40 wide and 15 high
    // above the top edge, x 120 to 160 and y 5 to 20: [140, 12] is on it and [165, 12] is past its
    // end.
    const Case cases[] = {
        { "Rectangle", box<Rectangle>(), OutlineKind::Enclosure, kFilled },
        { "Ellipse", box<Ellipse>(), OutlineKind::Ellipse,
            { { { 150, 40 }, true }, { { 123, 23 }, false }, { { 150, 70 }, false } } },
        { "Text", box<Text>(), OutlineKind::Enclosure, kFilled },
        { "Image", box<Image>(), OutlineKind::Enclosure, kFilled },
        { "Group", box<Group>(), OutlineKind::Enclosure, kFilled },
        { "Icon", box<Icon>(), OutlineKind::Enclosure, kFilled },
        { "Mirror", box<Mirror>(), OutlineKind::Enclosure, kFilled },
        { "Embed", box<Embed>(), OutlineKind::Enclosure, kFilled },
        // A frame is hit by its edge and its title, not its interior.
        { "Frame", box<Frame>(), OutlineKind::Enclosure,
            { { { 150, 40 }, false }, { { 123, 23 }, true }, { { 150, 70 }, false }, { { 140, 12 }, true },
                { { 165, 12 }, false } } },
        { "Path", path<PathShape>(kOpen), OutlineKind::Points, kLine },
        { "Path (closed)", path<PathShape>(kClosed), OutlineKind::Points,
            { { { 150, 40 }, true }, { { 150, 70 }, false } } },
        { "Line", path<Line>(kOpen), OutlineKind::Points, kLine },
        { "Connector", path<Connector>(kOpen), OutlineKind::Points, kLine },
        { "Freehand", path<Freehand>(kOpen), OutlineKind::Points, kLine },
        { "Highlighter", path<Highlighter>(kOpen), OutlineKind::Points, kLine },
    };
    for (const Case& c : cases) {
        auto page = std::make_shared<Page>();
        auto group = std::make_shared<Group>();
        group->width = 200;
        group->height = 100;
        group->rotate = 90;
        group->parent = page.get();
        page->children.push_back(group);
        ShapePtr shape = c.make();
        shape->left = 120;
        shape->top = 20;
        shape->width = 60;
        shape->height = 40;
        shape->rotate = 30;
        shape->parent = group.get();
        group->children.push_back(shape);
        test::FakeTarget target;
        page->update(&target);
        // The label is cut to the length of the type, so that "Path (closed)" compares as "Path".
        EXPECT_EQ(shape->type, std::string(c.type).substr(0, shape->type.size())) << c.type;

        const Path& outline = shape->getOutline();
        switch (c.outline) {
        case OutlineKind::Enclosure:
            EXPECT_EQ(outline, shape->getEnclosure()) << c.type;
            break;
        case OutlineKind::Ellipse:
            // Stops the test before front() and back() are called on an empty outline, and rules
            // out a mere box of corners.
            ASSERT_GT(outline.size(), 8u) << c.type;
            EXPECT_EQ(outline.front(), outline.back()) << c.type;
            for (const Point& p : outline) {
                // The box is centred on [150, 40] with half axes 30 and 20, so a point on the rim,
                // such as [180, 40], gives exactly 1.
                const double dx = (p[0] - 150) / 30, dy = (p[1] - 40) / 20;
                EXPECT_NEAR(dx * dx + dy * dy, 1, 1e-9) << c.type;
            }
            break;
        case OutlineKind::Points:
            // The cast is unchecked: a row may use Points only if its type derives from PathShape.
            EXPECT_EQ(outline, static_cast<PathShape&>(*shape).path) << c.type;
            break;
        }
        for (const Probe& probe : c.probes) {
            // The shape's own turn leaves its centre [150, 40] in place, so that probe depends on
            // the group's turn alone; probes off the centre need both.
            const Point inDocument = shape->localCoordTransform(probe.local, true);
            EXPECT_EQ(shape->containsPoint(1, inDocument), probe.hit)
                << c.type << " at " << probe.local[0] << "," << probe.local[1];
            // The same numbers taken as a document point lie elsewhere.
            if (probe.hit) {
                EXPECT_FALSE(shape->containsPoint(1, probe.local)) << c.type;
            }
        }
    }
}

} // namespace
} // namespace brivo
