/*
 * Turns a shape's fields into a memoized outline, viewport and recording, and answers hit tests,
 * queries and property lookups. An update runs render, which finds the outline, then the viewport,
 * and with a canvas also records styles, shadow and figure; draw later replays that recording
 * inside the shape's rotation. An update without a target only marks a current recording as
 * changed, and recordedButMoved or updateKeeping later compare a digest of the fields to decide
 * whether it can stay. Hit tests read the memoized outline, so a changed shape has to be updated
 * before it is asked. Scripts stored on the shape can take the place of its outline, viewport and
 * figure.
 */
#include "engine/model/shapes/Shape.h"

#include "engine/model/Constants.h"
#include "engine/model/Geometry.h"
#include "engine/model/Id.h"
#include "engine/model/JsonWriter.h"
#include "engine/model/log.h"
#include "engine/model/shapes/Box.h"
#include "engine/model/shapes/Connector.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Ellipse.h"
#include "engine/model/shapes/Freehand.h"
#include "engine/model/shapes/Group.h"
#include "engine/model/shapes/Highlighter.h"
#include "engine/model/shapes/Icon.h"
#include "engine/model/shapes/Image.h"
#include "engine/model/shapes/Line.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/Path.h"
#include "engine/model/shapes/Rectangle.h"
#include "engine/model/shapes/ShapeScripts.h"
#include "engine/model/shapes/Text.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <typeinfo>
#include <unordered_map>

namespace brivo {

namespace {

// Text of whitespace alone has to leave early: substr throws when it is given npos as its start.
std::string trim(const std::string& text)
{
    const char* spaces = " \t\n\r\f\v";
    size_t begin = text.find_first_not_of(spaces);
    if (begin == std::string::npos)
        return {};
    size_t end = text.find_last_not_of(spaces);
    return text.substr(begin, end - begin + 1);
}

// Empty pieces are kept, so there is one more piece than separators: "a||b" gives "a", "" and "b",
// and empty text gives one empty piece. Callers decide what an empty piece means.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return out;
        start = end + 1;
    }
}

bool excluded(const std::vector<const Shape*>& exclude, const Shape* shape)
{
    return std::find(exclude.begin(), exclude.end(), shape) != exclude.end();
}

// Builds a CSS font shorthand, whose order is fixed: style, weight, size, family. For example:
// normal 400 16px "Inter". The quotes keep a family name with spaces in one piece.
std::string cssFont(const std::string& style, double weight, double size, const std::string& family)
{
    return style + " " + jsNumberText(weight) + " " + jsNumberText(size) + "px \"" + family + "\"";
}

} // namespace

Shape::Shape()
{
    type = atom<"Shape">();
}

// Built once, on the first call, on top of the rows of Obj. The digest is made by walking a
// shape's field rows, so a drawn value that is not a field, such as the opacity inherited from
// parents, has to be added by hand in digestButPlace. Otherwise a change to it would leave an
// outdated recording in use.
const FieldTable& Shape::fieldTable()
{
    static const FieldTable table(Obj::fieldTable(),
        {
            field("name", &Shape::name, "", readString),
            field("description", &Shape::description, "", readString),
            field("proto", &Shape::proto, false, readBoolean),
            field("tags", &Shape::tags, Json::array(), readArrayString),
            field("enable", &Shape::enable, true, readBoolean),
            field("visible", &Shape::visible, true, readBoolean),
            field("movable", &Shape::movable, "free", readString),
            field("sizable", &Shape::sizable, "free", readString),
            field("rotatable", &Shape::rotatable, true, readBoolean),
            field("containable", &Shape::containable, false, readBoolean),
            field("containableFilter", &Shape::containableFilter, "", readString),
            field("movableParentFilter", &Shape::movableParentFilter, "", readString),
            field("connectable", &Shape::connectable, true, readBoolean),
            field("left", &Shape::left, 0, readNumber, 2),
            field("top", &Shape::top, 0, readNumber, 2),
            field("width", &Shape::width, 0, readNumber, 2),
            field("height", &Shape::height, 0, readNumber, 2),
            field("rotate", &Shape::rotate, 0, readNumber, 2),
            field("strokeColor", &Shape::strokeColor, "$foreground", readColor),
            field("strokeWidth", &Shape::strokeWidth, 1, readNumber),
            field("strokePattern", &Shape::strokePattern, Json::array(), arrayNumberReader()),
            field("fillColor", &Shape::fillColor, "$background", readColor),
            field("fillStyle", &Shape::fillStyle, "solid", enumReader(ShapeTables::fillStyle())),
            field("fontColor", &Shape::fontColor, "$foreground", readColor),
            field("fontFamily", &Shape::fontFamily, "Inter", readString),
            field("fontSize", &Shape::fontSize, DEFAULT_FONT_SIZE, readNumber),
            field("fontStyle", &Shape::fontStyle, "normal", readString),
            field("fontWeight", &Shape::fontWeight, 400, readNumber),
            field("opacity", &Shape::opacity, 1, readNumber),
            field("roughness", &Shape::roughness, 0, readNumber),
            field("shadow", &Shape::shadow, false, readBoolean),
            field("shadowColor", &Shape::shadowColor, "$foreground", readColor),
            field("shadowOffset", &Shape::shadowOffset, Json::array({ 0, 0 }), readPoint, 2),
            field("link", &Shape::link, "", readAny),
            refField("reference", &Shape::reference),
            field("constraints", &Shape::constraints, Json::array(), readArrayAny),
            field("properties", &Shape::properties, Json::array(), readArrayAny),
            field("scripts", &Shape::scripts, Json::array(), readArrayAny),
        });
    return table;
}

