/*
 * Checks a JSON object against a list of rules and completes it. Parsing looks up each rule's key,
 * tests the value found or the default in its place, and gives up at the first that does not fit.
 */
#include "engine/model/constraints/ArgSchema.h"

#include <algorithm>

namespace brivo {

ArgSchema::ArgSchema(std::vector<ArgRule> rules)
    : rules_(std::move(rules))
{ }

static bool fits(const ArgRule& rule, const Json& value)
{
    switch (rule.type) {
    case ArgRule::Type::Number:
        return value.is_number();
    case ArgRule::Type::Boolean:
        return value.is_boolean();
    case ArgRule::Type::String:
        if (!value.is_string())
            return false;
        return rule.allowed.empty()
            || std::find(rule.allowed.begin(), rule.allowed.end(), value.get<std::string>())
            != rule.allowed.end();
    }
    return false;
}

std::optional<Json> ArgSchema::parse(const Json& input) const
{
    if (!input.is_object())
        return std::nullopt;
    // Starting from a copy keeps keys that no rule names, and the caller's object stays as it was.
    Json out = input;
    for (const ArgRule& rule : rules_) {
        auto it = input.find(rule.key);
        const Json& value = it == input.end() ? rule.defaultValue : *it;
        // A default outside its own schema fails the parse like a bad value.
        if (!fits(rule, value))
            return std::nullopt;
        // Only a missing key is written; a present value stays untouched.
        if (it == input.end())
            out[rule.key] = value;
    }
    return out;
}

} // namespace brivo
