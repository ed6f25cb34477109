#pragma once

// "path": text operations on paths with the host's separator, and the known
// folders ("resolve_directory" with a BaseDirectory number and an optional
// `path` joined to it).

#include "host/HostBridge.h"

#include <QString>

namespace brivo::host {

class PathService : public HostService {
public:
    std::string name() const override { return "path"; }
    void invoke(const std::string& command, const Json& args, Responder respond) override;

    static QChar separator();
    // Lexical normalisation: "." and ".." folded, repeated separators collapsed,
    // no trailing separator (except a root).
    static QString normalize(const QString& path);
    static QString join(const QStringList& parts);
    static QString resolve(const QStringList& parts);
    // Throw CommandError like the commands.
    static QString dirname(const QString& path);
    static QString basename(const QString& path, const QString& ext = {});
    static QString extname(const QString& path);
    static bool isAbsolute(const QString& path);
};

} // namespace brivo::host