// The result shares ownership with the argument. The static cast is allowed only because
// shapeOrNull has been asked first; null and objects that are not shapes give null.
ShapePtr asShapePtr(const ObjPtr& obj)
{
    return obj && obj->shapeOrNull() ? std::static_pointer_cast<Shape>(obj) : nullptr;
}

Shape* Shape::parentShape() const
{
    // Most shapes sit on a page, which sits on the document. Both are told
    // apart by their exact type: a dynamic_cast that fails is slow, and
    // outlines in document coordinates ask for every shape.
    if (!parent)
        return nullptr;
    // The null check above has to come first: typeid of a dereferenced null pointer throws.
    const std::type_info& type = typeid(*parent);
    if (type == typeid(Page))
        return static_cast<Page*>(parent);
    // A null here ends every walk up the parents at the document, such as those for opacity and
    // coordinates.
    if (type == typeid(Doc))
        return nullptr;
    return asShape(parent);
}

// The search starts at the parent, so a page does not find itself. A shape that is not on a page
// gives null.
Page* Shape::getPage()
{
    for (Obj* p = parent; p; p = p->parent) {
        if (auto* page = dynamic_cast<Page*>(p))
            return page;
    }
    return nullptr;
}

// Derived from the id on first use and then kept, so repeated calls give the same number without
// hashing again.
double Shape::getSeed()
{
    if (!memoSeed)
        memoSeed = hashString(id);
    return *memoSeed;
}

void Shape::initialze(ShapeRenderTarget*) { }

// Releases the link badge. drawLink also calls this with null when there is no badge to show, so
// the target may not be relied on here.
void Shape::finalize(ShapeRenderTarget*)
{
    // Most shapes show no badge, and a document leaving the store finalizes
    // all of them: nothing is written where nothing changes.
    if (linkDOM)
        linkDOM.reset();
}

