/*
 * Maps the method names a render script may call to operations of ShapeCanvas through one shared
 * table. A call enters at callMethod, the table's entry reads and checks its arguments, and only
 * then does it touch the canvas, so a bad argument throws before that call records anything. Small
 * helpers build the entries, one for each parameter layout, from lists of member functions to run
 * in turn. The remaining operations, with layouts of their own, are written out in the table.
 */
#include "engine/model/shapes/ScriptCanvas.h"

#include "engine/model/shapes/ScriptArgs.h"
#include "engine/model/shapes/ShapeCanvas.h"
#include "engine/script/HostMembers.h"

namespace brivo {

namespace {

using script::HostValue;
using scriptArgs::Args;
using Table = script::HostMemberTable<ScriptCanvas>;

double seedAt(std::string_view name, Args args, std::size_t i)
{
    // A missing or nil seed becomes 1, but a seed of another type still fails.
    return scriptArgs::number(name, args, i, 1);
}

// One number for every corner or four [leftTop rightTop rightBottom leftBottom].
CornerRadii radiiAt(std::string_view name, Args args, std::size_t i)
{
    // No radius means square corners. Nil counts as none, so a script can skip the radius and
    // still pass a seed: x1 y1 x2 y2 nil 7.
    if (scriptArgs::absent(args, i))
        return { 0, 0, 0, 0 };
    // A single 8 becomes [8, 8, 8, 8].
    if (const double* r = args[i].number())
        return { *r, *r, *r, *r };
    const auto* list = args[i].array();
    // A list needs exactly four entries; three or five fail instead of being padded or cut. The
    // null test must stay first, as it covers values that are no list.
    if (!list || list->size() != 4)
        scriptArgs::fail(name, i, "a number or four numbers");
    CornerRadii out {};
    for (std::size_t k = 0; k < 4; ++k) {
        const double* r = (*list)[k].number();
        if (!r)
            scriptArgs::fail(name, i, "a number or four numbers");
        out[k] = *r;
    }
    return out;
}

// Path items as the drawing layer takes them: ["M" x y], ["A" rx ry rot large sweep x y] ...
std::vector<ShapePathItem> itemsAt(std::string_view name, Args args, std::size_t i)
{
    const auto* list = i < args.size() ? args[i].array() : nullptr;
    if (!list)
        scriptArgs::fail(name, i, "a list of path items");
    std::vector<ShapePathItem> out;
    out.reserve(list->size());
    for (const HostValue& entry : *list) {
        const auto* item = entry.array();
        // The letter stays null when the entry is no list, is empty or does not start with a
        // string, so the one test below covers all three cases.
        const std::string* letter = item && !item->empty() ? (*item)[0].string() : nullptr;
        if (!letter || letter->size() != 1)
            scriptArgs::fail(name, i, "a list of path items [letter numbers...]");
        // ["M" 10 20] becomes the letter M with the values 10 and 20. Neither the letter itself
        // nor how many numbers follow it is checked here.
        ShapePathItem p { (*letter)[0], {} };
        for (std::size_t k = 1; k < item->size(); ++k) {
            const double* v = (*item)[k].number();
            if (!v)
                scriptArgs::fail(name, i, "a list of path items [letter numbers...]");
            p.values.push_back(*v);
        }
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<double> numbersAt(std::string_view name, Args args, std::size_t i)
{
    const auto* list = i < args.size() ? args[i].array() : nullptr;
    if (!list)
        scriptArgs::fail(name, i, "a list of numbers");
    std::vector<double> out;
    // An empty list passes and gives an empty result; one entry that is no number fails the whole
    // argument.
    for (const HostValue& v : *list) {
        if (!v.number())
            scriptArgs::fail(name, i, "a list of numbers");
        out.push_back(*v.number());
    }
    return out;
}

using Box4 = void (ShapeCanvas::*)(double, double, double, double, double);
using Points = void (ShapeCanvas::*)(const Path&, double);
using Arc = void (ShapeCanvas::*)(double, double, double, double, double, double);
using Items = void (ShapeCanvas::*)(const std::vector<ShapePathItem>&, double);

// Drawing operations take their figure, then the seed (default 1); a
// combined form fills, then strokes with the same arguments.
void boxOp(Table& t, const std::string& name, std::vector<Box4> steps)
{
    // The lambda keeps its own copies of name and steps, because the table outlives the
    // temporaries they are passed as.
    t.method(name, [name, steps](ScriptCanvas& c, Args a) {
        const double x1 = scriptArgs::number(name, a, 0), y1 = scriptArgs::number(name, a, 1);
        const double x2 = scriptArgs::number(name, a, 2), y2 = scriptArgs::number(name, a, 3);
        // The seed follows the four coordinates, so it is the script's fifth argument.
        const double seed = seedAt(name, a, 4);
        // The steps run in list order, and combined forms must list the fill first or it would
        // paint over the outline.
        for (Box4 step : steps)
            (c.canvas.*step)(x1, y1, x2, y2, seed);
        return HostValue::borrow(c);
    });
}

void pointsOp(Table& t, const std::string& name, std::vector<Points> steps)
{
    t.method(name, [name, steps](ScriptCanvas& c, Args a) {
        // The whole figure is one argument here, a list of points, which puts the seed second.
        const Path points = scriptArgs::path(name, a, 0);
        const double seed = seedAt(name, a, 1);
        for (Points step : steps)
            (c.canvas.*step)(points, seed);
        return HostValue::borrow(c);
    });
}

void arcOp(Table& t, const std::string& name, std::vector<Arc> steps)
{
    t.method(name, [name, steps](ScriptCanvas& c, Args a) {
        double v[5];
        // Reads in order, so with several bad numbers the first one is reported.
        for (std::size_t i = 0; i < 5; ++i)
            v[i] = scriptArgs::number(name, a, i);
        const double seed = seedAt(name, a, 5);
        for (Arc step : steps)
            (c.canvas.*step)(v[0], v[1], v[2], v[3], v[4], seed);
        return HostValue::borrow(c);
    });
}

void itemsOp(Table& t, const std::string& name, std::vector<Items> steps)
{
    t.method(name, [name, steps](ScriptCanvas& c, Args a) {
        // The items are parsed once, and each step gets the same list.
        const auto items = itemsAt(name, a, 0);
        const double seed = seedAt(name, a, 1);
        for (Items step : steps)
            (c.canvas.*step)(items, seed);
        return HostValue::borrow(c);
    });
}

void roundRectOp(Table& t, const std::string& name, bool fill, bool stroke)
{
    // Takes two flags instead of a list of steps, since the radii do not fit the Box4 signature.
    // They sit at index 4 and push the seed to index 5.
    t.method(name, [name, fill, stroke](ScriptCanvas& c, Args a) {
        const double x1 = scriptArgs::number(name, a, 0), y1 = scriptArgs::number(name, a, 1);
        const double x2 = scriptArgs::number(name, a, 2), y2 = scriptArgs::number(name, a, 3);
        const CornerRadii radii = radiiAt(name, a, 4);
        const double seed = seedAt(name, a, 5);
        if (fill)
            c.canvas.fillRoundRect(x1, y1, x2, y2, radii, seed);
        if (stroke)
            c.canvas.strokeRoundRect(x1, y1, x2, y2, radii, seed);
        return HostValue::borrow(c);
    });
}

template <class Set> void setter(Table& t, const std::string& name, Set set)
{
    // Hands the setter the name and all arguments, so it picks its own reader and an error still
    // names the method the script called.
    t.method(name, [name, set](ScriptCanvas& c, Args a) {
        set(c.canvas, name, a);
        return HostValue::borrow(c);
    });
}

const Table& members()
{
    // Built on the first call and kept for the rest of the program. The entries hold no canvas but
    // receive it with each call, so one table serves all ScriptCanvas objects.
    static const Table table = [] {
        using S = ShapeCanvas;
        Table t;
        // Storing and restoring state return an empty value, not the canvas, so a script cannot
        // chain on them.
        t.method("storeState", [](ScriptCanvas& c, Args) {
            c.canvas.storeState();
            return HostValue();
        });
        t.method("restoreState", [](ScriptCanvas& c, Args) {
            c.canvas.restoreState();
            return HostValue();
        });
        setter(t, "setStrokeColor",
            [](S& c, auto& n, Args a) { c.setStrokeColor(scriptArgs::string(n, a, 0)); });
        setter(t, "setStrokeWidth",
            [](S& c, auto& n, Args a) { c.setStrokeWidth(scriptArgs::number(n, a, 0)); });
        setter(t, "setStrokePattern", [](S& c, auto& n, Args a) { c.setStrokePattern(numbersAt(n, a, 0)); });
        setter(t, "setFillColor", [](S& c, auto& n, Args a) { c.setFillColor(scriptArgs::string(n, a, 0)); });
        setter(t, "setFillStyle", [](S& c, auto& n, Args a) { c.setFillStyle(scriptArgs::string(n, a, 0)); });
        setter(t, "setFontColor", [](S& c, auto& n, Args a) { c.setFontColor(scriptArgs::string(n, a, 0)); });
        setter(t, "setFont", [](S& c, auto& n, Args a) { c.setFont(scriptArgs::string(n, a, 0)); });
        setter(t, "setAlpha", [](S& c, auto& n, Args a) { c.setAlpha(scriptArgs::number(n, a, 0)); });
        setter(t, "setRoughness", [](S& c, auto& n, Args a) { c.setRoughness(scriptArgs::number(n, a, 0)); });

        // A line shares the box layout, as it too takes two points and a seed.
        boxOp(t, "line", { &S::line });
        boxOp(t, "strokeRect", { &S::strokeRect });
        boxOp(t, "fillRect", { &S::fillRect });
        // Composed here from two canvas calls, unlike ellipse and polygon, which ShapeCanvas
        // offers as single operations.
        boxOp(t, "rect", { &S::fillRect, &S::strokeRect });
        roundRectOp(t, "strokeRoundRect", false, true);
        roundRectOp(t, "fillRoundRect", true, false);
        roundRectOp(t, "roundRect", true, true);
        boxOp(t, "strokeEllipse", { &S::strokeEllipse });
        boxOp(t, "fillEllipse", { &S::fillEllipse });
        boxOp(t, "ellipse", { &S::ellipse });
        pointsOp(t, "polyline", { &S::polyline });
        pointsOp(t, "strokeCurve", { &S::strokeCurve });
        pointsOp(t, "fillCurve", { &S::fillCurve });
        pointsOp(t, "curve", { &S::fillCurve, &S::strokeCurve });
        pointsOp(t, "strokePolygon", { &S::strokePolygon });
        pointsOp(t, "fillPolygon", { &S::fillPolygon });
        pointsOp(t, "polygon", { &S::polygon });
        arcOp(t, "strokeArc", { &S::strokeArc });
        arcOp(t, "fillArc", { &S::fillArc });
        arcOp(t, "arc", { &S::fillArc, &S::strokeArc });
        itemsOp(t, "strokePath", { &S::strokePath });
        itemsOp(t, "fillPath", { &S::fillPath });
        itemsOp(t, "path", { &S::fillPath, &S::strokePath });
        t.method("strokeFreehand", [](ScriptCanvas& c, Args a) {
            const char* n = "strokeFreehand";
            // Only the points are required. The three numbers after them default to 0, and no seed
            // is read.
            c.canvas.strokeFreehand(scriptArgs::path(n, a, 0), scriptArgs::number(n, a, 1, 0),
                scriptArgs::number(n, a, 2, 0), scriptArgs::number(n, a, 3, 0));
            return HostValue::borrow(c);
        });
        t.method("fillText", [](ScriptCanvas& c, Args a) {
            const char* n = "fillText";
            const double x = scriptArgs::number(n, a, 0), y = scriptArgs::number(n, a, 1);
            c.canvas.fillText(x, y, scriptArgs::string(n, a, 2));
            return HostValue::borrow(c);
        });
        // The picture is given as its data address, as documents hold pictures.
        t.method("drawImage", [](ScriptCanvas& c, Args a) {
            const char* n = "drawImage";
            const std::string image = scriptArgs::string(n, a, 0);
            const double x = scriptArgs::number(n, a, 1), y = scriptArgs::number(n, a, 2);
            const double w = scriptArgs::number(n, a, 3), h = scriptArgs::number(n, a, 4);
            // The radii are optional and take the same forms as for round rects: nothing, one
            // number or four.
            c.canvas.drawImage(image, x, y, w, h, radiiAt(n, a, 5));
            return HostValue::borrow(c);
        });
        t.method("textMetric", [](ScriptCanvas& c, Args a) {
            const ShapeTextMetric m = c.canvas.textMetric(scriptArgs::string("textMetric", a, 0));
            // The script gets a plain record instead of the canvas. Its height is derived: an
            // ascent of 12 and a descent of 4 give 16.
            return HostValue(HostValue::Record { { "width", m.width }, { "height", m.ascent + m.descent },
                { "ascent", m.ascent }, { "descent", m.descent } });
        });
        return t;
    }();
    return table;
}

} // namespace

bool ScriptCanvas::hasMethod(std::string_view name)
{
    // Asks the same table that callMethod uses, so a name reported here is one that can be called.
    return members().hasMethod(name);
}

HostValue ScriptCanvas::callMethod(std::string_view name, std::span<const HostValue> args)
{
    return members().call(*this, name, args);
}

} // namespace brivo
