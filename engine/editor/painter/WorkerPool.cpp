#include "engine/editor/painter/WorkerPool.h"

namespace brivo {

WorkerPool::WorkerPool(size_t threads)
{
    threads_.reserve(threads);
    for (size_t i = 0; i < threads; ++i)
        threads_.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void WorkerPool::start(std::function<void()> task)
{
    if (threads_.empty()) {
        task();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void WorkerPool::run()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty())
                return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

void WorkerPool::Group::start(std::function<void()> task)
{
    {
        std::lock_guard lock(mutex_);
        ++running_;
    }
    pool_.start([this, task = std::move(task)]() mutable {
        task();
        // What it lent goes before the group may, which can be as soon as the count is told.
        task = nullptr;
        std::lock_guard lock(mutex_);
        --running_;
        // Under the lock: the waiter cannot end the group before this returns.
        done_.notify_all();
    });
}

void WorkerPool::Group::wait()
{
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return running_ == 0; });
}

} // namespace brivo