namespace {

// A running hash in which order counts, as each value is mixed with the result so far. It is meant
// for comparison within one run of the program: std::hash and addresses go into it, and neither
// need be the same in the next run.
struct Digest {
    std::uint64_t value = 0x243F6A8885A308D3ULL;
    void add(std::uint64_t v)
    {
        // splitmix64's finalizer over the running value.
        std::uint64_t z = value + v + 0x9E3779B97F4A7C15ULL;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        value = z ^ (z >> 31);
    }
    // Compares by bit pattern, so 0.0 and -0.0 count as different. The cost of that is one more
    // recording, not a wrong picture.
    void add(double v) { add(std::bit_cast<std::uint64_t>(v)); }
    // Any two distinct numbers would do. A bare char pointer would also land in this overload,
    // which is why text is passed as a string_view.
    void add(bool v) { add(std::uint64_t(v ? 3 : 5)); }
    void add(std::string_view v)
    {
        add(std::uint64_t(v.size()));
        add(std::uint64_t(std::hash<std::string_view>()(v)));
    }
    void add(const Json& v) { add(std::uint64_t(std::hash<Json>()(v))); }
    void add(const Point& p)
    {
        add(p[0]);
        add(p[1]);
    }
};

// How a shape's recording is digested, made once for each type of shape:
// where each field lies in the object, read without going through the
// field's functions. Shapes are made by single inheritance from Obj, so a
// member lies as far from the object's start in every shape of a type.
struct DigestPlan {
    struct Row {
        const Field* field = nullptr;
        // Decides the type that digestButPlace casts the member's address to. Nothing checks the
        // cast, so the kind has to agree with the member's real type.
        MemberKind kind = MemberKind::Other;
        std::ptrdiff_t offset = -1; // none: through the field's functions
    };
    std::vector<Row> rows; // left and top left out
    std::uint64_t type = 0;
    // Whose recording comes from their own fields alone, placed by their
    // left and top (and path). A frame measures its title as it is drawn, a
    // mirror draws another shape, an embed is shown over the canvas.
    bool replays = false;
    // Marks shapes that have allowRenderText, which is digested apart from the fields.
    bool box = false;
    // Marks shapes placed by the first point of their path instead of by left and top.
    bool path = false;
};

const DigestPlan& digestPlanOf(const Shape& shape)
{
    // Each thread its own: shapes are recorded on the thread that owns them.
    thread_local std::unordered_map<const std::type_info*, DigestPlan> plans;
    const std::type_info& t = typeid(shape);
    // Inserts an empty plan when the type is new and finds the existing one otherwise, in a single
    // lookup. The returned reference stays valid as more types are added, because unordered_map
    // does not move its elements.
    auto [it, made] = plans.try_emplace(&t);
    if (!made)
        return it->second;
    DigestPlan& plan = it->second;
    plan.type = t.hash_code();
    // Exact types are compared on purpose: a class derived from one of these may draw more than
    // its fields, so it does not replay until it is listed here itself.
    plan.replays = t == typeid(Rectangle) || t == typeid(Box) || t == typeid(Text) || t == typeid(Ellipse)
        || t == typeid(Connector) || t == typeid(Line) || t == typeid(PathShape) || t == typeid(Freehand)
        || t == typeid(Highlighter) || t == typeid(Group) || t == typeid(Image) || t == typeid(Icon);
    // Derived classes count here, unlike above, since the question is only whether the members of
    // Box or PathShape exist.
    plan.box = dynamic_cast<const Box*>(&shape) != nullptr;
    plan.path = dynamic_cast<const PathShape*>(&shape) != nullptr;
    // The field's member function takes a mutable object. Only an address is taken from it, and
    // nothing is written.
    auto& obj = const_cast<Shape&>(shape);
    // Offsets are measured from the Obj part of the shape. digestButPlace has to add them to the
    // same base, or it would read other memory.
    const char* base = reinterpret_cast<const char*>(static_cast<Obj*>(&obj));
    for (const Field& f : shape.fields().rows()) {
        // The place is compared apart from the digest. With these two in it, every move would look
        // like a change of content.
        if (f.name == "left" || f.name == "top")
            continue;
        DigestPlan::Row row { &f, f.memberKind, -1 };
        // References, and fields that give no member address, keep the offset of -1 and are read
        // through their functions.
        if (!f.isRef && f.member)
            row.offset = static_cast<const char*>(f.member(obj)) - base;
        plan.rows.push_back(row);
    }
    return plan;
}

// What a move moves the recording by: a figure along a path is drawn from
// its points alone, which are moved apart from its box.
Point placeOf(const Shape& shape, const DigestPlan& plan)
{
    // A path without points has no first point to go by, so it falls back to left and top like the
    // other shapes.
    if (plan.path) {
        if (const auto& p = static_cast<const PathShape&>(shape); !p.path.empty())
            return p.path.front();
    }
    return { shape.left, shape.top };
}

// Everything the shape's recording is made from but its place: its fields
// (a path as it lies from its first point), its opacity through its
// parents, and whether its text is drawn. Zero when a move cannot keep the
// recording (a script may read anything).
std::uint64_t digestButPlace(const Shape& shape, const DigestPlan& plan)
{
    // Tested before any hashing, so shapes that can never replay cost next to nothing here.
    if (!plan.replays || !shape.scripts.empty())
        return 0;
    Digest d;
    d.add(plan.type);
    // The number of children is enough, as each child keeps a recording and a digest of its own.
    d.add(std::uint64_t(shape.children.size()));
    // The alpha is recorded into the canvas with the parents' opacity multiplied in, so a change
    // on a group has to show in the digests of its children.
    d.add(shape.computeOpacity());
    if (plan.box)
        d.add(static_cast<const Box&>(shape).allowRenderText);
    const char* base = reinterpret_cast<const char*>(static_cast<const Obj*>(&shape));
    for (const DigestPlan::Row& row : plan.rows) {
        const Field& f = *row.field;
        if (f.isRef) {
            // A reference counts by its id, not by the content of what it points to. Whether it is
            // empty is digested first, as an empty one has no id to add.
            const Ref ref = f.getRef(shape);
            d.add(ref.isEmpty());
            if (!ref.isEmpty())
                d.add(std::string_view(ref.id()));
            continue;
        }
        if (row.offset < 0) {
            d.add(f.get(shape));
            continue;
        }
        const void* m = base + row.offset;
        switch (row.kind) {
        case MemberKind::Json:
            d.add(*static_cast<const Json*>(m));
            break;
        case MemberKind::SharedJson: {
            const auto& v = *static_cast<const SharedJson*>(m);
            if (const std::optional<std::string_view> text = v.text())
                d.add(*text);
            else
                d.add(v.get());
            break;
        }
        case MemberKind::Number:
            d.add(*static_cast<const double*>(m));
            break;
        case MemberKind::Boolean:
            d.add(*static_cast<const bool*>(m));
            break;
        case MemberKind::String:
            d.add(std::string_view(*static_cast<const std::string*>(m)));
            break;
        case MemberKind::FreeText:
            d.add(std::string_view(static_cast<const FreeText*>(m)->str()));
            break;
        case MemberKind::Atom:
            // Each text is kept once: its place tells it.
            d.add(std::uint64_t(reinterpret_cast<std::uintptr_t>(&static_cast<const Atom*>(m)->str())));
            break;
        case MemberKind::Point:
            d.add(*static_cast<const Point*>(m));
            break;
        case MemberKind::OptionalPoint: {
            const auto& p = *static_cast<const std::optional<Point>*>(m);
            d.add(p.has_value());
            if (p)
                d.add(*p);
            break;
        }
        case MemberKind::Numbers: {
            // The length follows the elements so that neighbouring lists cannot trade values
            // unnoticed: [1] then [2, 3] digests differently from [1, 2] then [3]. The other list
            // kinds below do the same.
            const auto& list = *static_cast<const std::vector<double>*>(m);
            for (double v : list)
                d.add(v);
            d.add(std::uint64_t(list.size()));
            break;
        }
        case MemberKind::Strings: {
            const auto& list = *static_cast<const std::vector<std::string>*>(m);
            for (const std::string& v : list)
                d.add(std::string_view(v));
            d.add(std::uint64_t(list.size()));
            break;
        }
        case MemberKind::Booleans: {
            const auto& list = *static_cast<const std::vector<bool>*>(m);
            for (bool v : list)
                d.add(v);
            d.add(std::uint64_t(list.size()));
            break;
        }
        case MemberKind::NumberList: {
            const auto& list = *static_cast<const NumberList*>(m);
            for (double v : list)
                d.add(v);
            d.add(std::uint64_t(list.end() - list.begin()));
            break;
        }
        case MemberKind::BooleanList: {
            const auto& list = *static_cast<const BooleanList*>(m);
            for (bool v : list)
                d.add(v);
            d.add(std::uint64_t(list.end() - list.begin()));
            break;
        }
        case MemberKind::StringList: {
            const auto& list = *static_cast<const StringList*>(m);
            for (const std::string& v : list)
                d.add(std::string_view(v));
            d.add(std::uint64_t(list.end() - list.begin()));
            break;
        }
        case MemberKind::Points: {
            // Points move with the shape: each as it lies from where the shape is.
            const auto& points = *static_cast<const Path*>(m);
            // A path (10,20), (30,25) is digested as (0,0), (20,5), and still is after a move by
            // (5,5) to (15,25), (35,30). Where rounding makes a difference come out unlike before,
            // the shape is merely recorded again.
            const Point at = placeOf(shape, plan);
            for (const Point& p : points)
                d.add(Point { p[0] - at[0], p[1] - at[1] });
            d.add(std::uint64_t(points.size()));
            break;
        }
        case MemberKind::Other:
            d.add(f.get(shape));
            break;
        }
    }
    // Zero stands for none.
    return d.value ? d.value : 1;
}

} // namespace

