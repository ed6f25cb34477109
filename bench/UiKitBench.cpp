// What the theme and icons cost when the theme switches and when a toolbar repaints.

#include "app/ui/icons/Icons.h"
#include "app/ui/theme/StyleSheet.h"
#include "app/ui/theme/Theme.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

QApplication& app()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = { name, nullptr };
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

void BM_BuildStyleSheet(benchmark::State& state)
{
    bool dark = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(brivo::ui::buildStyleSheet(dark));
        dark = !dark;
    }
}
BENCHMARK(BM_BuildStyleSheet);

// A full switch: style sheet, palette and re-polish of an otherwise empty application.
void BM_ApplyTheme(benchmark::State& state)
{
    app();
    bool dark = false;
    for (auto _ : state) {
        dark = !dark;
        brivo::ui::Theme::instance().apply(dark);
    }
}
BENCHMARK(BM_ApplyTheme);

void BM_RenderIcon(benchmark::State& state)
{
    app();
    const int size = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(brivo::ui::icons::pixmap("mouse-pointer-2", size, { Qt::black }, 2.0));
}
BENCHMARK(BM_RenderIcon)->Arg(16)->Arg(48);

} // namespace
