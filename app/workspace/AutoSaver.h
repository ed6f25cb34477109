#pragma once

// Writes the working file once the user has stopped editing for ten
// seconds. Every edit, undo and redo ticks it; a check every second starts
// the save when more than AUTOSAVE_IDLE_TIME has passed since the last tick.
// Saves never overlap: a check during a save is skipped, and an edit made
// during a save keeps the saver waiting for the next pause.

#include <QObject>
#include <QTimer>
#include <functional>

#ifndef Q_MOC_RUN
#include "app/workspace/Task.h"
#endif

namespace brivo::workspace {

inline constexpr int AUTOSAVE_CHECK_INTERVAL = 1000;
inline constexpr int AUTOSAVE_IDLE_TIME = 10000;

class AutoSaver : public QObject {
    Q_OBJECT
public:
    // Milliseconds since the epoch; the system clock unless a test gives one.
    using Clock = std::function<qint64()>;
    using SaveFunction = std::function<Task<>()>;

    explicit AutoSaver(SaveFunction saveFn, Clock clock = {}, QObject* parent = nullptr);

    void tick();
    Task<> check();
    Task<> save();

    qint64 lastTransactionTime() const { return m_lastTransactionTime; }
    bool isModified() const { return m_modified; }
    bool isSaving() const { return m_saving; }
    // Counts the ticks: what a save compares to know whether edits came during it.
    quint64 generation() const { return m_generation; }
    QTimer& timer() { return m_timer; }
    void setSaveFunction(SaveFunction saveFn) { m_saveFn = std::move(saveFn); }

private:
    qint64 now() const { return m_clock(); }

    SaveFunction m_saveFn;
    Clock m_clock;
    qint64 m_lastTransactionTime = 0;
    bool m_modified = false;
    bool m_saving = false;
    quint64 m_generation = 0;
    QTimer m_timer;
};

} // namespace brivo::workspace
