#pragma once

// The writer and the typed readers every class uses for its JSON keys.
// Readers never fail: a missing or malformed value gives the default. They
// are safe on any JSON value, not only objects.

#include "engine/model/core.h"

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace brivo {

// A discarded value stands for "undefined" and writes nothing. Without force
// the key is written only when its JSON text differs from the default's.
void setJson(
    Json& json, const std::string& key, const Json& value, const Json& defaultValue, bool force = false);
// The same, taking the value over instead of copying it.
void setJson(Json& json, const std::string& key, Json&& value, const Json& defaultValue, bool force = false);

Json readAny(const Json& json, const std::string& key, const Json& defaultValue);
Json readArrayAny(const Json& json, const std::string& key, const Json& defaultValue);
Json readNumber(const Json& json, const std::string& key, const Json& defaultValue);
// null passes through as null.
Json readArrayNumber(const Json& json, const std::string& key, const Json& defaultValue,
    std::optional<size_t> length = std::nullopt);
Json readString(const Json& json, const std::string& key, const Json& defaultValue);
Json readArrayString(const Json& json, const std::string& key, const Json& defaultValue);
Json readBoolean(const Json& json, const std::string& key, const Json& defaultValue);
Json readArrayBoolean(const Json& json, const std::string& key, const Json& defaultValue,
    std::optional<size_t> length = std::nullopt);
// A text beginning with "#" or "$".
Json readColor(const Json& json, const std::string& key, const Json& defaultValue);
Json readEnum(const Json& json, const std::string& key, const std::vector<std::string>& table,
    const Json& defaultValue);
// An object, an id text or null; anything else (a missing key too) is null.
Json readRef(const Json& json, const std::string& key);
Json readPoint(const Json& json, const std::string& key, const Json& defaultValue);
Json readPointOrNull(const Json& json, const std::string& key, const Json& defaultValue);
Json readArrayPoint(const Json& json, const std::string& key, const Json& defaultValue);

// Which of the readers above a Reader applies, so that a reader walking
// document text can apply the same rule without a JSON value per key.
enum class ReadRule {
    Custom,
    Any,
    ArrayAny,
    Number,
    ArrayNumber,
    String,
    ArrayString,
    Boolean,
    ArrayBoolean,
    Color,
    Enum,
    Point,
    PointOrNull,
    ArrayPoint,
};

using ReaderFunction = Json (*)(const Json& json, const std::string& key, const Json& defaultValue);

// The reader column of a field table row: one of the readers above (with its
// length or table), or any other function (ReadRule::Custom).
class Reader {
public:
    using Function = std::function<Json(const Json& json, const std::string& key, const Json& defaultValue)>;

    Reader() = default;
    Reader(ReaderFunction fn);
    template <typename F>
    requires(!std::is_convertible_v<F, ReaderFunction> && std::is_constructible_v<Function, F>) Reader(F fn)
        : custom_(std::move(fn))
    { }
    Reader(ReadRule rule, std::optional<size_t> length, std::vector<std::string> table = {});

    Json operator()(const Json& json, const std::string& key, const Json& defaultValue) const;

    ReadRule rule() const { return rule_; }
    const std::optional<size_t>& length() const { return length_; }
    const std::vector<std::string>& table() const { return table_; }

private:
    ReadRule rule_ = ReadRule::Custom;
    std::optional<size_t> length_;
    std::vector<std::string> table_;
    Function custom_;
};

Reader arrayNumberReader(std::optional<size_t> length = std::nullopt);
Reader arrayBooleanReader(std::optional<size_t> length = std::nullopt);
Reader enumReader(std::vector<std::string> table);

} // namespace brivo
