/*
 * Checks a command's JSON arguments against a tree of rules and can describe the same tree as a
 * schema. validateArguments hands the root object to validateFields, which calls validate() for
 * each field that is present, and an object rule goes back into validateFields for its own fields.
 * Faults gather in one vector passed all the way down, so a single pass reports them together.
 * Callers learn whether the check passed from that vector, since an object comes back either way.
 */
#include "app/core/ArgRules.h"

#include <cmath>
#include <cstdint>

namespace brivo::app {

namespace {

void fault(std::vector<std::string>& faults, const std::string& path)
{
    faults.push_back("Field \"" + path + "\": Invalid input");
}

// An empty parent gives the bare key, and "style" with "size" gives "style.size". List elements
// use their index as the key, as in "tags.2".
std::string join(const std::string& path, const std::string& key)
{
    return path.empty() ? key : path + "." + key;
}

// Walks the shape, not the value, so keys the shape does not name are dropped and the result
// follows shape order whatever order the caller used.
Json validateFields(
    const ArgShape& shape, const Json& value, const std::string& path, std::vector<std::string>& faults)
{
    Json out = Json::object();
    for (const auto& [key, rule] : shape) {
        auto it = value.find(key);
        // Only an absent key gets the default or passes as optional. A key present with null goes
        // on to validate(), where no kind accepts it.
        if (it == value.end()) {
            if (!rule.defaultValue().is_null())
                out[key] = rule.defaultValue();
            else if (rule.isRequired())
                fault(faults, join(path, key));
            continue;
        }
        Json checked = rule.validate(*it, join(path, key), faults);
        if (!checked.is_discarded())
            out[key] = std::move(checked);
    }
    return out;
}

} // namespace

ArgRule::ArgRule(Kind kind, bool required, Json defaultValue)
    : m_kind(kind)
    , m_required(required)
    , m_default(std::move(defaultValue))
{ }

ArgRule ArgRule::text()
{
    return ArgRule(Kind::Text, true);
}
ArgRule ArgRule::optionalText()
{
    return ArgRule(Kind::Text, false);
}
ArgRule ArgRule::textList()
{
    return ArgRule(Kind::TextList, true);
}
ArgRule ArgRule::optionalTextList()
{
    return ArgRule(Kind::TextList, false);
}
ArgRule ArgRule::textList(Json defaultValue)
{
    return ArgRule(Kind::TextList, false, std::move(defaultValue));
}
ArgRule ArgRule::number()
{
    return ArgRule(Kind::Number, true);
}
ArgRule ArgRule::optionalNumber()
{
    return ArgRule(Kind::Number, false);
}
// number(2.0) stores the integer 2, while number(0.5) stays a double. The 1e15 bound also keeps
// the cast within the range of int64.
ArgRule ArgRule::number(double defaultValue)
{
    // Whole defaults stay integers, as the JSON they meet elsewhere has them.
    if (std::floor(defaultValue) == defaultValue && std::abs(defaultValue) < 1e15)
        return ArgRule(Kind::Number, false, static_cast<std::int64_t>(defaultValue));
    return ArgRule(Kind::Number, false, defaultValue);
}
ArgRule ArgRule::boolean()
{
    return ArgRule(Kind::Bool, true);
}
ArgRule ArgRule::optionalBoolean()
{
    return ArgRule(Kind::Bool, false);
}
ArgRule ArgRule::boolean(bool defaultValue)
{
    return ArgRule(Kind::Bool, false, defaultValue);
}

ArgRule ArgRule::oneOf(std::vector<std::string> values, std::string defaultValue)
{
    // The default is not compared with the values, here or when validateFields fills it in, so the
    // caller must pass one of them.
    ArgRule rule(Kind::OneOf, false, std::move(defaultValue));
    rule.m_values = std::move(values);
    return rule;
}

ArgRule ArgRule::oneOf(std::vector<std::string> values)
{
    ArgRule rule(Kind::OneOf, true);
    rule.m_values = std::move(values);
    return rule;
}

ArgRule ArgRule::object(ArgShape fields)
{
    ArgRule rule(Kind::Object, true);
    // Copies of the rule share this one constant list, and the pointer is what lets an ArgRule own
    // a list of ArgRules.
    rule.m_fields = std::make_shared<const ArgShape>(std::move(fields));
    return rule;
}

// A discarded value in the result means "fault, leave the field out".
Json ArgRule::validate(const Json& value, const std::string& path, std::vector<std::string>& faults) const
{
    const Json bad(Json::value_t::discarded);
    switch (m_kind) {
    case Kind::Text:
        if (value.is_string())
            return value;
        break;
    case Kind::TextList:
        if (value.is_array()) {
            bool good = true;
            // Goes on past a bad element so that each gets its own path: ["a", 1, 2] under "tags"
            // reports "tags.1" and "tags.2".
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (!value[i].is_string()) {
                    fault(faults, join(path, std::to_string(i)));
                    good = false;
                }
            }
            // Returns instead of breaking, because the shared exit at the end would add one more
            // fault for the list itself.
            return good ? value : bad;
        }
        break;
    case Kind::Number:
        // A Json number built in code can be NaN or infinite, which JSON text cannot express.
        if (value.is_number() && std::isfinite(value.get<double>()))
            return value;
        break;
    case Kind::Bool:
        if (value.is_boolean())
            return value;
        break;
    case Kind::OneOf:
        if (value.is_string()) {
            for (const auto& allowed : m_values) {
                if (value.get_ref<const std::string&>() == allowed)
                    return value;
            }
        }
        break;
    case Kind::Object:
        if (value.is_object()) {
            // The vector may already hold faults from earlier fields, so success means the count
            // has not grown, not that it is zero.
            std::size_t before = faults.size();
            Json out = validateFields(*m_fields, value, path, faults);
            return faults.size() == before ? out : bad;
        }
        break;
    }
    fault(faults, path);
    return bad;
}

Json ArgRule::schema() const
{
    Json out = Json::object();
    switch (m_kind) {
    case Kind::Text:
        out["type"] = "string";
        break;
    case Kind::TextList:
        out["type"] = "array";
        out["items"] = { { "type", "string" } };
        break;
    case Kind::Number:
        out["type"] = "number";
        break;
    case Kind::Bool:
        out["type"] = "boolean";
        break;
    case Kind::OneOf:
        out["type"] = "string";
        out["enum"] = m_values;
        break;
    case Kind::Object:
        // Leaves before the default is added; object rules are made without one.
        return argumentSchema(*m_fields);
    }
    if (!m_default.is_null())
        out["default"] = m_default;
    return out;
}

Json validateArguments(const ArgShape& shape, const Json& value, std::vector<std::string>& faults)
{
    if (!value.is_object()) {
        fault(faults, "root");
        return Json::object();
    }
    return validateFields(shape, value, "", faults);
}

Json argumentSchema(const ArgShape& shape)
{
    Json out = Json::object();
    out["type"] = "object";
    Json properties = Json::object();
    Json required = Json::array();
    for (const auto& [key, rule] : shape) {
        properties[key] = rule.schema();
        if (rule.isRequired())
            required.push_back(key);
    }
    out["properties"] = std::move(properties);
    // A shape with no required field gets no "required" member at all, not an empty array.
    if (!required.empty())
        out["required"] = std::move(required);
    return out;
}

} // namespace brivo::app
