#include "engine/editor/manipulators/BoxSizeController.h"

#include "engine/editor/Editor.h"
#include "engine/editor/manipulators/ControlPoint.h"
#include "engine/editor/manipulators/Placement.h"
#include "engine/editor/manipulators/RotateController.h"
#include "engine/model/Constants.h"
#include "engine/model/Geometry.h"
#include "engine/model/Transaction.h"
#include "engine/model/operations/ConstraintResolution.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Box.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Path.h"
#include "engine/model/shapes/Text.h"

#include <cmath>

namespace brivo {
namespace {

namespace CP = ControllerPosition;

constexpr double MIN_HANDLE_SIDE = 16;

void collect(const ObjPtr& obj, std::vector<std::pair<ObjPtr, Json>>& out)
{
    if (!asShape(obj.get()))
        return;
    out.emplace_back(obj, obj->toJSON(false, true, true));
    for (const ObjPtr& child : obj->children)
        collect(child, out);
}

double number(const Json& json, const char* key, double fallback)
{
    auto it = json.find(key);
    return it != json.end() && it->is_number() ? it->get<double>() : fallback;
}

Rect rectOf(const Json& snapshot, const Shape& s)
{
    const double l = number(snapshot, "left", s.left), t = number(snapshot, "top", s.top);
    return { Point { l, t },
        Point { l + number(snapshot, "width", s.width), t + number(snapshot, "height", s.height) } };
}

Path pathOf(const Json& snapshot)
{
    Path points;
    auto it = snapshot.find("path");
    if (it == snapshot.end() || !it->is_array())
        return points;
    for (const Json& p : *it)
        if (p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number())
            points.push_back({ p[0].get<double>(), p[1].get<double>() });
    return points;
}

// Font size and box padding scaled by r from the snapshot.
void scaleText(Transaction& tx, const ObjPtr& obj, const Json& snapshot, double r)
{
    auto* s = asShape(obj.get());
    tx.assign(obj, "fontSize", number(snapshot, "fontSize", s->fontSize) * r);
    if (!dynamic_cast<Box*>(s))
        return;
    auto it = snapshot.find("padding");
    if (it == snapshot.end() || !it->is_array())
        return;
    Json padding = Json::array();
    for (const Json& p : *it)
        padding.push_back(p.is_number() ? p.get<double>() * r : 0.0);
    tx.assign(obj, "padding", padding);
}

bool isSide(std::string_view position)
{
    return position == CP::LEFT || position == CP::RIGHT;
}

} // namespace

bool boxHandleAllowed(std::string_view position, std::string_view sizable, double w, double h)
{
    const bool freeOrRatio = sizable == "free" || sizable == "ratio";
    if (position == CP::TOP || position == CP::BOTTOM)
        return sizable == "vert" || (sizable == "free" && w > MIN_HANDLE_SIDE);
    if (position == CP::LEFT || position == CP::RIGHT)
        return sizable == "horz" || (sizable == "free" && h > MIN_HANDLE_SIDE);
    if (position == CP::LEFT_TOP || position == CP::RIGHT_TOP || position == CP::LEFT_BOTTOM)
        return w > MIN_HANDLE_SIDE && h > MIN_HANDLE_SIDE && freeOrRatio;
    if (position == CP::RIGHT_BOTTOM)
        return freeOrRatio;
    return false;
}

double resizeCursorAngle(std::string_view position, double screenAngle)
{
    double offset = 0;
    if (position == CP::LEFT || position == CP::RIGHT)
        offset = 90;
    else if (position == CP::LEFT_TOP || position == CP::RIGHT_BOTTOM)
        offset = 135;
    else if (position == CP::RIGHT_TOP || position == CP::LEFT_BOTTOM)
        offset = 45;
    double a = normalizeDegrees(roundHalfUp(screenAngle) + offset);
    return a >= 180 ? a - 180 : a;
}

BoxSizeController::BoxSizeController(Manipulator* manipulator, BoxSizeControllerOptions options)
    : Controller(manipulator)
    , options(std::move(options))
{
    hasHandle = true;
}

bool BoxSizeController::active(Editor& editor, Shape& shape)
{
    const auto& selected = editor.selection.getShapes();
    if (selected.size() != 1 || selected[0].get() != &shape)
        return false;
    if (editor.pointerDownUnselectedShape || editor.duplicatedDragging)
        return false;
    if (auto* path = dynamic_cast<PathShape*>(&shape); path && (path->path.size() == 2 || path->pathEditable))
        return false;
    return boxHandleAllowed(options.position, shape.sizable, shape.width, shape.height);
}

bool BoxSizeController::mouseIn(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    const Point handle = localToCanvas(
        editor.canvas, shape, getControlPointPosition(editor.canvas, shape, options.position));
    return hitTestControlPoint(editor.canvas, { e.x, e.y }, handle, screenAngle(editor.canvas, shape));
}

std::optional<CursorRequest> BoxSizeController::mouseCursor(
    Editor& editor, Shape& shape, const CanvasPointerEvent&)
{
    return CursorRequest { std::string(Cursor::RESIZE),
        resizeCursorAngle(options.position, screenAngle(editor.canvas, shape)) };
}

void BoxSizeController::initialize(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    keepSizeRatio = e.shiftDown ? shape.sizable != "ratio" : shape.sizable == "ratio";
    const Point handle = getControlPointPosition(editor.canvas, shape, options.position);
    gridSnapper.setPointToSnap(editor, *this, shape.localCoordTransform(handle, true));
    sizeSnapper.setSizeToSnap(editor, shape, *this);
    sizeSnapper.setReferencePoints(editor, { &shape });
    editor.transform.startAction("resize");
    initialEnclosure = shape.getEnclosure();
    initialSnapshot.clear();
    collect(shape.self(), initialSnapshot);
}

Path BoxSizeController::moveEnclosure(
    const Path& enclosure, std::string_view position, double dx, double dy, bool keep)
{
    Path e = enclosure;
    if (e.size() < 5)
        return e;
    const Rect r = geometry::boundingRect(e);
    const double w0 = geometry::width(r), h0 = geometry::height(r);
    // No division by a zero extent: that axis keeps its size, and the ratio needs both.
    if (w0 == 0)
        dx = 0;
    if (h0 == 0)
        dy = 0;
    const double g = w0 > 0 && h0 > 0 ? h0 / w0 : 0;
    const bool ratio = keep && g > 0;
    auto moveX = [&](std::initializer_list<int> points, double v) {
        for (int i : points)
            e[i][0] += v;
    };
    auto moveY = [&](std::initializer_list<int> points, double v) {
        for (int i : points)
            e[i][1] += v;
    };
    if (position == CP::TOP) {
        moveY({ 0, 1, 4 }, dy);
        if (ratio)
            moveX({ 1, 2 }, -dy / g);
    } else if (position == CP::BOTTOM) {
        moveY({ 2, 3 }, dy);
        if (ratio)
            moveX({ 1, 2 }, dy / g);
    } else if (position == CP::LEFT) {
        moveX({ 0, 3, 4 }, dx);
        if (ratio)
            moveY({ 2, 3 }, -dx * g);
    } else if (position == CP::RIGHT) {
        moveX({ 1, 2 }, dx);
        if (ratio)
            moveY({ 2, 3 }, dx * g);
    } else {
        const bool falling = position == CP::RIGHT_TOP || position == CP::LEFT_BOTTOM;
        if (ratio) {
            if (dx * g > dy / g)
                dy = falling ? -dx * g : dx * g;
            else
                dx = falling ? -dy / g : dy / g;
        }
        // The dragged corner, its horizontal neighbour (same y) and its vertical one (same x).
        if (position == CP::LEFT_TOP) {
            moveX({ 0, 4, 3 }, dx);
            moveY({ 0, 4, 1 }, dy);
        } else if (position == CP::RIGHT_TOP) {
            moveX({ 1, 2 }, dx);
            moveY({ 1, 0, 4 }, dy);
        } else if (position == CP::RIGHT_BOTTOM) {
            moveX({ 2, 1 }, dx);
            moveY({ 2, 3 }, dy);
        } else if (position == CP::LEFT_BOTTOM) {
            moveX({ 3, 0, 4 }, dx);
            moveY({ 3, 2 }, dy);
        }
    }
    return e;
}

void BoxSizeController::update(Editor& editor, Shape& shape, const CanvasPointerEvent&)
{
    gridSnapper.snap(editor, shape, *this);
    sizeSnapper.snap(editor, shape, *this);
    if (initialSnapshot.empty())
        return;
    const Json& pressed = initialSnapshot.front().second;
    const Rect r0 = geometry::boundingRect(initialEnclosure);
    const double w0 = geometry::width(r0);
    Rect next = geometry::normalizeRect(
        geometry::boundingRect(moveEnclosure(initialEnclosure, options.position, dx, dy, isKeepSizeRatio())));
    double nl = next[0][0], nt = next[0][1];
    const double nw = geometry::width(next), nh = geometry::height(next);

    // Where the new corners must show: through the shape's frame at the press.
    Path wanted;
    {
        const double now[4] = { shape.left, shape.top, shape.width, shape.height };
        shape.left = r0[0][0];
        shape.top = r0[0][1];
        shape.width = w0;
        shape.height = geometry::height(r0);
        for (const Point& p : geometry::rectToPolygon(next))
            wanted.push_back(localToCanvas(editor.canvas, shape, p));
        shape.left = now[0];
        shape.top = now[1];
        shape.width = now[2];
        shape.height = now[3];
    }
    const Point fix = fitBoxPosition(editor.canvas, shape, nl, nt, nw, nh, wanted);
    nl += fix[0];
    nt += fix[1];
    double ratio = w0 > 0 ? nw / w0 : 1;
    if (!std::isfinite(ratio))
        ratio = 1;

    ObjPtr obj = shape.self();
    ObjPtr page = editor.getCurrentPagePtr();
    if (!page)
        return;
    const Rect newRect { Point { nl, nt }, Point { nl + nw, nt + nh } };
    const Rect pressRect = rectOf(pressed, shape);
    editor.transform.transact([&](Transaction& tx) {
        if (auto* text = dynamic_cast<Text*>(&shape);
            text && !text->wordWrap && isSide(options.position) && nw != text->width)
            tx.assign(obj, "wordWrap", true);
        operations::resizeShape(tx, obj, nw, nh);
        operations::moveShapes(tx, page, { obj }, nl - shape.left, nt - shape.top);
        if (dynamic_cast<PathShape*>(&shape))
            operations::assignPath(
                tx, obj, "path", geometry::projectPoints(pathOf(pressed), pressRect, newRect));
        if (options.doScale)
            scaleText(tx, obj, pressed, ratio);
        if (options.doScaleChildren) {
            for (size_t i = 1; i < initialSnapshot.size(); ++i) {
                const auto& [child, snapshot] = initialSnapshot[i];
                auto* s = asShape(child.get());
                const Rect old = rectOf(snapshot, *s);
                const Path mapped = geometry::projectPoints({ old[0], old[1] }, pressRect, newRect);
                const Rect to { mapped[0], mapped[1] };
                operations::moveSingleShape(tx, child, to[0][0] - s->left, to[0][1] - s->top);
                operations::resizeShape(tx, child, geometry::width(to), geometry::height(to));
                if (dynamic_cast<PathShape*>(s))
                    operations::assignPath(
                        tx, child, "path", geometry::projectPoints(pathOf(snapshot), old, to));
                if (options.doScale)
                    scaleText(tx, child, snapshot, ratio);
            }
        }
        operations::resolveAllConstraints(tx, page, editor.measureCanvas());
    });
}

void BoxSizeController::finalize(Editor& editor, Shape&, const CanvasPointerEvent&)
{
    if (editor.transform.action)
        editor.transform.endAction();
    initialSnapshot.clear();
}

void BoxSizeController::draw(Editor& editor, Shape& shape)
{
    const Point handle = localToCanvas(
        editor.canvas, shape, getControlPointPosition(editor.canvas, shape, options.position));
    drawControlPoint(editor.canvas, handle, ControlPointType::RECT, screenAngle(editor.canvas, shape));
}

void BoxSizeController::drawDragging(Editor& editor, Shape& shape, const CanvasPointerEvent&)
{
    drawShapeOutline(editor.canvas, shape, shape.getEnclosure());
    sizeSnapper.draw(editor);
}

} // namespace brivo
