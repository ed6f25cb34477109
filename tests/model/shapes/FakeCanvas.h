/*
 * Stands in for the real canvas and draw target so that shape tests can run without a screen. A
 * test updates shapes with FakeTarget, which hands out FakeCanvas recordings; the shapes draw into
 * them, and the test gets them back through recording() and reads the ops. The drawing pass is
 * tested separately with FakeDrawTarget, which logs the steps a shape asks for and tracks how
 * deeply its saves nest. Colours, widths and patterns are kept as their latest value only, so some
 * drawing calls copy the current colour into their op.
 */
#pragma once

// Recording and drawing surfaces for the shape tests: every call is kept as
// a name and its numbers, so tests can check what a shape drew.

#include "engine/model/shapes/ShapeCanvas.h"

#include <cmath>
#include <string>
#include <vector>

namespace brivo::test {

// The text holds what is not a number: a colour for polyline and fillRoundRect, the string itself
// for fillText, the joined commands for strokePath. It stays empty where a call passes none.
struct Op {
    std::string name;
    std::vector<double> values;
    std::string text;
};

// Points become x, y pairs in path order: [[0, 0], [100, 0]] gives 0, 0, 100, 0, so point i starts
// at index 2 * i.
inline std::vector<double> flatten(const Path& points)
{
    std::vector<double> out;
    for (const Point& p : points) {
        out.push_back(p[0]);
        out.push_back(p[1]);
    }
    return out;
}

class FakeCanvas : public ShapeCanvas {
public:
    std::vector<Op> ops;
    // State, not log: setting one of these adds no op and overwrites the value before it, so after
    // a rendering it shows what was set last.
    std::string strokeColor, fillColor, fillStyle, font;
    std::vector<double> strokePattern;
    double strokeWidth = 1, alpha = 1, roughness = 0;
    // The answer textMetric() gives for any text, which lets title positions be worked out by
    // hand.
    ShapeTextMetric metric { 40, 10, 3 };

    void add(std::string name, std::vector<double> values = {}, std::string text = {})
    {
        ops.push_back({ std::move(name), std::move(values), std::move(text) });
    }
    // Copies the matching ops in the order they were drawn, so the result stays valid after the
    // shape is rendered again and its log is emptied.
    std::vector<Op> named(const std::string& name) const
    {
        std::vector<Op> out;
        for (const Op& op : ops)
            if (op.name == name)
                out.push_back(op);
        return out;
    }
    // Checks only the numbers held in ops, not those passed to setters. An empty log passes, so a
    // test also has to check that something was drawn.
    bool allFinite() const
    {
        for (const Op& op : ops)
            for (double v : op.values)
                if (!std::isfinite(v))
                    return false;
        return true;
    }