// Brings this shape up to date and then everything below it. With a target the shapes are
// recorded; with null only outlines and viewports are found and the recordings marked.
void Shape::update(ShapeRenderTarget* target)
{
    updateOwn(target);
    // A copy of the list is walked, so that the loop stays valid and the children alive should an
    // update change the list.
    for (const ObjPtr& child : std::vector<ObjPtr>(children)) {
        if (Shape* s = asShape(child.get()))
            s->update(target);
    }
}

// Handles this shape without its children. With a target it records and notes what the recording
// was made from; without one it refreshes outline and viewport and leaves the fate of the
// recording to a later comparison.
void Shape::updateOwn(ShapeRenderTarget* target)
{
    ShapeCanvas* canvas = nullptr;
    if (target) {
        // The recording is created on first need and then reused. If the target gives none, canvas
        // stays null and the update goes on as one without a target.
        if (!memoCanvas)
            memoCanvas = target->createRecording();
        if (memoCanvas) {
            target->bind(*memoCanvas);
            canvas = memoCanvas.get();
        }
    } else if (memoCanvas) {
        // Whether it only moved is found when it is next drawn (recordedButMoved):
        // a move assigns one field after another, and most shapes moved lie off the view.
        ShapeCanvas::Placement& placed = memoCanvas->placement;
        if (placed.current) {
            placed.changed = true;
        } else {
            // A recording that is not current has no digest to be compared with, so it cannot be
            // shown to have only moved and is emptied at once.
            memoCanvas->clear();
            placed = {};
        }
    }
    // Runs with a null canvas too: hit tests and view culling need the new outline and viewport
    // even when nothing is recorded.
    render(canvas);
    if (canvas) {
        const DigestPlan& plan = digestPlanOf(*this);
        // Taken after render, so the digest describes the fields as rendering left them.
        const std::uint64_t rest = digestButPlace(*this, plan);
        // The offset starts at zero because the recording was made where the shape now is. A
        // digest of zero marks the recording as not current, so the next update without a target
        // clears it.
        canvas->placement = { placeOf(*this, plan), { 0, 0 }, rest, rest != 0, false };
    }
}

// A script may read anything, so one script is enough to make this false, whatever the type.
bool Shape::recordsOwnFields() const
{
    return scripts.empty() && digestPlanOf(*this).replays;
}

// Records again only what differs from its recording, through the whole subtree. The look must
// equal the one the recording was made under; a look of zero matches nothing and forces a new
// recording.
void Shape::updateKeeping(
    ShapeRenderTarget& target, unsigned look, const std::function<bool(Shape&)>& recordChild)
{
    const DigestPlan& plan = digestPlanOf(*this);
    // One that records more than its own fields (a frame's title and shadow)
    // is recorded whole, as are its children.
    if (!plan.replays) {
        update(&target);
        return;
    }
    // Its outline and viewport were found when it changed, as update without
    // a target finds them: only the recording is in question.
    bool kept = false;
    if (memoCanvas && look != 0) {
        ShapeCanvas::Placement& placed = memoCanvas->placement;
        // Where it was recorded: a moved one, replayed under a turned
        // parent, need not give what recording it there gives.
        kept = placed.current && placed.look == look && placed.offset == Point { 0, 0 };
        // An unmarked recording is kept without hashing. A marked one must match in both place and
        // digest, and the place is compared first because that is far cheaper. This catches a
        // field that was changed and then set back. A digest of zero never matches, since a
        // current recording has a digest other than zero.
        if (kept && placed.changed) {
            kept = placeOf(*this, plan) == placed.at && digestButPlace(*this, plan) == placed.rest;
            placed.changed = !kept;
        }
    }
    // Rewrites the placement as well, which clears the changed mark left standing above.
    if (!kept)
        updateOwn(&target);
    // recordChild chooses among the direct children only. It is not handed down, so below a chosen
    // child all shapes are visited.
    for (const ObjPtr& child : std::vector<ObjPtr>(children)) {
        if (Shape* s = asShape(child.get()); s && (!recordChild || recordChild(*s)))
            s->updateKeeping(target, look);
    }
}

