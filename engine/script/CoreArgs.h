/*
 * Checks a script value's kind and then casts it to the matching C++ type, so that the core
 * functions can read its contents directly. The check has to come first, because static_cast
 * verifies nothing at run time. The references returned point into the value passed in and hold
 * only while that value lives.
 */
#pragma once

// Argument checks shared by the core functions: each fails with the type
// message naming the argument's kind.

#include "engine/script/ScriptError.h"
#include "engine/script/ScriptValue.h"

namespace brivo::script::core {

using K = ScriptValueKind;

inline double number(const ValueRef& v)
{
    if (!v->is(K::Number))
        throwTypeError(*v, "number");
    return static_cast<const ScriptNumber&>(*v).v;
}

inline const std::u16string& string(const ValueRef& v)
{
    if (!v->is(K::String))
        throwTypeError(*v, "string");
    return static_cast<const ScriptString&>(*v).v;
}

inline const Values& sequence(const ValueRef& v)
{
    if (!isSequential(*v))
        throwTypeError(*v, "list or vector");
    return items(*v);
}

inline const ScriptHashMap& hashMap(const ValueRef& v)
{
    if (!v->is(K::HashMap))
        throwTypeError(*v, "hash-map");
    return static_cast<const ScriptHashMap&>(*v);
}

inline const ScriptFunction& function(const ValueRef& v)
{
    if (!v->is(K::Function))
        throwTypeError(*v, "function");
    return static_cast<const ScriptFunction&>(*v);
}

// Casts constness away because callers write the atom's v in place; the change is seen through
// every reference to the same atom.
inline ScriptAtom& atom(const ValueRef& v)
{
    if (!v->is(K::Atom))
        throwTypeError(*v, "atom");
    return const_cast<ScriptAtom&>(static_cast<const ScriptAtom&>(*v));
}

// Hands back the caller's own reference, so a checked key can be dereferenced at once for a map
// lookup.
inline const ValueRef& key(const ValueRef& v)
{
    if (!v->is(K::String) && !v->is(K::Keyword))
        throwTypeError(*v, "string or keyword");
    return v;
}

inline ValueRef boolean(bool v)
{
    return makeBoolean(v);
}

inline bool isKind(const ValueRef& v, K kind)
{
    return v->is(kind);
}

// The collection, atom and metadata functions (CoreCollections.cpp).
ValueRef list(Args a);
// A final P marks the functions bound under names ending in "?", and Bang those ending in "!".
// hashMapFn and atomFn differ in name from the checks hashMap and atom above.
ValueRef listP(Args a);
ValueRef vector(Args a);
ValueRef vectorP(Args a);
ValueRef hashMapFn(Args a);
ValueRef mapP(Args a);
ValueRef assoc(Args a);
ValueRef dissoc(Args a);
ValueRef get(Args a);
ValueRef containsP(Args a);
ValueRef keys(Args a);
ValueRef vals(Args a);
ValueRef sequentialP(Args a);
ValueRef cons(Args a);
ValueRef concat(Args a);
ValueRef vec(Args a);
ValueRef nth(Args a);
ValueRef first(Args a);
ValueRef rest(Args a);
ValueRef emptyP(Args a);
ValueRef count(Args a);
ValueRef apply(Args a);
ValueRef map(Args a);
ValueRef conj(Args a);
ValueRef seq(Args a);
ValueRef reverse(Args a);
ValueRef meta(Args a);
ValueRef withMeta(Args a);
ValueRef atomFn(Args a);
ValueRef atomP(Args a);
ValueRef deref(Args a);
ValueRef resetBang(Args a);
ValueRef swapBang(Args a);

} // namespace brivo::script::core
