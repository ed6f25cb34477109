#include "engine/model/Fields.h"
#include "engine/model/JsonWriter.h"
#include "engine/model/format/DocFormat.h"

#include <algorithm>
#include <vector>

namespace brivo {

namespace {

bool isObjKey(const std::string& name)
{
    return name == "id" || name == "type" || name == "parent" || name == "children";
}

// Mirrors Obj::toJSON(true) followed by toJsonText: the same keys in the
// same order, a field left out when its text equals its default's.
void appendObject(std::string& out, const Obj& obj)
{
    out += "{\"id\":";
    appendJsonString(out, obj.id);
    out += ",\"type\":";
    appendJsonString(out, obj.type);
    out += ",\"parent\":";
    if (obj.parent)
        appendJsonString(out, obj.parent->id);
    else
        out += "null";
    if (!obj.children.empty()) {
        out += ",\"children\":[";
        bool first = true;
        for (const ObjPtr& child : obj.children) {
            if (!first)
                out += ',';
            first = false;
            appendObject(out, *child);
        }
        out += ']';
    }
    for (const Field& f : obj.fields().rows()) {
        Json value = f.written(obj);
        if (value.is_discarded() || jsonTextEquals(value, f.defaultValue))
            continue;
        out += ',';
        appendJsonString(out, f.name);
        out += ':';
        appendJsonText(out, value);
    }
    out += '}';
}

bool streamable(const Obj& obj, std::vector<const FieldTable*>& checked)
{
    const FieldTable& table = obj.fields();
    if (std::find(checked.begin(), checked.end(), &table) == checked.end()) {
        for (const Field& f : table.rows()) {
            if (isObjKey(f.name))
                return false;
        }
        checked.push_back(&table);
    }
    for (const ObjPtr& child : obj.children) {
        if (!streamable(*child, checked))
            return false;
    }
    return true;
}

} // namespace

std::string documentText(const Obj& root)
{
    // A field named like one of the four object keys would replace that
    // key's value in place; the tree writer knows how.
    std::vector<const FieldTable*> checked;
    if (!streamable(root, checked))
        return toJsonText(root.toJSON(true));
    std::string out;
    appendObject(out, root);
    return out;
}

} // namespace brivo
