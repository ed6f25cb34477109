#include "app/ui/properties/PanelInput.h"

#include "engine/model/JsonWriter.h"
#include "engine/model/shapes/Path.h"
#include "engine/model/shapes/Shape.h"

namespace brivo::ui {

namespace {

// True when both members surely hold the value their JSON forms would compare equal by (the
// kinds whose JSON is the member as it is); false when that is not known without the JSON.
bool surelySame(const Field& a, const Obj& x, const Field& b, const Obj& y)
{
    if (!a.member || !b.member || a.memberKind != b.memberKind || a.isRef || b.isRef)
        return false;
    void* m = a.member(const_cast<Obj&>(x));
    void* n = b.member(const_cast<Obj&>(y));
    switch (a.memberKind) {
    case MemberKind::Number:
        return *static_cast<const double*>(m) == *static_cast<const double*>(n);
    case MemberKind::Boolean:
        return *static_cast<const bool*>(m) == *static_cast<const bool*>(n);
    case MemberKind::String:
        return *static_cast<const std::string*>(m) == *static_cast<const std::string*>(n);
    case MemberKind::Atom:
        return *static_cast<const Atom*>(m) == *static_cast<const Atom*>(n);
    // One shared list is one text.
    case MemberKind::NumberList:
        return static_cast<const NumberList*>(m)->sameAs(*static_cast<const NumberList*>(n));
    case MemberKind::BooleanList:
        return static_cast<const BooleanList*>(m)->sameAs(*static_cast<const BooleanList*>(n));
    case MemberKind::StringList:
        return static_cast<const StringList*>(m)->sameAs(*static_cast<const StringList*>(n));
    default:
        return false;
    }
}

} // namespace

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
    if (input.empty())
        return std::nullopt;
    const auto valueOf = [&](const PanelRecord& record) {
        MaybeJson value = record.field(name);
        return value ? value : missingAs;
    };
    // Each record against the first, stopping at the first that differs: a selection of
    // thousands mostly differs early, and a list of every distinct value cost its size times theirs.
    const MaybeJson first = valueOf(input.front());
    if (!first)
        return std::nullopt;
    const std::string firstText = first->is_structured() ? toJsonText(*first) : std::string();
    // A shape's member against the first shape's, without a JSON value each, where that tells.
    const Shape* firstShape = input.front().shape().get();
    const Field* firstField = firstShape ? firstShape->fields().find(name) : nullptr;
    const FieldTable* table = nullptr;
    const Field* field = nullptr;
    for (size_t i = 1; i < input.size(); ++i) {
        const PanelRecord& record = input[i];
        if (const Shape* shape = record.shape().get(); shape && firstField) {
            if (&shape->fields() != table) {
                table = &shape->fields();
                field = table->find(name);
            }
            if (field && surelySame(*firstField, *firstShape, *field, *shape))
                continue;
        }
        const MaybeJson value = valueOf(record);
        if (!value)
            return std::nullopt;
        // Lists and objects compare by their JSON text, values by value; a mix never matches.
        const bool same = first->is_structured() ? value->is_structured() && toJsonText(*value) == firstText
                                                 : !value->is_structured() && *value == *first;
        if (!same)
            return std::nullopt;
    }
    if (first->is_structured())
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
