/*
 * Keeps two maps of texts, items and cookies, in memory and mirrors them in one JSON file. The
 * constructor loads the file, lookups are answered from the maps alone, and a change updates its
 * map first and then saves both maps together. Whether the last save succeeded is remembered, so
 * that setting an unchanged value can be skipped only when the file is known to be up to date.
 */
#include "app/core/PageStorage.h"

#include "engine/model/JsonWriter.h"
#include "engine/model/log.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <nlohmann/json.hpp>

namespace brivo::app {

namespace {
using Json = nlohmann::ordered_json;

// Members that are not strings are passed over one by one, so a single odd value does not cost the
// others.
void readStrings(const Json& from, std::map<std::string, std::string>& into)
{
    if (!from.is_object())
        return;
    for (const auto& [key, value] : from.items()) {
        if (value.is_string())
            into[key] = value.get<std::string>();
    }
}
} // namespace

PageStorage::PageStorage(QString folder)
    : m_folder(std::move(folder))
{
    load();
}

QString PageStorage::filePath() const
{
    return m_folder + "/" + fileName;
}

void PageStorage::load()
{
    QFile file(filePath());
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        log::warn("Failed to read page storage: " + file.errorString().toStdString());
        return;
    }
    const QByteArray bytes = file.readAll();
    // With exceptions turned off, broken text gives a discarded value, which is not an object; the
    // one check below thus covers both bad syntax and a wrong top-level type.
    Json parsed = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!parsed.is_object()) {
        // Never overwrite what we could not read: keep it beside the new file.
        const QString aside = filePath() + ".damaged";
        // QFile::copy does not overwrite, so an older copy has to go first or the new one would
        // not be made.
        QFile::remove(aside);
        QFile::copy(filePath(), aside);
        log::warn("Page storage could not be read; kept as " + aside.toStdString());
        return;
    }
    // A missing member falls back to an empty object, and one of another type is ignored by
    // readStrings; either way that map stays empty.
    readStrings(parsed.value("items", Json::object()), m_items);
    readStrings(parsed.value("cookies", Json::object()), m_cookies);
}

void PageStorage::save()
{
    Json out = Json::object();
    Json items = Json::object();
    for (const auto& [key, value] : m_items)
        items[key] = value;
    Json cookies = Json::object();
    for (const auto& [key, value] : m_cookies)
        cookies[key] = value;
    out["items"] = std::move(items);
    out["cookies"] = std::move(cookies);
    QDir().mkpath(m_folder);
    // QSaveFile writes to a temporary file and replaces the real one on commit, so a failure part
    // way leaves the previous contents in place.
    QSaveFile file(filePath());
    const std::string text = toJsonText(out);
    m_saved = file.open(QIODevice::WriteOnly)
        && file.write(text.data(), qint64(text.size())) == qint64(text.size()) && file.commit();
    if (!m_saved)
        log::warn("Failed to write page storage: " + file.errorString().toStdString());
}

std::optional<std::string> PageStorage::item(const std::string& name) const
{
    auto it = m_items.find(name);
    if (it == m_items.end())
        return std::nullopt;
    return it->second;
}

// Answers before returning, which lets a store built on this storage have its state by the end of
// its constructor.
void PageStorage::getItem(const std::string& name, std::function<void(std::optional<std::string>)> done)
{
    done(item(name));
}

void PageStorage::setItem(const std::string& name, const std::string& text)
{
    // The stores write their whole state on every change, also of the parts they do not
    // keep: the file is written only when what it holds changes.
    auto it = m_items.find(name);
    if (it != m_items.end() && it->second == text && m_saved)
        return;
    m_items[name] = text;
    save();
}

void PageStorage::removeItem(const std::string& name)
{
    // erase returns 0 for an unknown name, and then the file is left alone.
    if (m_items.erase(name))
        save();
}

std::optional<std::string> PageStorage::cookie(const std::string& name) const
{
    auto it = m_cookies.find(name);
    if (it == m_cookies.end())
        return std::nullopt;
    return it->second;
}

void PageStorage::setCookie(const std::string& name, const std::string& value)
{
    // The same rule as for items: an equal value is written again only if the last save failed.
    auto it = m_cookies.find(name);
    if (it != m_cookies.end() && it->second == value && m_saved)
        return;
    m_cookies[name] = value;
    save();
}

} // namespace brivo::app
