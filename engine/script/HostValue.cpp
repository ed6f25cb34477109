/*
 * Implements the shape conversions of HostValue and the default behavior of HostObject. Geometry
 * travels as nested arrays of numbers: the from functions build them, and the to functions check
 * the shape on the way back and give nullopt when it does not fit. The HostObject defaults
 * describe an object with no members, so a subclass overrides just the lookups it supports;
 * HostRecordObject does so over a list of fields.
 */
#include "engine/script/HostValue.h"

#include "engine/script/ScriptError.h"

namespace brivo::script {

HostValue HostValue::borrow(HostObject& object)
{
    // Aliasing constructor with no owner: the caller keeps the object alive.
    return HostValue(Object(Object(), &object));
}

HostValue HostValue::fromPoint(const std::array<double, 2>& point)
{
    return HostValue(Array { point[0], point[1] });
}

HostValue HostValue::fromRect(const std::array<std::array<double, 2>, 2>& rect)
{
    return HostValue(Array { fromPoint(rect[0]), fromPoint(rect[1]) });
}

HostValue HostValue::fromPath(std::span<const std::array<double, 2>> path)
{
    Array points;
    points.reserve(path.size());
    for (const auto& point : path)
        points.push_back(fromPoint(point));
    return HostValue(std::move(points));
}

// Null for a value of another type, and also for an Object that holds a null pointer.
HostObject* HostValue::object() const
{
    const Object* object = std::get_if<Object>(&value);
    return object ? object->get() : nullptr;
}

// Returns the first match when a name repeats. The pointer leads into this value's record and must
// not be used once that record changes or is destroyed.
const HostValue* HostValue::field(std::string_view name) const
{
    if (const Record* fields = record()) {
        for (const auto& [key, v] : *fields) {
            if (key == name)
                return &v;
        }
    }
    return nullptr;
}

// Extra elements are ignored, so [3, 4, 9] gives (3, 4).
std::optional<std::array<double, 2>> HostValue::toPoint() const
{
    const Array* xy = array();
    if (!xy || xy->size() < 2 || !(*xy)[0].number() || !(*xy)[1].number())
        return std::nullopt;
    return std::array<double, 2> { *(*xy)[0].number(), *(*xy)[1].number() };
}

// The corners keep the order given; they are not sorted into minimum and maximum.
std::optional<std::array<std::array<double, 2>, 2>> HostValue::toRect() const
{
    const Array* corners = array();
    if (!corners || corners->size() < 2)
        return std::nullopt;
    auto a = (*corners)[0].toPoint();
    auto b = (*corners)[1].toPoint();
    if (!a || !b)
        return std::nullopt;
    return std::array<std::array<double, 2>, 2> { *a, *b };
}

// One bad element rejects the whole path, while an empty array gives an empty path rather than
// nullopt.
std::optional<std::vector<std::array<double, 2>>> HostValue::toPath() const
{
    const Array* points = array();
    if (!points)
        return std::nullopt;
    std::vector<std::array<double, 2>> path;
    path.reserve(points->size());
    for (const auto& element : *points) {
        auto point = element.toPoint();
        if (!point)
            return std::nullopt;
        path.push_back(*point);
    }
    return path;
}

HostObject::~HostObject() = default;

bool HostObject::hasMethod(std::string_view)
{
    return false;
}

HostValue HostObject::callMethod(std::string_view name, std::span<const HostValue>)
{
    throw ScriptError("'" + std::string(name) + "' is not a method");
}

HostValue HostObject::getMember(std::string_view)
{
    return {};
}

bool HostObject::setMember(std::string_view, const HostValue&)
{
    return false;
}

HostValue HostRecordObject::getMember(std::string_view name)
{
    for (const auto& [key, v] : record) {
        if (key == name)
            return v;
    }
    return {};
}

// Changes existing fields only; an unknown name returns false and adds nothing.
bool HostRecordObject::setMember(std::string_view name, const HostValue& value)
{
    for (auto& [key, v] : record) {
        if (key == name) {
            v = value;
            return true;
        }
    }
    return false;
}

} // namespace brivo::script
