// A selection reaching far beyond the view: the outlines left out because they fall beside
// it must leave the window's pixels exactly as drawing every one of them did.

#include "ToolFixture.h"
#include "engine/editor/manipulators/ControlPoint.h"

#include <QImage>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace brivo::test {
namespace {

class SelectionInViewTest : public ToolFixture {
protected:
    void TearDown() override
    {
        setEnclosureCulling(true);
        ToolFixture::TearDown();
    }

    // Boxes spread well past every side of the view, some turned and some with text, a
    // group half outside, two long thin boxes turned so they cross the view while their
    // centres and unturned boxes lie above it, and a connector running from a box far to
    // the left to one far to the right.
    void loadScene()
    {
        std::ostringstream out;
        for (int i = 0; i < 30 * 24; ++i) {
            out << (i ? "," : "");
            const double l = -1500 + (i % 30) * 130 + 0.3 * (i % 3),
                         t = -1200 + (i / 30) * 110 + 0.2 * (i % 5);
            std::string extra = i % 11 == 4 ? R"("rotate":35)" : "";
            if (i % 13 == 6)
                extra = R"("text":{"type":"doc","content":[{"type":"paragraph","content":[)"
                        R"({"type":"text","text":"box"}]}]})";
            out << rectJson("r" + std::to_string(i), l, t, 60 + i % 4 * 10, 40, extra);
        }
        out << R"(,{"id":"g","type":"Group","left":-80,"top":420,"width":260,"height":120,"children":[)"
            << rectJson("g1", -80, 420, 100, 60) << "," << rectJson("g2", 80, 480, 100, 60) << "]}";
        out << "," << rectJson("long1", -1100, -1410, 3000, 20, R"("rotate":90)");
        out << "," << rectJson("long2", -900, -1300, 3000, 24, R"("rotate":84)");
        out << "," << rectJson("tailBox", -2600, 250, 60, 60) << ","
            << rectJson("headBox", 3400, 250, 60, 60);
        out << R"(,{"id":"c","type":"Connector","tail":"tailBox","head":"headBox","left":-2540,"top":280,)"
               R"("width":5940,"height":0,"path":[[-2540,280],[3400,280]]})";
        load(out.str());
    }

    QImage frame(bool culled)
    {
        setEnclosureCulling(culled);
        editor().repaintAll();
        return editor().backingImage().copy();
    }
};

TEST_F(SelectionInViewTest, OutlinesBesideTheViewChangeNoPixel)
{
    struct Case {
        const char* what;
        std::function<void(Editor&)> view;
        std::vector<std::string> selected; // empty: all
        bool dark = false;
    };
    const auto at = [](double scale, double x, double y) {
        return [=](Editor& e) {
            e.setScale(scale);
            e.setOrigin(x, y);
        };
    };
    const Case cases[] = {
        { "fitted", [](Editor& e) { e.fitToScreen(); }, {} },
        { "fitted, dark", [](Editor& e) { e.fitToScreen(); }, {}, true },
        { "at 100 %", at(1, 0, 0), {} },
        { "at 100 %, dark", at(1, 0, 0), {}, true },
        { "zoomed in, scrolled", at(3.3, -417.25, -211.5), {} },
        { "zoomed out", at(0.37, 120.5, 80.25), {} },
        { "turned boxes crossing the view, centres above it", at(1, 0, 0), { "long1", "long2", "r5" } },
        { "turned boxes, zoomed in", at(2.5, -300, -100), { "long1", "long2", "r5" } },
        { "connector crossing the view", at(1, 0, 0), { "c", "r100" } },
        { "connector, zoomed in", at(4, -1200, -230), { "c", "r100" } },
        { "group half outside", at(1.5, 40, -300), { "g", "r0", "r719" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadScene();
        editor().setDarkMode(c.dark);
        c.view(editor());
        const QImage page = frame(true);
        if (c.selected.empty()) {
            editor().selection.selectAll();
        } else {
            std::vector<ShapePtr> list;
            for (const std::string& id : c.selected)
                list.push_back(shape(id));
            editor().selection.select(list);
        }
        const QImage all = frame(false);
        ASSERT_NE(all, page) << "the selection shows";
        EXPECT_EQ(frame(true), all);
        // Scrolling brings outlines left out before into the view.
        for (const auto& [dx, dy] : { std::pair { 310.0, 0.0 }, { 0.0, -270.5 }, { -480.25, 333.0 } }) {
            editor().scroll(dx, dy);
            const QImage scrolledAll = frame(false);
            EXPECT_EQ(frame(true), scrolledAll) << "after a scroll by " << dx << ", " << dy;
        }
    }
}

// Shapes whose outlines reach into the view while their centres, and for the turned ones their
// unturned boxes, lie beside it. With the two far corners of the grid selected too, the
// selection's own box stays beside the view, so what they add is their outlines alone.
TEST_F(SelectionInViewTest, OutlinesCrossingTheViewFromBesideItAreDrawn)
{
    const std::vector<std::string> extras[] = { { "long1" }, { "long2" }, { "c" } };
    for (const auto& extra : extras) {
        SCOPED_TRACE(extra[0]);
        loadScene();
        editor().setScale(1);
        editor().setOrigin(0, 0);
        editor().selection.select({ shape("r0"), shape("r719") });
        const QImage corners = frame(true);
        std::vector<ShapePtr> list { shape("r0"), shape("r719") };
        for (const std::string& id : extra)
            list.push_back(shape(id));
        editor().selection.select(list);
        const QImage shown = frame(true);
        EXPECT_NE(shown, corners);
        EXPECT_EQ(shown, frame(false));
    }
}

} // namespace
} // namespace brivo::test
