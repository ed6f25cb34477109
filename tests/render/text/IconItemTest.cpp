/*
 * Renders icon items given as JSON and compares the drawing calls they cause, written out as text.
 * LogRecorder remembers the latest fill and stroke colours and puts the fitting one into each line
 * it logs, so one string shows the operation, its colour and its mapped coordinates. The helper
 * record runs a single item through renderIconItems with a new recorder; the path test also calls
 * the coordinate mapping directly.
 */
#include "engine/render/IconItem.h"

#include <gtest/gtest.h>
#include <sstream>

namespace brivo {
namespace {

// Writes every recorded call as one line of text.
class LogRecorder : public IconRecorder {
public:
    void setFillColor(const std::string& c) override { fill = c; }
    void setStrokeColor(const std::string& c) override { stroke = c; }
    void fillPath(const Json& items, double seed) override
    {
        log("fillPath " + fill + " " + items.dump(), seed);
    }
    void strokePath(const Json& items, double seed) override
    {
        log("strokePath " + stroke + " " + items.dump(), seed);
    }
    void fillRoundRect(double a, double b, double c, double d, double r, double seed) override
    {
        log("fillRoundRect " + fill + nums({ a, b, c, d, r }), seed);
    }
    void strokeRoundRect(double a, double b, double c, double d, double r, double seed) override
    {
        log("strokeRoundRect " + stroke + nums({ a, b, c, d, r }), seed);
    }
    void fillEllipse(double a, double b, double c, double d, double seed) override
    {
        log("fillEllipse " + fill + nums({ a, b, c, d }), seed);
    }
    void strokeEllipse(double a, double b, double c, double d, double seed) override
    {
        log("strokeEllipse " + stroke + nums({ a, b, c, d }), seed);
    }
    void line(double a, double b, double c, double d, double seed) override
    {
        log("line " + stroke + nums({ a, b, c, d }), seed);
    }
    void polyline(const Path& p, double seed) override { log("polyline " + stroke + points(p), seed); }
    void fillPolygon(const Path& p, double seed) override { log("fillPolygon " + fill + points(p), seed); }
    void strokePolygon(const Path& p, double seed) override
    {
        log("strokePolygon " + stroke + points(p), seed);
    }

