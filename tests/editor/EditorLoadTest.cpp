#include "EditorTestEnv.h"
#include "engine/editor/PagePainter.h"

#include <string>
#include <utility>
#include <vector>

namespace brivo::test {
namespace {

// Opening a page shows one frame, painted at the page's own origin and
// scale, with the view events in their order, and it is the frame a full
// repaint gives.
TEST(EditorLoadTest, AnOpenedPageIsDrawnOnceAtItsOwnOriginAndScale)
{
    ensureWidgetApplication();
    Editor editor;
    editor.setSize(300, 200);
    std::vector<std::pair<Point, double>> frames;
    std::vector<std::string> events;
    editor.onRepaint.addListener(
        [&](const RepaintEvent&) { frames.emplace_back(editor.getOrigin(), editor.getScale()); });
    editor.onScroll.addListener([&](const Point&) { events.push_back("scroll"); });
    editor.onZoom.addListener([&](double) { events.push_back("zoom"); });
    editor.onCurrentPageChange.addListener([&](Page*) { events.push_back("page"); });

    editor.loadFromJSON(pageJson(rectJson("a", 10, 10, 20, 20), R"("pageOrigin":[40,30],"pageScale":2)"));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].first, (Point { 40, 30 }));
    EXPECT_EQ(frames[0].second, 2);
    EXPECT_EQ(events, (std::vector<std::string> { "scroll", "zoom", "page" }));
    EXPECT_TRUE(editor.painterStats().full);
    EXPECT_EQ(editor.painterStats().drawn, 1u);
    const QImage opened = editor.backingImage().copy();
    // The shape's left edge is at (10 + 40) x 2 = 100 pixels.
    EXPECT_NE(opened.pixel(100, 100), opened.pixel(5, 5));
    editor.repaintAll();
    EXPECT_EQ(editor.backingImage(), opened);

    // A page without a stored origin is centred, then drawn once at its scale.
    frames.clear();
    events.clear();
    editor.loadFromText(R"({"id":"doc2","type":"Doc","version":1,"children":[{"id":"page2","type":"Page",)"
                        R"("name":"Page 1","pageScale":0.5,"children":[)"
        + rectJson("b", 0, 0, 100, 100) + "]}]}");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].second, 0.5);
    EXPECT_EQ(frames[0].first, editor.getOrigin());
    EXPECT_EQ(events, (std::vector<std::string> { "scroll", "zoom", "page" }));
    const QImage centred = editor.backingImage().copy();
    editor.repaintAll();
    EXPECT_EQ(editor.backingImage(), centred);
}

} // namespace
} // namespace brivo::test
