#include "engine/script/ScriptError.h"
#include "engine/script/ScriptEvaluator.h"

#include <benchmark/benchmark.h>
#include <string>

using namespace brivo::script;

namespace {

// A tail-recursive loop of state.range(0) iterations.
void BM_ScriptLoop(benchmark::State& state)
{
    const std::string source
        = "(do (def! loop (fn* [i acc] (if (= i 0) acc (loop (- i 1) (+ acc i))))) (loop "
        + std::to_string(state.range(0)) + " 0))";
    for (auto _ : state)
        benchmark::DoNotOptimize(evalScript({}, source));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScriptLoop)->Arg(10000)->Unit(benchmark::kMillisecond);

// Doubly recursive fib(state.range(0)), non-tail calls.
void BM_ScriptFib(benchmark::State& state)
{
    const std::string source = "(do (def! fib (fn* [n] (if (< n 2) n (+ (fib (- n 1)) (fib (- n 2)))))) (fib "
        + std::to_string(state.range(0)) + "))";
    for (auto _ : state)
        benchmark::DoNotOptimize(evalScript({}, source));
}
BENCHMARK(BM_ScriptFib)->Arg(20)->Unit(benchmark::kMillisecond);

// What every shape update pays per script: a fresh root, reading, a result.
void BM_ScriptSmallRender(benchmark::State& state)
{
    const std::string source = "(let* [w 100 h 50] [[0 0] [w 0] [w h] [0 h]])";
    for (auto _ : state)
        benchmark::DoNotOptimize(evalScript({ { "width", 100 }, { "height", 50 } }, source));
}
BENCHMARK(BM_ScriptSmallRender)->Unit(benchmark::kMicrosecond);

} // namespace

// Reading a script of state.range(0) bytes of distinct symbols (the dearest
// text to read per byte), quoted so that evaluating it costs nothing; with
// limits wide enough that the budget does not stop it.
void BM_ScriptReadSymbols(benchmark::State& state)
{
    std::string source = "(quote [";
    for (int i = 0; source.size() < std::size_t(state.range(0)); ++i)
        source += "s" + std::to_string(i) + " ";
    source += "])";
    ScriptLimits wide;
    wide.maxSteps = 1'000'000'000;
    wide.maxSourceUnits = 1'000'000'000;
    for (auto _ : state)
        benchmark::DoNotOptimize(evalScript({}, source, wide));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScriptReadSymbols)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// An endless loop stopped by the default budget: the time 1,000,000 steps of
// evaluation take, to weigh reading's charge against.
void BM_ScriptStepBudget(benchmark::State& state)
{
    const std::string source = "(do (def! loop (fn* [i] (loop (+ i 1)))) (loop 0))";
    for (auto _ : state) {
        try {
            evalScript({}, source);
        } catch (const ScriptError&) { }
    }
}
BENCHMARK(BM_ScriptStepBudget)->Unit(benchmark::kMillisecond);
