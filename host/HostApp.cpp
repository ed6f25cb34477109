/*
 * Brings the program up in a fixed order: start-up message handling, the application object, the
 * context on its own thread, then the bridge, window, services and content, and last the event
 * loop. The failures handled on the way become one line on stderr and the ExitFatal code. The
 * event hub is shared between the services and the quit signals.
 */
#include "host/HostApp.h"

#include "host/HostBridge.h"
#include "host/HostCommands.h"
#include "host/LogBuffer.h"
#include "host/MainWindow.h"
#include "host/QuitSignals.h"
#include "host/config/HostConfig.h"
#include "host/config/PageCapability.h"
#include "host/services/EventHub.h"
#include "host/services/Services.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWindow>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>

namespace brivo::host {

namespace {

// Atomic because Qt may call the message handler from whichever thread logs.
std::atomic<bool> startingUp = false;
QtMessageHandler chainedHandler = nullptr;

// A fatal Qt message while the window is being set up (no display, no platform
// plugin) ends the process with the start-up code instead of an abort.
void startupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg && startingUp) {
        std::fprintf(stderr, "Failed to setup app: %s\n", message.toLocal8Bit().constData());
        std::fflush(stderr);
        std::_Exit(ExitFatal);
    }
    if (chainedHandler)
        chainedHandler(type, context, message);
}

int fatal(const std::string& line)
{
    // Line breaks become spaces so the report stays on one line: "a\nb" is printed as "a b".
    std::string text = line;
    for (char& c : text) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    std::cerr << text << std::endl;
    return ExitFatal;
}

void setIdentity(const HostConfig& config, const PackageInfo& package)
{
    // No organisation: the folders are named after the identifier alone.
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setOrganizationDomain(QString());
    QCoreApplication::setApplicationName(QString::fromStdString(config.identifier));
    QCoreApplication::setApplicationVersion(QString::fromStdString(package.version));
    QGuiApplication::setApplicationDisplayName(QString::fromStdString(config.productName));
}

// The result refers into the context, which must outlive it. A missing "main" window throws, and
// run turns that into a fatal exit.
const WindowConfig& mainWindowConfig(const AppContext& context)
{
    for (const WindowConfig& window : context.config.windows) {
        if (window.label == "main")
            return window;
    }
    throw std::runtime_error("the configuration has no window \"main\"");
}

void setWindowIcon(const AppContext& context)
{
    constexpr int side = 32;
    // Only 32 by 32 pixels at 4 bytes each, 4096 bytes, are accepted; with another size the icon
    // is left unset.
    if (context.defaultWindowIcon.size() != std::size_t(side * side * 4))
        return;
    const QImage image(context.defaultWindowIcon.data(), side, side, side * 4, QImage::Format_RGBA8888);
    // The image above only wraps the context's bytes; the copy owns its pixels.
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(image.copy())));
}

struct StartupPhase {
    StartupPhase()
    {
        // Runs before the handler below is installed, so the handler in place after this call is
        // the one messages are passed on to.
        LogBuffer::install();
        startingUp = true;
        chainedHandler = qInstallMessageHandler(&startupMessageHandler);
    }
    // Only the flag is lowered. The handler stays installed and from then on passes fatal messages
    // along the chain too.
    ~StartupPhase() { startingUp = false; }
};

} // namespace

int run(int& argc, char** argv, const RunOptions& options)
{
    // Held in an optional so that it can end before the event loop starts; an early return ends it
    // as well.
    std::optional<StartupPhase> startup(std::in_place);
    // Default names serve until the context is built; they are replaced by the configured ones
    // below.
    setIdentity(HostConfig {}, PackageInfo {});
    QApplication app(argc, argv);

    AppContext context;
    // The call blocks until the thread is done, so context is not touched from two threads at
    // once. An exception in the factory comes back as Failed.
    const auto built = ContextThread::run(
        [&] {
            if (!options.createContext)
                throw std::runtime_error("no context factory");
            context = options.createContext();
        },
        options.contextStackSize);
    switch (built.outcome) {
    case ContextThread::Outcome::NotStarted:
        return fatal("unable to create thread with 8MiB stack: " + built.error);
    case ContextThread::Outcome::Failed:
        return fatal("the generated context failed during its creation: " + built.error);
    case ContextThread::Outcome::Finished:
        break;
    }

    // The first read fixes the installed font list, before the application adds its own fonts.
    systemFontFamilies();

    HostBridge bridge;
    std::unique_ptr<MainWindow> window;
    auto hub = std::make_shared<EventHub>();
    // From here on a log-out, a shutdown or a closed terminal quits as Ctrl+Q does.
    QuitSignals quitSignals([hub](int) { requestQuit(*hub, [] { QCoreApplication::exit(0); }); });
    try {
        setIdentity(context.config, context.package);
        setWindowIcon(context);
        window = std::make_unique<MainWindow>(mainWindowConfig(context));
        ServiceOptions services;
        services.hub = hub;
        registerHostServices(bridge, context, window.get(), std::move(services));
        bridge.setCommandHandler(&handle_host_command);
        // Without a capability the bridge refuses every service command.
        if (auto capability = context.capability) {
            bridge.setPermissionCheck([capability](const std::string& window, const std::string& fullName) {
                return capability->checkCommand(window, fullName);
            });
        }
        if (options.buildContent)
            options.buildContent(bridge, *window, context);
    } catch (const std::exception& e) {
        return fatal(std::string("error while running the application: ") + e.what());
    }

    window->show();
    // Showing the window creates its native handle, so a null one here means that did not happen.
    if (!window->windowHandle())
        return fatal("Failed to setup app: the window \"main\" could not be created");
    // Set-up is over: a fatal Qt message no longer exits with the start-up code.
    startup.reset();

    const int code = app.exec();
    // Locals are destroyed in reverse order, so without this the quit signals and this hub
    // reference would go before the window.
    window.reset();
    return code;
}

} // namespace brivo::host