    // Order matters in comparisons: where an item has both, the fill is expected before the
    // stroke.
    std::vector<std::string> calls;
    std::string fill, stroke;

private:
    // Stream output drops the decimals of whole numbers, so 14.0 is logged as "14", unlike the
    // path items, whose dump keeps "10.0".
    static std::string nums(std::initializer_list<double> values)
    {
        std::ostringstream out;
        for (double v : values)
            out << " " << v;
        return out.str();
    }
    static std::string points(const Path& path)
    {
        std::ostringstream out;
        for (const Point& p : path)
            out << " " << p[0] << "," << p[1];
        return out.str();
    }
    void log(const std::string& call, double seed)
    {
        // Every item must pass on the seed 9 given to renderIconItems. A wrong seed fails the
        // test, yet the call is still logged.
        EXPECT_EQ(seed, 9);
        calls.push_back(call);
    }
};

// The first colour stands in for "currentColor" as a fill, the second is the stroke of items that
// name none.
const IconColors kShape { "$blue3", "$blue9" };

// The box is given by two corners, (10, 20) and (58, 116), and the view is 24 x 24.
std::vector<std::string> record(const char* itemJson, Rect box = { { { 10, 20 }, { 58, 116 } } })
{
    LogRecorder recorder;
    renderIconItems(kShape, recorder, box, 24, 24, Json::array({ Json::parse(itemJson) }), 9);
    return recorder.calls;
}

// Positions scale per axis, but radii of circles and corners take the smaller scale. The circle at
// (12, 12) with r 10 gets its centre at (34, 68) and a radius of 20, hence 14 48 54 88, while the
// ellipse with equal radii stretches to 14 28 54 108.
TEST(IconItem, ItemsScaleIntoTheBox)
{
    // A 24 x 24 view drawn into 48 x 96 at (10, 20): sx = 2, sy = 4.
    struct Case {
        const char* item;
        // Empty where the item is dropped whole: an unknown command, a string for a number, one
        // bad point in a polygon, or an item that isn't an object.
        std::vector<std::string> calls;
    } cases[] = {
        { R"({"cmd":"circle","cx":12,"cy":12,"r":10})", { "strokeEllipse $blue9 14 48 54 88" } },
        { R"({"cmd":"ellipse","cx":12,"cy":12,"rx":10,"ry":10,"fill":"#fff"})",
            { "fillEllipse #fff 14 28 54 108", "strokeEllipse $blue9 14 28 54 108" } },
        { R"({"cmd":"rect","x":1,"y":2,"w":3,"h":4,"r":1,"stroke":"none","fill":"currentColor"})",
            { "fillRoundRect $blue3 12 28 18 44 2" } },
        { R"({"cmd":"rect","x":1,"y":2,"w":3,"h":4})", { "strokeRoundRect $blue9 12 28 18 44 0" } },
        { R"({"cmd":"line","x1":0,"y1":0,"x2":24,"y2":24,"fill":"red"})", { "line $blue9 10 20 58 116" } },
        { R"({"cmd":"polyline","points":[[0,0],[1,1]],"fill":"red"})", { "polyline $blue9 10,20 12,24" } },
        { R"({"cmd":"polygon","points":[[0,0],[1,1],[2,0]],"fill":"red","stroke":"#000"})",
            { "fillPolygon red 10,20 12,24 14,20", "strokePolygon #000 10,20 12,24 14,20" } },
        { R"({"cmd":"text","x":1})", {} },
        { R"({"cmd":"circle","cx":12,"cy":"12","r":10})", {} },
        { R"({"cmd":"polygon","points":[[0,0],["a",1]]})", {} },
        { R"("circle")", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(record(c.item), c.calls) << c.item;
}

// Upper-case letters are absolute and get scale and offset; lower-case ones are relative and get
// the scale alone. So ["L",2,3] becomes 10 + 2 * 2 = 14 and 20 + 4 * 3 = 32, while ["l",2,3]
// becomes 4 and 12.
TEST(IconItem, PathItemsMapByLetter)
{
    Json d = Json::parse(R"([["M",1,1],["l",2,3],["L",2,3],["H",1],["v",1],["C",0,0,1,1,2,2],["s",1,1,2,2],
                            ["A",1,1,30,0,1,4,4],["a",1,2,0,1,0,1,1],["Z"],["z"],["Q",1]])");
    Json mapped = mapIconPathItems(d, { 10, 20 }, { 2, 4 });
    // In arcs the radii are scaled without offset, the angle and both flags stay as they are, and
    // just the end point is treated as a position. The short ["Q",1] has its one number mapped and
    // isn't rejected.
    Json expected
        = Json::parse(R"([["M",12,24],["l",4,12],["L",14,32],["H",12],["v",4],["C",10,20,12,24,14,28],
                                   ["s",2,4,4,8],["A",2,4,30,0,1,18,36],["a",2,8,0,1,0,2,4],["Z"],["z"],["Q",12]])");
    EXPECT_EQ(mapped, expected);

    std::vector<std::string> calls
        = record(R"({"cmd":"path","d":[["M",0,0],["l",1,1]],"fill":"currentColor"})");
    // Stops here on a wrong count, since the next lines index both calls.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], R"(fillPath $blue3 [["M",10.0,20.0],["l",2.0,4.0]])");
    EXPECT_EQ(calls[1], R"(strokePath $blue9 [["M",10.0,20.0],["l",2.0,4.0]])");
}

// The scale is box size over view size, which a zero view size would leave undefined. Width,
// height and both are tried in turn, the last with an empty box as well, and one recorder collects
// whatever any of them draws.
TEST(IconItem, ZeroViewSizeDrawsNothing)
{
    LogRecorder recorder;
    Json data = Json::array({ Json::parse(R"({"cmd":"circle","cx":12,"cy":12,"r":10})") });
    renderIconItems(kShape, recorder, { { { 0, 0 }, { 10, 10 } } }, 0, 24, data, 9);
    renderIconItems(kShape, recorder, { { { 0, 0 }, { 10, 10 } } }, 24, 0, data, 9);
    renderIconItems(kShape, recorder, { { { 0, 0 }, { 0, 0 } } }, 0, 0, data, 9);
    EXPECT_TRUE(recorder.calls.empty());
}

} // namespace
} // namespace brivo
