#pragma once

#include "engine/script/HostValue.h"

#include <nlohmann/json.hpp>

namespace brivo::script {

// Document data (custom properties, a shape's data) crosses into scripts as
// host values. Objects become records in key order.
HostValue hostFromJson(const nlohmann::ordered_json& json);
// Callables, engine objects and no value become null, as do numbers that
// JSON cannot hold (NaN, infinities).
nlohmann::ordered_json hostToJson(const HostValue& value);

} // namespace brivo::script
