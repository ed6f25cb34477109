#pragma once

// Threads kept for the pool's whole life, running what they are given in
// the order given. The painter keeps its workers between frames because a
// thread loads its fonts once.
//
// Threads: every hand-over goes through the standard library's locks, which
// the race checker sees. What the caller wrote before start() is seen by the
// task; what a task of a Group wrote is seen by the caller once the Group's
// wait() returns. A task must not throw: it ends the program, as on any thread.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace brivo {

class WorkerPool {
public:
    explicit WorkerPool(size_t threads);
    // Runs what is still queued, then ends the threads.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    size_t size() const { return threads_.size(); }
    // A task no one waits for, so it must own all it touches. Run here when
    // the pool has no thread.
    void start(std::function<void()> task);

    // Tasks waited for together. Its end waits as well, so no task outlives
    // the locals it was lent, however the caller leaves.
    class Group {
    public:
        explicit Group(WorkerPool& pool)
            : pool_(pool)
        { }
        ~Group() { wait(); }
        Group(const Group&) = delete;
        Group& operator=(const Group&) = delete;

        void start(std::function<void()> task);
        // Until every task started in the group has returned.
        void wait();

    private:
        WorkerPool& pool_;
        std::mutex mutex_;
        std::condition_variable done_;
        size_t running_ = 0;
    };

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace brivo
