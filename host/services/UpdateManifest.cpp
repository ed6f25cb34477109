/*
 * Turns the update server's JSON text into a checked UpdateManifest and works out the key under
 * which the running platform is listed. parse stops at the first problem with a
 * std::runtime_error, so a returned manifest has a parsed version and a text address and signature
 * for each platform. The key from currentUpdateTarget has the form that platform() looks up.
 */
#include "host/services/UpdateManifest.h"

#include <QDate>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTime>
#include <stdexcept>

namespace brivo::host {

namespace {

[[noreturn]] void fail(const std::string& text)
{
    throw std::runtime_error(text);
}

// A missing field and a null one get the same message. An empty text is accepted here.
std::string requiredText(const nlohmann::ordered_json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        fail(std::string("the `") + key + "` field was not set on the updater response");
    if (!it->is_string())
        fail(std::string("invalid value for `") + key + "`: expected a text");
    return it->get<std::string>();
}

} // namespace

// The pattern settles the shape and the later steps the ranges: "2024-02-30T12:00:00Z" matches the
// pattern but fails as a date that does not exist.
std::string rfc3339Problem(const std::string& text)
{
    static const QRegularExpression pattern(
        R"(^(\d{4})-(\d{2})-(\d{2})[Tt ](\d{2}):(\d{2}):(\d{2})(\.\d+)?([Zz]|([+-])(\d{2}):(\d{2}))$)");
    const auto match = pattern.match(QString::fromStdString(text));
    if (!match.hasMatch())
        return "expected an RFC 3339 date and time such as 2024-05-01T12:00:00Z, got \"" + text + "\"";
    const auto number = [&](int group) { return match.captured(group).toInt(); };
    if (!QDate::isValid(number(1), number(2), number(3)))
        return "the date " + match.captured(1).toStdString() + "-" + match.captured(2).toStdString() + "-"
            + match.captured(3).toStdString() + " does not exist";
    // A leap second (60) is allowed.
    if (number(4) > 23 || number(5) > 59 || number(6) > 60)
        return "the time of day is out of range";
    // Group 9 is the sign, which is captured only for a numeric offset. "+05:30" gives 5 and 30 in
    // groups 10 and 11; with "Z" the group is empty and the check is skipped.
    if (match.capturedLength(9) && (number(10) > 23 || number(11) > 59))
        return "the time zone offset is out of range";
    return {};
}

std::string currentUpdateTarget()
{
#if defined(Q_OS_WIN)
    const std::string os = "windows";
#elif defined(Q_OS_MACOS)
    const std::string os = "darwin";
#else
    const std::string os = "linux";
#endif
    // Qt's names are mapped to the ones used in manifest keys, so "arm64" on macOS gives
    // "darwin-aarch64". A name without a mapping is kept as Qt reports it.
    const QString cpu = QSysInfo::currentCpuArchitecture();
    std::string arch = cpu.toStdString();
    if (cpu == "x86_64")
        arch = "x86_64";
    else if (cpu == "i386")
        arch = "i686";
    else if (cpu == "arm64")
        arch = "aarch64";
    else if (cpu == "arm")
        arch = "armv7";
    return os + "-" + arch;
}

UpdateManifest UpdateManifest::parse(const std::string& body)
{
    UpdateManifest manifest;
    // With exceptions turned off, malformed text yields a discarded value, so it gets the same
    // message as valid JSON that is not an object.
    manifest.raw = nlohmann::ordered_json::parse(body, nullptr, false);
    if (manifest.raw.is_discarded() || !manifest.raw.is_object())
        fail("the updater response is not a JSON object");
    const auto& raw = manifest.raw;

    manifest.versionText = requiredText(raw, "version");
    const auto version = UpdateVersion::parse(manifest.versionText);
    if (!version)
        fail("invalid value for `version`: \"" + manifest.versionText + "\" is not a semantic version");
    manifest.version = *version;

    // Notes that are not a text are left out without an error, unlike a bad `pub_date`, which
    // rejects the manifest.
    if (const auto it = raw.find("notes"); it != raw.end() && it->is_string())
        manifest.notes = it->get<std::string>();

    if (const auto it = raw.find("pub_date"); it != raw.end() && !it->is_null()) {
        if (!it->is_string())
            fail("invalid value for `pub_date`: expected a text");
        const std::string date = it->get<std::string>();
        if (const std::string problem = rfc3339Problem(date); !problem.empty())
            fail("invalid value for `pub_date`: " + problem);
        manifest.pubDate = date;
    }

    const auto platforms = raw.find("platforms");
    if (platforms == raw.end() || platforms->is_null())
        fail("the `platforms` field was not set on the updater response");
    if (!platforms->is_object())
        fail("invalid value for `platforms`: expected an object");
    // Entries for other platforms are checked too, so one broken entry rejects the whole manifest
    // even if the running platform's entry is fine.
    for (const auto& [target, entry] : platforms->items()) {
        if (!entry.is_object())
            fail("invalid value for the platform `" + target + "`: expected an object");
        manifest.platforms[target] = { requiredText(entry, "url"), requiredText(entry, "signature") };
    }
    return manifest;
}

// The returned reference points into this manifest, so it must not outlive it. An unknown key
// throws.
const UpdatePlatform& UpdateManifest::platform(const std::string& target) const
{
    const auto it = platforms.find(target);
    if (it == platforms.end())
        fail("the platform `" + target + "` was not found on the updater response");
    return it->second;
}

} // namespace brivo::host
