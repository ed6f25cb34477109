#pragma once

// The update server's manifest: {version, notes, pub_date, platforms{target: {url, signature}}}.

#include "host/services/UpdateVersion.h"

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace brivo::host {

struct UpdatePlatform {
    std::string url;
    std::string signature;
};

struct UpdateManifest {
    UpdateVersion version;
    std::string versionText; // as the manifest wrote it
    std::optional<std::string> notes;
    std::optional<std::string> pubDate;
    std::map<std::string, UpdatePlatform> platforms;
    nlohmann::ordered_json raw;

    // Throws std::runtime_error with the text the updater reports.
    static UpdateManifest parse(const std::string& body);
    const UpdatePlatform& platform(const std::string& target) const;
};

// Empty when `text` is an RFC 3339 date and time, else the reason it is not.
std::string rfc3339Problem(const std::string& text);

// The manifest key of the running platform, "<os>-<arch>" ("linux-x86_64", "windows-x86_64").
std::string currentUpdateTarget();

} // namespace brivo::host
