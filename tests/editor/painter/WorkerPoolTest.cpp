#include "engine/editor/painter/WorkerPool.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace brivo::test {
namespace {

// What tasks of a group wrote, in plain memory, is all there once its wait
// returns, and the tasks ran on the pool's threads, not the caller's.
TEST(WorkerPoolTest, AGroupsWaitSeesAllItsTasksWrote)
{
    WorkerPool pool(3);
    ASSERT_EQ(pool.size(), 3u);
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

// Tasks no one waits for (pixels freed after a frame) still run when the
// pool ends, and a pool without threads runs them at once.
TEST(WorkerPoolTest, TasksNoOneWaitsForRunBeforeThePoolEnds)
{
    for (size_t threads : { size_t(0), size_t(1), size_t(4) }) {
        auto owned = std::make_shared<int>(7);
        std::weak_ptr<int> seen = owned;
        {
            WorkerPool pool(threads);
            for (int i = 0; i < 20; ++i)
                pool.start([keep = owned] { (void)*keep; });
            pool.start([last = std::move(owned)]() mutable { last.reset(); });
            if (threads == 0) {
                EXPECT_TRUE(seen.expired()) << "inline";
            }
        }
        EXPECT_TRUE(seen.expired()) << threads << " threads";
    }
}

} // namespace
} // namespace brivo::test
