/*
 * Runs a shape's script and turns its result into JSON. runShapeScript binds the shape, the shared
 * geometry object and, when drawing, a canvas, then lets the installed extra bindings add to them
 * before evaluation. Inside the script, shapes appear as ShapeHostObject wrappers, whose lookups
 * go through one shared member table first and the shape's field table second. Values cross the
 * border through jsonToHostValue on the way in and hostValueToJson on the way out.
 */
#include "engine/model/shapes/ShapeScripts.h"

#include "engine/model/shapes/Box.h"
#include "engine/model/shapes/Page.h"
#include "engine/model/shapes/ScriptArgs.h"
#include "engine/model/shapes/ScriptCanvas.h"
#include "engine/model/shapes/ScriptGeometry.h"
#include "engine/script/HostMembers.h"
#include "engine/script/ScriptEvaluator.h"

namespace brivo {

namespace {

using script::HostValue;
using scriptArgs::Args;

// A function-local static, so it is constructed on first use and can be set during start-up in any
// order. It stays empty, and is skipped by runShapeScript, until setShapeScriptBindings fills it.
ShapeScriptBindings& extraBindings()
{
    static ShapeScriptBindings bindings;
    return bindings;
}

// A shape as scripts see it: its fields (references and family as shapes),
// its computed properties and its query methods. Scripts cannot change a
// shape; the drawing methods draw into the canvas they are given.
class ShapeHostObject final : public script::HostObject {
public:
    explicit ShapeHostObject(Shape& shape)
        : shape(shape)
    { }
    bool hasMethod(std::string_view name) override { return members().hasMethod(name); }
    HostValue callMethod(std::string_view name, Args args) override
    {
        return members().call(*this, name, args);
    }
    HostValue getMember(std::string_view name) override
    {
        // The table's computed members win over fields of the same name. Only an undefined result
        // falls through to the fields; a null, such as innerLeft of a shape that is not a Box, is
        // returned as it is.
        if (HostValue v = members().get(*this, name); !v.isUndefined())
            return v;
        const Field* field = shape.fields().find(name);
        if (!field)
            return {};
        // A reference is handed over as the shape it points to, not as its stored JSON. An unset
        // reference, or one to an object that is not a shape, becomes null.
        if (field->isRef)
            return wrap(asShape(shape.getRef(name).object().get()));
        return jsonToHostValue(shape.getField(name));
    }
    bool setMember(std::string_view, const HostValue&) override { return false; }

    // Makes a new wrapper on every call, so reading parent twice gives two host objects for one
    // shape. The wrapper is owned by the script value, but the shape is not.
    static HostValue wrap(Shape* s)
    {
        return s ? HostValue(HostValue::Object(std::make_shared<ShapeHostObject>(*s))) : HostValue(nullptr);
    }

    // A plain reference that does not keep the shape alive: the tree must hold the shape for as
    // long as a script value can reach this wrapper.
    Shape& shape;

private:
    using Table = script::HostMemberTable<ShapeHostObject>;

    // Unwraps the script's canvas argument to the ShapeCanvas beneath it, so built-in drawing and
    // the script's own calls land in the same recording. A missing argument, a plain value or
    // another kind of host object all give null here and end in fail, which must not return
    // because the next line dereferences the pointer.
    static ShapeCanvas& canvasAt(std::string_view name, Args args, std::size_t i)
    {
        auto* canvas = i < args.size() ? dynamic_cast<ScriptCanvas*>(args[i].object()) : nullptr;
        if (!canvas)
            scriptArgs::fail(name, i, "the canvas");
        return canvas->canvas;
    }
    static HostValue path(const Path& points) { return HostValue::fromPath(points); }
    static HostValue rect(const Rect& r) { return HostValue::fromRect(r); }

