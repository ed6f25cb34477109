/*
 * Gathers facts about the running system into one HostOsInfo record and answers commands from it.
 * hostOsInfo() fills the record afresh at every call, mixing what the build target fixes (line
 * ending, family, executable suffix) with what Qt reports at run time (version, processor,
 * locale). invoke() builds the whole record first and then picks one field by command name.
 */
#include "host/services/OsService.h"

#include "host/services/ServiceSupport.h"

#include <QLocale>
#include <QSysInfo>

namespace brivo::host {

namespace {
std::string osName()
{
#if defined(Q_OS_MACOS)
    return "macos";
#elif defined(Q_OS_IOS)
    return "ios";
#elif defined(Q_OS_ANDROID)
    return "android";
#elif defined(Q_OS_WIN)
    return "windows";
#elif defined(Q_OS_LINUX)
    return "linux";
#elif defined(Q_OS_FREEBSD)
    return "freebsd";
#elif defined(Q_OS_OPENBSD)
    return "openbsd";
#elif defined(Q_OS_NETBSD)
    return "netbsd";
#else
    return QSysInfo::kernelType().toStdString();
#endif
}

std::string archName()
{
    // Two of Qt's names are translated: "i386" becomes "x86" and "arm64" becomes "aarch64". A name
    // outside the list passes through unchanged.
    const QString arch = QSysInfo::currentCpuArchitecture();
    if (arch == "x86_64")
        return "x86_64";
    if (arch == "i386")
        return "x86";
    if (arch == "arm64")
        return "aarch64";
    if (arch == "arm")
        return "arm";
    return arch.toStdString();
}
} // namespace

Json HostOsInfo::toJson() const
{
    // Carries every field but the locale, which has a command of its own.
    return Json { { "eol", eol }, { "os_type", osType }, { "platform", platform }, { "family", family },
        { "version", version }, { "arch", arch }, { "exe_extension", exeExtension } };
}

HostOsInfo hostOsInfo()
{
    HostOsInfo info;
#ifdef Q_OS_WIN
    info.eol = "\r\n";
    info.family = "windows";
    info.exeExtension = "exe";
    info.version = QSysInfo::kernelVersion().toStdString();
#else
    info.eol = "\n";
    info.family = "unix";
#ifdef Q_OS_MACOS
    info.version = QSysInfo::productVersion().toStdString();
#else
    info.version = QSysInfo::kernelVersion().toStdString();
#endif
#endif
    info.osType = osName();
    info.platform = info.osType;
    info.arch = archName();
    // Qt writes "en_US" where a language tag needs a hyphen, so this yields "en-US".
    info.locale = QLocale::system().name().replace('_', '-').toStdString();
    return info;
}

void OsService::invoke(const std::string& command, const Json&, Responder respond)
{
    answerLater(respond, [&]() -> Json {
        const HostOsInfo info = hostOsInfo();
        if (command == "platform")
            return info.platform;
        if (command == "os_type")
            return info.osType;
        if (command == "family")
            return info.family;
        if (command == "version")
            return info.version;
        if (command == "arch")
            return info.arch;
        if (command == "exe_extension")
            return info.exeExtension;
        // The "C" locale names no language, so it is answered with null, just as an empty name is.
        if (command == "locale")
            return info.locale.empty() || info.locale == "C" ? Json(nullptr) : Json(info.locale);
        // A known command that is refused, with a different text from the one an unknown command
        // gets.
        if (command == "hostname")
            throw CommandError(unavailableCommand(name(), command));
        throw CommandError(unknownCommand(name(), command));
    });
}

} // namespace brivo::host