// Settles the changed marks that updates without a target left behind. True means that this shape
// and the children looked at can be replayed as they are, perhaps shifted; false means that
// something among them has to be recorded first.
bool Shape::recordedButMoved(const std::function<bool(const Shape&)>& skip)
{
    bool kept = true;
    if (!memoCanvas) {
        kept = false;
    } else if (ShapeCanvas::Placement& placed = memoCanvas->placement; placed.changed) {
        const DigestPlan& plan = digestPlanOf(*this);
        if (placed.current && digestButPlace(*this, plan) == placed.rest) {
            const Point at = placeOf(*this, plan);
            // Measured from where the recording was made, not from the last offset, so repeated
            // moves do not add up errors. Recorded at (10,10) and now at (25,10), the shape
            // replays shifted by (15,0).
            placed.offset = { at[0] - placed.at[0], at[1] - placed.at[1] };
            placed.changed = false;
        } else {
            // Something besides the place has changed. An emptied recording with a fresh placement
            // reads as not current until the shape is recorded again.
            memoCanvas->clear();
            placed = {};
            kept = false;
        }
    } else {
        kept = placed.current;
    }
    // Every child is looked at: one that changed otherwise is emptied all the same.
    for (const ObjPtr& child : children) {
        // The call stands before kept because && would otherwise skip it after the first failure.
        // skip applies to the direct children only and is not handed down.
        if (Shape* s = asShape(child.get()); s && !(skip && skip(*s)))
            kept = s->recordedButMoved() && kept;
    }
    return kept;
}

// Finds the topmost shape at a point in document coordinates. Draw paints a shape before its
// children and the children in list order, so the search runs the other way: last child first, the
// shape itself at the end. With force, a disabled or hidden shape can be hit too.
ShapePtr Shape::getShapeAt(
    double px, const Point& point, const std::vector<const Shape*>& exclude, bool force)
{
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Shape* child = asShape(it->get());
        if (!child)
            continue;
        ShapePtr r = child->getShapeAt(px, point, exclude, force);
        // Each level filters what its children return. The shape itself is returned below without
        // a look at exclude, so the outermost caller has to check for that one.
        if (r && !excluded(exclude, r.get()))
            return r;
    }
    if ((force || (enable && visible)) && containsPoint(px, point))
        return std::static_pointer_cast<Shape>(self());
    return nullptr;
}

// Searches in the same order as getShapeAt, but only shapes that are containable, enabled and
// visible can be the answer.
ShapePtr Shape::getContainerAt(double px, const Point& point, const std::vector<const Shape*>& exclude)
{
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Shape* child = asShape(it->get());
        if (!child)
            continue;
        ShapePtr r = child->getContainerAt(px, point, exclude);
        if (r && !excluded(exclude, r.get()))
            return r;
    }
    // The fill test is turned off so that a container without fill still takes what is dropped
    // inside it, not only on its line.
    if (enable && visible && containable && containsPoint(px, point, false))
        return std::static_pointer_cast<Shape>(self());
    return nullptr;
}

// The shape comes before its children, and the children run from last to first. The loop walks the
// live list, not a copy as update does, so fn must not add or remove children of a shape whose
// loop is under way.
void Shape::visit(const ShapeVisitor& fn, Shape* parentArg)
{
    fn(*this, parentArg);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        ObjPtr child = *it;
        if (Shape* s = asShape(child.get()))
            s->visit(fn, this);
    }
}

// Only groups and frames pass their opacity on. A shape at 0.5 in a group at 0.8 comes to 0.4;
// inside any other parent it stays at 0.5, even if that parent is itself in a group.
double Shape::computeOpacity() const
{
    const Shape* p = parentShape();
    if (p && (p->type == "Group" || p->type == "Frame"))
        return opacity * p->computeOpacity();
    return opacity;
}

void Shape::assignStyles(ShapeCanvas& canvas) const
{
    canvas.setStrokeColor(strokeColor);
    canvas.setStrokeWidth(strokeWidth);
    canvas.setStrokePattern(strokePattern);
    canvas.setFillColor(fillColor);
    canvas.setFillStyle(fillStyle);
    canvas.setFontColor(fontColor);
    canvas.setFont(cssFont(fontStyle, fontWeight, fontSize, fontFamily));
    canvas.setRoughness(roughness);
    // The parents' opacity has to be multiplied in here, as each shape is recorded on its own.
    canvas.setAlpha(computeOpacity());
}

// Takes a point of the unrotated shape to where it appears. Half a turn about a centre of (50,50)
// takes (80,50) to (20,50). When chained, the shape's own rotation comes first and then each
// parent's, going outwards.
Point Shape::localCoordTransform(const Point& point, bool chained) const
{
    Point p = rotate != 0 ? geometry::rotate(point, rotate, getCenter()) : point;
    if (chained) {
        if (const Shape* s = parentShape())
            p = s->localCoordTransform(p, true);
    }
    return p;
}

