#pragma once

// A flat object schema for constraint arguments: each key has a type, an
// optional list of allowed values and a default. Parsing fills in defaults.

#include "engine/model/core.h"

#include <optional>
#include <string>
#include <vector>

namespace brivo {

struct ArgRule {
    enum class Type { String, Number, Boolean };
    std::string key;
    Type type = Type::String;
    Json defaultValue;
    std::vector<std::string> allowed; // for strings; empty allows any text
};

class ArgSchema {
public:
    ArgSchema() = default;
    explicit ArgSchema(std::vector<ArgRule> rules);

    const std::vector<ArgRule>& rules() const { return rules_; }
    // The input completed with defaults, or none when a present key has the
    // wrong type or a value that is not allowed, or the input is no object.
    std::optional<Json> parse(const Json& input) const;

private:
    std::vector<ArgRule> rules_;
};

} // namespace brivo
