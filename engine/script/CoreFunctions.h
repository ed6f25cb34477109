#pragma once

#include "engine/script/ScriptEnv.h"

#include <string_view>
#include <vector>

namespace brivo::script {

class HostObject;

struct CoreFunction {
    const char* name;
    std::size_t minArgs; // fewer arguments than this fail
    ValueRef (*call)(Args);
};

// The core library in its documented order, and the constants.
const std::vector<CoreFunction>& coreFunctions();
const std::vector<std::pair<const char*, double>>& coreConstants();

// Every core function and constant, made once for the program and shared
// by every root environment.
const SharedBindings& coreBindings();

// The member lookup of "." on an engine object.
ValueRef callHostMember(HostObject& object, std::string_view name, Args args);

} // namespace brivo::script