// Undoes localCoordTransform, so the order is reversed: the outermost parent is undone first and
// the shape's own rotation last. Turns about different centres do not commute, so another order
// would give another point.
Point Shape::localCoordTransformRev(const Point& point, bool chained) const
{
    Point p = point;
    if (chained) {
        if (const Shape* s = parentShape())
            p = s->localCoordTransformRev(p, true);
    }
    return rotate != 0 ? geometry::rotate(p, -rotate, getCenter()) : p;
}

Path Shape::localCoordTransformPath(const Path& points, bool chained) const
{
    Path out;
    out.reserve(points.size());
    for (const Point& p : points)
        out.push_back(localCoordTransform(p, chained));
    return out;
}

namespace {

// Whether a shape or one above it turns: otherwise local points are already
// document points.
bool turnedInDocument(const Shape& shape)
{
    for (const Shape* s = &shape; s; s = s->parentShape()) {
        if (s->rotate != 0)
            return true;
    }
    return false;
}

} // namespace

// The points are those of the last renderOutline, while the rotations are read as they are now.
// Looking for a rotation once, up front, saves walking up the parents for each point of an
// unturned shape.
Path Shape::outlineInDocument() const
{
    Path out;
    out.reserve(memoOutline.size());
    const bool turned = turnedInDocument(*this);
    memoOutline.forEach([&](const Point& p) { out.push_back(turned ? localCoordTransform(p, true) : p); });
    return out;
}

std::optional<Rect> Shape::outlineBoundsInDocument() const
{
    // Without this exit an empty outline would return the infinite, inside-out rectangle that the
    // loop starts from.
    if (memoOutline.empty())
        return std::nullopt;
    const bool turned = turnedInDocument(*this);
    // Starts inside out, so the first point sets all four sides.
    Rect r { Point { INFINITY, INFINITY }, Point { -INFINITY, -INFINITY } };
    memoOutline.forEach([&](const Point& local) {
        const Point p = turned ? localCoordTransform(local, true) : local;
        r[0][0] = std::min(r[0][0], p[0]);
        r[0][1] = std::min(r[0][1], p[1]);
        r[1][0] = std::max(r[1][0], p[0]);
        r[1][1] = std::max(r[1][1], p[1]);
    });
    return r;
}

// The outline has to come before the viewport, whose default is the bounds of the memoized
// outline. Without a canvas the work ends after these two.
void Shape::render(ShapeCanvas* canvas)
{
    if (canvas)
        assignStyles(*canvas);
    renderOutline(canvas);
    renderViewport(canvas);
    if (!canvas)
        return;
    renderShadowPass(*canvas);
    // A render script replaces the default figure entirely. If it throws, the error is logged and
    // the update goes on; the default is not drawn in its stead.
    if (auto source = getScript(ScriptId::RENDER)) {
        try {
            runShapeScript(*this, *source, canvas);
        } catch (const std::exception& e) {
            log::error(std::string("[Script Error] ") + e.what());
        }
    } else {
        renderDefault(*canvas);
    }
}

void Shape::renderDefault(ShapeCanvas&) { }

// An outline script runs without a canvas, since it only returns points. If it throws, the
// previous outline stays in place; a result that is not an array gives an empty one.
void Shape::renderOutline(ShapeCanvas* canvas)
{
    auto source = getScript(ScriptId::OUTLINE);
    if (!source) {
        memoOutline = renderOutlineDefault(canvas);
        return;
    }
    try {
        Json result = runShapeScript(*this, *source, nullptr);
        Path outline;
        if (result.is_array()) {
            for (const Json& p : result) {
                // Entries that are not pairs of numbers are dropped one by one: [[0,0],[10],[5,5]]
                // leaves (0,0) and (5,5).
                if (p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number())
                    outline.push_back({ p[0].get<double>(), p[1].get<double>() });
            }
        }
        memoOutline = std::move(outline);
    } catch (const std::exception& e) {
        log::error(std::string("[Script Error] ") + e.what());
    }
}

Path Shape::renderOutlineDefault(ShapeCanvas*)
{
    return {};
}

void Shape::renderShadow(ShapeCanvas&) { }

// Replays what was recorded and computes no figure, so a shape not recorded yet shows nothing of
// its own. A hidden shape hides its children too, as the return comes before their loop.
void Shape::draw(ShapeDrawTarget& target, bool showDOM)
{
    if (!visible)
        return;
    target.save();
    // Not chained, because the parents' rotations are still on the target when a child is drawn.
    // Chaining would apply them twice. For the same reason restore comes only after the children.
    localTransform(target);
    drawLink(target, showDOM);
    if (memoCanvas)
        target.replay(*memoCanvas);
    for (const ObjPtr& child : std::vector<ObjPtr>(children)) {
        if (Shape* s = asShape(child.get()))
            s->draw(target, showDOM);
    }
    target.restore();
}

