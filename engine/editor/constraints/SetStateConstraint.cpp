/*
 * Writes one state field of a target shape, with a custom property of the constrained shape as the
 * source. The query picks the target first, then the property is read, an optional script replaces
 * its value, and the result is checked against a rule table before the transaction assigns it. The
 * property and the script both work on the shape that carries the constraint, not on the target.
 * No assignment is made before the last step, so each early return leaves the target as it was.
 */
#include "engine/editor/constraints/SetStateConstraint.h"

#include "engine/editor/constraints/ConstraintArgs.h"
#include "engine/model/Transaction.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/log.h"
#include "engine/model/shapes/ShapeScripts.h"
#include "engine/render/text/RichText.h"
#include "engine/script/ScriptEvaluator.h"

#include <algorithm>
#include <optional>

namespace brivo::constraints {

namespace {

const char* const prefix = "[set-state-from-property] ";

// typeMessage indexes its name list by these values, so the order must match that list, and Enum,
// which has no entry there, must stay last.
enum class Kind { Boolean, String, Number, Numbers, Numbers2, Numbers4, Booleans4, Enum };

struct StateRule {
    const char* state;
    Kind kind;
    // Called only when a value is checked or reported, so the table can be built before the lists
    // exist. A Kind::Enum row must set it, as fits and typeMessage call it directly.
    const std::vector<std::string>& (*values)() = nullptr; // for Kind::Enum
};

// Each name serves three ways: as an allowed value of the "state" argument, as the key for
// findRule, and as the field name given to the transaction. A new row therefore needs the exact
// name of a model field.
const StateRule stateRules[] = {
    { "enable", Kind::Boolean },
    { "visible", Kind::Boolean },
    { "rotatable", Kind::Boolean },
    { "connectable", Kind::Boolean },
    { "containable", Kind::Boolean },
    { "shadow", Kind::Boolean },
    { "wordWrap", Kind::Boolean },
    { "strokeColor", Kind::String },
    { "fillColor", Kind::String },
    { "fontColor", Kind::String },
    { "shadowColor", Kind::String },
    { "fontStyle", Kind::String },
    { "text", Kind::String },
    { "width", Kind::Number },
    { "height", Kind::Number },
    { "rotate", Kind::Number },
    { "strokeWidth", Kind::Number },
    { "fontSize", Kind::Number },
    { "fontWeight", Kind::Number },
    { "opacity", Kind::Number },
    { "roughness", Kind::Number },
    { "lineHeight", Kind::Number },
    { "paragraphSpacing", Kind::Number },
    { "strokePattern", Kind::Numbers },
    { "shadowOffset", Kind::Numbers2 },
    { "padding", Kind::Numbers4 },
    { "corners", Kind::Numbers4 },
    { "borders", Kind::Booleans4 },
    { "borderPosition", Kind::Enum, ShapeTables::borderPosition },
    { "fillStyle", Kind::Enum, ShapeTables::fillStyle },
    { "horzAlign", Kind::Enum, ShapeTables::horzAlign },
    { "vertAlign", Kind::Enum, ShapeTables::vertAlign },
    { "lineType", Kind::Enum, ShapeTables::lineType },
    { "headEndType", Kind::Enum, ShapeTables::lineEndType },
    { "tailEndType", Kind::Enum, ShapeTables::lineEndType },
};

const StateRule* findRule(const std::string& state)
{
    for (const StateRule& rule : stateRules)
        if (state == rule.state)
            return &rule;
    return nullptr;
}

// The test is a Json member function, so one walk serves numbers and booleans. Without a size an
// empty array passes, since all_of is true for no elements; a strokePattern of [] is accepted.
bool isArrayOf(const Json& value, bool (Json::*test)() const noexcept, std::optional<size_t> size)
{
    if (!value.is_array() || (size && value.size() != *size))
        return false;
    return std::all_of(value.begin(), value.end(), [&](const Json& e) { return (e.*test)(); });
}

bool fits(const StateRule& rule, const std::optional<Json>& value)
{
    // An empty optional never fits, which lets the caller dereference the value once this check
    // has passed.
    if (!value)
        return false;
    const Json& v = *value;
    switch (rule.kind) {
    case Kind::Boolean:
        return v.is_boolean();
    case Kind::String:
        return v.is_string();
    case Kind::Number:
        return v.is_number();
    case Kind::Numbers:
        return isArrayOf(v, &Json::is_number, std::nullopt);
    case Kind::Numbers2:
        return isArrayOf(v, &Json::is_number, 2);
    case Kind::Numbers4:
        return isArrayOf(v, &Json::is_number, 4);
    case Kind::Booleans4:
        return isArrayOf(v, &Json::is_boolean, 4);
    case Kind::Enum: {
        const auto& values = rule.values();
        return v.is_string() && std::find(values.begin(), values.end(), v.get<std::string>()) != values.end();
    }
    }
    return false;
}

std::string typeMessage(const StateRule& rule)
{
    static const char* const typeNames[]
        = { "boolean", "string", "number", "number[]", "number[2]", "number[4]", "boolean[4]" };
    const std::string tail = " for '" + std::string(rule.state) + "' state";
    if (rule.kind != Kind::Enum)
        return prefix + std::string("The value should be ") + typeNames[static_cast<int>(rule.kind)] + " type"
            + tail;
    std::string values;
    for (const std::string& v : rule.values())
        values += (values.empty() ? "\"" : ", \"") + v + "\"";
    return prefix + std::string("The value should be one of ") + values + tail;
}

// The shape's fields by name, read-only, as shape scripts see them.
class ShapeView final : public script::HostObject {
public:
    explicit ShapeView(Shape& shape)
        : shape(shape)
    { }
    script::HostValue getMember(std::string_view name) override
    {
        // These four names are answered before the field lookup, with right and bottom coming from
        // methods. A name that is neither one of them nor a field gives an empty value.
        if (name == "id")
            return shape.id;
        if (name == "type")
            return shape.type.str();
        if (name == "right")
            return shape.right();
        if (name == "bottom")
            return shape.bottom();
        if (!shape.fields().find(name))
            return {};
        return jsonToHostValue(shape.getField(name));
    }
    // Refusing the write keeps a script from changing the shape through this view, outside the
    // transaction.
    bool setMember(std::string_view, const script::HostValue&) override { return false; }

private:
    Shape& shape;
};

std::optional<Json> evaluate(Shape& shape, const std::optional<Json>& value, const std::string& expression)
{
    ShapeView view(shape);
    script::HostValue::Record bindings;
    bindings.emplace_back("value", value ? jsonToHostValue(*value) : script::HostValue());
    // The script borrows view instead of owning it, so view has to outlive the evaluation and the
    // conversion of the result.
    bindings.emplace_back("shape", script::HostValue::borrow(view));
    const script::HostValue result = script::evalScript(bindings, expression);
    if (result.isUndefined())
        return std::nullopt;
    return hostValueToJson(result);
}

// The target of a query value: text, or alternatives already parsed.
std::optional<ParsedQuery> parseQuery(const Json& entry, std::string& text)
{
    auto it = entry.find("query");
    if (it == entry.end() || it->is_string()) {
        text = it == entry.end() ? "" : it->get<std::string>();
        return Shape::parseQueryString(text);
    }
    text = it->dump();
    if (!it->is_array())
        return std::nullopt;
    ParsedQuery query;
    for (const Json& alternative : *it) {
        // One alternative that is not an object rejects the whole query. Within an object, a
        // missing or non-string key just leaves that part of the term at its default.
        if (!alternative.is_object())
            return std::nullopt;
        QueryTerm term;
        for (auto [key, field] : { std::pair { "type", &QueryTerm::type },
                 std::pair { "tag", &QueryTerm::tag }, std::pair { "name", &QueryTerm::name } }) {
            auto v = alternative.find(key);
            if (v != alternative.end() && v->is_string())
                term.*field = v->get<std::string>();
        }
        query.push_back(std::move(term));
    }
    return query;
}

} // namespace

ArgSchema setStateFromPropertySchema()
{
    using T = ArgRule::Type;
    // Taken from the rule table, so the schema lists the same names that findRule knows.
    std::vector<std::string> states;
    for (const StateRule& rule : stateRules)
        states.push_back(rule.state);
    return ArgSchema({
        { "property", T::String, "", {} },
        { "expression", T::String, "", {} },
        { "query", T::String, "", {} },
        { "state", T::String, "enable", states },
    });
}

bool setStateFromProperty(
    Transaction& tx, const ObjPtr&, const ObjPtr& shape, ShapeCanvas*, const Json& entry)
{
    Shape* s = asShape(shape.get());
    if (!s)
        return false;
    std::string queryText;
    const std::optional<ParsedQuery> query = parseQuery(entry, queryText);
    const ShapePtr target = query ? s->findByQuery(*query) : nullptr;
    if (!target) {
        log::warn(prefix + std::string("No shape matched with query '") + queryText + "'");
        return false;
    }

    // A missing property does not end the call here, because the script may still supply a value.
    auto propertyIt = entry.find("property");
    std::optional<Json> value;
    if (propertyIt != entry.end() && propertyIt->is_string())
        value = s->getPropertyValue(propertyIt->get<std::string>());

    const std::string expression = textArg(entry, "expression");
    // A blank expression keeps the property value. So does one that throws, because value is
    // assigned only after evaluate returns. An undefined result, in contrast, clears value and
    // fails the type check.
    if (!textLayout::trimWhiteSpace(expression).empty()) {
        try {
            value = evaluate(*s, value, expression);
        } catch (const std::exception& e) {
            log::error(prefix + std::string("Script Error ") + e.what());
        }
    }

    const StateRule* rule = findRule(textArg(entry, "state"));
    if (!rule)
        return false;
    if (!fits(*rule, value)) {
        log::error(typeMessage(*rule));
        return false;
    }
    // The model has no place for a field the target's kind lacks.
    if (!target->fields().find(rule->state))
        return false;
    Json assigned = *value;
    // The text field takes a text node, not a plain string, so the string is converted with the
    // target's own horizontal alignment, or "left" when the target has no such field.
    if (rule->kind == Kind::String && std::string_view(rule->state) == "text") {
        const Json align = target->fields().find("horzAlign") ? target->getField("horzAlign") : Json("left");
        assigned = convertStringToTextNode(value->get<std::string>(), align.get<std::string>());
    }
    return tx.assign(target, rule->state, assigned);
}

} // namespace brivo::constraints
