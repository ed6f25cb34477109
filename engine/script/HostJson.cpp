/*
 * Converts recursively between ordered JSON and HostValue, one function for each direction. Arrays
 * and objects hold a NestingGuard while their children are converted, so input nested too deeply
 * ends in a ScriptLimitError instead of exhausting the stack; scalars take none. Numbers pass
 * through double both ways, so an integer 3 comes back as the floating-point 3.0.
 */
#include "engine/script/HostJson.h"

#include "engine/script/ScriptContext.h"

#include <cmath>

namespace brivo::script {

HostValue hostFromJson(const nlohmann::ordered_json& json)
{
    switch (json.type()) {
    case nlohmann::ordered_json::value_t::boolean:
        return json.get<bool>();
    // Integers of a magnitude above 2^53 may be rounded here, since a host number is a double.
    case nlohmann::ordered_json::value_t::number_integer:
    case nlohmann::ordered_json::value_t::number_unsigned:
    case nlohmann::ordered_json::value_t::number_float:
        return json.get<double>();
    case nlohmann::ordered_json::value_t::string:
        return json.get<std::string>();
    case nlohmann::ordered_json::value_t::array: {
        NestingGuard guard;
        HostValue::Array out;
        out.reserve(json.size());
        for (const auto& element : json)
            out.push_back(hostFromJson(element));
        return out;
    }
    case nlohmann::ordered_json::value_t::object: {
        NestingGuard guard;
        HostValue::Record out;
        out.reserve(json.size());
        for (const auto& [key, element] : json.items())
            out.emplace_back(key, hostFromJson(element));
        return out;
    }
    // Null lands here, as do the library's binary and discarded types.
    default:
        return nullptr;
    }
}

nlohmann::ordered_json hostToJson(const HostValue& value)
{
    if (const double* number = value.number())
        return std::isfinite(*number) ? nlohmann::ordered_json(*number) : nlohmann::ordered_json();
    if (const bool* boolean = value.boolean())
        return *boolean;
    if (const std::string* text = value.string())
        return *text;
    if (const HostValue::Array* array = value.array()) {
        NestingGuard guard;
        auto out = nlohmann::ordered_json::array();
        for (const auto& element : *array)
            out.push_back(hostToJson(element));
        return out;
    }
    if (const HostValue::Record* record = value.record()) {
        NestingGuard guard;
        auto out = nlohmann::ordered_json::object();
        // Assigning by key merges repeated fields: a=1, b=2, a=3 gives a=3, b=2, the last value in
        // the first one's place.
        for (const auto& [key, element] : *record)
            out[key] = hostToJson(element);
        return out;
    }
    return nullptr;
}

} // namespace brivo::script
