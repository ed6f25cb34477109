#pragma once

#include "host/HostBridge.h"

#include <QStringList>
#include <string>
#include <vector>

namespace brivo::host {

// The host's own commands: "get_system_fonts", "open_devtools" and "greet". Matches
// the whole name case-sensitively, answers before it returns, and returns false
// (without answering) for any other name.
bool handle_host_command(const std::string& name, const Json& args, const Responder& respond);

// Family names as the system lists them: UTF-8, foundry suffixes removed, sorted by
// their bytes, duplicates kept.
std::vector<std::string> sortedFontFamilies(const QStringList& families);

// The installed families, read once per process: the first read fixes the list, so
// fonts the application registers later are not reported as installed.
const std::vector<std::string>& systemFontFamilies();

// The reason of an argument error: the description of a value of the wrong type.
std::string invalidTypeReason(const Json& value, const std::string& expected);

} // namespace brivo::host
