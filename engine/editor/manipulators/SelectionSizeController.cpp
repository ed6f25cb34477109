#include "engine/editor/manipulators/SelectionSizeController.h"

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

#include <cmath>

namespace brivo {
namespace {

namespace CP = ControllerPosition;

double cursorOffset(std::string_view position)
{
    if (position == CP::LEFT || position == CP::RIGHT)
        return 90;
    if (position == CP::LEFT_TOP || position == CP::RIGHT_BOTTOM)
        return 135;
    if (position == CP::RIGHT_TOP || position == CP::LEFT_BOTTOM)
        return 45;
    return 0;
}

// The page is the frame of a multi-selection; its own rotation is its screen angle.
double pageAngle(const Editor& editor)
{
    const Page* page = editor.getCurrentPage();
    return page ? normalizeDegrees(page->rotate) : 0;
}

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

} // namespace

SelectionSizeController::SelectionSizeController(
    Manipulator* manipulator, SelectionSizeControllerOptions options)
    : Controller(manipulator)
    , options(std::move(options))
{
    hasHandle = true;
}

void SelectionSizeController::reset()
{
    Controller::reset();
}

bool SelectionSizeController::active(Editor& editor, Shape&)
{
    return editor.selection.size() > 1 && !editor.pointerDownUnselectedShape && !editor.duplicatedDragging;
}

Point SelectionSizeController::handlePoint(Editor& editor) const
{
    const Rect r = editor.selection.getBoundingRect(&editor.canvas);
    return editor.canvas.globalCoordTransform(getRectControlPointPosition(r, options.position));
}

bool SelectionSizeController::mouseIn(Editor& editor, Shape&, const CanvasPointerEvent& e)
{
    return hitTestControlPoint(editor.canvas, { e.x, e.y }, handlePoint(editor), pageAngle(editor));
}

std::optional<CursorRequest> SelectionSizeController::mouseCursor(
    Editor& editor, Shape&, const CanvasPointerEvent&)
{
    double a = normalizeDegrees(roundHalfUp(pageAngle(editor)) + cursorOffset(options.position));
    if (a >= 180)
        a -= 180;
    return CursorRequest { std::string(Cursor::RESIZE), a };
}

void SelectionSizeController::initialize(Editor& editor, Shape& shape, const CanvasPointerEvent& e)
{
    keepSizeRatio = !e.shiftDown;
    const Rect r = editor.selection.getBoundingRect(&editor.canvas);
    gridSnapper.setPointToSnap(editor, *this, getRectControlPointPosition(r, options.position));
    sizeSnapper.setSizeToSnap(editor, shape, *this);
    std::vector<const Shape*> selected;
    for (const ShapePtr& s : editor.selection.getShapes())
        selected.push_back(s.get());
    sizeSnapper.setReferencePoints(editor, selected);
    editor.transform.startAction("resize");
    initialEnclosure = geometry::rectToPolygon(r);
    initialSnapshot.clear();
    const std::vector<ObjPtr> shapes(
        editor.selection.getShapes().begin(), editor.selection.getShapes().end());
    for (const ObjPtr& top : filterTopLevel(shapes))
        collect(top, initialSnapshot);
}

Path SelectionSizeController::moveCorner(
    const Path& enclosure, std::string_view position, double s, double o, bool keepRatio)
{
    Path e = enclosure;
    if (e.size() < 5)
        return e;
    const Rect r0 = geometry::boundingRect(e);
    const double w0 = geometry::width(r0), h0 = geometry::height(r0);
    // Nothing divides by a zero extent: that axis keeps its size, and the ratio needs both.
    if (w0 == 0)
        s = 0;
    if (h0 == 0)
        o = 0;
    const double q = w0 > 0 && h0 > 0 ? h0 / w0 : 0;
    const bool ratio = keepRatio && q > 0;
    auto rule = [&](bool falling) {
        if (!ratio)
            return;
        if (s * q > o / q)
            o = falling ? -s * q : s * q;
        else
            s = falling ? -o / q : o / q;
    };
    auto move = [&](size_t i, double x, double y) { e[i] = { e[i][0] + x, e[i][1] + y }; };
    if (position == CP::LEFT_TOP) {
        rule(false);
        move(0, s, o);
        move(4, s, o);
        move(1, 0, o);
        move(3, s, 0);
    } else if (position == CP::RIGHT_TOP) {
        rule(true);
        move(1, s, o);
        move(0, 0, o);
        move(4, 0, o);
        move(2, s, 0);
    } else if (position == CP::RIGHT_BOTTOM) {
        rule(false);
        move(2, s, o);
        move(1, s, 0);
        move(3, 0, o);
    } else if (position == CP::LEFT_BOTTOM) {
        rule(true);
        move(3, s, o);
        move(2, 0, o);
        move(0, s, 0);
        move(4, s, 0);
    }
    return e;
}

void SelectionSizeController::update(Editor& editor, Shape& shape, const CanvasPointerEvent&)
{
    gridSnapper.snap(editor, shape, *this);
    sizeSnapper.snap(editor, shape, *this);
    const Rect r0 = geometry::boundingRect(initialEnclosure);
    const double w0 = geometry::width(r0);
    const Rect r1 = geometry::normalizeRect(
        geometry::boundingRect(moveCorner(initialEnclosure, options.position, dx, dy, keepSizeRatio)));
    double k = w0 > 0 ? geometry::width(r1) / w0 : 1;
    if (!std::isfinite(k))
        k = 1;
    ObjPtr page = editor.getCurrentPagePtr();
    editor.transform.transact([&](Transaction& tx) {
        for (const auto& [obj, snapshot] : initialSnapshot) {
            auto* s = asShape(obj.get());
            if (!s)
                continue;
            const double l = number(snapshot, "left", s->left), t = number(snapshot, "top", s->top);
            const double w = number(snapshot, "width", s->width), h = number(snapshot, "height", s->height);
            const Rect oldRect { Point { l, t }, Point { l + w, t + h } };
            const Path mapped = geometry::projectPoints({ oldRect[0], oldRect[1] }, r0, r1);
            const Rect newRect { mapped[0], mapped[1] };
            operations::moveSingleShape(tx, obj, newRect[0][0] - s->left, newRect[0][1] - s->top);
            operations::resizeShape(tx, obj, geometry::width(newRect), geometry::height(newRect));
            if (dynamic_cast<PathShape*>(s)) {
                auto it = snapshot.find("path");
                if (it != snapshot.end() && it->is_array()) {
                    Path points;
                    for (const Json& p : *it)
                        if (p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number())
                            points.push_back({ p[0].get<double>(), p[1].get<double>() });
                    operations::assignPath(
                        tx, obj, "path", geometry::projectPoints(points, oldRect, newRect));
                }
            }
            if (keepSizeRatio) {
                tx.assign(obj, "fontSize", number(snapshot, "fontSize", s->fontSize) * k);
                if (dynamic_cast<Box*>(s)) {
                    auto it = snapshot.find("padding");
                    if (it != snapshot.end() && it->is_array()) {
                        Json padding = Json::array();
                        for (const Json& p : *it)
                            padding.push_back(p.is_number() ? p.get<double>() * k : 0.0);
                        tx.assign(obj, "padding", padding);
                    }
                }
            }
        }
        if (page)
            operations::resolveAllConstraints(tx, page, editor.measureCanvas());
    });
}

void SelectionSizeController::finalize(Editor& editor, Shape&, const CanvasPointerEvent&)
{
    editor.transform.endAction();
}

void SelectionSizeController::draw(Editor& editor, Shape&)
{
    drawControlPoint(editor.canvas, handlePoint(editor), ControlPointType::RECT, pageAngle(editor));
}

void SelectionSizeController::drawDragging(Editor& editor, Shape& shape, const CanvasPointerEvent&)
{
    drawShapeOutline(
        editor.canvas, shape, geometry::rectToPolygon(editor.selection.getBoundingRect(&editor.canvas)));
    sizeSnapper.draw(editor);
}

} // namespace brivo
