#pragma once

// The thread an object belongs to. Objects that hand work to other threads
// keep one and check, in debug builds, that their own data is touched on it
// alone; workers get only what the object hands them (docs/threads.md).

#include <cassert>
#include <thread>

namespace brivo {

class OwnerThread {
public:
    // Whether the calling thread is the one that made the object.
    bool isCurrent() const { return std::this_thread::get_id() == owner_; }
    // Checked in debug builds only.
    void check() const { assert(isCurrent() && "touched off the thread it belongs to"); }

private:
    std::thread::id owner_ = std::this_thread::get_id();
};

} // namespace brivo
