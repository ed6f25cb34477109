#pragma once

// The numbered folder kinds callers name in "resolve_directory" and in the
// `baseDir` option of the file-system commands.

#include <QString>
#include <optional>

namespace brivo::host {

enum class BaseDirectory {
    Audio = 1,
    Cache = 2,
    Config = 3,
    Data = 4,
    LocalData = 5,
    Document = 6,
    Download = 7,
    Picture = 8,
    Public = 9,
    Video = 10,
    Resource = 11,
    Temp = 12,
    AppConfig = 13,
    AppData = 14,
    AppLocalData = 15,
    AppCache = 16,
    AppLog = 17,
    Desktop = 18,
    Executable = 19,
    Font = 20,
    Home = 21,
    Runtime = 22,
    Template = 23,
};

// The folder of that kind on this machine, absolute and with "/" separators;
// nothing when the platform has no such folder. The application folders use
// QCoreApplication's name, which the host sets to the identifier "app.brivo".
std::optional<QString> baseDirectoryPath(BaseDirectory kind);
std::optional<QString> baseDirectoryPath(int kind);

} // namespace brivo::host