void Shape::drawLink(ShapeDrawTarget& target, bool showDOM)
{
    // The badge treats the link as text; a stored value of another kind shows none.
    std::string text = link.is_string() ? link.get<std::string>() : std::string();
    const auto first = text.find_first_not_of(" \t\n\r\f\v");
    text = first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(" \t\n\r\f\v") - first + 1);
    ShapeOverlayHost* host = showDOM && !text.empty() ? target.overlayHost() : nullptr;
    if (!host) {
        // No link, no wish for overlays or no host: a badge left from an earlier draw is taken
        // down.
        finalize(nullptr);
        return;
    }
    // A badge belongs to the host that made it, so drawing into another host needs a new one. If
    // none can be made, the next draw tries again.
    if (!linkDOM || linkDOM->host != host) {
        linkDOM = host->createLinkBadge();
        if (!linkDOM)
            return;
        linkDOM->host = host;
    }
    const Rect box = getBoundingRect();
    const Point topLeft = host->documentToScreen(box[0]);
    const Point bottomRight = host->documentToScreen(box[1]);
    // The larger x and smaller y are taken after conversion, so this does not depend on which
    // corner lands where on the screen. With corners at (100,50) and (200,120) the 16 by 16 badge
    // runs from (206,28) to (222,44), 6 clear of the box both ways.
    const double x = std::max(topLeft[0], bottomRight[0]) + 6;
    const double y = std::min(topLeft[1], bottomRight[1]) - 16 - 6;
    linkDOM->place({ Point { x, y }, Point { x + 16, y + 16 } }, text);
}

// The drawing counterpart of localCoordTransform. Transforms put on a target reach the points in
// reverse order, so the parents' are set first and the shape's own last.
void Shape::localTransform(ShapeDrawTarget& target, bool chained) const
{
    if (chained) {
        if (const Shape* s = parentShape())
            s->localTransform(target, true);
    }
    if (rotate != 0) {
        Point c = getCenter();
        // The centre is moved to the origin for the turn and back afterwards, as rotate turns
        // about the origin.
        target.translate(c[0], c[1]);
        target.rotate(rotate);
        target.translate(-c[0], -c[1]);
    }
}

Point Shape::getCenter() const
{
    return geometry::center(getBoundingRect());
}

// The box before rotation. The centre of rotation is derived from it, so it must not itself depend
// on the rotation.
Rect Shape::getBoundingRect(bool) const
{
    return { Point { left, top }, Point { right(), bottom() } };
}

// A viewport script has to return two points. Any other result clears the memo, and getViewport
// then falls back to the bounding box; a script that throws leaves the previous viewport.
void Shape::renderViewport(ShapeCanvas* canvas)
{
    auto source = getScript(ScriptId::VIEWPORT);
    if (!source) {
        memoViewport = renderViewportDefault(canvas);
        return;
    }
    try {
        Json result = runShapeScript(*this, *source, nullptr);
        auto isPoint = [](const Json& p) {
            return p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number();
        };
        if (result.is_array() && result.size() == 2 && isPoint(result[0]) && isPoint(result[1]))
            memoViewport = Rect { Point { result[0][0].get<double>(), result[0][1].get<double>() },
                Point { result[1][0].get<double>(), result[1][1].get<double>() } };
        else
            memoViewport.reset();
    } catch (const std::exception& e) {
        log::error(std::string("[Script Error] ") + e.what());
    }
}

// Half the stroke lies outside the outline, and roughness adds its own margin. With stroke 2 and
// roughness 1 the margin is 2.5, so (0,0)-(10,10) becomes (-2.5,-2.5)-(12.5,12.5). A shadow offset
// of (4,-3) then moves only the sides it falls towards: right to 16.5 and top to -5.5.
Rect Shape::expandViewport(const Rect& rect) const
{
    Rect r = geometry::expandRect(rect, strokeWidth / 2 + roughness * 1.5);
    if (shadow) {
        if (shadowOffset[0] > 0)
            r[1][0] += shadowOffset[0];
        else
            r[0][0] += shadowOffset[0];
        if (shadowOffset[1] > 0)
            r[1][1] += shadowOffset[1];
        else
            r[0][1] += shadowOffset[1];
    }
    return r;
}

// Needs renderOutline to have run. A shape without an outline has no default viewport.
std::optional<Rect> Shape::renderViewportDefault(ShapeCanvas*)
{
    const auto bounds = outlineBoundsInDocument();
    if (!bounds)
        return std::nullopt;
    return expandViewport(*bounds);
}

Rect Shape::getViewport() const
{
    return memoViewport ? *memoViewport : getBoundingRect();
}

// Joins the boxes of the visible direct children. There is no empty rectangle to return, so it
// throws when none is visible, and callers have to allow for that.
Rect Shape::getChildrenBoundingRect() const
{
    std::optional<Rect> result;
    for (const ObjPtr& child : children) {
        const Shape* s = asShape(child.get());
        if (!s || !s->visible)
            continue;
        Rect r = s->getBoundingRect();
        result = result ? geometry::unionRect(*result, r) : r;
    }
    if (!result)
        throw Error("No visible children");
    return *result;
}

// The first corner is repeated at the end, so that walking pairs of neighbouring points covers all
// four sides.
Path Shape::getEnclosure() const
{
    return { { left, top }, { right(), top }, { right(), bottom() }, { left, bottom() }, { left, top } };
}