    // Drops the ops but leaves colours, pattern, widths and font as they were last set.
    void clear() override { ops.clear(); }
    void storeState() override { add("storeState"); }
    void restoreState() override { add("restoreState"); }
    void setStrokeColor(const std::string& v) override { strokeColor = v; }
    void setStrokeWidth(double v) override { strokeWidth = v; }
    void setStrokePattern(const std::vector<double>& v) override { strokePattern = v; }
    void setFillColor(const std::string& v) override { fillColor = v; }
    void setFillStyle(const std::string& v) override { fillStyle = v; }
    void setFontColor(const std::string&) override { }
    void setFont(const std::string& v) override { font = v; }
    void setAlpha(double v) override { alpha = v; }
    void setRoughness(double v) override { roughness = v; }
    void line(double x1, double y1, double x2, double y2, double) override
    {
        add("line", { x1, y1, x2, y2 });
    }
    void strokeRect(double x1, double y1, double x2, double y2, double) override
    {
        add("strokeRect", { x1, y1, x2, y2 });
    }
    void strokeRoundRect(double x1, double y1, double x2, double y2, const CornerRadii& r, double) override
    {
        add("strokeRoundRect", { x1, y1, x2, y2, r[0], r[1], r[2], r[3] });
    }
    void fillRoundRect(double x1, double y1, double x2, double y2, const CornerRadii& r, double) override
    {
        add("fillRoundRect", { x1, y1, x2, y2, r[0], r[1], r[2], r[3] }, fillColor);
    }
    void strokeEllipse(double x1, double y1, double x2, double y2, double) override
    {
        add("strokeEllipse", { x1, y1, x2, y2 });
    }
    void fillEllipse(double x1, double y1, double x2, double y2, double) override
    {
        add("fillEllipse", { x1, y1, x2, y2 });
    }
    void ellipse(double x1, double y1, double x2, double y2, double) override
    {
        add("ellipse", { x1, y1, x2, y2 });
    }
    // The stroke colour is copied at the time of the call; this is how a test tells the line of a
    // shadow from the line itself.
    void polyline(const Path& p, double) override { add("polyline", flatten(p), strokeColor); }
    void strokeCurve(const Path& p, double) override { add("strokeCurve", flatten(p)); }
    void fillCurve(const Path& p, double) override { add("fillCurve", flatten(p)); }
    void strokePolygon(const Path& p, double) override { add("strokePolygon", flatten(p)); }
    void fillPolygon(const Path& p, double) override { add("fillPolygon", flatten(p)); }
    void polygon(const Path& p, double) override { add("polygon", flatten(p)); }
    // Runs the items together into one op: an item M with two numbers followed by an L with two
    // gives the text ML and four values. Where one item's numbers end can only be told from the
    // commands.
    void strokePath(const std::vector<ShapePathItem>& items, double) override
    {
        std::vector<double> values;
        std::string commands;
        for (const ShapePathItem& item : items) {
            commands += item.command;
            values.insert(values.end(), item.values.begin(), item.values.end());
        }
        add("strokePath", values, commands);
    }
    void strokeFreehand(const Path& p, double thinning, double start, double end) override
    {
        // The three settings come first, so the points start at index 3.
        std::vector<double> values { thinning, start, end };
        auto pts = flatten(p);
        values.insert(values.end(), pts.begin(), pts.end());
        // Keeps the fill colour, not the stroke colour, as the op's text.
        add("strokeFreehand", values, fillColor);
    }
    void fillText(double x, double y, const std::string& text) override { add("fillText", { x, y }, text); }
    void drawImage(
        const std::string& data, double x, double y, double w, double h, const CornerRadii&) override
    {
        add("drawImage", { x, y, w, h }, data);
    }
    ShapeTextMetric textMetric(const std::string&) override { return metric; }
    void renderText(const ShapeTextBox& box) override
    {
        // The flag goes in as a fifth number, 1 or 0.
        add("renderText",
            { box.innerLeft, box.innerTop, box.innerWidth, box.innerHeight, double(box.ignoreRunColors) },
            box.fontColor);
    }
    void renderIconItem(const Json&, const Point& offset, const Point& scale, double, const std::string& fill,
        const std::string&) override
    {
        add("renderIconItem", { offset[0], offset[1], scale[0], scale[1] }, fill);
    }
};

class FakeTarget : public ShapeRenderTarget {
public:
    std::unique_ptr<ShapeCanvas> createRecording() override { return std::make_unique<FakeCanvas>(); }
    // Empties the log, so a recording that is bound again holds only what is drawn from then on.
    void bind(ShapeCanvas& recording) override { recording.clear(); }
};

// Gives a test the log behind a shape's canvas. The cast is unchecked: the pointer must not be
// null and must come from FakeTarget, so the shape has to be updated with that target first.
inline FakeCanvas& recording(const ShapeCanvas* canvas)
{
    return const_cast<FakeCanvas&>(static_cast<const FakeCanvas&>(*canvas));
}

// Counts what a drawing pass does.
class FakeDrawTarget : public ShapeDrawTarget {
public:
    std::vector<std::string> calls;
    // Saves not yet restored: 0 again after a balanced pass, negative if restores outnumber saves.
    int depth = 0;
    // The highest value depth has reached, which shows how far shapes that draw each other have
    // nested.
    int deepest = 0;
    // Two entries for each scale() call, sx then sy.
    std::vector<double> scales;

    void save() override
    {
        calls.push_back("save");
        // The increment comes first so that the new level counts: a single save gives 1.
        deepest = std::max(deepest, ++depth);
    }
    void restore() override
    {
        calls.push_back("restore");
        --depth;
    }
    // Neither this nor scale() adds to calls, so an expected call list must leave them out.
    void translate(double, double) override { }
    void scale(double sx, double sy) override
    {
        scales.push_back(sx);
        scales.push_back(sy);
    }
    void rotate(double) override { calls.push_back("rotate"); }
    void applyViewTransform() override { calls.push_back("view"); }
    void replay(const ShapeCanvas&) override { calls.push_back("replay"); }
    void setFillColor(const std::string&) override { }
    void setFillStyle(const std::string&) override { }
    void setStrokeWidth(double) override { }
    void setRoughness(double) override { }
    void fillRoundRect(double, double, double, double, const CornerRadii&, double) override
    {
        calls.push_back("fill");
    }
    void clipRoundRect(double, double, double, double, const CornerRadii&) override
    {
        calls.push_back("clip");
    }
    ShapeOverlayHost* overlayHost() override { return overlay; }
    // Not owned. Null stands for a target without a screen; a test that wants link badges points
    // it at a host that outlives the drawing.
    ShapeOverlayHost* overlay = nullptr;
};

} // namespace brivo::test
