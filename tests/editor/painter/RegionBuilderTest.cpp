#include "engine/editor/painter/RegionBuilder.h"

#include <gtest/gtest.h>
#include <random>

namespace brivo::test {
namespace {

std::vector<QRect> regionRects(const QRegion& region)
{
    return { region.begin(), region.end() };
}

// Rects united one at a time, as damage was gathered before.
QRegion unitedOneByOne(const std::vector<QRect>& rects)
{
    QRegion region;
    for (const QRect& r : rects)
        region += r;
    return region;
}

QRegion builtAtOnce(const std::vector<QRect>& rects)
{
    RegionBuilder builder;
    for (const QRect& r : rects)
        builder.add(r);
    return builder.take();
}

// The same pixels in the same rects, whatever the order and overlap of what was added.
TEST(RegionBuilderTest, BuildsTheRegionUnitingOneRectAtATimeBuilds)
{
    struct Case {
        const char* name;
        int count;
        int spread; // how far apart the rects lie
        int largest; // the largest side
    };
    const Case cases[] = {
        { "overlapping", 400, 200, 120 },
        { "far apart", 400, 100000, 20 },
        { "tiny and dense", 5000, 800, 4 },
        { "huge", 60, 1000, 9000000 },
        { "one", 1, 10, 10 },
        { "two", 2, 10, 10 },
        { "odd count", 7, 50, 30 },
    };
    std::mt19937 random(59);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto n = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(random); };
        std::vector<QRect> rects;
        for (int i = 0; i < c.count; ++i)
            rects.emplace_back(
                n(-c.spread, c.spread), n(-c.spread, c.spread), n(1, c.largest), n(1, c.largest));
        // Shapes that moved leave their old and new areas, side by side; some changed twice.
        for (int i = 0; i < c.count / 3; ++i) {
            rects.push_back(rects[size_t(i)].translated(n(-3, 3), n(-3, 3)));
            rects.push_back(rects[size_t(i)]);
        }
        const QRegion expected = unitedOneByOne(rects);
        const QRegion built = builtAtOnce(rects);
        EXPECT_EQ(built, expected);
        EXPECT_EQ(regionRects(built), regionRects(expected));
        EXPECT_EQ(built.boundingRect(), expected.boundingRect());
    }
}

TEST(RegionBuilderTest, LeavesOutEmptyRectsAndStartsAgainAfterTaking)
{
    RegionBuilder builder;
    EXPECT_TRUE(builder.isEmpty());
    builder.add(QRect());
    builder.add(QRect(5, 5, 0, 3));
    EXPECT_TRUE(builder.isEmpty());
    EXPECT_TRUE(builder.take().isEmpty());

    // A region's rects, as a clipped area adds them.
    QRegion strips = QRegion(0, 0, 30, 30).subtracted(QRegion(10, 10, 10, 10));
    builder.add(strips);
    builder.add(QRect(100, 100, 5, 5));
    EXPECT_EQ(builder.take(), strips + QRect(100, 100, 5, 5));
    EXPECT_TRUE(builder.isEmpty());
    EXPECT_TRUE(builder.take().isEmpty());
}

} // namespace
} // namespace brivo::test
