#include "engine/model/Fields.h"
#include "engine/model/JsonWriter.h"
#include "engine/model/ShapeUtils.h"
#include "engine/model/format/DocFormat.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <typeindex>
#include <vector>

namespace brivo {

namespace {

bool isObjKey(const std::string& name)
{
    return name == "id" || name == "type" || name == "parent" || name == "children";
}

// Per table and class: the text of each row's base default and of its key
// as written (`,"name":`), and where each row's member sits in the object
// (-1 for a row without a member), so that a member is read without a call.
// A row's list constant once its text was found to be the default's: the
// next object that shares it leaves the row out without writing it first.
struct RowTexts {
    std::vector<std::string> defaults;
    std::vector<std::string> keys;
    std::vector<ptrdiff_t> offsets;
    std::vector<const void*> defaultConstants;
};

class TableTexts {
public:
    RowTexts& of(const FieldTable& table, const Obj& obj)
    {
        const std::type_index type(typeid(obj));
        if (&table == lastTable_ && type == lastType_)
            return *lastTexts_;
        auto it = texts_.find({ &table, type });
        if (it == texts_.end()) {
            RowTexts texts;
            for (const Field& f : table.rows()) {
                texts.defaults.push_back(toJsonText(f.defaultValue));
                std::string key = ",";
                appendJsonString(key, f.name);
                texts.keys.push_back(key + ":");
                texts.defaultConstants.push_back(nullptr);
                texts.offsets.push_back(f.member ? static_cast<const char*>(f.member(const_cast<Obj&>(obj)))
                            - reinterpret_cast<const char*>(&obj)
                                                 : -1);
            }
            it = texts_.emplace(std::make_pair(&table, type), std::move(texts)).first;
        }
        lastTable_ = &table;
        lastType_ = type;
        lastTexts_ = &it->second;
        return it->second;
    }

private:
    std::map<std::pair<const FieldTable*, std::type_index>, RowTexts> texts_;
    const FieldTable* lastTable_ = nullptr;
    std::type_index lastType_ = typeid(void);
    RowTexts* lastTexts_ = nullptr;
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

template <typename M> const M& memberAt(const void* member)
{
    return *static_cast<const M*>(member);
}

// The value's text after ":", or false when it is written as its default's
// text (the key is then left out). Members of known types are written
// straight from the member; the text is the one f.written gives.
bool appendValue(std::string& out, const Obj& obj, const Field& f, const void* member,
    const std::string& defaultText, const void*& defaultConstant)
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
    const void* constant = nullptr;
    const auto sharesDefault = [&](const auto& list) {
        constant = list.constantShared();
        return constant && constant == defaultConstant;
    };
    switch (f.memberKind) {
    case MemberKind::Number: {
        const double v = cutTo(memberAt<double>(member), digits);
        if (std::isfinite(v) && f.defaultValue.is_number() && v == f.defaultValue.get<double>())
            return false;
        appendJsonNumber(out, v);
        break;
    }
    case MemberKind::Boolean: {
        const bool v = memberAt<bool>(member);
        if (f.defaultValue.is_boolean() && v == f.defaultValue.get<bool>())
            return false;
        out += v ? "true" : "false";
        break;
    }
    case MemberKind::String:
    case MemberKind::FreeText:
    case MemberKind::Atom: {
        const std::string& v = f.memberKind == MemberKind::String ? memberAt<std::string>(member)
            : f.memberKind == MemberKind::FreeText                ? memberAt<FreeText>(member).str()
                                                                  : memberAt<Atom>(member).str();
        if (f.defaultValue.is_string() && v == f.defaultValue.get_ref<const std::string&>())
            return false;
        appendJsonString(out, v);
        break;
    }
    case MemberKind::Point:
        appendPoint(out, memberAt<Point>(member), digits);
        break;
    case MemberKind::OptionalPoint: {
        const std::optional<Point>& v = memberAt<std::optional<Point>>(member);
        if (v)
            appendPoint(out, *v, digits);
        else
            out += "null";
        break;
    }
    case MemberKind::Points:
        appendList(out, memberAt<Path>(member), [&](const Point& p) { appendPoint(out, p, digits); });
        break;
    case MemberKind::Numbers:
        appendList(out, memberAt<std::vector<double>>(member),
            [&](double v) { appendJsonNumber(out, cutTo(v, digits)); });
        break;
    case MemberKind::Strings:
        appendList(out, memberAt<std::vector<std::string>>(member),
            [&](const std::string& v) { appendJsonString(out, v); });
        break;
    case MemberKind::Booleans:
        appendList(out, memberAt<std::vector<bool>>(member), [&](bool v) { out += v ? "true" : "false"; });
        break;
    case MemberKind::NumberList:
        if (sharesDefault(memberAt<NumberList>(member)))
            return false;
        appendList(
            out, memberAt<NumberList>(member), [&](double v) { appendJsonNumber(out, cutTo(v, digits)); });
        break;
    case MemberKind::BooleanList:
        if (sharesDefault(memberAt<BooleanList>(member)))
            return false;
        appendList(out, memberAt<BooleanList>(member), [&](bool v) { out += v ? "true" : "false"; });
        break;
    case MemberKind::StringList:
        if (sharesDefault(memberAt<StringList>(member)))
            return false;
        appendList(
            out, memberAt<StringList>(member), [&](const std::string& v) { appendJsonString(out, v); });
        break;
    case MemberKind::SharedJson:
        if (auto text = memberAt<SharedJson>(member).text(); text && digits < 0) {
            if (*text == defaultText)
                return false;
            out += *text;
            return true;
        }
        [[fallthrough]];
    case MemberKind::Json:
        if (digits < 0) {
            const Json& v = f.memberKind == MemberKind::Json ? memberAt<Json>(member)
                                                             : memberAt<SharedJson>(member).get();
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
        if (constant)
            defaultConstant = constant;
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
    RowTexts& texts = tables.of(table, obj);
    const std::vector<Field>& rows = table.rows();
    const char* base = reinterpret_cast<const char*>(&obj);
    for (size_t i = 0; i < rows.size(); ++i) {
        // The value is written first; most are left out, and a key goes in
        // before the few that stay.
        const size_t start = out.size();
        const void* member = texts.offsets[i] >= 0 ? base + texts.offsets[i] : nullptr;
        if (appendValue(out, obj, rows[i], member, texts.defaults[i], texts.defaultConstants[i]))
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
