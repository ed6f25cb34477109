/*
 * Keeps style records as JSON and maps shape types to them. Reading layers the records of a type
 * into one flat record, a later one winning where both hold a field. Writing filters a change
 * through key lists and merges what remains into the stored records. The two directions have
 * separate type tables, getStyleProps and targetsOf, so a new type needs a place in both: the
 * first gives an unlisted type an empty record, the second sends it to the common preset.
 */
#include "app/ui/editor/StylesStore.h"

#include <algorithm>

namespace brivo::ui {

const std::vector<std::string> COMMON_STYLE_PROPS
    = { "fillColor", "fillStyle", "strokeColor", "strokePattern", "strokeWidth", "opacity", "roughness" };
// Shares `fillColor` with the common list, so targetsOf has to except it from one of the two
// wherever both apply; otherwise one fill change would land in both presets.
const std::vector<std::string> TEXT_STYLE_PROPS = { "fillColor", "fontColor", "fontFamily", "fontSize",
    "fontStyle", "fontWeight", "horzAlign", "vertAlign", "lineHeight", "paragraphSpacing", "wordWrap" };
const std::vector<std::string> IMAGE_STYLE_PROPS = { "corners" };
const std::vector<std::string> LINE_STYLE_PROPS = { "headEndType", "tailEndType" };
const std::vector<std::string> CONNECTOR_STYLE_PROPS
    = { "headEndType", "tailEndType", "headMargin", "tailMargin" };
const std::vector<std::string> FREEHAND_STYLE_PROPS
    = { "strokeWidth", "strokeColor", "thinning", "tailTaper", "headTaper" };
const std::vector<std::string> HIGHLIGHTER_STYLE_PROPS = { "strokeWidth", "strokeColor", "opacity" };

const std::vector<std::string> STYLE_PRESET_TOOLS
    = { "Rectangle", "Ellipse", "Text", "Frame", "Line", "Connector", "Freehand", "Highlighter" };

bool isStylePresetTool(const std::string& toolId)
{
    return std::find(STYLE_PRESET_TOOLS.begin(), STYLE_PRESET_TOOLS.end(), toolId)
        != STYLE_PRESET_TOOLS.end();
}

Json StylesStore::defaults()
{
    // Each field of the key lists above has a value here under its preset, so a new field belongs
    // in both places.
    return Json::parse(R"({
  "commonStyle": {"fillColor": "$background", "fillStyle": "solid", "strokeWidth": 2, "strokeColor": "$foreground",
                  "strokePattern": [], "opacity": 1, "roughness": 1},
  "textStyle": {"fillColor": "$transparent", "fontColor": "$foreground", "fontFamily": "Tessaline", "fontSize": 20,
                "fontStyle": "normal", "fontWeight": 400, "horzAlign": "center", "vertAlign": "middle",
                "lineHeight": 1.2, "paragraphSpacing": 0, "wordWrap": false},
  "imageStyle": {"corners": [0, 0, 0, 0]},
  "lineStyle": {"headEndType": "flat", "tailEndType": "flat"},
  "connectorStyle": {"headEndType": "arrow", "tailEndType": "flat", "headMargin": 0, "tailMargin": 0},
  "freehandStyle": {"strokeWidth": 8, "strokeColor": "$foreground", "thinning": 0, "tailTaper": 0, "headTaper": 0},
  "highlighterStyle": {"strokeWidth": 28, "strokeColor": "$yellow9", "opacity": 0.5}
})");
}

// defaults() is evaluated before the base class exists, so it has to stay static.
StylesStore::StylesStore(app::Storage* storage, QObject* parent)
    : PersistedStore(Options { storageKey, storage, defaults(), {} }, parent)
{ }

namespace {

// A stored preset that is not a record would break every merge; such a preset counts as empty.
Json preset(const StylesStore& store, const char* name)
{
    const Json& value = store.field(name);
    return value.is_object() ? value : Json::object();
}

// A shallow merge: a field of `source` replaces the whole value in `target`, so an array such as
// `corners` is swapped, not combined.
void overlay(Json& target, const Json& source)
{
    for (auto it = source.begin(); it != source.end(); ++it)
        target[it.key()] = it.value();
}

} // namespace

Json StylesStore::getStyleProps(const std::string& type) const
{
    Json record = Json::object();
    auto from = [&](std::initializer_list<const char*> names) {
        for (const char* name : names)
            overlay(record, preset(*this, name));
    };
    // The order of names settles shared fields. With the default presets a Rectangle ends with the
    // common fill `$background`, laid over the text preset's `$transparent`; Text names them the
    // other way round and ends transparent.
    if (type == "Rectangle" || type == "Ellipse") {
        from({ "textStyle", "commonStyle" });
        // Their labels wrap as the factory made them; the text preset's wrapping is the Text shape's.
        record.erase("wordWrap");
    } else if (type == "Text")
        from({ "commonStyle", "textStyle" });
    else if (type == "Image")
        from({ "imageStyle" });
    else if (type == "Frame")
        from({ "commonStyle", "textStyle" });
    else if (type == "Line")
        from({ "commonStyle", "lineStyle" });
    else if (type == "Connector")
        from({ "commonStyle", "connectorStyle" });
    else if (type == "Freehand")
        from({ "commonStyle", "freehandStyle" });
    else if (type == "Highlighter")
        from({ "highlighterStyle" });
    // With the defaults a Freehand has strokeWidth 8 from its own preset over the common 2, and
    // still carries the common roughness 1.
    return record;
}

