#pragma once

// The page's local storage and its one cookie: named texts kept in one JSON file
// in the application-data folder, read once and rewritten whole on every change of them.

#include "app/core/Storage.h"

#include <QString>
#include <map>
#include <optional>
#include <string>

namespace brivo::app {

class PageStorage : public Storage {
public:
    static constexpr const char* fileName = "page-storage.json";

    // `folder` is the application-data folder; created when the first write needs it.
    explicit PageStorage(QString folder);

    QString filePath() const;

    std::optional<std::string> item(const std::string& name) const;
    void getItem(const std::string& name, std::function<void(std::optional<std::string>)> done) override;
    void setItem(const std::string& name, const std::string& text) override;
    void removeItem(const std::string& name) override;

    // The cookie "sidebar_state" and any other cookie: same file, own namespace.
    std::optional<std::string> cookie(const std::string& name) const;
    void setCookie(const std::string& name, const std::string& value);

private:
    void load();
    void save();

    QString m_folder;
    std::map<std::string, std::string> m_items;
    std::map<std::string, std::string> m_cookies;
    // Whether the file holds the items and cookies: a failed write is made again.
    bool m_saved = true;
};

} // namespace brivo::app
