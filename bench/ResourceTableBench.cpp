/*
 * Times the embedded resource table in two ways: finding entries with lookup, and fetching bodies
 * with get. The key lists are copied into strings before the timed loops, so walking the table is
 * not measured. Fonts are picked out by their key prefix, so the set follows whatever the table
 * holds.
 */
#include "host/config/ResourceTable.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

using brivo::host::ResourceTable;

namespace {

std::vector<std::string> fontKeys()
{
    std::vector<std::string> keys;
    for (const auto& entry : ResourceTable::embedded().entries())
        if (entry.key.starts_with("/fonts/"))
            keys.emplace_back(entry.key);
    return keys;
}

} // namespace

// One lookup of every key: hash, displacement, one key comparison.
static void BM_LookupEveryKey(benchmark::State& state)
{
    const ResourceTable& table = ResourceTable::embedded();
    std::vector<std::string> keys;
    for (const auto& entry : table.entries())
        keys.emplace_back(entry.key);
    for (auto _ : state)
        for (const std::string& key : keys)
            benchmark::DoNotOptimize(table.lookup(key));
    // One iteration looks up the whole table, so items are passes times keys.
    state.SetItemsProcessed(std::int64_t(state.iterations() * keys.size()));
}
BENCHMARK(BM_LookupEveryKey);

// `get` of all 70 fonts, as the application does once at start-up.
static void BM_GetEveryFont(benchmark::State& state)
{
    const ResourceTable& table = ResourceTable::embedded();
    const std::vector<std::string> keys = fontKeys();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Reset on each pass, so after the loop it holds the size of one pass; the total below
        // multiplies it by the iterations.
        bytes = 0;
        for (const std::string& key : keys) {
            auto body = table.get(key);
            // A key without a body adds nothing to the byte count.
            bytes += body ? body->size() : 0;
            benchmark::DoNotOptimize(body);
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
    state.counters["fonts"] = double(keys.size());
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_GetEveryFont)->Unit(benchmark::kMillisecond);

// Fetches a single font, to set beside the time for the whole set.
static void BM_GetInterBold(benchmark::State& state)
{
    const ResourceTable& table = ResourceTable::embedded();
    for (auto _ : state)
        benchmark::DoNotOptimize(table.get("/fonts/Inter-Bold.ttf"));
}
BENCHMARK(BM_GetInterBold)->Unit(benchmark::kMicrosecond);
