/*
 * Turns a directory kind into a path for the current platform, or into nullopt where none is
 * defined. Most kinds go through standard to Qt's writable locations; a few are built from the
 * home or program directory. The integer overload checks the range and then hands over to the enum
 * one.
 */
#include "host/services/BaseDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace brivo::host {

namespace {
// Qt reports an unknown location as an empty string, which becomes nullopt here so that callers
// cannot append to it and get a path from the root.
std::optional<QString> standard(QStandardPaths::StandardLocation location)
{
    QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty())
        return std::nullopt;
    return QDir::cleanPath(path);
}

// Drops the last component, so /home/u/.config/App gives /home/u/.config. A trailing slash would
// be dropped instead of the name; cleanPath in standard has already removed it.
std::optional<QString> parentOf(std::optional<QString> path)
{
    if (!path)
        return std::nullopt;
    return QFileInfo(*path).absolutePath();
}
} // namespace

std::optional<QString> baseDirectoryPath(BaseDirectory kind)
{
    using SP = QStandardPaths;
    switch (kind) {
    case BaseDirectory::Audio:
        return standard(SP::MusicLocation);
    case BaseDirectory::Cache:
        return standard(SP::GenericCacheLocation);
    case BaseDirectory::Config:
        // Only the application name is removed. If an organisation name is set, Qt places it
        // before that name and it stays in the result.
        return parentOf(standard(SP::AppConfigLocation));
    case BaseDirectory::Data:
        return parentOf(standard(SP::AppDataLocation));
    case BaseDirectory::LocalData:
        return parentOf(standard(SP::AppLocalDataLocation));
    case BaseDirectory::Document:
        return standard(SP::DocumentsLocation);
    case BaseDirectory::Download:
        return standard(SP::DownloadLocation);
    case BaseDirectory::Picture:
        return standard(SP::PicturesLocation);
    case BaseDirectory::Public:
        return standard(SP::PublicShareLocation);
    case BaseDirectory::Video:
        return standard(SP::MoviesLocation);
    case BaseDirectory::Resource:
        // applicationDirPath needs an existing QCoreApplication.
        return QDir::cleanPath(QCoreApplication::applicationDirPath());
    case BaseDirectory::Temp:
        return standard(SP::TempLocation);
    case BaseDirectory::AppConfig:
        return standard(SP::AppConfigLocation);
    case BaseDirectory::AppData:
        return standard(SP::AppDataLocation);
    case BaseDirectory::AppLocalData:
        return standard(SP::AppLocalDataLocation);
    case BaseDirectory::AppCache:
        return standard(SP::CacheLocation);
    // Qt has no location for logs, so the path is put together by hand on each platform.
    case BaseDirectory::AppLog:
#ifdef Q_OS_MACOS
        return QDir::homePath() + "/Library/Logs/" + QCoreApplication::applicationName();
#else
        if (auto local = standard(SP::AppLocalDataLocation))
            return *local + "/logs";
        return std::nullopt;
#endif
    case BaseDirectory::Desktop:
        return standard(SP::DesktopLocation);
    case BaseDirectory::Executable:
#ifdef Q_OS_LINUX
        return QDir::homePath() + "/.local/bin";
#else
        return std::nullopt;
#endif
    case BaseDirectory::Font:
#if defined(Q_OS_MACOS)
        return QDir::homePath() + "/Library/Fonts";
#elif defined(Q_OS_WIN)
        return std::nullopt;
#else
        if (auto data = standard(SP::GenericDataLocation))
            return *data + "/fonts";
        return std::nullopt;
#endif
    case BaseDirectory::Home:
        return QDir::cleanPath(QDir::homePath());
    case BaseDirectory::Runtime:
#ifdef Q_OS_LINUX
        return standard(SP::RuntimeLocation);
#else
        return std::nullopt;
#endif
    case BaseDirectory::Template:
#ifdef Q_OS_MACOS
        return std::nullopt;
#else
        return standard(SP::TemplatesLocation);
#endif
    }
    // Reached only by a value that no case above handles.
    return std::nullopt;
}

std::optional<QString> baseDirectoryPath(int kind)
{
    // Both bounds are included. The check relies on Audio and Template being the lowest and
    // highest enumerators; one added after Template would be refused until the bound moves.
    if (kind < int(BaseDirectory::Audio) || kind > int(BaseDirectory::Template))
        return std::nullopt;
    // The cast selects the enum overload; passing the plain int would call this function again
    // without end.
    return baseDirectoryPath(BaseDirectory(kind));
}

} // namespace brivo::host
