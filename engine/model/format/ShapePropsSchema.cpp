/*
 * Checks a JSON record of shape properties key by key against a table of expected forms. schema()
 * builds that table once, pairing each key with a Form made from small predicates or by oneOf and
 * listOf. validateShapeProps looks up the keys of the record and throws on the first mismatch, and
 * isValidShapeProps turns that exception into a boolean. Values are only tested, never converted
 * or changed.
 */
#include "engine/model/format/ShapePropsSchema.h"

#include "engine/model/shapes/ShapeTables.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

namespace brivo {

namespace {

// A check together with the words that follow "expected" in the error message, so the two have to
// be kept in step.
struct Form {
    const char* description;
    std::function<bool(const Json&)> check;
};

// The is_array test comes first because all_of would also walk the members of an object. An empty
// array passes, so a required length needs a check of its own, as in listOf.
bool allOf(const Json& v, bool (*predicate)(const Json&))
{
    return v.is_array() && std::all_of(v.begin(), v.end(), predicate);
}

bool isNumber(const Json& v)
{
    return v.is_number();
}

bool isNumberList(const Json& v)
{
    return allOf(v, isNumber);
}

// The returned check holds a reference to the table, not a copy. Since the schema is static, the
// table has to live as long as the program; a temporary would leave the check with a dangling
// reference.
Form oneOf(const std::vector<std::string>& table)
{
    return { "one value of its table", [&table](const Json& v) {
                return v.is_string()
                    && std::find(table.begin(), table.end(), v.get<std::string>()) != table.end();
            } };
}

// Both the items and the length must fit: with n = 4 and isNumber, [1, 2, 3, 4] passes while [1,
// 2, 3] and [1, 2, 3, "4"] fail.
Form listOf(size_t n, bool (*predicate)(const Json&), const char* description)
{
    return { description, [n, predicate](const Json& v) { return allOf(v, predicate) && v.size() == n; } };
}

const std::unordered_map<std::string, Form>& schema()
{
    static const std::unordered_map<std::string, Form> table = [] {
        std::unordered_map<std::string, Form> t;
        Form text { "a text", [](const Json& v) { return v.is_string(); } };
        Form boolean { "a boolean", [](const Json& v) { return v.is_boolean(); } };
        Form number { "a number", isNumber };
        Form any { "any value", [](const Json&) { return true; } };
        // emplace keeps an entry that is already there, so a key repeated further down would keep
        // the form it got first.
        for (const char* key :
            { "id", "type", "name", "description", "containableFilter", "movableParentFilter", "strokeColor",
                "fillColor", "fontColor", "fontFamily", "fontStyle", "shadowColor", "imageData", "src" })
            t.emplace(key, text);
        for (const char* key : { "proto", "enable", "visible", "rotatable", "containable", "connectable",
                 "shadow", "anchored", "textEditable", "wordWrap", "pathEditable" })
            t.emplace(key, boolean);
        for (const char* key : { "left", "top", "width", "height", "rotate", "strokeWidth", "fontSize",
                 "fontWeight", "opacity", "roughness", "version", "pageScale", "anchorAngle", "anchorLength",
                 "anchorPosition", "lineHeight", "paragraphSpacing", "imageWidth", "imageHeight", "viewWidth",
                 "viewHeight", "headMargin", "tailMargin", "thinning", "tailTaper", "headTaper" })
            t.emplace(key, number);
        t.emplace("movable", oneOf(ShapeTables::movable()));
        t.emplace("sizable", oneOf(ShapeTables::sizable()));
        t.emplace("fillStyle", oneOf(ShapeTables::fillStyle()));
        t.emplace("borderPosition", oneOf(ShapeTables::borderPosition()));
        t.emplace("horzAlign", oneOf(ShapeTables::horzAlign()));
        t.emplace("vertAlign", oneOf(ShapeTables::vertAlign()));
        t.emplace("lineType", oneOf(ShapeTables::lineType()));
        t.emplace("headEndType", oneOf(ShapeTables::lineEndType()));
        t.emplace("tailEndType", oneOf(ShapeTables::lineEndType()));
        t.emplace("tags", Form { "a list of texts", [](const Json& v) {
                                    return allOf(v, [](const Json& e) { return e.is_string(); });
                                } });
        t.emplace("strokePattern", Form { "a list of numbers", isNumberList });
        t.emplace("shadowOffset", Form { "a list of numbers", isNumberList });
        Form numbersOrNull { "a list of numbers or null",
            [](const Json& v) { return v.is_null() || isNumberList(v); } };
        t.emplace("size", numbersOrNull);
        t.emplace("pageOrigin", numbersOrNull);
        t.emplace("padding", listOf(4, isNumber, "a list of 4 numbers"));
        t.emplace("corners", listOf(4, isNumber, "a list of 4 numbers"));
        t.emplace("borders",
            listOf(
                4, [](const Json& v) { return v.is_boolean(); }, "a list of 4 booleans"));
        t.emplace("headAnchor", listOf(2, isNumber, "a list of 2 numbers"));
        t.emplace("tailAnchor", listOf(2, isNumber, "a list of 2 numbers"));
        // Each item must itself be a list of numbers: [[0, 0], [10, 5]] passes, the flat [0, 0]
        // does not.
        t.emplace("path",
            Form { "a list of lists of numbers", [](const Json& v) { return allOf(v, isNumberList); } });
        Form list { "a list", [](const Json& v) { return v.is_array(); } };
        for (const char* key : { "constraints", "properties", "scripts", "data" })
            t.emplace(key, list);
        for (const char* key : { "link", "reference", "text", "head", "tail", "subject" })
            t.emplace(key, any);
        return t;
    }();
    return table;
}

} // namespace

void validateShapeProps(const Json& record)
{
    if (!record.is_object())
        throw Error("Invalid properties: not an object");
    for (auto it = record.begin(); it != record.end(); ++it) {
        auto form = schema().find(it.key());
        if (form != schema().end() && !form->second.check(it.value()))
            throw Error("Invalid property \"" + it.key() + "\": expected " + form->second.description);
    }
}

bool isValidShapeProps(const Json& record)
{
    // Only Error counts as invalid; another exception, such as a failed allocation, goes on to the
    // caller.
    try {
        validateShapeProps(record);
        return true;
    } catch (const Error&) {
        return false;
    }
}

} // namespace brivo
