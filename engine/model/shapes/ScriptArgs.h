#pragma once

// Reading script arguments into engine values for the shape script
// bindings. A missing or wrong argument fails with a message naming the
// member and the position, which the script sees (and "try*" catches).

#include "engine/model/core.h"
#include "engine/script/HostValue.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace brivo::scriptArgs {

using Args = std::span<const script::HostValue>;

[[noreturn]] void fail(std::string_view member, std::size_t index, std::string_view expected);

// Absent covers both a missing argument and nil.
bool absent(Args args, std::size_t index);

double number(std::string_view member, Args args, std::size_t index);
double number(std::string_view member, Args args, std::size_t index, double fallback);
bool boolean(std::string_view member, Args args, std::size_t index, bool fallback);
std::string string(std::string_view member, Args args, std::size_t index);
Point point(std::string_view member, Args args, std::size_t index);
Rect rect(std::string_view member, Args args, std::size_t index);
Path path(std::string_view member, Args args, std::size_t index);

script::HostValue fromPath(const Path& path);

} // namespace brivo::scriptArgs
