#pragma once

// The writer and the typed readers every class uses for its JSON keys.
// Readers never fail: a missing or malformed value gives the default. They
// are safe on any JSON value, not only objects.

#include "engine/model/core.h"

#include <functional>
#include <optional>
#include <string>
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

// The reader column of a field table row.
using Reader = std::function<Json(const Json& json, const std::string& key, const Json& defaultValue)>;
Reader arrayNumberReader(std::optional<size_t> length = std::nullopt);
Reader arrayBooleanReader(std::optional<size_t> length = std::nullopt);
Reader enumReader(std::vector<std::string> table);

} // namespace brivo
