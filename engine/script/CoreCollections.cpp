/*
 * Implements the collection, atom and metadata functions that scripts call, each taking its
 * arguments as a span. Collection functions build new values or return an input as it is, while
 * resetBang and swapBang write into an existing atom. Those that copy a collection's elements
 * charge the script budget first, so the cost is counted before the memory is taken. Argument
 * counts are not tested here: the table in CoreFunctions.cpp states the minimum and its wrapper
 * enforces it, so a direct caller must pass enough.
 */
#include "engine/script/CoreArgs.h"
#include "engine/script/ScriptContext.h"

#include <cmath>

namespace brivo::script::core {

ValueRef list(Args a)
{
    ScriptBudget::chargeElements(a.size());
    return makeList(Values(a.begin(), a.end()));
}

ValueRef listP(Args a)
{
    return boolean(isKind(a[0], K::List));
}

ValueRef vector(Args a)
{
    ScriptBudget::chargeElements(a.size());
    return makeVector(Values(a.begin(), a.end()));
}

ValueRef vectorP(Args a)
{
    return boolean(isKind(a[0], K::Vector));
}

ValueRef hashMapFn(Args a)
{
    ScriptBudget::chargeElements(a.size());
    return makeRef<ScriptHashMap>(a);
}

ValueRef mapP(Args a)
{
    return boolean(isKind(a[0], K::HashMap));
}

ValueRef assoc(Args a)
{
    const ScriptHashMap& map = hashMap(a[0]);
    ScriptBudget::chargeElements(map.size() + a.size());
    return map.assoc(a.subspan(1));
}

ValueRef dissoc(Args a)
{
    const ScriptHashMap& map = hashMap(a[0]);
    ScriptBudget::chargeElements(map.size() + a.size());
    return map.dissoc(a.subspan(1));
}

// On nil the answer is nil before the key is looked at, so a key of a wrong kind fails only with a
// real map.
ValueRef get(Args a)
{
    if (a[0]->is(K::Nil))
        return nil();
    const ScriptHashMap& map = hashMap(a[0]);
    return map.get(*key(a[1]));
}

// A nil collection gives nil here, not false.
ValueRef containsP(Args a)
{
    if (a[0]->is(K::Nil))
        return nil();
    const ScriptHashMap& map = hashMap(a[0]);
    return boolean(map.has(*key(a[1])));
}

ValueRef keys(Args a)
{
    const ScriptHashMap& map = hashMap(a[0]);
    ScriptBudget::chargeElements(map.size());
    return makeList(map.keys());
}

ValueRef vals(Args a)
{
    const ScriptHashMap& map = hashMap(a[0]);
    ScriptBudget::chargeElements(map.size());
    return makeList(map.vals());
}

ValueRef sequentialP(Args a)
{
    return boolean(isSequential(*a[0]));
}

ValueRef cons(Args a)
{
    const Values& tail = sequence(a[1]);
    ScriptBudget::chargeElements(tail.size());
    Values out;
    out.reserve(tail.size() + 1);
    out.push_back(a[0]);
    out.insert(out.end(), tail.begin(), tail.end());
    return makeList(std::move(out));
}

ValueRef concat(Args a)
{
    // The first pass checks the kind of each part and adds up the sizes, so the second can read
    // items without a check and the reserved room is exact. No arguments give an empty list.
    std::size_t total = 0;
    for (const auto& part : a)
        total += sequence(part).size();
    ScriptBudget::chargeElements(total);
    Values out;
    out.reserve(total);
    for (const auto& part : a)
        out.insert(out.end(), items(*part).begin(), items(*part).end());
    return makeList(std::move(out));
}

ValueRef vec(Args a)
{
    const Values& elements = sequence(a[0]);
    // A vector comes back as the same value, uncopied and uncharged.
    if (a[0]->is(K::Vector))
        return a[0];
    ScriptBudget::chargeElements(elements.size());
    return makeVector(elements);
}

ValueRef nth(Args a)
{
    const Values& elements = sequence(a[0]);
    const double index = number(a[1]);
    // The negated comparison also refuses NaN, and the floor test refuses fractions such as 1.5.
    // All three tests must pass before the cast to size_t; with 3 elements only 0, 1 and 2 do.
    if (!(index >= 0) || index != std::floor(index) || index >= double(elements.size()))
        throw ScriptError("nth: index out of range");
    return elements[std::size_t(index)];
}

ValueRef first(Args a)
{
    if (a[0]->is(K::Nil))
        return nil();
    const Values& elements = sequence(a[0]);
    return elements.empty() ? nil() : elements.front();
}

ValueRef rest(Args a)
{
    if (a[0]->is(K::Nil))
        return makeList({});
    const Values& elements = sequence(a[0]);
    // Covers both the empty and the one-element case, so begin() + 1 below is never past the end.
    if (elements.size() < 2)
        return makeList({});
    ScriptBudget::chargeElements(elements.size());
    return makeList(Values(elements.begin() + 1, elements.end()));
}

// A value that is not sequential gives false instead of an error.
ValueRef emptyP(Args a)
{
    return boolean(isSequential(*a[0]) && items(*a[0]).empty());
}

ValueRef count(Args a)
{
    if (a[0]->is(K::Nil))
        return makeNumber(0);
    if (!isSequential(*a[0]))
        throw ScriptError("unexpected symbol: " + std::to_string(a[0]->kind()));
    return makeNumber(double(items(*a[0]).size()));
}

// The last argument is spread out after those between it and the function: for f, 1, 2 and the
// list (3 4), f is called with 1, 2, 3, 4. With just two arguments the middle range is empty.
ValueRef apply(Args a)
{
    const ScriptFunction& fn = function(a[0]);
    const Values& last = sequence(a[a.size() - 1]);
    ScriptBudget::chargeElements(a.size() + last.size());
    Values args(a.begin() + 1, a.end() - 1);
    args.insert(args.end(), last.begin(), last.end());
    ScriptBudget::charge(1);
    return fn.call(args);
}

ValueRef map(Args a)
{
    const ScriptFunction& fn = function(a[0]);
    const Values& elements = sequence(a[1]);
    Values out;
    out.reserve(elements.size());
    for (const auto& element : elements) {
        // Charged inside the loop, so the budget is counted before each call and not once for the
        // whole sequence.
        ScriptBudget::charge(1);
        // The span covers the element where it already lies, so no argument vector is built for
        // each call.
        out.push_back(fn.call(Args(&element, 1)));
    }
    return makeList(std::move(out));
}

ValueRef conj(Args a)
{
    const Values& elements = sequence(a[0]);
    ScriptBudget::chargeElements(elements.size() + a.size());
    Values out;
    out.reserve(elements.size() + a.size() - 1);
    if (a[0]->is(K::List)) {
        // New elements go to the front of a list in reverse order: the list (1 2) with 3 and 4
        // becomes (4 3 1 2), while a vector becomes [1 2 3 4]. Stopping at 1 leaves out the
        // collection itself and keeps the unsigned index from wrapping.
        for (std::size_t i = a.size() - 1; i >= 1; --i)
            out.push_back(a[i]);
        out.insert(out.end(), elements.begin(), elements.end());
        return makeList(std::move(out));
    }
    out = elements;
    out.insert(out.end(), a.begin() + 1, a.end());
    return makeVector(std::move(out));
}

// Empty input of an accepted kind becomes nil, so a script can use the result as its test for more
// elements. A list that is not empty is returned as it is.
ValueRef seq(Args a)
{
    const ValueRef& v = a[0];
    if (v->is(K::Nil))
        return nil();
    if (v->is(K::List))
        return items(*v).empty() ? nil() : v;
    if (v->is(K::Vector)) {
        ScriptBudget::chargeElements(items(*v).size());
        return items(*v).empty() ? nil() : makeList(items(*v));
    }
    if (v->is(K::String)) {
        const std::u16string& text = static_cast<const ScriptString&>(*v).v;
        if (text.empty())
            return nil();
        ScriptBudget::charge(text.size()); // one new value per unit
        Values out;
        out.reserve(text.size());
        // Splits by UTF-16 unit, so a character written as a surrogate pair becomes two elements.
        for (char16_t unit : text)
            out.push_back(makeString(std::u16string(1, unit)));
        return makeList(std::move(out));
    }
    throwTypeError(*v, "list or vector or string");
}

ValueRef reverse(Args a)
{
    const Values& elements = sequence(a[0]);
    ScriptBudget::chargeElements(elements.size());
    Values out(elements.rbegin(), elements.rend());
    // Keeps the kind of the input: a list stays a list and a vector a vector.
    return a[0]->is(K::List) ? makeList(std::move(out)) : makeVector(std::move(out));
}

ValueRef meta(Args a)
{
    // An unset meta pointer is turned into the nil value, so scripts never receive a null
    // reference.
    return a[0]->meta ? a[0]->meta : nil();
}

ValueRef withMeta(Args a)
{
    return a[0]->withMeta(a[1]);
}

ValueRef atomFn(Args a)
{
    return makeRef<ScriptAtom>(a[0]);
}

ValueRef atomP(Args a)
{
    return boolean(isKind(a[0], K::Atom));
}

ValueRef deref(Args a)
{
    return atom(a[0]).v;
}

ValueRef resetBang(Args a)
{
    atom(a[0]).v = a[1];
    return a[1];
}

ValueRef swapBang(Args a)
{
    ScriptAtom& target = atom(a[0]);
    const ScriptFunction& fn = function(a[1]);
    Values args;
    args.reserve(a.size() - 1);
    // The atom's current value comes first, then the extra arguments: an atom holding 2, swapped
    // with f and 5, calls f with 2 and 5.
    args.push_back(target.v);
    args.insert(args.end(), a.begin() + 2, a.end());
    ScriptBudget::charge(1);
    // Assigned only once the call has returned, so an error thrown by the function leaves the old
    // value in place. A change the function itself makes to this atom is overwritten.
    target.v = fn.call(args);
    return target.v;
}

} // namespace brivo::script::core
