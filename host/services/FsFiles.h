#pragma once

// The blocking file operations behind the "fs" service, on paths that the scope
// has already resolved and admitted. Each throws CommandError with a text that
// names the path.

#include "host/HostBridge.h"

#include <QByteArray>
#include <filesystem>

namespace brivo::host::fsfiles {

using Path = std::filesystem::path;

QString display(const Path& path);

bool exists(const Path& path);
void makeDirectory(const Path& path, bool recursive, std::optional<int> mode);
Json readDirectory(const Path& path);
Json status(const Path& path, bool followLinks);
std::uint64_t totalSize(const Path& path);
void rename(const Path& from, const Path& to);
void copyFile(const Path& from, const Path& to);
void remove(const Path& path, bool recursive);
QByteArray readAll(const Path& path);

struct WriteOptions {
    bool append = false;
    bool create = true;
    bool createNew = false;
    std::optional<int> mode;
};
WriteOptions writeOptions(const Json& options);
// Replaces (or creates) the whole file atomically; an append rewrites old + new.
void writeAtomically(const Path& path, const QByteArray& data, const WriteOptions& options);
void truncate(const Path& path, std::uint64_t length);

} // namespace brivo::host::fsfiles
