/*
 * Changes a box's text formatting through a transaction in two places: the box's own field and the
 * matching attribute inside its rich text JSON. Each operation edits a copy of the text and hands
 * both values to tx.assign, so the box is not written directly. An object that is not a Box gives
 * false; otherwise the result tells whether either assignment reported a change.
 */
#include "engine/model/JsonWriter.h"
#include "engine/model/TextNodes.h"
#include "engine/model/Transaction.h"
#include "engine/model/operations/Operations.h"
#include "engine/model/shapes/Box.h"

namespace brivo::operations {

namespace {

// The box's text with every "textStyle" mark given attribute = value.
Json withTextStyle(const Box& box, const char* attribute, const Json& value)
{
    Json text = box.text;
    visitTextNodes(text, [&](Json& node) {
        if (!node.is_object())
            return;
        auto marks = node.find("marks");
        if (marks == node.end() || !marks->is_array())
            return;
        for (Json& mark : *marks) {
            if (!mark.is_object() || mark.value("type", Json()) != "textStyle")
                continue;
            // Indexing creates a null entry when "attrs" is absent, so the check below covers both
            // a missing and a malformed value.
            Json& attrs = mark["attrs"];
            if (!attrs.is_object())
                attrs = Json::object();
            attrs[attribute] = value;
        }
    });
    return text;
}

bool setTextStyle(Transaction& tx, const ObjPtr& obj, const char* field, const Json& fieldValue,
    const char* attribute, const Json& markValue)
{
    auto* box = dynamic_cast<Box*>(obj.get());
    if (!box)
        return false;
    Json text = withTextStyle(*box, attribute, markValue);
    bool changed = tx.assign(obj, field, fieldValue);
    // The assign stands left of || so that it runs even when the field already changed.
    changed = tx.assign(obj, "text", text) || changed;
    return changed;
}

} // namespace

bool setHorzAlign(Transaction& tx, const ObjPtr& obj, const std::string& align)
{
    auto* box = dynamic_cast<Box*>(obj.get());
    if (!box)
        return false;
    Json text = box->text;
    visitTextNodes(text, [&](Json& node) {
        if (!node.is_object())
            return;
        auto attrs = node.find("attrs");
        // Only nodes that already carry textAlign are changed; none gains the attribute here.
        if (attrs != node.end() && attrs->is_object() && attrs->contains("textAlign"))
            (*attrs)["textAlign"] = align;
    });
    bool changed = tx.assign(obj, "text", text);
    changed = tx.assign(obj, "horzAlign", align) || changed;
    return changed;
}

bool setFontSize(Transaction& tx, const ObjPtr& box, double size)
{
    // The field keeps the plain number, while the marks get text ending in "px".
    return setTextStyle(tx, box, "fontSize", size, "fontSize", jsNumberText(size) + "px");
}

bool setFontFamily(Transaction& tx, const ObjPtr& box, const std::string& family)
{
    return setTextStyle(tx, box, "fontFamily", family, "fontFamily", family);
}

bool setFontColor(Transaction& tx, const ObjPtr& box, const std::string& color)
{
    return setTextStyle(tx, box, "fontColor", color, "color", color);
}

} // namespace brivo::operations
