#pragma once

// Threads that run jobs handed to them in turn. Built on the standard
// library's locks alone, so that the thread checker sees every hand-over
// (docs/threads.md); Qt's pool hands jobs over through locks it cannot see.
// Header only: the host's services use it too, below the engine.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace brivo {

class WorkerPool {
public:
    // At most `threads` jobs run at once; threads are made as jobs come and
    // kept until the pool goes. A stack of 0 bytes is the system's default.
    explicit WorkerPool(unsigned threads, size_t stackBytes = 0);
    // Drops the jobs not yet started and waits for those running.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs `job` on a worker; what the caller wrote before is visible to it.
    // A job must not throw.
    void start(std::function<void()> job);
    // Drops the jobs not yet started.
    void clear();
    // Returns once no job waits or runs; what they wrote is then visible.
    void waitForDone();
    unsigned maxThreads() const { return max_; }

    // Jobs waited for together. Its end waits as well, so no job outlives
    // the locals it was lent, however the caller leaves.
    class Group {
    public:
        explicit Group(WorkerPool& pool)
            : pool_(pool)
        { }
        ~Group() { wait(); }
        Group(const Group&) = delete;
        Group& operator=(const Group&) = delete;

        void start(std::function<void()> job);
        // Until every job started in the group has returned; what they
        // wrote is then visible.
        void wait();

    private:
        WorkerPool& pool_;
        std::mutex mutex_;
        std::condition_variable done_;
        size_t running_ = 0;
    };

private:
    static void* main(void* pool);
    void run();

    const unsigned max_;
    const size_t stackBytes_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    std::vector<pthread_t> threads_;
    // Threads waiting for a job, and jobs running.
    unsigned waiting_ = 0;
    unsigned running_ = 0;
    bool stopping_ = false;
};

inline WorkerPool::WorkerPool(unsigned threads, size_t stackBytes)
    : max_(std::max(1u, threads))
    , stackBytes_(stackBytes)
{ }

inline WorkerPool::~WorkerPool()
{
    {
        std::lock_guard lock(mutex_);
        queue_.clear();
        stopping_ = true;
    }
    wake_.notify_all();
    for (pthread_t thread : threads_)
        pthread_join(thread, nullptr);
}

inline void WorkerPool::start(std::function<void()> job)
{
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
        // A waiting thread takes it; otherwise one more, while there is room.
        if (waiting_ < queue_.size() && threads_.size() < max_) {
            pthread_attr_t attr;
            pthread_attr_init(&attr);
            if (stackBytes_)
                pthread_attr_setstacksize(&attr, stackBytes_);
            pthread_t thread;
            const int error = pthread_create(&thread, &attr, &WorkerPool::main, this);
            pthread_attr_destroy(&attr);
            if (error) {
                // With no thread at all the job would never run.
                if (threads_.empty()) {
                    queue_.pop_back();
                    throw std::runtime_error(
                        std::string("Cannot start a worker thread: ") + std::strerror(error));
                }
            } else {
                threads_.push_back(thread);
            }
        }
    }
    wake_.notify_one();
}

inline void WorkerPool::clear()
{
    std::lock_guard lock(mutex_);
    queue_.clear();
    idle_.notify_all();
}

inline void WorkerPool::waitForDone()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

inline void* WorkerPool::main(void* pool)
{
    static_cast<WorkerPool*>(pool)->run();
    return nullptr;
}

inline void WorkerPool::run()
{
    std::unique_lock lock(mutex_);
    while (true) {
        ++waiting_;
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        --waiting_;
        if (queue_.empty())
            return;
        std::function<void()> job = std::move(queue_.front());
        queue_.pop_front();
        ++running_;
        lock.unlock();
        job();
        // What the job holds goes before anyone hears it is done.
        job = nullptr;
        lock.lock();
        --running_;
        if (queue_.empty() && running_ == 0)
            idle_.notify_all();
    }
}

inline void WorkerPool::Group::start(std::function<void()> job)
{
    {
        std::lock_guard lock(mutex_);
        ++running_;
    }
    try {
        pool_.start([this, job = std::move(job)]() mutable {
            job();
            // What it lent goes before the group may, which can be as soon as the count is told.
            job = nullptr;
            std::lock_guard lock(mutex_);
            --running_;
            // Under the lock: the waiter cannot end the group before this returns.
            done_.notify_all();
        });
    } catch (...) {
        std::lock_guard lock(mutex_);
        --running_;
        throw;
    }
}

inline void WorkerPool::Group::wait()
{
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return running_ == 0; });
}

} // namespace brivo
