/*
 * Reads single values out of a constraint's JSON entry without ever failing on a bad one, and
 * copies a box's text settings into the form a canvas measures. Constraints use the readers first,
 * then look up a parent or measure text with what they got.
 */
#include "engine/editor/constraints/ConstraintArgs.h"

#include "engine/model/shapes/Box.h"
#include "engine/model/shapes/Group.h"
#include "engine/model/shapes/Page.h"

namespace brivo::constraints {

std::string textArg(const Json& entry, const char* key, const std::string& missing)
{
    auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : missing;
}

double numberArg(const Json& entry, const char* key, double missing)
{
    auto it = entry.find(key);
    // Integers and fractions both pass; a number written as text, such as "5", reads as missing.
    return it != entry.end() && it->is_number() ? it->get<double>() : missing;
}

bool boolArg(const Json& entry, const char* key)
{
    auto it = entry.find(key);
    return it != entry.end() && it->is_boolean() && it->get<bool>();
}

ParsedQuery queryArg(const Json& entry)
{
    // A query that does not parse gives an empty ParsedQuery and no error.
    return Shape::parseQueryString(textArg(entry, "query")).value_or(ParsedQuery {});
}

Shape* placementParent(const Shape& shape, const ParsedQuery& query)
{
    Shape* parent = shape.parentShape();
    // Tested before the query, so no query can select a page or a group.
    if (!parent || dynamic_cast<Page*>(parent) || dynamic_cast<Group*>(parent))
        return nullptr;
    return parent->match(query) ? parent : nullptr;
}

ShapeTextBox textBoxOf(const Box& box, const Json& text)
{
    ShapeTextBox out;
    out.text = text;
    out.innerLeft = box.innerLeft();
    out.innerTop = box.innerTop();
    out.innerWidth = box.innerWidth();
    out.innerHeight = box.innerHeight();
    out.wordWrap = box.wordWrap;
    out.lineHeight = box.lineHeight;
    out.paragraphSpacing = box.paragraphSpacing;
    out.vertAlign = box.vertAlign;
    out.fontFamily = box.fontFamily;
    out.fontSize = box.fontSize;
    out.fontStyle = box.fontStyle;
    out.fontWeight = box.fontWeight;
    out.fontColor = box.fontColor;
    // A box with no seed of its own is measured with the fixed seed 1.
    out.seed = box.memoSeed.value_or(1);
    return out;
}

ShapeCanvas::TextMeasure measureText(ShapeCanvas* canvas, const Box& box, const Json& text)
{
    if (!canvas)
        return {};
    return canvas->measureText(textBoxOf(box, text));
}

} // namespace brivo::constraints
