#include "app/ui/properties/PanelInput.h"

#include "engine/model/JsonWriter.h"
#include "engine/model/shapes/Path.h"
#include "engine/model/shapes/Shape.h"

namespace brivo::ui {

PanelRecord::PanelRecord(std::shared_ptr<Shape> shape)
    : m_shape(std::move(shape))
{ }

PanelRecord::PanelRecord(Json preset)
    : m_preset(preset.is_object() ? std::move(preset) : Json::object())
{ }

std::string PanelRecord::type() const
{
    if (m_shape)
        return m_shape->type;
    auto it = m_preset.find("type");
    return it != m_preset.end() && it->is_string() ? it->get<std::string>() : std::string();
}

MaybeJson PanelRecord::field(std::string_view name) const
{
    if (m_shape) {
        if (!m_shape->fields().find(name))
            return std::nullopt;
        return m_shape->getField(name);
    }
    auto it = m_preset.find(std::string(name));
    if (it == m_preset.end() || it->is_null())
        return std::nullopt;
    return *it;
}

bool PanelRecord::isClosedPath() const
{
    auto* path = dynamic_cast<const PathShape*>(m_shape.get());
    return path && path->isClosed();
}

MaybeJson shownValue(const PanelInput& input, std::string_view name, const MaybeJson& missingAs)
{
    // Each record against the first, stopping at the first that differs: a selection of
    // thousands mostly differs early, and a list of every distinct value cost its size times theirs.
    MaybeJson first;
    std::string firstText;
    for (const PanelRecord& record : input) {
        MaybeJson value = record.field(name);
        if (!value)
            value = missingAs;
        if (!value)
            return std::nullopt;
        if (!first) {
            first = std::move(value);
            if (first->is_structured())
                firstText = toJsonText(*first);
            continue;
        }
        // Lists and objects compare by their JSON text, values by value; a mix never matches.
        const bool same = first->is_structured() ? value->is_structured() && toJsonText(*value) == firstText
                                                 : !value->is_structured() && *value == *first;
        if (!same)
            return std::nullopt;
    }
    if (first && first->is_structured())
        return Json::parse(firstText);
    return first;
}

std::optional<double> shownNumber(const PanelInput& input, std::string_view name)
{
    MaybeJson value = shownValue(input, name);
    if (value && value->is_number())
        return value->get<double>();
    return std::nullopt;
}

std::optional<std::string> shownText(const PanelInput& input, std::string_view name)
{
    MaybeJson value = shownValue(input, name);
    if (value && value->is_string())
        return value->get<std::string>();
    return std::nullopt;
}

std::vector<Json> recordValues(const PanelInput& input, std::string_view name, const Json& missingAs)
{
    std::vector<Json> out;
    for (const PanelRecord& record : input)
        out.push_back(record.field(name).value_or(missingAs));
    return out;
}

} // namespace brivo::ui
