#pragma once

// The engine's one JSON writer. It prints as a browser's JSON.stringify does:
// keys in insertion order, numbers in the shortest form that reads back as the
// same double (no ".0", exponent only below 1e-6 or from 1e21 up, -0 as 0),
// non-finite numbers as null, strings escaped the same way (non-ASCII and "/"
// stay raw; malformed UTF-8 becomes U+FFFD so the output always parses).
// Never use Json::dump() for anything that is stored or compared.

#include "engine/model/core.h"

#include <string>

namespace brivo {

// indent > 0 lays the text out as JSON.stringify(value, null, indent).
std::string toJsonText(const Json& value, int indent = 0);

// The JavaScript Number-to-String form of a number ("NaN", "Infinity" included).
std::string jsNumberText(double value);

// jsNumberText appended to out, "null" for a number that is not finite (as
// in JSON text).
void appendJsonNumber(std::string& out, double value);

// JSON.stringify of one string, quotes included.
std::string jsonStringText(std::string_view text);

// toJsonText (compact) appended to out.
void appendJsonText(std::string& out, const Json& value);
// jsonStringText appended to out.
void appendJsonString(std::string& out, std::string_view text);

// Whether a value prints as "null": null itself, a number that is not finite, or what has no JSON form.
bool jsonPrintsNull(const Json& v);
// Equal JSON texts, decided without printing.
bool jsonTextEquals(const Json& a, const Json& b);
// The same for two strings, without a JSON value for either.
bool jsonStringTextEquals(const std::string& a, const std::string& b);
// Whether a string's JSON text reads back as the very same bytes (it is well-formed UTF-8).
bool jsonTextKeepsBytes(std::string_view text);

} // namespace brivo
