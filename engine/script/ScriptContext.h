#pragma once

#include <cstddef>
#include <cstdint>

namespace brivo::script {

class ScriptEnv;
class ScriptAtom;

// Scripts arrive with documents and pasted shapes and run unasked, so every
// evaluation is bounded. Steps are list evaluations, function calls,
// elements built (one step per 16) and text read (kReadStepsPerUnit per
// UTF-16 unit, about what reading costs); depth counts nested evaluation on the
// C++ stack, nested evalScript calls included; the stack bound is a
// backstop for frames of unknown size between nested evaluations.
struct ScriptLimits {
    std::uint64_t maxSteps = 1'000'000;
    int maxDepth = 800;
    std::size_t maxStackBytes = 512 * 1024;
    // Longer script text fails before it is read; shape scripts are far shorter.
    std::size_t maxSourceUnits = 1024 * 1024;
};

constexpr std::uint64_t kReadStepsPerUnit = 4;

// Counters of one outermost evaluation, shared with the evaluations nested
// in it through host methods.
class ScriptBudget {
public:
    explicit ScriptBudget(const ScriptLimits& limits);
    ~ScriptBudget();
    ScriptBudget(const ScriptBudget&) = delete;
    ScriptBudget& operator=(const ScriptBudget&) = delete;

    // The budget of the evaluation running on this thread, or none.
    static ScriptBudget* active();

    // Charges n steps to the running evaluation, if any.
    static void charge(std::uint64_t n)
    {
        if (ScriptBudget* budget = active())
            budget->spend(n);
    }
    // Charges one step per 16 elements about to be built.
    static void chargeElements(std::size_t count) { charge(count / 16); }
    // Fails at once for text over the source limit, else charges its reading.
    static void chargeReading(std::size_t units);

    void spend(std::uint64_t n);
    std::uint64_t steps() const { return steps_; }
    const ScriptLimits& limits() const { return limits_; }

    // A budget that only bounds depth, for work outside any evaluation.
    struct Idle { };
    ScriptBudget(const ScriptLimits& limits, Idle);

private:
    friend class NestingGuard;
    ScriptLimits limits_;
    std::uint64_t steps_ = 0;
    int depth_ = 0;
    std::uintptr_t stackBase_ = 0;
    ScriptBudget* previous_;
    bool idle_ = false;
};

// One level of recursion of the reader, evaluator, printer or converters.
class NestingGuard {
public:
    NestingGuard();
    ~NestingGuard();
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    ScriptBudget* budget_;
};

// Environments and atoms made during one evaluation. Closures make cycles
// (an environment binds a function that holds the environment), so the
// evaluation empties them all when it ends; nothing else outlives it.
class ObjectRegistry {
public:
    ObjectRegistry();
    ~ObjectRegistry();
    ObjectRegistry(const ObjectRegistry&) = delete;
    ObjectRegistry& operator=(const ObjectRegistry&) = delete;

    static void track(ScriptEnv* env);
    static void untrack(ScriptEnv* env);
    static void track(ScriptAtom* atom);
    static void untrack(ScriptAtom* atom);

    // Whether a macro was defined in this evaluation; calls skip the macro
    // lookup until one is.
    static bool macrosDefined();
    static void noteMacro();

private:
    ScriptEnv* envs_ = nullptr;
    ScriptAtom* atoms_ = nullptr;
    bool macros_ = false;
    ObjectRegistry* previous_;
};

} // namespace brivo::script
