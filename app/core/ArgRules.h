#pragma once

// Argument shapes of commands: a small rule tree built once per command. Validation
// collects every fault in shape order with its dotted path and fills defaults.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace brivo::app {

using Json = nlohmann::ordered_json;

class ArgRule;
using ArgShape = std::vector<std::pair<std::string, ArgRule>>;

class ArgRule {
public:
    enum class Kind { Text, TextList, Number, Bool, OneOf, Object };

    Kind kind() const { return m_kind; }
    bool isRequired() const { return m_required; }
    const Json& defaultValue() const { return m_default; }
    const std::vector<std::string>& values() const { return m_values; }
    const ArgShape& fields() const { return *m_fields; }

    // Checks `value` (present) and returns the cleaned value; faults go to `faults` as
    // "Field \"path\": Invalid input".
    Json validate(const Json& value, const std::string& path, std::vector<std::string>& faults) const;
    // The JSON-Schema-like form `print` shows.
    Json schema() const;

    static ArgRule text();
    static ArgRule optionalText();
    static ArgRule textList();
    static ArgRule optionalTextList();
    static ArgRule textList(Json defaultValue);
    static ArgRule number();
    static ArgRule optionalNumber();
    static ArgRule number(double defaultValue);
    static ArgRule boolean();
    static ArgRule optionalBoolean();
    static ArgRule boolean(bool defaultValue);
    static ArgRule oneOf(std::vector<std::string> values, std::string defaultValue);
    static ArgRule oneOf(std::vector<std::string> values);
    static ArgRule object(ArgShape fields);

private:
    ArgRule(Kind kind, bool required, Json defaultValue = nullptr);

    Kind m_kind;
    bool m_required;
    Json m_default; // null: no default
    std::vector<std::string> m_values;
    std::shared_ptr<const ArgShape> m_fields;
};

// Validates the whole argument value against an object rule over `shape`; a value that
// is not an object is one fault at "root".
Json validateArguments(const ArgShape& shape, const Json& value, std::vector<std::string>& faults);
Json argumentSchema(const ArgShape& shape);

} // namespace brivo::app