// A shape without fill is hit only near its line, within a tolerance that grows with px, unless
// fillTest is false. getNearSegment gives a negative number when no segment is near enough.
bool Shape::containsPoint(double px, const Point& point, bool fillTest)
{
    Path outline = outlineInDocument();
    if (fillTest && fillStyle == "none")
        return geometry::getNearSegment(point, outline, LINE_SELECTION_THRESHOLD * px) >= 0;
    return geometry::inPolygon(point, outline);
}

// The base never clips. overlapRect asks this of the parent, so a shape that cuts off its children
// can rule out what lies outside.
bool Shape::overlapClippingArea(double, const Rect&)
{
    return true;
}

bool Shape::overlapRect(double px, const Rect& rect)
{
    // Without fill only the line counts: a rectangle lying wholly inside the shape does not
    // overlap it. An outline of fewer than two points has no segment and gives false.
    if (fillStyle == "none") {
        Path outline = outlineInDocument();
        for (size_t i = 1; i < outline.size(); ++i) {
            if (geometry::lineOverlapRect({ outline[i - 1], outline[i] }, rect))
                return true;
        }
        return false;
    }
    if (Shape* p = parentShape()) {
        if (!p->overlapClippingArea(px, rect))
            return false;
    }
    return geometry::overlapRect(rect, getBoundingRect());
}

std::optional<ParsedQuery> Shape::parseQueryString(const std::optional<std::string>& query)
{
    if (!query)
        return std::nullopt;
    ParsedQuery out;
    for (const std::string& piece : split(trim(*query), '|')) {
        std::string alternative = trim(piece);
        if (alternative.empty())
            continue;
        QueryTerm term;
        for (const std::string& rawTerm : split(alternative, '&')) {
            std::string t = trim(rawTerm);
            if (!t.empty() && t[0] == '@')
                term.type = t.substr(1);
            else if (!t.empty() && t[0] == '#')
                term.tag = t.substr(1);
            else
                term.name = t;
        }
        out.push_back(std::move(term));
    }
    return out;
}

// One term that fits is enough, but all the conditions set within it must hold. Comparison is
// exact, including case.
bool Shape::match(const ParsedQuery& query) const
{
    if (query.empty())
        return true;
    for (const QueryTerm& term : query) {
        if (term.type && type != *term.type)
            continue;
        if (term.tag && std::find(tags.begin(), tags.end(), *term.tag) == tags.end())
            continue;
        if (term.name && name != *term.name)
            continue;
        return true;
    }
    return false;
}

// Without a query nothing is found, whereas a blank query finds the first shape.
ShapePtr Shape::findByQuery(const std::optional<std::string>& query)
{
    auto parsed = parseQueryString(query);
    if (!parsed)
        return nullptr;
    return findByQuery(*parsed);
}

ShapePtr Shape::findByQuery(const ParsedQuery& query)
{
    return asShapePtr(find([&](const Obj& obj) {
        const Shape* s = asShape(&obj);
        return s && s->match(query);
    }));
}

// The query is parsed once for the whole walk. A blank one returns every shape in the sequence.
std::vector<ShapePtr> Shape::findAllByQuery(const std::optional<std::string>& query)
{
    std::vector<ShapePtr> out;
    auto parsed = parseQueryString(query);
    if (!parsed)
        return out;
    for (const ObjPtr& obj : traverseSequence()) {
        ShapePtr s = asShapePtr(obj);
        if (s && s->match(*parsed))
            out.push_back(s);
    }
    return out;
}

// A blank filter lets everything in. Otherwise the filter is an ordinary query put to the shape
// that wants to enter.
bool Shape::canContain(const Shape& shape) const
{
    if (!containable)
        return false;
    if (trim(containableFilter).empty())
        return true;
    auto parsed = parseQueryString(containableFilter);
    return parsed && shape.match(*parsed);
}

// Returns a copy of the first entry with that name, so changing the result does not change the
// shape. Entries that are not objects or have no text as name are passed over.
std::optional<Json> Shape::getProperty(const std::string& propertyName) const
{
    if (!properties.is_array())
        return std::nullopt;
    for (const Json& entry : properties.get()) {
        if (!entry.is_object())
            continue;
        auto it = entry.find("name");
        if (it != entry.end() && it->is_string() && it->get_ref<const std::string&>() == propertyName)
            return entry;
    }
    return std::nullopt;
}

// A value stored as null comes back as a JSON null; nullopt means that the property or its value
// is absent.
std::optional<Json> Shape::getPropertyValue(const std::string& propertyName) const
{
    auto entry = getProperty(propertyName);
    if (!entry)
        return std::nullopt;
    auto it = entry->find("value");
    if (it == entry->end())
        return std::nullopt;
    return *it;
}

// The source is returned as a copy, so it outlives changes to the scripts while it runs.
std::optional<std::string> Shape::getScript(std::string_view scriptId) const
{
    // Asked of every shape each time it renders; most have no scripts.
    const Json& list = scripts.get();
    if (!list.is_array() || list.empty())
        return std::nullopt;
    for (const Json& entry : list) {
        if (!entry.is_object())
            continue;
        auto it = entry.find("id");
        if (it == entry.end() || !it->is_string() || it->get_ref<const std::string&>() != scriptId)
            continue;
        auto script = entry.find("script");
        if (script != entry.end() && script->is_string())
            return script->get<std::string>();
        // The first entry with the id decides. If its script is not text the answer is none, even
        // if a later entry has the same id.
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace brivo
