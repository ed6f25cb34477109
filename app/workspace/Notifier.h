#pragma once

// How the file commands tell the user that something failed (or, for a few
// operations on several files, succeeded): one line of text, shown briefly,
// with a second line that says why or where things are when there is more to say.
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
    // An empty description is the one-line form.
    virtual void success(const QString& text, const QString& description) = 0;
    virtual void error(const QString& text, const QString& description) = 0;
};

class LoggingNotifier : public Notifier {
public:
    enum class Kind { Success, Error };
    struct Notification {
        Kind kind;
        QString text;
        QString description = {};
        bool operator==(const Notification&) const = default;
    };

    void success(const QString& text) override { success(text, {}); }
    void error(const QString& text) override { error(text, {}); }
    void success(const QString& text, const QString& description) override;
    void error(const QString& text, const QString& description) override;

    const std::vector<Notification>& notifications() const { return m_notifications; }
    void clear() { m_notifications.clear(); }

private:
    std::vector<Notification> m_notifications;
};

} // namespace brivo::workspace
