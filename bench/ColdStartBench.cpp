// Cold start of the program: from starting the process to its first painted
// window on the offscreen platform, with an empty home folder each time.

#include <benchmark/benchmark.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::filesystem::path programPath()
{
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    return self.parent_path().parent_path() / "host" / "brivo";
}

// Runs the program until it reports its first paint; false when it ends first.
bool startOnce(const std::filesystem::path& program)
{
    char home[] = "/tmp/brivo-cold-XXXXXX";
    if (!mkdtemp(home))
        return false;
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
        const std::string h = home;
        setenv("HOME", h.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (h + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (h + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (h + "/cache").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", h.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("BRIVO_REPORT_READY", "1", 1);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string seen;
    char buffer[256];
    bool ready = false;
    while (!ready) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        seen.append(buffer, std::size_t(n));
        ready = seen.find("brivo: ready") != std::string::npos;
    }
    close(out[0]);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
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
BENCHMARK(BM_ColdStartToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace
