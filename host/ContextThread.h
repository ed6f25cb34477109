#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace brivo::host {

// Runs one job on a thread of its own with a chosen stack size and waits for it,
// so deep recursion in the job never depends on the main thread's stack.
class ContextThread {
public:
    static constexpr std::size_t defaultStackSize = 8 * 1024 * 1024;

    enum class Outcome { Finished, Failed, NotStarted };

    struct Result {
        Outcome outcome = Outcome::NotStarted;
        std::string error; // the job's exception text, or the system's reason the thread did not start
    };

    static Result run(const std::function<void()>& job, std::size_t stackSize = defaultStackSize);
};

} // namespace brivo::host
