#include "app/ui/properties/PanelInput.h"

#include "engine/model/JsonWriter.h"
#include "engine/model/shapes/Path.h"
#include "engine/model/shapes/Shape.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <typeinfo>

namespace brivo::ui {

namespace {

// The kinds whose JSON is the member as it is: equal members surely give equal JSON.
bool comparable(MemberKind kind)
{
    switch (kind) {
    case MemberKind::Number:
    case MemberKind::Boolean:
    case MemberKind::String:
    case MemberKind::Atom:
    case MemberKind::NumberList:
    case MemberKind::BooleanList:
    case MemberKind::StringList:
        return true;
    default:
        return false;
    }
}

// True when both members of `kind` surely hold the value their JSON forms would compare equal
// by; false when that is not known without the JSON.
bool surelySame(MemberKind kind, const void* m, const void* n)
{
    switch (kind) {
    case MemberKind::Number:
        return *static_cast<const double*>(m) == *static_cast<const double*>(n);
    case MemberKind::Boolean:
        return *static_cast<const bool*>(m) == *static_cast<const bool*>(n);
    case MemberKind::String:
        return *static_cast<const std::string*>(m) == *static_cast<const std::string*>(n);
    case MemberKind::Atom:
        return *static_cast<const Atom*>(m) == *static_cast<const Atom*>(n);
    // One shared list is one text; so are numbers of the very same bits.
    case MemberKind::NumberList: {
        const auto& a = *static_cast<const NumberList*>(m);
        const auto& b = *static_cast<const NumberList*>(n);
        return a.sameAs(b)
            || (a.size() == b.size()
                && (a.empty() || std::memcmp(a.begin(), b.begin(), a.size() * sizeof(double)) == 0));
    }
    case MemberKind::BooleanList: {
        const auto& a = *static_cast<const BooleanList*>(m);
        const auto& b = *static_cast<const BooleanList*>(n);
        return a.sameAs(b) || std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    case MemberKind::StringList: {
        const auto& a = *static_cast<const StringList*>(m);
        const auto& b = *static_cast<const StringList*>(n);
        return a.sameAs(b) || std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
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

namespace {

// Whether every record holds one value for a field, taken a record at a time, so that many
// fields can be followed in one pass over the records.
class SameValue {
public:
    SameValue(const PanelInput& input, std::string_view name, const MaybeJson& missingAs)
        : m_name(name)
        , m_missingAs(missingAs)
    {
        if (input.empty())
            return;
        m_first = valueOf(input.front());
        if (!m_first)
            return;
        m_firstText = m_first->is_structured() ? toJsonText(*m_first) : std::string();
        // A shape's member against the first shape's, without a JSON value each, where that tells.
        if (const Shape* shape = input.front().shape().get()) {
            const Field* field = shape->fields().find(m_name);
            if (field && field->member && !field->isRef && comparable(field->memberKind)) {
                m_kind = field->memberKind;
                m_firstMember = field->member(const_cast<Shape&>(*shape));
            }
        }
        m_alive = true;
    }
    bool alive() const { return m_alive; }
    // Takes a record after the first; false once the values differ.
    bool take(const PanelRecord& record)
    {
        if (const Shape* shape = record.shape().get(); shape && sameMember(*shape, typeid(*shape)))
            return true;
        return takeValue(record);
    }
    // True when the shape's member surely holds the first record's value; false when only
    // its JSON tells (takeValue).
    bool sameMember(const Shape& shape, const std::type_info& type)
    {
        if (!m_firstMember)
            return false;
        // A member lies at one offset in every object of one class: the field is looked up
        // once a class, not once a record.
        if (&type != m_type) {
            m_type = &type;
            m_offset = offsetIn(shape);
        }
        if (m_offset < 0)
            return false;
        const void* member = reinterpret_cast<const char*>(static_cast<const Obj*>(&shape)) + m_offset;
        // The kinds most fields are, compared here without a call.
        switch (m_kind) {
        case MemberKind::Number:
            return *static_cast<const double*>(m_firstMember) == *static_cast<const double*>(member);
        case MemberKind::Atom:
            return *static_cast<const Atom*>(m_firstMember) == *static_cast<const Atom*>(member);
        default:
            return surelySame(m_kind, m_firstMember, member);
        }
    }
    bool takeValue(const PanelRecord& record)
    {
        const MaybeJson value = valueOf(record);
        // Lists and objects compare by their JSON text, values by value; a mix never matches.
        m_alive = value
            && (m_first->is_structured() ? value->is_structured() && toJsonText(*value) == m_firstText
                                         : !value->is_structured() && *value == *m_first);
        return m_alive;
    }
    MaybeJson result() const
    {
        if (!m_alive)
            return std::nullopt;
        if (m_first->is_structured())
            return Json::parse(m_firstText);
        return m_first;
    }

private:
    // Where the field's member lies in the shape's class, from the object's start; -1 when
    // it cannot be compared there.
    std::ptrdiff_t offsetIn(const Shape& shape) const
    {
        const Field* field = shape.fields().find(m_name);
        if (!field || !field->member || field->isRef || field->memberKind != m_kind)
            return -1;
        Obj& obj = const_cast<Shape&>(shape);
        return static_cast<const char*>(field->member(obj)) - reinterpret_cast<const char*>(&obj);
    }
    MaybeJson valueOf(const PanelRecord& record) const
    {
        MaybeJson value = record.field(m_name);
        return value ? value : m_missingAs;
    }

    std::string m_name;
    MaybeJson m_missingAs;
    MaybeJson m_first;
    std::string m_firstText;
    MemberKind m_kind = MemberKind::Other;
    const void* m_firstMember = nullptr;
    const std::type_info* m_type = nullptr;
    std::ptrdiff_t m_offset = -1;
    bool m_alive = false;
};

struct Asked {
    std::string name;
    MaybeJson missingAs;
    bool operator==(const Asked& other) const { return name == other.name && missingAs == other.missingAs; }
};

// What the panel asks of its input, learnt as it asks, and the answers of the open scope.
struct ShownMemo {
    const PanelInput* input = nullptr;
    std::vector<std::pair<Asked, MaybeJson>> answers;
};
std::vector<Asked>& askedFields()
{
    static std::vector<Asked> asked;
    return asked;
}
ShownMemo* openMemo = nullptr;

MaybeJson computeShownValue(const PanelInput& input, std::string_view name, const MaybeJson& missingAs)
{
    SameValue same(input, name, missingAs);
    // Each record against the first, stopping at the first that differs: a selection of
    // thousands mostly differs early, and a list of every distinct value cost its size times theirs.
    for (size_t i = 1; i < input.size() && same.alive(); ++i)
        same.take(input[i]);
    return same.result();
}

} // namespace

struct ShownValuesScope::Memo : ShownMemo { };

ShownValuesScope::ShownValuesScope(const PanelInput& input)
    : m_memo(std::make_unique<Memo>())
    , m_outer(openMemo)
{
    m_memo->input = &input;
    // The fields asked before, all in one pass: each record is read once, not once a field.
    const std::vector<Asked>& asked = askedFields();
    std::vector<SameValue> values;
    values.reserve(asked.size());
    for (const Asked& a : asked)
        values.emplace_back(input, a.name, a.missingAs);
    // The fields still shared; one that differs is not asked again, and the pass ends when
    // none is left.
    std::vector<SameValue*> alive;
    for (SameValue& v : values)
        if (v.alive())
            alive.push_back(&v);
    for (size_t i = 1; i < input.size() && !alive.empty(); ++i) {
        const PanelRecord& record = input[i];
        const Shape* shape = record.shape().get();
        const std::type_info* type = shape ? &typeid(*shape) : nullptr;
        for (size_t k = 0; k < alive.size();) {
            SameValue& v = *alive[k];
            if ((shape && v.sameMember(*shape, *type)) || v.takeValue(record)) {
                ++k;
                continue;
            }
            alive.erase(alive.begin() + std::ptrdiff_t(k));
        }
    }
    for (size_t k = 0; k < asked.size(); ++k)
        m_memo->answers.emplace_back(asked[k], values[k].result());
    openMemo = m_memo.get();
}

ShownValuesScope::~ShownValuesScope()
{
    openMemo = static_cast<ShownMemo*>(m_outer);
}

MaybeJson shownValue(const PanelInput& input, std::string_view name, const MaybeJson& missingAs)
{
    const Asked asked { std::string(name), missingAs };
    // Learnt from an empty input too: a panel shown an empty input ahead of time learns what
    // its rows ask, and reads the first large selection in one pass.
    std::vector<Asked>& known = askedFields();
    if (std::find(known.begin(), known.end(), asked) == known.end())
        known.push_back(asked);
    if (input.empty())
        return std::nullopt;
    if (openMemo && openMemo->input == &input) {
        for (const auto& [a, answer] : openMemo->answers)
            if (a == asked)
                return answer;
    }
    MaybeJson answer = computeShownValue(input, name, missingAs);
    if (openMemo && openMemo->input == &input)
        openMemo->answers.emplace_back(asked, answer);
    return answer;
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
