#include "engine/script/Ref.h"

#include <vector>

namespace brivo::script {

void RefCounted::destroy(const RefCounted* object) noexcept
{
    // Objects freed while another is being freed wait in a queue instead of
    // nesting their destructors on the stack.
    thread_local std::vector<const RefCounted*> pending;
    thread_local bool draining = false;
    if (draining) {
        pending.push_back(object);
        return;
    }
    draining = true;
    delete object;
    while (!pending.empty()) {
        const RefCounted* next = pending.back();
        pending.pop_back();
        delete next;
    }
    draining = false;
}

} // namespace brivo::script
