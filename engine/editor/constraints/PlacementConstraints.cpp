/*
 * Positions boxes inside their parent, either from the parent's side, by stacking its children in
 * a row or column, or from the child's side, by aligning it to the parent's edges or hanging it
 * off the parent's outline. Names from the entry are looked up in tables that give a place and an
 * axis; the place becomes a distance from where the shape is now, and the shape is moved by it.
 * Sizes are changed after the move, so that a filling shape starts at the right edge first. Each
 * constraint returns whether anything changed.
 */
#include "engine/editor/constraints/PlacementConstraints.h"

#include "engine/editor/constraints/ConstraintArgs.h"
#include "engine/model/Geometry.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Box.h"

#include <algorithm>
#include <cmath>

namespace brivo::constraints {

namespace {

// Where a shape goes on one axis. Start and End are the near and far edges
// (left/top, right/bottom).
enum class Place {
    None,
    Start,
    OutsideStart,
    BorderStart,
    Center,
    End,
    OutsideEnd,
    BorderEnd,
    Fill,
    // Inside, Border and Outside only say which kind of edge is wanted. nearerEdge must turn them
    // into a Start or End place before parentMove, which answers 0 for them.
    Inside,
    Border,
    Outside
};

// One axis of a shape or box, so each rule is written once for both.
struct Axis {
    bool vertical;

    double start(const Shape& s) const { return vertical ? s.top : s.left; }
    double size(const Shape& s) const { return vertical ? s.height : s.width; }
    double end(const Shape& s) const { return start(s) + size(s); }
    double innerStart(const Box& b) const { return vertical ? b.innerTop() : b.innerLeft(); }
    double innerEnd(const Box& b) const { return vertical ? b.innerBottom() : b.innerRight(); }
    double innerSize(const Box& b) const { return vertical ? b.innerHeight() : b.innerWidth(); }

    bool setStart(Transaction& tx, const ObjPtr& s, double v) const
    {
        return vertical ? operations::setTop(tx, s, v) : operations::setLeft(tx, s, v);
    }
    bool setEnd(Transaction& tx, const ObjPtr& s, double v) const
    {
        return vertical ? operations::setBottom(tx, s, v) : operations::setRight(tx, s, v);
    }
    bool setSize(Transaction& tx, const ObjPtr& s, double v) const
    {
        return vertical ? operations::setHeight(tx, s, v) : operations::setWidth(tx, s, v);
    }
    // The other dimension kept.
    bool resize(Transaction& tx, const ObjPtr& s, double v) const
    {
        // Not checked for null: alignChildren, the one caller, passes only children that are
        // boxes.
        const Shape& shape = *asShape(s.get());
        return vertical ? operations::resizeShape(tx, s, shape.width, v)
                        : operations::resizeShape(tx, s, v, shape.height);
    }
};

// Always through moveShapes, so the subtree and attached connectors follow.
bool moveBy(Transaction& tx, const ObjPtr& page, const ObjPtr& shape, double dx, double dy)
{
    // A shape already in place reports no change and starts no operation.
    if (dx == 0 && dy == 0)
        return false;
    return operations::moveShapes(tx, page, { shape }, dx, dy);
}

// ---- align-children

enum class Flow { Start, End, Middle, Fill };

// vertical is the axis the children are stacked along; alignment then works on the other one.
struct OrientRule {
    const char* name;
    bool vertical;
    Flow flow;
};

const OrientRule orientRules[] = {
    { "top", true, Flow::Start },
    { "bottom", true, Flow::End },
    { "middle", true, Flow::Middle },
    { "vert-fill", true, Flow::Fill },
    { "left", false, Flow::Start },
    { "right", false, Flow::End },
    { "center", false, Flow::Middle },
    { "horz-fill", false, Flow::Fill },
};

struct AlignRule {
    const char* name;
    bool vertical;
    Place place;
};

// "fill" is on both lists: it aligns on whichever axis is the cross axis.
const AlignRule alignRules[] = {
    { "left", false, Place::Start },
    { "left-outside", false, Place::OutsideStart },
    { "left-border", false, Place::BorderStart },
    { "center", false, Place::Center },
    { "right", false, Place::End },
    { "right-outside", false, Place::OutsideEnd },
    { "right-border", false, Place::BorderEnd },
    { "fill", false, Place::Fill },
    { "top", true, Place::Start },
    { "top-outside", true, Place::OutsideStart },
    { "top-border", true, Place::BorderStart },
    { "middle", true, Place::Center },
    { "bottom", true, Place::End },
    { "bottom-outside", true, Place::OutsideEnd },
    { "bottom-border", true, Place::BorderEnd },
    { "fill", true, Place::Fill },
};

const OrientRule* findOrient(const std::string& name)
{
    for (const OrientRule& rule : orientRules)
        if (name == rule.name)
            return &rule;
    return nullptr;
}

// The axis must match as well as the name: children stacked from the "top" are aligned
// horizontally, so "left" is found but "bottom" gives None and leaves them where they are on that
// axis.
Place findAlign(const std::string& name, bool vertical)
{
    for (const AlignRule& rule : alignRules)
        if (name == rule.name && rule.vertical == vertical)
            return rule.place;
    return Place::None;
}

// The cross-axis move of child k inside p.
double crossMove(const Axis& a, const Box& p, const Shape& k, Place place)
{
    // Start, Center, End and Fill refer to the parent's inner area, the Outside and Border places
    // to its outer edges. In each case the result is the wanted position less the present one.
    switch (place) {
    case Place::Start:
    case Place::Fill:
        return a.innerStart(p) - a.start(k);
    case Place::OutsideStart:
        return a.start(p) - a.end(k);
    case Place::BorderStart:
        // The position is rounded, not the move: a parent starting at 100 and a child 30.5 wide
        // give 84.75, rounded to 85, so a child at 10 moves by 75.
        return roundHalfUp(a.start(p) - a.size(k) / 2) - a.start(k);
    case Place::Center:
        // Only the distance from the inner edge is rounded: an inner size of 100 and a child of
        // 30.5 give 34.75, so 35 past innerStart.
        return a.innerStart(p) + roundHalfUp((a.innerSize(p) - a.size(k)) / 2) - a.start(k);
    case Place::End:
        return a.innerEnd(p) - a.end(k);
    case Place::OutsideEnd:
        return a.end(p) - a.start(k);
    case Place::BorderEnd:
        return roundHalfUp(a.end(p) - a.size(k) / 2) - a.start(k);
    default:
        return 0;
    }
}

// ---- align-to-parent

struct PlaceName {
    const char* name;
    Place place;
};

const PlaceName horzPlaces[] = {
    { "none", Place::None },
    { "left", Place::Start },
    { "left-outside", Place::OutsideStart },
    { "left-border", Place::BorderStart },
    { "right", Place::End },
    { "right-outside", Place::OutsideEnd },
    { "right-border", Place::BorderEnd },
    { "center", Place::Center },
    { "inside", Place::Inside },
    { "border", Place::Border },
    { "outside", Place::Outside },
    { "fill", Place::Fill },
};

const PlaceName vertPlaces[] = {
    { "none", Place::None },
    { "top", Place::Start },
    { "top-outside", Place::OutsideStart },
    { "top-border", Place::BorderStart },
    { "bottom", Place::End },
    { "bottom-outside", Place::OutsideEnd },
    { "bottom-border", Place::BorderEnd },
    { "middle", Place::Center },
    { "inside", Place::Inside },
    { "border", Place::Border },
    { "outside", Place::Outside },
    { "fill", Place::Fill },
};

// The length is deduced from the array, so a table can grow without a count to update.
template <size_t N> Place findPlace(const PlaceName (&names)[N], const std::string& name)
{
    for (const PlaceName& p : names)
        if (name == p.name)
            return p.place;
    // An unknown name is treated as "none" and raises no error.
    return Place::None;
}

template <size_t N> std::vector<std::string> placeNames(const PlaceName (&names)[N])
{
    std::vector<std::string> out;
    for (const PlaceName& p : names)
        out.push_back(p.name);
    return out;
}

bool isNearEdgeChoice(Place p)
{
    return p == Place::Inside || p == Place::Border || p == Place::Outside;
}

// Reference edges of one axis.
struct Span {
    double start, end;
    double size() const { return end - start; }
};

// An inside, border or outside mode becomes the mode of the nearer edge (a tie: the far one).
Place nearerEdge(Place p, const Span& span, double c)
{
    // Measured from the shape's centre: on a span of 0 to 100, a centre at 30 is 30 from the start
    // and 70 from the end, so Inside becomes Start.
    const bool nearStart = std::abs(span.start - c) < std::abs(span.end - c);
    switch (p) {
    case Place::Inside:
        return nearStart ? Place::Start : Place::End;
    case Place::Border:
        return nearStart ? Place::BorderStart : Place::BorderEnd;
    case Place::Outside:
        return nearStart ? Place::OutsideStart : Place::OutsideEnd;
    default:
        return p;
    }
}

double parentMove(Place place, const Span& span, double parentCenter, double start, double end, double c)
{
    // Border places put the centre c on the edge, unrounded, unlike crossMove. For a span from 100
    // and a shape from 0 to 40, OutsideStart moves by 60, so the shape ends exactly at 100.
    switch (place) {
    case Place::Start:
    case Place::Fill:
        return span.start - start;
    case Place::OutsideStart:
        return span.start - end;
    case Place::BorderStart:
        return span.start - c;
    case Place::End:
        return span.end - end;
    case Place::OutsideEnd:
        return span.end - start;
    case Place::BorderEnd:
        return span.end - c;
    case Place::Center:
        return parentCenter - c;
    default:
        return 0;
    }
}

} // namespace

ArgSchema alignChildrenSchema()
{
    using T = ArgRule::Type;
    std::vector<std::string> orients;
    for (const OrientRule& rule : orientRules)
        orients.push_back(rule.name);
    // Written out by hand, with "fill" once although alignRules holds it for both axes. A name
    // added to alignRules must be added here too.
    const std::vector<std::string> aligns
        = { "left", "left-outside", "left-border", "center", "right", "right-outside", "right-border", "top",
              "top-outside", "top-border", "middle", "bottom", "bottom-outside", "bottom-border", "fill" };
    return ArgSchema({
        { "orient", T::String, "top", orients },
        { "align", T::String, "left", aligns },
        { "query", T::String, "", {} },
        { "gap", T::Number, 0, {} },
        { "fillLast", T::Boolean, false, {} },
    });
}

bool alignChildren(Transaction& tx, const ObjPtr& page, const ObjPtr& shape, ShapeCanvas*, const Json& entry)
{
    auto* p = dynamic_cast<Box*>(shape.get());
    if (!p)
        return false;
    // A missing "orient" reads as "", which matches no rule, so the children stay untouched; the
    // schema's "top" is not applied here.
    const OrientRule* orient = findOrient(textArg(entry, "orient"));
    if (!orient)
        return false;
    const Axis along { orient->vertical }, across { !orient->vertical };
    const Place align = findAlign(textArg(entry, "align"), across.vertical);
    const ParsedQuery query = queryArg(entry);
    const double gap = numberArg(entry, "gap");
    const bool fillLast = boolArg(entry, "fillLast");

    // A separate list, so sorting leaves the paint order in p->children alone. Hidden children and
    // those that are not boxes take up no room in the stack.
    std::vector<ObjPtr> kids;
    for (const ObjPtr& child : p->children) {
        auto* box = dynamic_cast<Box*>(child.get());
        if (box && box->visible && box->match(query))
            kids.push_back(child);
    }
    if (kids.empty())
        return false;
    // Order follows present position, so dragging a child past another reorders the stack.
    // Children with equal starts keep their order in the list, which a plain sort would not
    // promise.
    std::stable_sort(kids.begin(), kids.end(), [&](const ObjPtr& a, const ObjPtr& b) {
        return along.start(*asShape(a.get())) < along.start(*asShape(b.get()));
    });
    // End flow places from the far edge backwards, so the child nearest that edge must come first.
    if (orient->flow == Flow::End)
        std::reverse(kids.begin(), kids.end());

    const double n = static_cast<double>(kids.size());
    double position = along.innerStart(*p);
    double fillSize = 0;
    if (orient->flow == Flow::End) {
        position = along.innerEnd(*p);
    } else if (orient->flow == Flow::Middle) {
        // With an inner size of 200, a gap of 10 and children of 50 and 70, sum is 130 and the
        // stack starts 35 in.
        double sum = gap * (n - 1);
        for (const ObjPtr& k : kids)
            sum += along.size(*asShape(k.get()));
        position += roundHalfUp((along.innerSize(*p) - sum) / 2);
    } else if (orient->flow == Flow::Fill) {
        // Three children with a gap of 10 in 200 get (200 - 20) / 3 = 60 each. kids is not empty
        // here, so n is at least 1.
        fillSize = (along.innerSize(*p) - gap * (n - 1)) / n;
    }

    bool changed = false;
    for (size_t i = 0; i < kids.size(); ++i) {
        const ObjPtr& k = kids[i];
        // A reference to the live shape: the positions read from it below must be those after each
        // setter has run.
        const Shape& ks = *asShape(k.get());
        if (orient->flow == Flow::End) {
            // The setter stands before "|| changed" throughout; the other way round, it would be
            // skipped once anything had changed.
            changed = along.setEnd(tx, k, position) || changed;
            position = along.start(ks) - gap;
        } else {
            changed = along.setStart(tx, k, position) || changed;
            if (orient->flow == Flow::Fill)
                changed = along.setSize(tx, k, fillSize) || changed;
            position = along.end(ks) + gap;
        }

        const double d = crossMove(across, *p, ks, align);
        changed = moveBy(tx, page, k, across.vertical ? 0 : d, across.vertical ? d : 0) || changed;
        // Fill has just been moved to the inner start; now it takes the inner size.
        if (align == Place::Fill && across.innerSize(*p) > -1)
            changed = across.resize(tx, k, across.innerSize(*p)) || changed;

        // The last in kids is the one farthest from where stacking began, which for End flow is
        // the child nearest the inner start. Fill flow has already shared out all the room.
        if (fillLast && i + 1 == kids.size() && orient->flow != Flow::Fill) {
            if (orient->flow == Flow::End) {
                // Kept before setStart alters the shape: with an inner start of 10 and an end of
                // 90, the child becomes 80 long and its far edge stays put.
                const double end = along.end(ks);
                changed = along.setStart(tx, k, along.innerStart(*p)) || changed;
                changed = along.setSize(tx, k, std::max(end - along.innerStart(*p), 0.0)) || changed;
            } else {
                changed
                    = along.setSize(tx, k, std::max(along.innerEnd(*p) - along.start(ks), 0.0)) || changed;
            }
        }
    }
    return changed;
}

ArgSchema alignToParentSchema()
{
    using T = ArgRule::Type;
    return ArgSchema({
        { "horz", T::String, "left", placeNames(horzPlaces) },
        { "vert", T::String, "top", placeNames(vertPlaces) },
        { "horzOffset", T::Number, 0, {} },
        { "vertOffset", T::Number, 0, {} },
        { "query", T::String, "", {} },
        { "innerArea", T::Boolean, false, {} },
    });
}

bool alignToParent(Transaction& tx, const ObjPtr& page, const ObjPtr& shape, ShapeCanvas*, const Json& entry)
{
    Shape* s = asShape(shape.get());
    // Null also when the parent is a page or group, or does not match the query; nothing is moved
    // then.
    Shape* p = s ? placementParent(*s, queryArg(entry)) : nullptr;
    if (!p)
        return false;
    // A parent without an inner area (not a box) is measured by its rectangle.
    auto* box = boolArg(entry, "innerArea") ? dynamic_cast<Box*>(p) : nullptr;
    const Span x = box ? Span { box->innerLeft(), box->innerRight() } : Span { p->left, p->right() };
    const Span y = box ? Span { box->innerTop(), box->innerBottom() } : Span { p->top, p->bottom() };
    const double cx = s->left + s->width / 2, cy = s->top + s->height / 2;

    // An axis left out of the entry reads as "none", not as the "left" or "top" of the schema.
    Place h = findPlace(horzPlaces, textArg(entry, "horz", "none"));
    Place v = findPlace(vertPlaces, textArg(entry, "vert", "none"));
    // The same near-edge choice on both axes moves only the axis of the nearer edge.
    if (h == v && isNearEdgeChoice(h)) {
        // A centre 30 from the nearest side and 10 from the top or bottom gives up the horizontal
        // move. A tie also keeps the vertical one.
        const double nearX = std::min(std::abs(x.start - cx), std::abs(x.end - cx));
        const double nearY = std::min(std::abs(y.start - cy), std::abs(y.end - cy));
        if (nearX < nearY)
            v = Place::None;
        else
            h = Place::None;
    }
    // Only after the choice above, which has to see the modes before they are turned into edges.
    h = nearerEdge(h, x, cx);
    v = nearerEdge(v, y, cy);

    // The offset is part of the target: a shape placed at "left" with offset 5 then sits 5 past
    // the start, parentMove gives -5, and the next run moves it by 0.
    const double dx
        = parentMove(h, x, p->left + p->width / 2, s->left, s->right(), cx) + numberArg(entry, "horzOffset");
    const double dy
        = parentMove(v, y, p->top + p->height / 2, s->top, s->bottom(), cy) + numberArg(entry, "vertOffset");
    bool changed = moveBy(tx, page, shape, dx, dy);

    const bool fillX = h == Place::Fill && x.size() > -1;
    const bool fillY = v == Place::Fill && y.size() > -1;
    // An axis that does not fill passes its present size, so one call serves either or both.
    if (fillX || fillY)
        changed
            = operations::resizeShape(tx, shape, fillX ? x.size() : s->width, fillY ? y.size() : s->height)
            || changed;
    return changed;
}

bool anchorOnParent(Transaction& tx, const ObjPtr& page, const ObjPtr& shape, ShapeCanvas*, const Json&)
{
    auto* box = dynamic_cast<Box*>(shape.get());
    Shape* parent = box ? placementParent(*box, {}) : nullptr;
    if (!parent)
        return false;
    // The anchor is a point on the parent's outline, so an outline without points has nowhere to
    // attach the box.
    const Path& outline = parent->getOutline();
    if (outline.empty())
        throw Error("The parent has no outline");
    const Point a = geometry::getPointOnPath(outline, box->anchorPosition);
    // The box's centre starts anchorLength straight above the anchor and is then turned about it.
    // Anchor (100,50), length 20 and angle 0 give (100,30); a box of 40 by 10 then has its left at
    // 80 and its top at 25.
    const Point g = geometry::rotate({ a[0], a[1] - box->anchorLength }, box->anchorAngle, a);
    return moveBy(tx, page, shape, g[0] - box->width / 2 - box->left, g[1] - box->height / 2 - box->top);
}

} // namespace brivo::constraints
