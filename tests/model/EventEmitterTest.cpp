/*
 * Checks the order, removal and lifetime rules of EventEmitter by recording calls in a vector or
 * counter and comparing the record after each emit. Persistent listeners run first, in the order
 * added, then the once listeners, which are dropped after their call. A handle takes back one
 * registration and may outlive the emitter it came from.
 */
#include "engine/model/EventEmitter.h"

#include <gtest/gtest.h>
#include <string>

namespace brivo {
namespace {

TEST(EventEmitter, OnceListenersRunAfterPersistentOnesAndOnlyOnce)
{
    EventEmitter<int> emitter;
    std::vector<std::string> calls;
    emitter.addOnceListener([&](int v) { calls.push_back("once" + std::to_string(v)); });
    emitter.addListener([&](int v) { calls.push_back("a" + std::to_string(v)); });
    emitter.addListener([&](int v) { calls.push_back("b" + std::to_string(v)); });
    emitter.emit(1);
    emitter.emit(2);
    EXPECT_EQ(calls, (std::vector<std::string> { "a1", "b1", "once1", "a2", "b2" }));
}

TEST(EventEmitter, ListenersAddedDuringAnEmission)
{
    EventEmitter<int> emitter;
    std::vector<std::string> calls;
    // The flag limits the additions to the first emission. There "late" is not reached but "once"
    // is, so emit must settle the persistent list before calling it and look at the once list
    // afterwards.
    bool added = false;
    emitter.addListener([&](int) {
        calls.push_back("first");
        if (!added) {
            added = true;
            emitter.addListener([&](int) { calls.push_back("late"); });
            emitter.addOnceListener([&](int) { calls.push_back("once"); });
        }
    });
    emitter.emit(0);
    EXPECT_EQ(calls, (std::vector<std::string> { "first", "once" }));
    calls.clear();
    emitter.emit(0);
    EXPECT_EQ(calls, (std::vector<std::string> { "first", "late" }));
}

TEST(EventEmitter, RemovingAndDisposingTakeOneOccurrence)
{
    EventEmitter<int> emitter;
    int count = 0;
    // One listener object is registered twice, which means two calls per emit. count therefore
    // reaches 2, then 3 after one dispose, and stays at 3 after the second.
    auto fn = EventEmitter<int>::makeListener([&](int) { ++count; });
    auto first = emitter.addListener(fn);
    auto second = emitter.addListener(fn);
    emitter.emit(0);
    EXPECT_EQ(count, 2);

    first.dispose();
    emitter.emit(0);
    EXPECT_EQ(count, 3);

    second.dispose();
    emitter.emit(0);
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(emitter.hasListeners());

    // Added once, disposed twice: harmless.
    auto other = emitter.addListener(fn);
    other.dispose();
    other.dispose();
    // fn is no longer registered at this point, so removing it must change nothing.
    emitter.removeListener(fn);
    EXPECT_FALSE(emitter.hasListeners());
}

TEST(EventEmitter, HasListenersCountsOnceListeners)
{
    EventEmitter<int> emitter;
    EXPECT_FALSE(emitter.hasListeners());
    emitter.addOnceListener([](int) {});
    EXPECT_TRUE(emitter.hasListeners());
    emitter.emit(0);
    EXPECT_FALSE(emitter.hasListeners());
}

TEST(EventEmitter, PipeForwardsUntilDisposedAndOutlivesItsTarget)
{
    EventEmitter<int> source;
    std::vector<int> seen;
    // Declared outside the block so that it outlives target. The second pipe is still active when
    // target is destroyed, so emitting 3 must not reach the dead emitter.
    EventEmitter<int>::Handle handle;
    {
        EventEmitter<int> target;
        target.addListener([&](int v) { seen.push_back(v); });
        handle = source.pipe(target);
        source.emit(1);
        handle.dispose();
        source.emit(2);
        handle = source.pipe(target);
    }
    source.emit(3); // target is gone: nothing happens
    EXPECT_EQ(seen, std::vector<int> { 1 });

    EventEmitter<int>::Handle orphan;
    {
        EventEmitter<int> gone;
        orphan = gone.addListener([](int) {});
    }
    orphan.dispose(); // the emitter is gone: harmless
}

} // namespace
} // namespace brivo
