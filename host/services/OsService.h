#pragma once

// "os": facts about the operating system. The same record is readable without
// a host call through hostOsInfo(), as the application needs it at start.

#include "host/HostBridge.h"

namespace brivo::host {

struct HostOsInfo {
    std::string eol; // "\n" or "\r\n"
    std::string osType; // "linux", "macos", "windows", "ios", "android", ...
    std::string platform; // same names as osType
    std::string family; // "unix" or "windows"
    std::string version; // kernel or product version
    std::string arch; // "x86_64", "aarch64", "x86", "arm", ...
    std::string exeExtension; // "exe" on Windows, else empty
    std::string locale; // BCP 47 tag such as "en-US"

    Json toJson() const;
};

HostOsInfo hostOsInfo();

class OsService : public HostService {
public:
    std::string name() const override { return "os"; }
    void invoke(const std::string& command, const Json& args, Responder respond) override;
};

} // namespace brivo::host
