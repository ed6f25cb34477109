/*
 * Converts entries to JSON and back, recursing through children in both directions. Writing puts
 * out the full set of fields, apart from an unset tag or children. Reading is lenient: a missing
 * or mistyped member leaves the default in place and raises no error, so partial objects are
 * accepted.
 */
#include "app/workspace/FileEntry.h"

namespace brivo::workspace {

namespace {

QString text(const Json& value, const QString& fallback)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : fallback;
}

// Keeps two cases apart: null means the time is known to be absent and gives nullopt, while a
// value that can't be read gives the fallback. A number counts milliseconds, so 1500 becomes
// 1970-01-01T00:00:01.500Z.
std::optional<QDateTime> time(const Json& value, const std::optional<QDateTime>& fallback)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_number())
        return QDateTime::fromMSecsSinceEpoch(qint64(value.get<double>()), Qt::UTC);
    if (value.is_string()) {
        QDateTime parsed
            = QDateTime::fromString(QString::fromStdString(value.get<std::string>()), Qt::ISODateWithMs);
        // An offset in the text is converted, so 12:00+02:00 is kept as 10:00 UTC.
        if (parsed.isValid())
            return parsed.toUTC();
    }
    return fallback;
}

Json timeJson(const std::optional<QDateTime>& time)
{
    // An absent or invalid time is written as null, which time() reads back as nullopt.
    return time && time->isValid() ? Json(isoText(*time).toStdString()) : Json(nullptr);
}

} // namespace

QString isoText(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

Json FileEntry::toJson() const
{
    Json json = Json::object();
    json["isDirectory"] = isDirectory;
    json["fullPath"] = fullPath.toStdString();
    json["dirname"] = dirname.toStdString();
    json["basename"] = basename.toStdString();
    json["name"] = name.toStdString();
    json["extname"] = extname.toStdString();
    json["mode"] = mode;
    json["size"] = size;
    json["atime"] = timeJson(atime);
    json["mtime"] = timeJson(mtime);
    json["birthtime"] = timeJson(birthtime);
    json["readonly"] = readonly;
    // Left out when unset, so reading gives an unset tag again. The same goes for children, where
    // an empty list is still written as [] and stays distinct from none.
    if (tag)
        json["tag"] = tag->toStdString();
    if (children) {
        Json list = Json::array();
        for (const FileEntry& child : *children)
            list.push_back(child.toJson());
        json["children"] = std::move(list);
    }
    return json;
}

FileEntry FileEntry::fromJson(const Json& partial)
{
    FileEntry entry;
    if (!partial.is_object())
        return entry;
    auto member = [&](const char* key) -> const Json& {
        // Static because the lambda returns a reference, which must stay valid after the call. A
        // missing member thus looks like null and fails the type checks below.
        static const Json absent;
        auto it = partial.find(key);
        return it == partial.end() ? absent : *it;
    };
    // Needed for the times: member() gives null for a missing key, which time() would take as "no
    // time" and so wipe out the epoch default.
    auto has = [&](const char* key) { return partial.contains(key); };
    if (member("isDirectory").is_boolean())
        entry.isDirectory = member("isDirectory").get<bool>();
    entry.fullPath = text(member("fullPath"), entry.fullPath);
    entry.dirname = text(member("dirname"), entry.dirname);
    entry.basename = text(member("basename"), entry.basename);
    entry.name = text(member("name"), entry.name);
    entry.extname = text(member("extname"), entry.extname);
    if (member("mode").is_number())
        entry.mode = qint64(member("mode").get<double>());
    if (member("size").is_number())
        entry.size = qint64(member("size").get<double>());
    if (has("atime"))
        entry.atime = time(member("atime"), entry.atime);
    if (has("mtime"))
        entry.mtime = time(member("mtime"), entry.mtime);
    if (has("birthtime"))
        entry.birthtime = time(member("birthtime"), entry.birthtime);
    if (member("readonly").is_boolean())
        entry.readonly = member("readonly").get<bool>();
    if (member("tag").is_string())
        entry.tag = text(member("tag"), {});
    if (member("children").is_array()) {
        // Created before the loop so that an empty array gives an empty list, not an unset one. An
        // element that isn't an object still adds an entry, made of defaults: [{"name":"a"}, 5]
        // yields two children.
        entry.children.emplace();
        for (const Json& child : member("children"))
            entry.children->push_back(fromJson(child));
    }
    return entry;
}

} // namespace brivo::workspace
