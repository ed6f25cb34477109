/*
 * Converts script arguments to engine values by position. The required readers turn a missing
 * index into an empty result, so a missing and a wrong argument end in the same fail call. Since
 * fail throws, the dereference after each check is reached only with a value.
 */
#include "engine/model/shapes/ScriptArgs.h"

namespace brivo::scriptArgs {

void fail(std::string_view member, std::size_t index, std::string_view expected)
{
    // Positions count from 1 in the message: index 0 is reported as "argument 1".
    throw Error(std::string(member) + ": argument " + std::to_string(index + 1) + " must be "
        + std::string(expected));
}

bool absent(Args args, std::size_t index)
{
    // The size test comes first, as it guards the two reads after it.
    return index >= args.size() || args[index].isUndefined() || args[index].isNull();
}

double number(std::string_view member, Args args, std::size_t index)
{
    const double* n = index < args.size() ? args[index].number() : nullptr;
    if (!n)
        fail(member, index, "a number");
    return *n;
}

double number(std::string_view member, Args args, std::size_t index, double fallback)
{
    // Only absence gives the fallback: nil yields it, while a string still throws.
    return absent(args, index) ? fallback : number(member, args, index);
}

bool boolean(std::string_view, Args args, std::size_t index, bool fallback)
{
    if (absent(args, index))
        return fallback;
    // Null here means a value of another type, so 0 reads as true.
    const bool* b = args[index].boolean();
    // Any other value counts by the script's truth: only false and nil are false.
    return b ? *b : true;
}

std::string string(std::string_view member, Args args, std::size_t index)
{
    const std::string* s = index < args.size() ? args[index].string() : nullptr;
    if (!s)
        fail(member, index, "a string");
    return *s;
}

Point point(std::string_view member, Args args, std::size_t index)
{
    auto p = index < args.size() ? args[index].toPoint() : std::nullopt;
    if (!p)
        fail(member, index, "a point [x y]");
    return *p;
}

Rect rect(std::string_view member, Args args, std::size_t index)
{
    auto r = index < args.size() ? args[index].toRect() : std::nullopt;
    if (!r)
        fail(member, index, "a rect [[x1 y1] [x2 y2]]");
    return *r;
}

Path path(std::string_view member, Args args, std::size_t index)
{
    auto p = index < args.size() ? args[index].toPath() : std::nullopt;
    if (!p)
        fail(member, index, "a list of points");
    return *p;
}

script::HostValue fromPath(const Path& path)
{
    return script::HostValue::fromPath(path);
}

} // namespace brivo::scriptArgs
