#pragma once

// The upgrade of older documents, in the steps both readers take. The root's
// own steps (an older root type's name, shapes straight under the root moved
// into a first page) rebuild the tree; the others change single objects and
// are taken as each object is read.

#include "engine/model/ReadRules.h"
#include "engine/model/format/DocFormat.h"

#include <optional>
#include <string>
#include <string_view>

namespace brivo {

namespace migration {

inline bool isOlderRootType(const Json& type)
{
    return type == "Diagram" || type == "Document";
}

// The object's type when it is a text.
template <ValueSource V> std::optional<std::string_view> typeOf(const V& object)
{
    if (auto type = object.find("type"); type && type->isString())
        return std::string_view(type->string());
    return std::nullopt;
}

// The root's own steps leave its objects as they are: the root is a Doc and
// its first child, if any, a Page.
template <ValueSource V> bool keepsTheTree(const V& root)
{
    if (!root.isObject() || typeOf(root) != "Doc")
        return false;
    auto children = root.find("children");
    if (!children || !children->isArray())
        return true;
    bool firstIsPage = true;
    children->everyItem([&](const V& first) {
        firstIsPage = first.isObject() && typeOf(first) == "Page";
        return false;
    });
    return firstIsPage;
}

// The size a child of the root without a "size" key takes.
template <ValueSource V> Json childSizeOf(const V& root)
{
    if (typeOf(root) != "Doc")
        return nullptr;
    auto size = root.find("pageSize");
    return size && !size->isNull() ? size->toJson() : Json(nullptr);
}

// A plain text becomes rich text, aligned as horzAlign says when that is a text.
template <ValueSource V> Json richTextOf(std::string_view text, const std::optional<V>& horzAlign)
{
    return convertStringToTextNode(std::string(text),
        horzAlign && horzAlign->isString() ? std::string(horzAlign->string()) : std::string("left"));
}

} // namespace migration
} // namespace brivo
