#include "engine/model/Readers.h"

#include "engine/model/JsonWriter.h"

namespace brivo {

namespace {

const Json* member(const Json& json, const std::string& key)
{
    if (!json.is_object())
        return nullptr;
    auto it = json.find(key);
    return it == json.end() ? nullptr : &*it;
}

bool isPoint(const Json& v)
{
    return v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number();
}

template <typename Predicate> bool allOf(const Json& list, Predicate predicate)
{
    for (const Json& element : list) {
        if (!predicate(element))
            return false;
    }
    return true;
}

} // namespace

void setJson(Json& json, const std::string& key, const Json& value, const Json& defaultValue, bool force)
{
    if (value.is_discarded())
        return;
    if (force || !jsonTextEquals(value, defaultValue))
        json[key] = value;
}

void setJson(Json& json, const std::string& key, Json&& value, const Json& defaultValue, bool force)
{
    if (value.is_discarded())
        return;
    if (force || !jsonTextEquals(value, defaultValue))
        json[key] = std::move(value);
}

Json readAny(const Json& json, const std::string& key, const Json& defaultValue)
{
    const Json* v = member(json, key);
    return v ? *v : defaultValue;
}

Json readArrayAny(const Json& json, const std::string& key, const Json& defaultValue)
{
    const Json* v = member(json, key);
    return v && v->is_array() ? *v : defaultValue;
}

Json readNumber(const Json& json, const std::string& key, const Json& defaultValue)
{
    const Json* v = member(json, key);
    return v && v->is_number() ? *v : defaultValue;
}

Json readArrayNumber(
    const Json& json, const std::string& key, const Json& defaultValue, std::optional<size_t> length)
{
    const Json* v = member(json, key);
    if (v && v->is_null())
        return nullptr;
    if (!v || !v->is_array() || !allOf(*v, [](const Json& e) { return e.is_number(); }))
        return defaultValue;
    if (length && v->size() != *length)
        return defaultValue;
    return *v;
}

Json readString(const Json& json, const std::string& key, const Json& defaultValue)
{
    const Json* v = member(json, key);
    return v && v->is_string() ? *v : defaultValue;
}

Json readArrayString(const Json& json, const std::string& key, const Json& defaultValue)
{
    const Json* v = member(json, key);
    return v && v->is_array() && allOf(*v, [](const Json& e) { return e.is_string(); }) ? *v : defaultValue;
}

Json readBoolean(const Json& json, const std::string& key, const Json& defaultValue)
{
    const Json* v = member(json, key);
    return v && v->is_boolean() ? *v : defaultValue;
}

Json readArrayBoolean(
    const Json& json, const std::string& key, const Json& defaultValue, std::optional<size_t> length)
{
    const Json* v = member(json, key);
    if (!v || !v->is_array() || !allOf(*v, [](const Json& e) { return e.is_boolean(); }))
        return defaultValue;
    if (length && v->size() != *length)
        return defaultValue;
    return *v;
}

Json readColor(const Json& json, const std::string& key, const Json& defaultValue)
{
    const Json* v = member(json, key);
    if (v && v->is_string()) {
        const std::string& s = v->get_ref<const std::string&>();
        if (!s.empty() && (s[0] == '#' || s[0] == '$'))
            return *v;
    }
    return defaultValue;
}

Json readEnum(
    const Json& json, const std::string& key, const std::vector<std::string>& table, const Json& defaultValue)
{
    const Json* v = member(json, key);
    if (v && v->is_string()) {
        for (const std::string& entry : table) {
            if (entry == v->get_ref<const std::string&>())
                return *v;
        }
    }
    return defaultValue;
}

Json readRef(const Json& json, const std::string& key)
{
    const Json* v = member(json, key);
    return v && (v->is_object() || v->is_string() || v->is_null()) ? *v : Json(nullptr);
}

Json readPoint(const Json& json, const std::string& key, const Json& defaultValue)
{
    const Json* v = member(json, key);
    return v && isPoint(*v) ? Json::array({ (*v)[0], (*v)[1] }) : defaultValue;
}

Json readPointOrNull(const Json& json, const std::string& key, const Json& defaultValue)
{
    const Json* v = member(json, key);
    if (v && v->is_null())
        return nullptr;
    return readPoint(json, key, defaultValue);
}

Json readArrayPoint(const Json& json, const std::string& key, const Json& defaultValue)
{
    const Json* v = member(json, key);
    return v && v->is_array() && allOf(*v, isPoint) ? *v : defaultValue;
}

Reader::Reader(ReaderFunction fn)
{
    static const std::pair<ReaderFunction, ReadRule> known[] = {
        { readAny, ReadRule::Any },
        { readArrayAny, ReadRule::ArrayAny },
        { readNumber, ReadRule::Number },
        { readString, ReadRule::String },
        { readArrayString, ReadRule::ArrayString },
        { readBoolean, ReadRule::Boolean },
        { readColor, ReadRule::Color },
        { readPoint, ReadRule::Point },
        { readPointOrNull, ReadRule::PointOrNull },
        { readArrayPoint, ReadRule::ArrayPoint },
    };
    for (const auto& [function, rule] : known) {
        if (function == fn) {
            rule_ = rule;
            return;
        }
    }
    custom_ = fn;
}

Reader::Reader(ReadRule rule, std::optional<size_t> length, std::vector<std::string> table)
    : rule_(rule)
    , length_(length)
    , table_(std::move(table))
{ }

Json Reader::operator()(const Json& json, const std::string& key, const Json& defaultValue) const
{
    switch (rule_) {
    case ReadRule::Custom:
        return custom_ ? custom_(json, key, defaultValue) : defaultValue;
    case ReadRule::Any:
        return readAny(json, key, defaultValue);
    case ReadRule::ArrayAny:
        return readArrayAny(json, key, defaultValue);
    case ReadRule::Number:
        return readNumber(json, key, defaultValue);
    case ReadRule::ArrayNumber:
        return readArrayNumber(json, key, defaultValue, length_);
    case ReadRule::String:
        return readString(json, key, defaultValue);
    case ReadRule::ArrayString:
        return readArrayString(json, key, defaultValue);
    case ReadRule::Boolean:
        return readBoolean(json, key, defaultValue);
    case ReadRule::ArrayBoolean:
        return readArrayBoolean(json, key, defaultValue, length_);
    case ReadRule::Color:
        return readColor(json, key, defaultValue);
    case ReadRule::Enum:
        return readEnum(json, key, table_, defaultValue);
    case ReadRule::Point:
        return readPoint(json, key, defaultValue);
    case ReadRule::PointOrNull:
        return readPointOrNull(json, key, defaultValue);
    case ReadRule::ArrayPoint:
        return readArrayPoint(json, key, defaultValue);
    }
    return defaultValue;
}

Reader arrayNumberReader(std::optional<size_t> length)
{
    return Reader(ReadRule::ArrayNumber, length);
}

Reader arrayBooleanReader(std::optional<size_t> length)
{
    return Reader(ReadRule::ArrayBoolean, length);
}

Reader enumReader(std::vector<std::string> table)
{
    return Reader(ReadRule::Enum, std::nullopt, std::move(table));
}

} // namespace brivo
