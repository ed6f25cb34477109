#include "engine/model/constraints/ArgSchema.h"

#include <algorithm>

namespace brivo {

ArgSchema::ArgSchema(std::vector<ArgSpec> specs)
    : specs_(std::move(specs))
{ }

static bool fits(const ArgSpec& spec, const Json& value)
{
    switch (spec.type) {
    case ArgSpec::Type::Number:
        return value.is_number();
    case ArgSpec::Type::Boolean:
        return value.is_boolean();
    case ArgSpec::Type::String:
        if (!value.is_string())
            return false;
        return spec.allowed.empty()
            || std::find(spec.allowed.begin(), spec.allowed.end(), value.get<std::string>())
            != spec.allowed.end();
    }
    return false;
}

std::optional<Json> ArgSchema::parse(const Json& input) const
{
    if (!input.is_object())
        return std::nullopt;
    Json out = input;
    for (const ArgSpec& spec : specs_) {
        auto it = input.find(spec.key);
        const Json& value = it == input.end() ? spec.defaultValue : *it;
        // A default outside its own schema fails the parse like a bad value.
        if (!fits(spec, value))
            return std::nullopt;
        if (it == input.end())
            out[spec.key] = value;
    }
    return out;
}

} // namespace brivo
