#include "engine/model/Fields.h"
#include "engine/model/JsonWriter.h"
#include "engine/model/ShapeUtils.h"
#include "engine/model/format/DocFormat.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace brivo {

namespace {

bool isObjKey(const std::string& name)
{
    return name == "id" || name == "type" || name == "parent" || name == "children";
}

// Per table: the text of each row's base default and of its key as written
// (`,"name":`).
struct RowTexts {
    std::vector<std::string> defaults;
    std::vector<std::string> keys;
};

class TableTexts {
public:
    const RowTexts& of(const FieldTable& table)
    {
        if (&table == last_)
            return *lastTexts_;
        auto it = texts_.find(&table);
        if (it == texts_.end()) {
            RowTexts texts;
            for (const Field& f : table.rows()) {
                texts.defaults.push_back(toJsonText(f.defaultValue));
                std::string key = ",";
                appendJsonString(key, f.name);
                texts.keys.push_back(key + ":");
            }
            it = texts_.emplace(&table, std::move(texts)).first;
        }
        last_ = &table;
        lastTexts_ = &it->second;
        return it->second;
    }

private:
    std::unordered_map<const FieldTable*, RowTexts> texts_;
    const FieldTable* last_ = nullptr;
    const RowTexts* lastTexts_ = nullptr;
};

double cutTo(double value, int digits)
{
    return digits >= 0 ? shapeUtils::cut(value, digits) : value;
}

void appendPoint(std::string& out, const Point& p, int digits)
{
    out += '[';
    appendJsonNumber(out, cutTo(p[0], digits));
    out += ',';
    appendJsonNumber(out, cutTo(p[1], digits));
    out += ']';
}

template <typename List, typename Append> void appendList(std::string& out, const List& list, Append append)
{
    out += '[';
    for (size_t i = 0; i < list.size(); ++i) {
        if (i)
            out += ',';
        append(list[i]);
    }
    out += ']';
}

template <typename M> const M& memberOf(const Obj& obj, const Field& f)
{
    return *static_cast<const M*>(f.member(const_cast<Obj&>(obj)));
}

// The value's text after ":", or false when it is written as its default's
// text (the key is then left out). Members of known types are written
// straight from the member; the text is the one f.written gives.
bool appendValue(std::string& out, const Obj& obj, const Field& f, const std::string& defaultText)
{
    if (f.isRef) {
        auto target = f.getRef(obj).object();
        if (!target)
            return false; // null, the default
        appendJsonString(out, target->id);
        return true;
    }
    const size_t start = out.size();
    const int digits = f.cutDigits;
    switch (f.memberKind) {
    case MemberKind::Number: {
        const double v = cutTo(memberOf<double>(obj, f), digits);
        if (std::isfinite(v) && f.defaultValue.is_number() && v == f.defaultValue.get<double>())
            return false;
        appendJsonNumber(out, v);
        break;
    }
    case MemberKind::Boolean: {
        const bool v = memberOf<bool>(obj, f);
        if (f.defaultValue.is_boolean() && v == f.defaultValue.get<bool>())
            return false;
        out += v ? "true" : "false";
        break;
    }
    case MemberKind::String:
    case MemberKind::Atom: {
        const std::string& v = f.memberKind == MemberKind::String ? memberOf<std::string>(obj, f)
                                                                  : memberOf<Atom>(obj, f).str();
        if (f.defaultValue.is_string() && v == f.defaultValue.get_ref<const std::string&>())
            return false;
        appendJsonString(out, v);
        break;
    }
    case MemberKind::Point:
        appendPoint(out, memberOf<Point>(obj, f), digits);
        break;
    case MemberKind::OptionalPoint: {
        const std::optional<Point>& v = memberOf<std::optional<Point>>(obj, f);
        if (v)
            appendPoint(out, *v, digits);
        else
            out += "null";
        break;
    }
    case MemberKind::Points:
        appendList(out, memberOf<Path>(obj, f), [&](const Point& p) { appendPoint(out, p, digits); });
        break;
    case MemberKind::Numbers:
        appendList(out, memberOf<std::vector<double>>(obj, f),
            [&](double v) { appendJsonNumber(out, cutTo(v, digits)); });
        break;
    case MemberKind::Strings:
        appendList(out, memberOf<std::vector<std::string>>(obj, f),
            [&](const std::string& v) { appendJsonString(out, v); });
        break;
    case MemberKind::Booleans:
        appendList(out, memberOf<std::vector<bool>>(obj, f), [&](bool v) { out += v ? "true" : "false"; });
        break;
    case MemberKind::Numbers4:
        appendList(
            out, memberOf<Numbers4>(obj, f), [&](double v) { appendJsonNumber(out, cutTo(v, digits)); });
        break;
    case MemberKind::Booleans4:
        appendList(out, memberOf<Booleans4>(obj, f), [&](bool v) { out += v ? "true" : "false"; });
        break;
    case MemberKind::SharedJson:
        if (const std::string* text = memberOf<SharedJson>(obj, f).text(); text && digits < 0) {
            if (*text == defaultText)
                return false;
            out += *text;
            return true;
        }
        [[fallthrough]];
    case MemberKind::Json:
        if (digits < 0) {
            const Json& v = f.memberKind == MemberKind::Json ? memberOf<Json>(obj, f)
                                                             : memberOf<SharedJson>(obj, f).get();
            if (jsonTextEquals(v, f.defaultValue))
                return false;
            appendJsonText(out, v);
            return true;
        }
        [[fallthrough]];
    case MemberKind::Other: {
        Json value = f.written(obj);
        if (value.is_discarded() || jsonTextEquals(value, f.defaultValue))
            return false;
        appendJsonText(out, value);
        return true;
    }
    }
    // Equal texts are equal values: the key is left out.
    if (out.compare(start, std::string::npos, defaultText) == 0) {
        out.resize(start);
        return false;
    }
    return true;
}

// Mirrors Obj::toJSON(true) followed by toJsonText: the same keys in the
// same order, a field left out when its text equals its default's.
void appendObject(std::string& out, const Obj& obj, TableTexts& tables)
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
            appendObject(out, *child, tables);
        }
        out += ']';
    }
    const FieldTable& table = obj.fields();
    const RowTexts& texts = tables.of(table);
    const std::vector<Field>& rows = table.rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        // The value is written first; most are left out, and a key goes in
        // before the few that stay.
        const size_t start = out.size();
        if (appendValue(out, obj, rows[i], texts.defaults[i]))
            out.insert(start, texts.keys[i]);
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
    size_t count = 0;
    for (const ObjPtr& child : root.children)
        count += 1 + child->children.size();
    std::string out;
    // Rarely grown: about 200 bytes an object.
    out.reserve(256 * (count + 1));
    TableTexts tables;
    appendObject(out, root, tables);
    return out;
}

} // namespace brivo
