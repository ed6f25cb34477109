#pragma once

// SIGTERM and SIGHUP (a log-out, a shutdown, a terminal closed under the
// program) are requests to quit, not orders to vanish. The handler only writes
// the signal's number into a pipe, which is all a signal handler may safely
// do; the GUI thread reads it through a socket notifier and asks the
// application to quit as the user would, saving first.

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace brivo::host {

class EventHub;

// Asks the application to quit through its listener of `quitRequested`; with none
// (still starting, or gone) nothing is open to save and `exitNow` runs.
void requestQuit(EventHub& hub, const std::function<void()>& exitNow);

class QuitSignals : public QObject {
    Q_OBJECT
public:
    // The event the application listens to; without a listener the program ends at once.
    static constexpr const char* quitRequested = "app:quit-requested";

    // Takes over SIGTERM and SIGHUP while it lives; `request` runs on this thread once per signal.
    explicit QuitSignals(std::function<void(int signal)> request, QObject* parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // False where the pipe or the handlers could not be set up (the signals then end the program).
    bool isActive() const { return m_active; }

private:
    void readPipe();

    std::function<void(int)> m_request;
    QSocketNotifier* m_notifier = nullptr;
    bool m_active = false;
};

} // namespace brivo::host
