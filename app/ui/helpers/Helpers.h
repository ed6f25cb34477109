#pragma once

// Small pure functions shared across the interface.

#include "engine/model/core.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brivo {
class Shape;
}

namespace brivo::ui {

// A value of a JavaScript object: nothing stands for undefined, a JSON null for null.
using MaybeJson = std::optional<Json>;

// The distinct values in order of first appearance. Numbers, texts, booleans and null
// compare by value; objects and lists only when they are the same object.
std::vector<const Json*> uniqueValues(const std::vector<const Json*>& values);

// The one distinct value of `values`, else `fallback` (also for an empty list). With
// `byJson` the values compare by their JSON text and the result is a fresh copy.
MaybeJson commonValue(
    const std::vector<const Json*>& values, bool byJson = false, MaybeJson fallback = std::nullopt);

// The same for plain C++ values compared with ==.
template <typename T>
std::optional<T> commonValue(const std::vector<T>& values, std::optional<T> fallback = std::nullopt)
{
    if (values.empty())
        return fallback;
    for (const T& v : values)
        if (!(v == values.front()))
            return fallback;
    return values.front();
}

// A shallow copy without the keys whose value is undefined.
Json omitUndefined(const std::vector<std::pair<std::string, MaybeJson>>& fields);

// "a few seconds ago", "in 3 days", ... of `date` seen from `now`.
QString relativeTimeFromNow(const QDateTime& date, const QDateTime& now = QDateTime::currentDateTimeUtc());

// "solid-arrow" gives "Solid Arrow".
std::string kebabToTitleCase(std::string_view text);

// Aligns every paragraph with attributes to the shape's horizontal alignment.
void syncTextAlign(Shape& shape);

// "png", "jpg", "webp", "svg" or "unknown" for the options' "format".
std::string mimeToExtension(const Json& options);

// parseFloat: the decimal number at the start of `text` after blanks, or nothing.
std::optional<double> parseFloatPrefix(std::string_view text);

} // namespace brivo::ui
