#pragma once

#include "host/ContextThread.h"

#include <cstddef>
#include <functional>

namespace brivo::host {

class HostBridge;
class MainWindow;
struct AppContext;

// Process exit codes besides the event loop's own.
enum ExitCode : int {
    ExitSuccess = 0,
    ExitFatal = 101, // start-up failed: no context, no application, no window
};

using ContextFactory = std::function<AppContext()>;
// Puts the application's screen into the window; called once, before the window is shown.
using ContentBuilder = std::function<void(HostBridge&, MainWindow&, const AppContext&)>;

struct RunOptions {
    ContextFactory createContext;
    ContentBuilder buildContent;
    std::size_t contextStackSize = ContextThread::defaultStackSize;
};

// Assembles the host and runs the event loop; returns the process's exit code. Every
// start-up failure writes its report to standard error and returns ExitFatal.
int run(int& argc, char** argv, const RunOptions& options);

// The process entry with the real context.
int app_main(int argc, char** argv, ContentBuilder buildContent = {});

} // namespace brivo::host
