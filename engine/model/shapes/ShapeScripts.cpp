#include "engine/model/shapes/ShapeScripts.h"

#include "engine/model/shapes/Shape.h"
#include "engine/script/ScriptEvaluator.h"

namespace brivo {

namespace {

ShapeScriptBindings& extraBindings()
{
    static ShapeScriptBindings bindings;
    return bindings;
}

class ShapeHostObject final : public script::HostObject {
public:
    explicit ShapeHostObject(Shape& shape)
        : shape(shape)
    { }
    script::HostValue getMember(std::string_view name) override
    {
        if (name == "id")
            return shape.id;
        if (name == "type")
            return shape.type;
        if (name == "right")
            return shape.right();
        if (name == "bottom")
            return shape.bottom();
        if (!shape.fields().find(name))
            return {};
        return jsonToHostValue(shape.getField(name));
    }
    bool setMember(std::string_view, const script::HostValue&) override { return false; }
    Shape& shape;
};

} // namespace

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
        return {};
    }
}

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
        for (const auto& [key, v] : *r)
            out[key] = hostValueToJson(v);
        return out;
    }
    return nullptr;
}

Json runShapeScript(Shape& shape, const std::string& source, ShapeCanvas* canvas)
{
    ShapeHostObject object(shape);
    script::HostValue::Record bindings;
    bindings.emplace_back("shape", script::HostValue::borrow(object));
    if (extraBindings())
        extraBindings()(bindings, shape, canvas);
    return hostValueToJson(script::evalScript(bindings, source));
}

} // namespace brivo
