#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace brivo::script {

class HostObject;

// What the engine hands to scripts and gets back. Strings are UTF-8.
class HostValue {
public:
    using Array = std::vector<HostValue>;
    using Record = std::vector<std::pair<std::string, HostValue>>; // fields in order
    using Callable = std::function<HostValue(std::span<const HostValue>)>;
    using Object = std::shared_ptr<HostObject>;
    using Storage = std::variant<std::monostate, std::nullptr_t, double, bool, std::string, Array, Record,
        Callable, Object>;

    HostValue() = default; // no value
    HostValue(std::nullptr_t)
        : value(nullptr)
    { }
    HostValue(double v)
        : value(v)
    { }
    HostValue(int v)
        : value(double(v))
    { }
    HostValue(bool v)
        : value(v)
    { }
    HostValue(std::string v)
        : value(std::move(v))
    { }
    HostValue(const char* v)
        : value(std::string(v))
    { }
    HostValue(Array v)
        : value(std::move(v))
    { }
    HostValue(Record v)
        : value(std::move(v))
    { }
    HostValue(Callable v)
        : value(std::move(v))
    { }
    HostValue(Object v)
        : value(std::move(v))
    { }

    // A reference to an object the caller keeps alive for the evaluation.
    static HostValue borrow(HostObject& object);
    static HostValue fromPoint(const std::array<double, 2>& point);
    static HostValue fromRect(const std::array<std::array<double, 2>, 2>& rect);
    static HostValue fromPath(std::span<const std::array<double, 2>> path);

    bool isUndefined() const { return std::holds_alternative<std::monostate>(value); }
    bool isNull() const { return std::holds_alternative<std::nullptr_t>(value); }
    const double* number() const { return std::get_if<double>(&value); }
    const bool* boolean() const { return std::get_if<bool>(&value); }
    const std::string* string() const { return std::get_if<std::string>(&value); }
    const Array* array() const { return std::get_if<Array>(&value); }
    const Record* record() const { return std::get_if<Record>(&value); }
    const Callable* callable() const { return std::get_if<Callable>(&value); }
    HostObject* object() const;
    // A record's field, or none.
    const HostValue* field(std::string_view name) const;

    // [x, y], [[x1, y1], [x2, y2]] and [[x, y] ...]; none for another shape.
    std::optional<std::array<double, 2>> toPoint() const;
    std::optional<std::array<std::array<double, 2>, 2>> toRect() const;
    std::optional<std::vector<std::array<double, 2>>> toPath() const;

    Storage value;
};

// An engine object reached by scripts through member lookup by name: a
// field or computed property gives its value, a method is called with the
// object as receiver, and a name the object lacks gives no value.
class HostObject {
public:
    virtual ~HostObject();
    virtual bool hasMethod(std::string_view name);
    // Fails with a message the script sees (a brivo::Error or ScriptError).
    virtual HostValue callMethod(std::string_view name, std::span<const HostValue> args);
    // A field or computed property; no value when absent.
    virtual HostValue getMember(std::string_view name);
    // Whether the member exists and took the value.
    virtual bool setMember(std::string_view name, const HostValue& value);
};

// A record handed to a script: its fields are its members.
class HostRecordObject final : public HostObject {
public:
    explicit HostRecordObject(HostValue::Record fields)
        : record(std::move(fields))
    { }
    HostValue getMember(std::string_view name) override;
    bool setMember(std::string_view name, const HostValue& value) override;
    HostValue::Record record;
};

} // namespace brivo::script
