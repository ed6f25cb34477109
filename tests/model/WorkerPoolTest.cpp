// The pool that runs jobs on threads: every job runs once, no more at a time
// than it allows, dropped jobs never run, and what a job wrote is seen by the
// one who waited for it (checked by the thread checker in its stage).

#include "engine/model/WorkerPool.h"

#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <memory>
#include <pthread.h>
#include <thread>
#include <vector>

namespace brivo {
namespace {

// Holds jobs until it is opened.
class Gate {
public:
    void pass()
    {
        std::unique_lock lock(mutex_);
        ++arrived_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    void waitFor(int arrived)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return arrived_ >= arrived; });
    }
    void open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
    bool open_ = false;
};

TEST(WorkerPoolTest, RunsEveryJobOnceWithinItsThreadsAndHandsBackWhatTheyWrote)
{
    for (unsigned threads : { 1u, 3u }) {
        WorkerPool pool(threads);
        constexpr int jobs = 200;
        // Plain values: only the pool's own hand-over orders them.
        std::vector<int> written(jobs, 0);
        std::atomic<unsigned> running = 0;
        std::atomic<unsigned> most = 0;
        for (int i = 0; i < jobs; ++i)
            pool.start([&, i] {
                const unsigned now = ++running;
                unsigned seen = most.load();
                while (seen < now && !most.compare_exchange_weak(seen, now)) { }
                written[i] += i + 1;
                --running;
            });
        pool.waitForDone();
        for (int i = 0; i < jobs; ++i)
            ASSERT_EQ(written[i], i + 1) << "job " << i << " with " << threads << " threads";
        EXPECT_LE(most.load(), threads);
        // Waited for again with nothing to do, it returns at once.
        pool.waitForDone();
    }
}

TEST(WorkerPoolTest, ClearDropsWhatHasNotStartedAndThePoolWaitsForWhatRuns)
{
    std::vector<int> ran;
    std::mutex ranMutex;
    auto job = [&](int i, Gate* gate) {
        return [&, i, gate] {
            if (gate)
                gate->pass();
            std::lock_guard lock(ranMutex);
            ran.push_back(i);
        };
    };
    {
        Gate gate;
        WorkerPool pool(1);
        pool.start(job(0, &gate));
        gate.waitFor(1);
        pool.start(job(1, nullptr));
        pool.start(job(2, nullptr));
        pool.clear();
        pool.start(job(3, nullptr));
        gate.open();
        pool.waitForDone();
        EXPECT_EQ(ran, (std::vector<int> { 0, 3 }));
    }
    ran.clear();
    Gate gate;
    std::thread opener;
    {
        WorkerPool pool(2);
        pool.start(job(0, &gate));
        gate.waitFor(1);
        opener = std::thread([&] { gate.open(); });
        // A job still running when the pool goes ends before the pool is gone.
    }
    EXPECT_EQ(ran, (std::vector<int> { 0 }));
    opener.join();
}

TEST(WorkerPoolTest, WorkersGetTheStackAskedFor)
{
    constexpr size_t stack = size_t(8) << 20;
    WorkerPool pool(1, stack);
    size_t got = 0;
    pool.start([&] {
        pthread_attr_t attr;
        ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
        pthread_attr_getstacksize(&attr, &got);
        pthread_attr_destroy(&attr);
    });
    pool.waitForDone();
    EXPECT_GE(got, stack);
}


// What tasks of a group wrote, in plain memory, is all there once its wait
// returns, and the tasks ran on the pool's threads, not the caller's.
TEST(WorkerPoolTest, AGroupsWaitSeesAllItsTasksWrote)
{
    WorkerPool pool(3);
    ASSERT_EQ(pool.maxThreads(), 3u);
    for (int frame = 0; frame < 50; ++frame) {
        std::vector<int> written(64, 0);
        std::vector<std::thread::id> ranOn(written.size());
        {
            WorkerPool::Group group(pool);
            for (size_t i = 0; i < written.size(); ++i) {
                group.start([&, i] {
                    written[i] = int(i) + frame;
                    ranOn[i] = std::this_thread::get_id();
                });
            }
            group.wait();
            for (size_t i = 0; i < written.size(); ++i)
                ASSERT_EQ(written[i], int(i) + frame) << "frame " << frame;
            // Waited again with nothing running, it returns at once.
            group.wait();
        }
        const std::set<std::thread::id> threads(ranOn.begin(), ranOn.end());
        EXPECT_FALSE(threads.contains(std::this_thread::get_id()));
    }
}

// A group left without its wait waits at its end, so its tasks are done with
// what they were lent before the caller goes on.
TEST(WorkerPoolTest, AGroupWaitsAtItsEnd)
{
    WorkerPool pool(2);
    std::vector<int> finished(4, 0);
    {
        std::atomic<bool> release { false };
        WorkerPool::Group group(pool);
        for (int& slot : finished) {
            group.start([&] {
                release.wait(false);
                slot = 1;
            });
        }
        release = true;
        release.notify_all();
    }
    for (int slot : finished)
        EXPECT_EQ(slot, 1);
}

// Jobs no one waits for (pixels freed after a frame) let go of what they
// hold by the time the pool ends, run or dropped.
TEST(WorkerPoolTest, JobsNoOneWaitsForLetGoOfWhatTheyHoldWhenThePoolEnds)
{
    for (unsigned threads : { 1u, 4u }) {
        auto owned = std::make_shared<int>(7);
        std::weak_ptr<int> seen = owned;
        {
            WorkerPool pool(threads);
            for (int i = 0; i < 20; ++i)
                pool.start([keep = owned] { (void)*keep; });
            pool.start([last = std::move(owned)]() mutable { last.reset(); });
        }
        EXPECT_TRUE(seen.expired()) << threads << " threads";
    }
}

} // namespace
} // namespace brivo
