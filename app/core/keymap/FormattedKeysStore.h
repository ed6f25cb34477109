#pragma once

// Command id → key label, filled once at set-up and read by the toolbar, the
// properties panel, the menus and the keyboard-shortcuts dialog.

#include <QObject>
#include <map>
#include <optional>
#include <string>

namespace brivo::app {

class FormattedKeysStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::map<std::string, std::string>& formattedKeys() const { return m_keys; }
    std::optional<std::string> label(const std::string& commandId) const;
    void setFormattedKeys(std::map<std::string, std::string> keys);

Q_SIGNALS:
    void changed();

private:
    std::map<std::string, std::string> m_keys;
};

} // namespace brivo::app
