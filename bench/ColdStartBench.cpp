// Cold start of the program on the offscreen platform: from starting the process to its
// first painted window with an empty home folder each time, and to the first painted
// editor frame of a working file of 10,000 shapes that the start reopens. The window
// opens at 1920 x 1080 on a screen of that size, as the user left it.
// BRIVO_PROGRAM names another build of the program to time (a baseline).

#include "BenchRuns.h"
#include "tests/e2e/LargeDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::filesystem::path programPath()
{
    if (const char* other = std::getenv("BRIVO_PROGRAM"))
        return other;
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    return self.parent_path().parent_path() / "host" / "brivo";
}

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

bool writeText(const QString& path, const std::string& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly)
        && file.write(text.data(), qint64(text.size())) == qint64(text.size());
}

// The offscreen platform's screen, and the window's remembered size in the home.
bool prepareWindow(const std::string& home)
{
    const std::string size
        = "\"width\": " + std::to_string(kWidth) + ", \"height\": " + std::to_string(kHeight);
    const QString h = QString::fromStdString(home);
    return writeText(h + "/screen.json",
               "{ \"screens\": [ { \"name\": \"main\", \"x\": 0, \"y\": 0, " + size
                   + ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 } ] }")
        && writeText(h + "/data/app.brivo/.window-state.json",
            "{\"main\": {" + size
                + ", \"x\": 0, \"y\": 0, \"prev_x\": 0, \"prev_y\": 0, \"maximized\": false, "
                  "\"visible\": true, \"decorated\": false, \"fullscreen\": false}}");
}

void useHome(const std::string& h)
{
    setenv("HOME", h.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (h + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (h + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (h + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", h.c_str(), 1);
}

// Runs the program on `home` until it writes `readyLine`; false when it ends first.
bool runUntil(const std::filesystem::path& program, const std::string& home, const char* reportMode,
    const std::string& readyLine)
{
    int out[2];
    if (pipe(out) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        // The program's log is not part of the figure.
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        useHome(home);
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + home + "/screen.json").c_str(), 1);
        setenv("BRIVO_REPORT_READY", reportMode, 1);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string seen;
    char buffer[256];
    bool ready = false;
    while (!ready) {
        // A program that never gets there is given up after a minute.
        pollfd wait { out[0], POLLIN, 0 };
        if (poll(&wait, 1, 60000) != 1)
            break;
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        seen.append(buffer, std::size_t(n));
        ready = seen.find(readyLine) != std::string::npos;
    }
    close(out[0]);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return ready;
}

// Runs the program on an empty home until it reports its first paint.
bool startOnce(const std::filesystem::path& program)
{
    char home[] = "/tmp/brivo-cold-XXXXXX";
    if (!mkdtemp(home) || !prepareWindow(home))
        return false;
    const bool ready = runUntil(program, home, "1", "brivo: ready");
    std::filesystem::remove_all(home);
    return ready;
}

void BM_ColdStartToFirstPaint(benchmark::State& state)
{
    const auto program = programPath();
    for (auto _ : state) {
        if (!startOnce(program)) {
            state.SkipWithError("the program ended before its first paint");
            return;
        }
    }
}
BENCHMARK(BM_ColdStartToFirstPaint)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brivo::bench::iterations(10))
    ->UseRealTime();

// The home keeps its working file from one start to the next; every start reads and
// lays it out again.
void BM_ColdStartToEditorFrame(benchmark::State& state)
{
    const auto program = programPath();
    QTemporaryDir home;
    useHome(home.path().toStdString());
    QCoreApplication::setApplicationName("app.brivo");
    const QString file = home.path() + "/Documents/Brivo/Drafts/Plans.brivo";
    const std::string text = brivo::e2e::largeDocumentText(int(state.range(0)));
    if (!brivo::e2e::makeWorkingFile(file, text) || !prepareWindow(home.path().toStdString())) {
        state.SkipWithError("the working file could not be made");
        return;
    }
    for (auto _ : state) {
        if (!runUntil(program, home.path().toStdString(), "editor", "brivo: editor ready")) {
            state.SkipWithError("the program ended before it showed the working file");
            return;
        }
    }
    state.counters["file_MB"] = double(text.size()) / 1e6;
}
BENCHMARK(BM_ColdStartToEditorFrame)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(brivo::bench::iterations(10))
    ->UseRealTime();

} // namespace
