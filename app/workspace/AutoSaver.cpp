/*
 * Turns edits into delayed saves: tick() stamps the edit, the timer polls check(), and check()
 * hands over to save(), which flags itself busy while it waits. A failed save leaves the modified
 * flag set, so a later check tries again.
 */
#include "app/workspace/AutoSaver.h"

#include "engine/model/log.h"

#include <QDateTime>

namespace brivo::workspace {

AutoSaver::AutoSaver(SaveFunction saveFn, Clock clock, QObject* parent)
    : QObject(parent)
    , m_saveFn(std::move(saveFn))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); }))
{
    m_lastTransactionTime = now();
    m_timer.setInterval(AUTOSAVE_CHECK_INTERVAL);
    connect(&m_timer, &QTimer::timeout, this, [this] { (void)check(); });
    m_timer.start();
}

void AutoSaver::tick()
{
    m_lastTransactionTime = now();
    m_modified = true;
    ++m_generation;
}

Task<> AutoSaver::check()
{
    if (m_saving || !m_modified || now() - m_lastTransactionTime <= AUTOSAVE_IDLE_TIME)
        co_return;
    co_await save();
}

Task<> AutoSaver::save()
{
    if (m_saving || !m_saveFn)
        co_return;
    m_saving = true;
    const quint64 generation = m_generation;
    Task<> saving = m_saveFn();
    co_await saving.settled();
    m_saving = false;
    if (saving.failed()) {
        log::error("Auto-save failed: " + saving.errorText());
        co_return;
    }
    // A tick during the save, say generation 5 becoming 6, keeps the flag set, so the newer edit
    // gets a save too.
    if (m_generation == generation)
        m_modified = false;
}

} // namespace brivo::workspace
