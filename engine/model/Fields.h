#pragma once

// Field tables: the one place a class lists its persisted fields.
//
// Each row gives the field's name (also its JSON key), its base default (as
// JSON), the reader that takes it back from JSON, how many decimals it is cut
// to when written, and how to get and set the C++ member. toJSON/fromJSON,
// resolveRefs, Transaction::assign by name and property updates all walk the
// table, so a field is declared exactly once.
//
// A class extends its parent's table with its own rows, which keeps the key
// order "base class first":
//
//     class Box : public Shape {
//     public:
//         Box() { type = "Box"; }
//         static const FieldTable& fieldTable()
//         {
//             static const FieldTable table(Shape::fieldTable(), {
//                 field("corners", &Box::corners, Json::array({0, 0, 0, 0}), arrayNumberReader(4)),
//                 field("anchorPosition", &Box::anchorPosition, 0.5, readNumber, 3), // cut to 3 decimals
//                 refField("subject", &Box::subject),
//             });
//             return table;
//         }
//         const FieldTable& fields() const override { return fieldTable(); }
//         std::vector<double> corners {0, 0, 0, 0};
//         double anchorPosition = 0.5;
//         Ref subject;
//     };
//
// Register the class with an Instantiator (registerType<Box>("Box")) at
// engine start. Members start at the base default; a subclass constructor may set another
// value (it is then always written, since only the base default is left out).
// Member types with built-in checks: double, bool, std::string, FreeText, Atom, Point, Path,
// std::vector<double|std::string|bool>, std::optional of those, and Json or
// SharedJson (anything). Others go through nlohmann's conversions.

#include "engine/model/Atom.h"
#include "engine/model/FreeText.h"
#include "engine/model/Readers.h"
#include "engine/model/Ref.h"
#include "engine/model/SharedJson.h"
#include "engine/model/SharedList.h"
#include "engine/model/core.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace brivo {

class Obj;

// Lists that objects share until changed (paddings, corners, sides, tags).
using NumberList = SharedList<double>;
using BooleanList = SharedList<bool>;
using StringList = SharedList<std::string>;

// The C++ type of a value field's member, for code that reads or writes the
// member without a JSON value in between.
enum class MemberKind {
    Other,
    Json,
    SharedJson,
    Number, // double
    Boolean, // bool
    String, // std::string
    FreeText,
    Atom,
    Point,
    OptionalPoint, // std::optional<Point>
    Numbers, // std::vector<double>
    Strings, // std::vector<std::string>
    Booleans, // std::vector<bool>
    NumberList,
    BooleanList,
    StringList,
    Points, // Path
};

template <typename M> constexpr MemberKind memberKindOf()
{
    if constexpr (std::is_same_v<M, Json>)
        return MemberKind::Json;
    else if constexpr (std::is_same_v<M, SharedJson>)
        return MemberKind::SharedJson;
    else if constexpr (std::is_same_v<M, double>)
        return MemberKind::Number;
    else if constexpr (std::is_same_v<M, bool>)
        return MemberKind::Boolean;
    else if constexpr (std::is_same_v<M, std::string>)
        return MemberKind::String;
    else if constexpr (std::is_same_v<M, FreeText>)
        return MemberKind::FreeText;
    else if constexpr (std::is_same_v<M, Atom>)
        return MemberKind::Atom;
    else if constexpr (std::is_same_v<M, Point>)
        return MemberKind::Point;
    else if constexpr (std::is_same_v<M, std::optional<Point>>)
        return MemberKind::OptionalPoint;
    else if constexpr (std::is_same_v<M, std::vector<double>>)
        return MemberKind::Numbers;
    else if constexpr (std::is_same_v<M, std::vector<std::string>>)
        return MemberKind::Strings;
    else if constexpr (std::is_same_v<M, std::vector<bool>>)
        return MemberKind::Booleans;
    else if constexpr (std::is_same_v<M, NumberList>)
        return MemberKind::NumberList;
    else if constexpr (std::is_same_v<M, BooleanList>)
        return MemberKind::BooleanList;
    else if constexpr (std::is_same_v<M, StringList>)
        return MemberKind::StringList;
    else if constexpr (std::is_same_v<M, Path>)
        return MemberKind::Points;
    else
        return MemberKind::Other;
}

struct Field {
    std::string name;
    Json defaultValue;
    Reader read;
    int cutDigits = -1; // -1: written as is
    bool isRef = false;

    // Value fields
    std::function<Json(const Obj&)> get;
    // False, changing nothing, when the value does not fit the member.
    std::function<bool(Obj&, const Json&)> set;
    // The member itself, of the type memberKind names (null for Other).
    MemberKind memberKind = MemberKind::Other;
    std::function<void*(Obj&)> member;

    // Reference fields
    std::function<Ref(const Obj&)> getRef;
    std::function<void(Obj&, const Ref&)> setRef;

    // The value as written to JSON: cut when the row says so; a reference as
    // its object's id or null (with keepRefs an unresolved id is kept too).
    Json written(const Obj& obj, bool keepRefs = false) const;
};

class FieldTable {
public:
    FieldTable() = default;
    FieldTable(std::vector<Field> own);
    FieldTable(const FieldTable& base, std::vector<Field> own);
    FieldTable(const FieldTable&) = delete;
    FieldTable& operator=(const FieldTable&) = delete;

