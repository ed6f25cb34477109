/*
 * Keeps the per-thread state of script evaluation: the budget that limits steps, text length and
 * nesting, and the registry that empties environments and atoms when it ends. Budgets and
 * registries each form a stack: constructing one makes it active and remembers the previous one,
 * so they must be destroyed in reverse order on the same thread. NestingGuard falls back to an
 * idle budget when none is active.
 */
#include "engine/script/ScriptContext.h"

#include "engine/script/ScriptEnv.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptValue.h"

#include <cstdlib>
#include <string>

namespace brivo::script {

namespace {

thread_local ScriptBudget* activeBudget = nullptr;
thread_local ObjectRegistry* activeRegistry = nullptr;

// Reader, printer and converters used outside an evaluation still need a
// depth bound; they get one with default limits and no step count.
ScriptBudget& idleBudget()
{
    thread_local ScriptBudget* budget = [] {
        auto* b = new ScriptBudget(ScriptLimits {});
        activeBudget = nullptr; // constructing made it active; the idle one never is
        return b;
    }();
    return *budget;
}

} // namespace

ScriptBudget::ScriptBudget(const ScriptLimits& limits)
    : limits_(limits)
    , previous_(activeBudget)
{
    activeBudget = this;
}

// Leaves activeBudget alone, and idle_ makes the destructor do the same; restoring the null
// previous_ would otherwise switch off whichever budget is active.
ScriptBudget::ScriptBudget(const ScriptLimits& limits, Idle)
    : limits_(limits)
    , previous_(nullptr)
    , idle_(true)
{ }

ScriptBudget::~ScriptBudget()
{
    if (!idle_)
        activeBudget = previous_;
}

ScriptBudget* ScriptBudget::active()
{
    return activeBudget;
}

// Exactly maxSteps steps are allowed: with a limit of 100, the 101st throws. The excess stays in
// steps_, so code that catches the error and carries on fails again at its next spend.
void ScriptBudget::spend(std::uint64_t n)
{
    steps_ += n;
    if (steps_ > limits_.maxSteps)
        throw ScriptLimitError("script step limit of " + std::to_string(limits_.maxSteps) + " exceeded");
}

// The length is checked before any step is spent. Without an active budget the default length
// limit still applies, but no steps are counted.
void ScriptBudget::chargeReading(std::size_t units)
{
    ScriptBudget* budget = active();
    const std::size_t limit = budget ? budget->limits_.maxSourceUnits : ScriptLimits {}.maxSourceUnits;
    if (units > limit)
        throw ScriptLimitError(
            "script text longer than the limit of " + std::to_string(limit) + " characters");
    if (budget)
        budget->spend(std::uint64_t(units) * kReadStepsPerUnit);
}

NestingGuard::NestingGuard()
    : budget_(activeBudget ? activeBudget : &idleBudget())
{
    // The frame's address, not a local's: a sanitized build may keep locals
    // off the machine stack.
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    // The outermost guard sets the base for measuring stack use, anew each time the depth has
    // returned to zero, since a budget can be entered from different frames.
    if (budget_->depth_ == 0)
        budget_->stackBase_ = here;
    const std::uintptr_t base = budget_->stackBase_;
    const std::size_t used = here > base ? here - base : base - here;
    // The throw comes before the increment, and a constructor that throws runs no destructor, so
    // depth_ stays balanced. With maxDepth 3, three guards can be alive and the fourth throws.
    if (budget_->depth_ >= budget_->limits_.maxDepth || used > budget_->limits_.maxStackBytes) {
        throw ScriptLimitError(
            "script nesting limit of " + std::to_string(budget_->limits_.maxDepth) + " exceeded");
    }
    ++budget_->depth_;
}

NestingGuard::~NestingGuard()
{
    --budget_->depth_;
}

ObjectRegistry::ObjectRegistry()
    : previous_(activeRegistry)
{
    activeRegistry = this;
}

ObjectRegistry::~ObjectRegistry()
{
    activeRegistry = previous_;
    // Keep everything alive while emptying, then let go: emptying one
    // environment may free another.
    std::vector<Ref<ScriptEnv>> envs;
    for (ScriptEnv* env = envs_; env; env = env->trackNext)
        envs.emplace_back(env);
    std::vector<Ref<ScriptAtom>> atoms;
    for (ScriptAtom* atom = atoms_; atom; atom = atom->trackNext)
        atoms.emplace_back(atom);
    // With the owner cleared, a later untrack of the environment returns at once instead of
    // reaching into this registry after it is gone.
    for (auto& env : envs) {
        env->trackPrev = env->trackNext = nullptr;
        env->trackOwner = nullptr;
    }
    for (auto& atom : atoms) {
        atom->trackPrev = atom->trackNext = nullptr;
    }
    envs_ = nullptr;
    atoms_ = nullptr;
    // Emptying breaks reference cycles, which counting alone never frees.
    for (auto& env : envs)
        env->clear();
    for (auto& atom : atoms)
        atom->v = nil();
}

// Inserts at the head of the list, so the environment must not be on one yet. With no registry
// active it stays unlisted, and no registry will empty it.
void ObjectRegistry::track(ScriptEnv* env)
{
    ObjectRegistry* registry = activeRegistry;
    if (!registry)
        return;
    env->trackOwner = registry;
    env->trackNext = registry->envs_;
    if (registry->envs_)
        registry->envs_->trackPrev = env;
    registry->envs_ = env;
}

void ObjectRegistry::untrack(ScriptEnv* env)
{
    // The recorded owner is used, not the active registry, because a nested registry may be active
    // by now.
    ObjectRegistry* registry = env->trackOwner;
    if (!registry)
        return;
    if (env->trackPrev)
        env->trackPrev->trackNext = env->trackNext;
    else
        registry->envs_ = env->trackNext;
    if (env->trackNext)
        env->trackNext->trackPrev = env->trackPrev;
    env->trackOwner = nullptr;
}

void ObjectRegistry::track(ScriptAtom* atom)
{
    ObjectRegistry* registry = activeRegistry;
    if (!registry)
        return;
    atom->trackOwner = registry;
    atom->trackNext = registry->atoms_;
    if (registry->atoms_)
        registry->atoms_->trackPrev = atom;
    registry->atoms_ = atom;
}

void ObjectRegistry::untrack(ScriptAtom* atom)
{
    ObjectRegistry* registry = atom->trackOwner;
    if (!registry)
        return;
    if (atom->trackPrev)
        atom->trackPrev->trackNext = atom->trackNext;
    else
        registry->atoms_ = atom->trackNext;
    if (atom->trackNext)
        atom->trackNext->trackPrev = atom->trackPrev;
    atom->trackOwner = nullptr;
}

bool ObjectRegistry::macrosDefined()
{
    return activeRegistry && activeRegistry->macros_;
}

// The flag belongs to the innermost registry: a macro noted in a nested one is not reported once
// the outer registry is active again. With no registry active, nothing is recorded.
void ObjectRegistry::noteMacro()
{
    if (activeRegistry)
        activeRegistry->macros_ = true;
}

} // namespace brivo::script