    static const Table& members()
    {
        // Built once, on first use, and shared by every wrapper. The entries therefore take the
        // wrapper as a parameter and must not capture a particular shape.
        static const Table table = [] {
            Table t;
            auto box = [](ShapeHostObject& o) { return dynamic_cast<Box*>(&o.shape); };
            // Registers a Box getter under a name. It holds t by reference, which is fine only
            // while the table is being built; the stored lambda outlives that and so copies box
            // and get instead.
            auto inner = [&t, box](const char* name, double (Box::*get)() const) {
                t.property(name, [box, get](ShapeHostObject& o) {
                    Box* b = box(o);
                    return b ? HostValue((b->*get)()) : HostValue(nullptr);
                });
            };
            t.property("id", [](ShapeHostObject& o) { return HostValue(o.shape.id); });
            t.property("type", [](ShapeHostObject& o) { return HostValue(o.shape.type); });
            t.property("right", [](ShapeHostObject& o) { return HostValue(o.shape.right()); });
            t.property("bottom", [](ShapeHostObject& o) { return HostValue(o.shape.bottom()); });
            t.property("parent", [](ShapeHostObject& o) { return wrap(o.shape.parentShape()); });
            t.property("children", [](ShapeHostObject& o) {
                HostValue::Array out;
                for (const ObjPtr& child : o.shape.children) {
                    // Children that are not shapes are left out, so an index in this array can
                    // differ from the index in the shape's children.
                    if (Shape* s = asShape(child.get()))
                        out.push_back(wrap(s));
                }
                return HostValue(std::move(out));
            });
            inner("innerLeft", &Box::innerLeft);
            inner("innerRight", &Box::innerRight);
            inner("innerTop", &Box::innerTop);
            inner("innerBottom", &Box::innerBottom);
            inner("innerWidth", &Box::innerWidth);
            inner("innerHeight", &Box::innerHeight);

            t.method("getSeed", [](ShapeHostObject& o, Args) { return HostValue(o.shape.getSeed()); });
            t.method("getPage", [](ShapeHostObject& o, Args) { return wrap(o.shape.getPage()); });
            t.method("getCenter",
                [](ShapeHostObject& o, Args) { return HostValue::fromPoint(o.shape.getCenter()); });
            t.method("getBoundingRect", [](ShapeHostObject& o, Args a) {
                return rect(o.shape.getBoundingRect(scriptArgs::boolean("getBoundingRect", a, 0, false)));
            });
            t.method("getOutline", [](ShapeHostObject& o, Args) { return path(o.shape.getOutline()); });
            t.method("getEnclosure", [](ShapeHostObject& o, Args) { return path(o.shape.getEnclosure()); });
            t.method("getViewport", [](ShapeHostObject& o, Args) { return rect(o.shape.getViewport()); });
            t.method("getChildrenBoundingRect",
                [](ShapeHostObject& o, Args) { return rect(o.shape.getChildrenBoundingRect()); });
            t.method("computeOpacity",
                [](ShapeHostObject& o, Args) { return HostValue(o.shape.computeOpacity()); });
            t.method("localCoordTransform", [](ShapeHostObject& o, Args a) {
                const char* n = "localCoordTransform";
                return HostValue::fromPoint(o.shape.localCoordTransform(
                    scriptArgs::point(n, a, 0), scriptArgs::boolean(n, a, 1, false)));
            });
            t.method("localCoordTransformRev", [](ShapeHostObject& o, Args a) {
                const char* n = "localCoordTransformRev";
                return HostValue::fromPoint(o.shape.localCoordTransformRev(
                    scriptArgs::point(n, a, 0), scriptArgs::boolean(n, a, 1, false)));
            });
            t.method("getProperty", [](ShapeHostObject& o, Args a) {
                auto p = o.shape.getProperty(scriptArgs::string("getProperty", a, 0));
                // An unknown property gives undefined, while a property whose value is JSON null
                // gives null, so a script can tell the two apart.
                return p ? jsonToHostValue(*p) : HostValue();
            });
            t.method("getPropertyValue", [](ShapeHostObject& o, Args a) {
                auto p = o.shape.getPropertyValue(scriptArgs::string("getPropertyValue", a, 0));
                return p ? jsonToHostValue(*p) : HostValue();
            });
            t.method("getScript", [](ShapeHostObject& o, Args a) {
                auto p = o.shape.getScript(scriptArgs::string("getScript", a, 0));
                return p ? HostValue(*p) : HostValue();
            });
            t.method("findByQuery", [](ShapeHostObject& o, Args a) {
                // The ShapePtr is a temporary that ends with this statement; the wrapper stays
                // valid because the found shape is still owned elsewhere, by its tree.
                return wrap(
                    o.shape.findByQuery(std::optional(scriptArgs::string("findByQuery", a, 0))).get());
            });
            t.method("findAllByQuery", [](ShapeHostObject& o, Args a) {
                HostValue::Array out;
                for (const ShapePtr& s : o.shape.findAllByQuery(scriptArgs::string("findAllByQuery", a, 0)))
                    out.push_back(wrap(s.get()));
                return HostValue(std::move(out));
            });
            t.method("computeCorners", [box](ShapeHostObject& o, Args) {
                Box* b = box(o);
                if (!b)
                    return HostValue(nullptr);
                const CornerRadii r = b->computeCorners();
                // The order is that of CornerRadii: left-top, right-top, right-bottom,
                // left-bottom.
                return HostValue(HostValue::Array { r[0], r[1], r[2], r[3] });
            });
            // A render script may draw the shape's own figure, text or shadow and add to it.
            t.method("renderDefault", [](ShapeHostObject& o, Args a) {
                o.shape.renderDefault(canvasAt("renderDefault", a, 0));
                return HostValue();
            });
            t.method("renderShadow", [](ShapeHostObject& o, Args a) {
                o.shape.renderShadow(canvasAt("renderShadow", a, 0));
                return HostValue();
            });
            t.method("renderText", [box](ShapeHostObject& o, Args a) {
                // Fetched before the Box test, so a wrong canvas argument fails for every shape,
                // even one that has no text to draw.
                ShapeCanvas& canvas = canvasAt("renderText", a, 0);
                if (Box* b = box(o))
                    b->renderText(canvas);
                return HostValue();
            });
            return t;
        }();
        return table;
    }
};

} // namespace

// Replaces the earlier bindings rather than adding to them; an empty value turns them off.
void setShapeScriptBindings(ShapeScriptBindings bindings)
{
    extraBindings() = std::move(bindings);
}

script::HostValue jsonToHostValue(const Json& json)
{
    switch (json.type()) {
    case Json::value_t::null:
        return nullptr;
    case Json::value_t::boolean:
        return json.get<bool>();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        // Scripts have one number type, so integers become doubles and lose exactness beyond 2^53:
        // 9007199254740993 arrives as 9007199254740992.
        return json.get<double>();
    case Json::value_t::string:
        return json.get<std::string>();
    case Json::value_t::array: {
        script::HostValue::Array out;
        for (const Json& e : json)
            out.push_back(jsonToHostValue(e));
        return out;
    }
    case Json::value_t::object: {
        script::HostValue::Record out;
        for (auto it = json.begin(); it != json.end(); ++it)
            out.emplace_back(it.key(), jsonToHostValue(it.value()));
        return out;
    }
    default:
        // Binary and discarded JSON have no script counterpart and become undefined.
        return {};
    }
}

// Not an exact inverse of jsonToHostValue: undefined turns into null, also inside arrays and
// records, and an integer 3 that went in comes back as the floating-point 3.0.
Json hostValueToJson(const script::HostValue& value)
{
    if (value.isNull() || value.isUndefined())
        return nullptr;
    if (const double* n = value.number())
        return *n;
    if (const bool* b = value.boolean())
        return *b;
    if (const std::string* s = value.string())
        return *s;
    if (const auto* a = value.array()) {
        Json out = Json::array();
        for (const auto& e : *a)
            out.push_back(hostValueToJson(e));
        return out;
    }
    if (const auto* r = value.record()) {
        Json out = Json::object();
        // If the record holds a key twice, the later value replaces the earlier one.
        for (const auto& [key, v] : *r)
            out[key] = hostValueToJson(v);
        return out;
    }
    // What is left, such as a shape wrapper returned by the script, has no JSON form and becomes
    // null.
    return nullptr;
}

// With a null canvas the name "canvas" is not bound at all, so a script run only for its value has
// nothing to draw on.
Json runShapeScript(Shape& shape, const std::string& source, ShapeCanvas* canvas)
{
    ShapeHostObject object(shape);
    script::HostValue::Record bindings;
    // Declared outside the if because the binding only borrows it: it has to live until evaluation
    // ends, as does object above.
    std::optional<ScriptCanvas> canvasObject;
    if (canvas) {
        canvasObject.emplace(*canvas);
        bindings.emplace_back("canvas", script::HostValue::borrow(*canvasObject));
    }
    bindings.emplace_back("shape", script::HostValue::borrow(object));
    bindings.emplace_back("geometry", script::HostValue::borrow(scriptGeometry()));
    // Called last, so it sees the standard bindings already in the record, and it must accept a
    // null canvas.
    if (extraBindings())
        extraBindings()(bindings, shape, canvas);
    // Converted to JSON before the locals are destroyed, so no result can still point at the
    // borrowed shape or canvas objects.
    return hostValueToJson(script::evalScript(bindings, source));
}

} // namespace brivo
