#include "host/QuitSignals.h"

#include "host/services/EventHub.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace brivo::host {

#ifdef Q_OS_UNIX
namespace {

// One pair for the process: [0] is written by the handler, [1] read by the GUI thread.
int pipeEnds[2] = { -1, -1 };
QuitSignals* installed = nullptr;
const int watched[] = { SIGTERM, SIGHUP };
struct sigaction previous[2];

extern "C" void onQuitSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a request; nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &number, 1);
    errno = saved;
}

} // namespace
#endif

void requestQuit(EventHub& hub, const std::function<void()>& exitNow)
{
    if (hub.dispatch(QuitSignals::quitRequested, nullptr) == 0 && exitNow)
        exitNow();
}

QuitSignals::QuitSignals(std::function<void(int)> request, QObject* parent)
    : QObject(parent)
    , m_request(std::move(request))
{
#ifdef Q_OS_UNIX
    if (installed)
        return;
    if (pipeEnds[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0) {
            std::perror("brivo: no pipe for quit signals");
            pipeEnds[0] = pipeEnds[1] = -1;
            return;
        }
        // The handler must never block, whatever the GUI thread is doing.
        ::fcntl(pipeEnds[0], F_SETFL, ::fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);
        ::fcntl(pipeEnds[1], F_SETFL, ::fcntl(pipeEnds[1], F_GETFL) | O_NONBLOCK);
    }
    m_notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readPipe(); });
    struct sigaction action { };
    action.sa_handler = &onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i)
        ::sigaction(watched[i], &action, &previous[i]);
    installed = this;
    m_active = true;
#endif
}

QuitSignals::~QuitSignals()
{
#ifdef Q_OS_UNIX
    if (installed != this)
        return;
    for (int i = 0; i < 2; ++i)
        ::sigaction(watched[i], &previous[i], nullptr);
    installed = nullptr;
    // The pipe stays open: a signal already in its handler may still write to it.
#endif
}

void QuitSignals::readPipe()
{
#ifdef Q_OS_UNIX
    unsigned char numbers[16];
    for (;;) {
        const ssize_t got = ::read(pipeEnds[1], numbers, sizeof numbers);
        if (got <= 0)
            break;
        for (ssize_t i = 0; i < got; ++i)
            if (m_request)
                m_request(numbers[i]);
    }
#endif
}

} // namespace brivo::host
