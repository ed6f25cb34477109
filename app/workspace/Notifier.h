#pragma once

// How the file commands tell the user that something failed (or, for a few
// operations on several files, succeeded): one line of text, shown briefly.
// The interface fills this in with its toasts; until then LoggingNotifier
// keeps what was raised and logs it.

#include <QString>
#include <vector>

namespace brivo::workspace {

class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void success(const QString& text) = 0;
    virtual void error(const QString& text) = 0;
};

class LoggingNotifier : public Notifier {
public:
    enum class Kind { Success, Error };
    struct Notification {
        Kind kind;
        QString text;
        bool operator==(const Notification&) const = default;
    };

    void success(const QString& text) override;
    void error(const QString& text) override;

    const std::vector<Notification>& notifications() const { return m_notifications; }
    void clear() { m_notifications.clear(); }

private:
    std::vector<Notification> m_notifications;
};

} // namespace brivo::workspace
