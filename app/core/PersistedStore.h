#pragma once

// A small process-wide store whose state (or part of it) survives in a storage as
// the compact envelope {"state":{...},"version":0}.

#include "app/core/Storage.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace brivo::app {

using Json = nlohmann::ordered_json;

class PersistedStore : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::string name;
        Storage* storage = nullptr;
        // The declared fields with their defaults, in field order.
        Json defaults = Json::object();
        // The persisted selection; empty means every declared field.
        std::vector<std::string> persisted;
    };

    // Starts reading the stored state at once; a synchronous storage has it back
    // before the constructor returns.
    explicit PersistedStore(Options options, QObject* parent = nullptr);

    const std::string& name() const { return m_options.name; }
    const Json& state() const { return m_state; }
    // The field's value, or null when it is missing.
    const Json& field(const std::string& key) const;

    // Replaces the named fields, notifies and writes.
    void set(const Json& patch);
    void replaceState(Json state);

    // Reads the stored state again; `done` runs when the read has ended.
    void rehydrate(std::function<void()> done = {});
    // The first read has ended (with or without a stored state).
    bool isRead() const { return m_readDone; }
    void whenRead(std::function<void()> done);
    // Whether the last read ended with a stored state applied.
    bool hasHydrated() const { return m_hydrated; }

    // The text the storage gets for the current state.
    std::string envelopeText() const;

    // Run after every change, with Qt's changed() as well.
    QMetaObject::Connection subscribe(std::function<void()> listener);

Q_SIGNALS:
    void changed();

protected:
    // Notifies and writes, for stores with fields kept outside the JSON state.
    void touch();

private:
    void applyStored(const std::optional<std::string>& text);
    void write();

    Options m_options;
    Json m_state;
    bool m_readDone = false;
    bool m_reading = false;
    bool m_hydrated = false;
    // Fields changed while the first read was still running; they win over the stored ones.
    std::vector<std::string> m_changedEarly;
    bool m_writeWaiting = false;
    std::vector<std::function<void()>> m_readWaiters;
};

} // namespace brivo::app