    const std::vector<Field>& rows() const { return rows_; }
    const Field* find(std::string_view name) const;

private:
    void add(Field field);
    std::vector<Field> rows_;
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };
    std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> index_;
};

// Conversions between a member type and its JSON value.
template <typename M> struct JsonValue {
    static Json toJson(const M& value) { return Json(value); }
    static std::optional<M> fromJson(const Json& json)
    {
        try {
            return json.get<M>();
        } catch (const Json::exception&) {
            return std::nullopt;
        }
    }
};

template <> struct JsonValue<Json> {
    static Json toJson(const Json& value) { return value; }
    static std::optional<Json> fromJson(const Json& json) { return json; }
};

template <> struct JsonValue<SharedJson> {
    static Json toJson(const SharedJson& value) { return value.get(); }
    static std::optional<SharedJson> fromJson(const Json& json) { return SharedJson(json); }
};

template <> struct JsonValue<double> {
    static Json toJson(double value) { return value; }
    static std::optional<double> fromJson(const Json& json)
    {
        if (json.is_number())
            return json.get<double>();
        return std::nullopt;
    }
};

template <> struct JsonValue<bool> {
    static Json toJson(bool value) { return value; }
    static std::optional<bool> fromJson(const Json& json)
    {
        if (json.is_boolean())
            return json.get<bool>();
        return std::nullopt;
    }
};

template <> struct JsonValue<std::string> {
    static Json toJson(const std::string& value) { return value; }
    static std::optional<std::string> fromJson(const Json& json)
    {
        if (json.is_string())
            return json.get<std::string>();
        return std::nullopt;
    }
};

// Members that hold a text in their own form convert as a JSON string.
template <typename Text> struct TextJsonValue {
    static Json toJson(const Text& value) { return value.str(); }
    static std::optional<Text> fromJson(const Json& json)
    {
        if (json.is_string())
            return Text(json.get_ref<const std::string&>());
        return std::nullopt;
    }
};

template <> struct JsonValue<FreeText> : TextJsonValue<FreeText> { };
template <> struct JsonValue<Atom> : TextJsonValue<Atom> { };

template <> struct JsonValue<Point> {
    static Json toJson(const Point& p) { return Json::array({ p[0], p[1] }); }
    static std::optional<Point> fromJson(const Json& json)
    {
        if (json.is_array() && json.size() == 2 && json[0].is_number() && json[1].is_number())
            return Point { json[0].get<double>(), json[1].get<double>() };
        return std::nullopt;
    }
};

template <typename E> struct JsonValue<std::vector<E>> {
    static Json toJson(const std::vector<E>& list)
    {
        Json out = Json::array();
        for (const E& element : list)
            out.push_back(JsonValue<E>::toJson(element));
        return out;
    }
    static std::optional<std::vector<E>> fromJson(const Json& json)
    {
        if (!json.is_array())
            return std::nullopt;
        std::vector<E> out;
        out.reserve(json.size());
        for (const Json& element : json) {
            auto value = JsonValue<E>::fromJson(element);
            if (!value)
                return std::nullopt;
            out.push_back(std::move(*value));
        }
        return out;
    }
};

template <typename E> struct JsonValue<SharedList<E>> {
    static Json toJson(const SharedList<E>& list)
    {
        Json out = Json::array();
        for (const E& element : list)
            out.push_back(JsonValue<E>::toJson(element));
        return out;
    }
    static std::optional<SharedList<E>> fromJson(const Json& json)
    {
        auto list = JsonValue<std::vector<E>>::fromJson(json);
        if (!list)
            return std::nullopt;
        return SharedList<E>(*list);
    }
};

// null for an empty optional.
template <typename E> struct JsonValue<std::optional<E>> {
    static Json toJson(const std::optional<E>& value)
    {
        return value ? JsonValue<E>::toJson(*value) : Json();
    }
    static std::optional<std::optional<E>> fromJson(const Json& json)
    {
        if (json.is_null())
            return std::optional<E>();
        auto value = JsonValue<E>::fromJson(json);
        if (!value)
            return std::nullopt;
        return std::optional<E>(std::move(*value));
    }
};

// A value field of class C held in `member`.
template <typename C, typename M>
Field field(std::string name, M C::*member, Json defaultValue, Reader read, int cutDigits = -1)
{
    Field f;
    f.name = std::move(name);
    f.defaultValue = std::move(defaultValue);
    f.read = std::move(read);
    f.cutDigits = cutDigits;
    f.get = [member](const Obj& obj) { return JsonValue<M>::toJson(static_cast<const C&>(obj).*member); };
    f.set = [member](Obj& obj, const Json& json) {
        auto value = JsonValue<M>::fromJson(json);
        if (!value)
            return false;
        static_cast<C&>(obj).*member = std::move(*value);
        return true;
    };
    f.memberKind = memberKindOf<M>();
    if constexpr (memberKindOf<M>() != MemberKind::Other)
        f.member = [member](Obj& obj) -> void* { return &(static_cast<C&>(obj).*member); };
    return f;
}

// A reference field of class C; written as the target's id, default null.
template <typename C> Field refField(std::string name, Ref C::*member)
{
    Field f;
    f.name = std::move(name);
    f.defaultValue = nullptr;
    f.isRef = true;
    f.getRef = [member](const Obj& obj) { return static_cast<const C&>(obj).*member; };
    f.setRef = [member](Obj& obj, const Ref& ref) { static_cast<C&>(obj).*member = ref; };
    return f;
}

} // namespace brivo
