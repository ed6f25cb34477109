/*
 * Holds a JSON object of fields, announces its changes and keeps a copy of it in a storage. It
 * begins with the defaults, lays the stored fields over them when the read is answered, and from
 * then on writes the whole envelope after each change. The answer may come during the constructor
 * or much later, so changes made in between are noted by field name and their write is put off.
 * Once the first read has ended, the noted fields keep their new values and the delayed write goes
 * out.
 */
#include "app/core/PersistedStore.h"

#include "engine/model/JsonWriter.h"
#include "engine/model/log.h"

#include <algorithm>

namespace brivo::app {

PersistedStore::PersistedStore(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_state(m_options.defaults)
{
    rehydrate();
}

// The shared null lets a missing field be returned by reference. A reference into the state is
// good only until the next change, since adding a field can move the others.
const Json& PersistedStore::field(const std::string& key) const
{
    static const Json null;
    auto it = m_state.find(key);
    return it == m_state.end() ? null : *it;
}

void PersistedStore::set(const Json& patch)
{
    if (!patch.is_object())
        return;
    for (const auto& [key, value] : patch.items()) {
        m_state[key] = value;
        // The name is noted once, and only before the first read ends; afterwards there is no late
        // answer that could overwrite the change.
        if (!m_readDone
            && std::find(m_changedEarly.begin(), m_changedEarly.end(), key) == m_changedEarly.end())
            m_changedEarly.push_back(key);
    }
    touch();
}

void PersistedStore::replaceState(Json state)
{
    if (!state.is_object())
        return;
    m_state = std::move(state);
    if (!m_readDone) {
        for (const auto& [key, value] : m_state.items()) {
            (void)value;
            m_changedEarly.push_back(key);
        }
    }
    touch();
}

void PersistedStore::touch()
{
    // Listeners run before the write, so what they change is already part of the text written
    // here.
    Q_EMIT changed();
    write();
}

void PersistedStore::rehydrate(std::function<void()> done)
{
    if (done)
        m_readWaiters.push_back(std::move(done));
    // A call during a running read starts no second one; its `done` waits for the answer already
    // expected.
    if (m_reading)
        return;
    if (!m_options.storage) {
        applyStored(std::nullopt);
        return;
    }
    // Must be set before getItem, because a synchronous storage runs applyStored inside that call,
    // and applyStored clears it again.
    m_reading = true;
    // The answer may arrive after the store is destroyed; the QPointer is null by then and the
    // answer is dropped.
    QPointer<PersistedStore> self(this);
    m_options.storage->getItem(m_options.name, [self](std::optional<std::string> text) {
        if (self)
            self->applyStored(text);
    });
}

void PersistedStore::applyStored(const std::optional<std::string>& text)
{
    m_reading = false;
    m_hydrated = false;
    Json stored;
    // Text this version cannot use is kept beside the store's own, so that the
    // next write loses nothing.
    auto keepAside = [this, &text] {
        if (m_options.storage)
            m_options.storage->setItem(m_options.name + ".damaged", *text);
    };
    if (text) {
        Json parsed = Json::parse(*text, nullptr, false);
        if (parsed.is_discarded()) {
            keepAside();
            log::warn("Stored state of " + m_options.name + " could not be read; kept as " + m_options.name
                + ".damaged");
        } else {
            auto version = parsed.is_object() ? parsed.find("version") : parsed.end();
            // Only a numeric version other than 0 is turned away. An envelope with no version, or
            // one that is not a number, is still used.
            if (parsed.is_object() && version != parsed.end() && version->is_number() && *version != 0) {
                keepAside();
                log::error("Stored state of " + m_options.name + " has version " + toJsonText(*version)
                    + ", expected 0; not used and kept as " + m_options.name + ".damaged");
            } else if (parsed.is_object()) {
                auto found = parsed.find("state");
                if (found != parsed.end() && found->is_object())
                    stored = *found;
            }
        }
    }
    const bool firstRead = !m_readDone;
    if (stored.is_object()) {
        m_hydrated = true;
        for (const auto& [key, value] : stored.items()) {
            // If darkMode is set to true before the answer and the stored text has darkMode false
            // and showGrid true, darkMode is skipped and showGrid taken, so both end up true. A
            // later rehydrate lets the stored values win.
            if (firstRead
                && std::find(m_changedEarly.begin(), m_changedEarly.end(), key) != m_changedEarly.end())
                continue;
            m_state[key] = value;
        }
    }
    // Set before changed() is emitted, so that a listener calling set() writes directly instead of
    // being put off.
    m_readDone = true;
    m_changedEarly.clear();
    Q_EMIT changed();
    if (firstRead && m_writeWaiting) {
        m_writeWaiting = false;
        write();
    }
    auto waiters = std::move(m_readWaiters);
    m_readWaiters.clear();
    for (auto& waiter : waiters)
        waiter();
}

// A later rehydrate does not reset m_readDone, so while one is running `done` is still called at
// once.
void PersistedStore::whenRead(std::function<void()> done)
{
    if (m_readDone) {
        done();
        return;
    }
    m_readWaiters.push_back(std::move(done));
}

std::string PersistedStore::envelopeText() const
{
    Json persisted = Json::object();
    const Json& declared = m_options.defaults;
    auto isPersisted = [this](const std::string& key) {
        return m_options.persisted.empty()
            || std::find(m_options.persisted.begin(), m_options.persisted.end(), key)
            != m_options.persisted.end();
    };
    for (const auto& [key, value] : declared.items()) {
        (void)value;
        if (isPersisted(key) && m_state.contains(key))
            persisted[key] = m_state[key];
    }
    // Fields outside the defaults are written whatever the selection says. With defaults a and b,
    // selection a, and state a=1, b=2, c=3, the stored state holds a and c.
    for (const auto& [key, value] : m_state.items()) {
        if (!declared.contains(key))
            persisted[key] = value;
    }
    Json envelope = Json::object();
    envelope["state"] = std::move(persisted);
    envelope["version"] = 0;
    return toJsonText(envelope);
}

void PersistedStore::write()
{
    if (!m_options.storage)
        return;
    // Writing before the stored text is back would replace it with defaults.
    if (!m_readDone) {
        m_writeWaiting = true;
        return;
    }
    m_options.storage->setItem(m_options.name, envelopeText());
}

// The store itself is the context object, so the connection lasts as long as the store; a listener
// whose captures die sooner must be disconnected through the returned handle.
QMetaObject::Connection PersistedStore::subscribe(std::function<void()> listener)
{
    return connect(this, &PersistedStore::changed, this, std::move(listener));
}

} // namespace brivo::app