Json pickStyleProps(
    const Json& props, const std::vector<std::string>& keys, const std::vector<std::string>& except)
{
    Json picked = Json::object();
    if (!props.is_object())
        return picked;
    for (const std::string& key : keys) {
        if (std::find(except.begin(), except.end(), key) != except.end())
            continue;
        auto it = props.find(key);
        // Null counts as not given; copied, it would overwrite the remembered value in the later
        // merge.
        if (it == props.end() || it->is_null())
            continue;
        picked[key] = *it;
    }
    auto drop = [&](const char* key, const Json& value) {
        auto it = picked.find(key);
        if (it != picked.end() && *it == value)
            picked.erase(it);
    };
    // Only exact matches go: opacity 0 is dropped, 0.1 stays. A change of strokeWidth 0 and
    // strokeColor `$foreground` is cut to the colour alone, and the remembered width survives.
    drop("strokeWidth", 0);
    drop("strokeColor", "$transparent");
    drop("fillColor", "$transparent");
    drop("fontColor", "$transparent");
    drop("opacity", 0);
    return picked;
}

namespace {

// Where the fields of a change of `type` go: each preset takes the fields of its list
// that are not excepted.
struct PresetTarget {
    const char* preset;
    // A reference, so it must bind to a list that outlives the target, as the namespace-scope
    // lists above do.
    const std::vector<std::string>& keys;
    std::vector<std::string> except;
};

// The write side is narrower than what getStyleProps reads: a Freehand reads the common preset too
// but writes only its own, so its stroke colour does not carry over to the next rectangle.
std::vector<PresetTarget> targetsOf(const std::string& t)
{
    if (t == "Rectangle" || t == "Ellipse")
        return { { "commonStyle", COMMON_STYLE_PROPS, {} },
            { "textStyle", TEXT_STYLE_PROPS, { "fillColor", "wordWrap" } } };
    // A frame's fill is not remembered: the next rectangle keeps its own fill, and a new
    // frame always starts transparent.
    if (t == "Frame")
        return { { "commonStyle", COMMON_STYLE_PROPS, { "fillColor", "fillStyle" } },
            { "textStyle", TEXT_STYLE_PROPS, { "fillColor" } } };
    // The fill colour goes to `textStyle` alone, while `fillStyle` still reaches the common
    // preset.
    if (t == "Text")
        return { { "commonStyle", COMMON_STYLE_PROPS, { "fillColor" } },
            { "textStyle", TEXT_STYLE_PROPS, {} } };
    if (t == "Image")
        return { { "imageStyle", IMAGE_STYLE_PROPS, {} } };
    if (t == "Line")
        return { { "commonStyle", COMMON_STYLE_PROPS, {} }, { "lineStyle", LINE_STYLE_PROPS, {} } };
    // Neither list takes a fill here, so a connector's fill is not remembered at all.
    if (t == "Connector")
        return { { "commonStyle", COMMON_STYLE_PROPS, { "fillColor", "fillStyle" } },
            { "connectorStyle", CONNECTOR_STYLE_PROPS, {} } };
    if (t == "Freehand")
        return { { "freehandStyle", FREEHAND_STYLE_PROPS, {} } };
    if (t == "Highlighter")
        return { { "highlighterStyle", HIGHLIGHTER_STYLE_PROPS, {} } };
    // Also serves an absent type, which the callers pass as an empty string.
    return { { "commonStyle", COMMON_STYLE_PROPS, {} } };
}

bool contains(const std::vector<std::string>& list, const std::string& key)
{
    return std::find(list.begin(), list.end(), key) != list.end();
}

} // namespace

void StylesStore::setStyleProps(const std::optional<std::string>& type, const Json& props)
{
    Json patch = Json::object();
    // One change may split over presets: strokeWidth 4 with fontSize 24 on a Rectangle puts the
    // width in `commonStyle` and the size in `textStyle`, both in the same patch.
    for (const PresetTarget& target : targetsOf(type.value_or(""))) {
        const Json picked = pickStyleProps(props, target.keys, target.except);
        if (picked.empty())
            continue;
        // Starts from the stored preset, so the patch carries its untouched fields along with the
        // changed ones.
        Json next = preset(*this, target.preset);
        overlay(next, picked);
        patch[target.preset] = std::move(next);
    }
    if (!patch.empty())
        set(patch);
}

// Judges by key alone, so it can say true for a value pickStyleProps then drops, such as opacity
// 0. For a Frame `fillColor` gives false, as both targets except it.
bool StylesStore::takesStyleProp(const std::optional<std::string>& type, const std::string& key)
{
    for (const PresetTarget& target : targetsOf(type.value_or("")))
        if (contains(target.keys, key) && !contains(target.except, key))
            return true;
    return false;
}

} // namespace brivo::ui
