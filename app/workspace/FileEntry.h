#pragma once

// One file or folder of the workspace, or one of the application's
// pseudo-folders. `fullPath` is the identity of an entry everywhere.

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace brivo::workspace {

using Json = nlohmann::ordered_json;

struct FileEntry {
    bool isDirectory = false;
    QString fullPath;
    QString dirname;
    QString basename;
    QString name;
    QString extname;
    qint64 mode = 0;
    qint64 size = 0;
    // Empty when the host reports no time.
    std::optional<QDateTime> atime = epoch();
    std::optional<QDateTime> mtime = epoch();
    std::optional<QDateTime> birthtime = epoch();
    bool readonly = false;
    std::optional<QString> tag;
    std::optional<std::vector<FileEntry>> children;

    static QDateTime epoch() { return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC); }

    // The stored form: the fields in order, dates as ISO text in UTC ("…Z").
    Json toJson() const;
    // Lays the members of `partial` over the defaults; members of the wrong
    // type keep their default. Dates are read from ISO text or milliseconds.
    static FileEntry fromJson(const Json& partial);

    bool operator==(const FileEntry&) const = default;
};

QString isoText(const QDateTime& time);

} // namespace brivo::workspace
