#pragma once

namespace brivo {

// While alive, pooled blocks taken on this thread come from a pool of its own, whose
// memory goes back to the system at the end when every block was returned (it stays
// mapped otherwise). For documents that live and die on a worker thread: the shared
// pool would keep their peak for good.
class ObjectPoolThreadScope {
public:
    ObjectPoolThreadScope();
    ~ObjectPoolThreadScope();
    ObjectPoolThreadScope(const ObjectPoolThreadScope&) = delete;
    ObjectPoolThreadScope& operator=(const ObjectPoolThreadScope&) = delete;

private:
    // Set in the outermost scope of the thread, which owns the pool.
    void* m_pool = nullptr;
};

} // namespace brivo
