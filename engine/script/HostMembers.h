/*
 * Maps member names to functions so that scripts can read, write and call engine objects by name.
 * An engine class fills one HostMemberTable and passes its HostObject overrides on to it; an empty
 * function in an entry marks an access the member does not support. HostNamespace serves the same
 * interface from its own maps and needs no engine class. Both are filled by chained calls, and a
 * name defined twice in the same way keeps the later definition.
 */
#pragma once

#include "engine/script/HostValue.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace brivo::script {

// A per-class table of the members scripts may reach, so an engine class
// implements HostObject by forwarding to one static table. A subclass table
// starts as a copy of its base's and adds or replaces entries.
template <class T> class HostMemberTable {
public:
    using Getter = std::function<HostValue(T&)>;
    using Setter = std::function<void(T&, const HostValue&)>;
    using Method = std::function<HostValue(T&, std::span<const HostValue>)>;

    HostMemberTable() = default;
    // Copies the base's entries as they are now, so members added to the base table later do not
    // appear here. Each function is wrapped to take a T&, which converts to Base& in the call.
    // Empty functions are left out because a wrapper around one would pass the tests below and
    // then throw std::bad_function_call.
    template <class Base> explicit HostMemberTable(const HostMemberTable<Base>& base)
    {
        for (const auto& [name, member] : base.members()) {
            Member copy;
            if (member.get)
                copy.get = [get = member.get](T& object) { return get(object); };
            if (member.set)
                copy.set = [set = member.set](T& object, const HostValue& v) { set(object, v); };
            if (member.call)
                copy.call = [call = member.call](
                                T& object, std::span<const HostValue> args) { return call(object, args); };
            members_.emplace(name, std::move(copy));
        }
    }

    // Replaces the whole entry, so a method inherited under this name is gone. Without a setter
    // the property is read-only and set() returns false.
    HostMemberTable& property(std::string name, Getter get, Setter set = {})
    {
        members_[std::move(name)] = Member { std::move(get), std::move(set), {} };
        return *this;
    }
    HostMemberTable& method(std::string name, Method call)
    {
        members_[std::move(name)] = Member { {}, {}, std::move(call) };
        return *this;
    }

    bool hasMethod(std::string_view name) const
    {
        const Member* member = find(name);
        return member && member->call;
    }
    HostValue get(T& object, std::string_view name) const
    {
        const Member* member = find(name);
        return member && member->get ? member->get(object) : HostValue();
    }
    bool set(T& object, std::string_view name, const HostValue& value) const
    {
        const Member* member = find(name);
        if (!member || !member->set)
            return false;
        member->set(object, value);
        return true;
    }
    HostValue call(T& object, std::string_view name, std::span<const HostValue> args) const
    {
        const Member* member = find(name);
        // The qualified call skips virtual dispatch and reaches the base version, which throws a
        // ScriptError. A virtual call could come back here through the subclass's override and
        // recurse without end.
        if (!member || !member->call)
            return object.HostObject::callMethod(name, args);
        return member->call(object, args);
    }

    struct Member {
        Getter get;
        Setter set;
        Method call;
    };
    const std::map<std::string, Member, std::less<>>& members() const { return members_; }

private:
    const Member* find(std::string_view name) const
    {
        // std::less<> lets the map compare the string_view directly, with no temporary string.
        auto it = members_.find(name);
        return it == members_.end() ? nullptr : &it->second;
    }
    std::map<std::string, Member, std::less<>> members_;
};

// A named set of functions and constants, such as the geometry namespace.
class HostNamespace : public HostObject {
public:
    HostNamespace& define(std::string name, HostValue::Callable function)
    {
        functions_[std::move(name)] = std::move(function);
        return *this;
    }
    HostNamespace& constant(std::string name, HostValue value)
    {
        constants_[std::move(name)] = std::move(value);
        return *this;
    }

    bool hasMethod(std::string_view name) override { return functions_.find(name) != functions_.end(); }
    HostValue callMethod(std::string_view name, std::span<const HostValue> args) override
    {
        auto it = functions_.find(name);
        if (it == functions_.end())
            return HostObject::callMethod(name, args);
        return it->second(args);
    }
    // Looks at constants alone, so a function's name gives no value. The inherited setMember
    // returns false, so scripts cannot assign to a constant through it.
    HostValue getMember(std::string_view name) override
    {
        auto it = constants_.find(name);
        return it == constants_.end() ? HostValue() : it->second;
    }

private:
    std::map<std::string, HostValue::Callable, std::less<>> functions_;
    std::map<std::string, HostValue, std::less<>> constants_;
};

} // namespace brivo::script
