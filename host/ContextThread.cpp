/*
 * Runs a job on a new thread and blocks until it ends, turning exceptions and a failed start into
 * a Result. The job and its result share one record on the caller's stack.
 */
#include "host/ContextThread.h"

#include <QThread>
#include <cstring>
#include <exception>
#include <memory>

#ifdef Q_OS_UNIX
#include <pthread.h>
#endif

namespace brivo::host {

namespace {

struct Job {
    const std::function<void()>* work = nullptr;
    ContextThread::Result result;

    void execute()
    {
        // An exception leaving the thread's entry function would end the process, so both handlers
        // turn it into a result.
        try {
            (*work)();
            result.outcome = ContextThread::Outcome::Finished;
        } catch (const std::exception& e) {
            result = { ContextThread::Outcome::Failed, e.what() };
        } catch (...) {
            result = { ContextThread::Outcome::Failed, "unknown exception" };
        }
    }
};

#ifdef Q_OS_UNIX
void* threadMain(void* arg)
{
#ifdef Q_OS_LINUX
    pthread_setname_np(pthread_self(), "context");
#endif
    static_cast<Job*>(arg)->execute();
    return nullptr;
}
#endif

} // namespace

ContextThread::Result ContextThread::run(const std::function<void()>& job, std::size_t stackSize)
{
    Job state;
    state.work = &job;
#ifdef Q_OS_UNIX
    // pthread directly: QThread::start only warns when the thread cannot be created,
    // and we need the system's reason.
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // A size the system rejects skips the creation, and its code is reported below like a creation
    // failure.
    int code = pthread_attr_setstacksize(&attr, stackSize);
    pthread_t thread;
    if (code == 0)
        code = pthread_create(&thread, &attr, &threadMain, &state);
    pthread_attr_destroy(&attr);
    if (code != 0)
        return { Outcome::NotStarted, std::strerror(code) };
    // The thread writes into state, a local of this function, so returning before the join would
    // leave it a dangling pointer.
    pthread_join(thread, nullptr);
#else
    std::unique_ptr<QThread> thread(QThread::create([&state] { state.execute(); }));
    thread->setObjectName("context");
    thread->setStackSize(static_cast<uint>(stackSize));
    thread->start();
    // A short job may already have finished here, so only a thread neither running nor finished
    // counts as not started.
    if (!thread->isRunning() && !thread->isFinished())
        return { Outcome::NotStarted, "the system refused to create the thread" };
    thread->wait();
#endif
    return state.result;
}

} // namespace brivo::host
