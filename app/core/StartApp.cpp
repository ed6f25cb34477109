#include "app/core/StartApp.h"

#include "app/core/CoreStores.h"
#include "app/core/UpdateCheck.h"
#include "engine/editor/Editor.h"
#include "engine/model/log.h"
#include "engine/model/shapes/Page.h"
#include "host/HostBridge.h"
#include "host/MainWindow.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QPointer>
#include <cstdio>

namespace brivo::app {

Started::~Started()
{
    // The application object refers to the stores.
    app.reset();
    stores.reset();
}

namespace {

// Writes one line when the window has first painted after the screen was put in;
// a start-up benchmark waits for it.
class ReadyReporter : public QObject {
public:
    explicit ReadyReporter(QWidget* window)
        : QObject(window)
    {
        window->installEventFilter(this);
        window->update();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            std::fprintf(stdout, "brivo: ready\n");
            std::fflush(stdout);
            deleteLater();
        }
        return false;
    }
};

// With BRIVO_REPORT_READY=editor: one line when the canvas has first painted a page that
// holds shapes, the first frame of the reopened working file.
class EditorReadyReporter : public QObject {
public:
    explicit EditorReadyReporter(App& app)
        : QObject(&app)
        , m_app(app)
    {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("canvas") && m_app.editor
            && m_app.editor->getCurrentPage() && !m_app.editor->getCurrentPage()->children.empty()) {
            qApp->removeEventFilter(this);
            std::fprintf(stdout, "brivo: editor ready\n");
            std::fflush(stdout);
            deleteLater();
        }
        return false;
    }

private:
    App& m_app;
};

} // namespace

std::shared_ptr<Started> startApp(host::HostBridge& bridge, QWidget* window, StartOptions options, Done done)
{
    if (!done)
        done = [](Outcome) {};
    auto started = std::make_shared<Started>();
    started->stores = std::make_unique<CoreStores>(bridge, CoreStores::defaultAppDataFolder());
    started->app
        = std::make_unique<App>(App::currentPlatformName(), bridge, *started->stores, options.steps, window);
    App* app = started->app.get();
    std::weak_ptr<Started> weak = started;
    // Settings can only be saved once their folder exists.
    bridge.invoke("plugin:fs|mkdir",
        { { "path", CoreStores::defaultAppDataFolder().toStdString() },
            { "options", { { "recursive", true } } } },
        [](host::HostReply reply) {
            if (!reply.ok)
                log::warn("Failed to create the application-data folder: " + reply.errorText());
        });
    app->setup([weak, app, window, options, done](Outcome setup) {
        auto alive = weak.lock();
        if (!alive)
            return;
        if (!setup.ok()) {
            log::error("Failed to start the application: " + setup.errorText());
            done(setup);
            return;
        }
        if (options.checkForUpdates)
            checkForUpdates(
                app->bridge(), app->platform, [app](Done saved) { app->ensureSave(std::move(saved)); });
        try {
            if (options.renderRoot && window)
                options.renderRoot(*app, *window);
        } catch (...) {
            done(Outcome::reject(std::current_exception()));
            return;
        }
        if (window && qEnvironmentVariableIsSet("BRIVO_REPORT_READY")) {
            new ReadyReporter(window);
            if (qEnvironmentVariable("BRIVO_REPORT_READY") == QLatin1String("editor"))
                new EditorReadyReporter(*app);
        }
        done(Outcome::resolve());
    });
    return started;
}

void routeEngineLogToQt()
{
    // Through Qt's handler the lines also reach the developer tools, not only standard error.
    log::setSink([](log::Level level, const std::string& message) {
        const QString text = QString::fromStdString(message);
        switch (level) {
        case log::Level::Info:
            qInfo().noquote() << text;
            break;
        case log::Level::Warn:
            qWarning().noquote() << text;
            break;
        case log::Level::Error:
            qCritical().noquote() << text;
            break;
        }
    });
}

std::function<void(host::HostBridge&, host::MainWindow&, const host::AppContext&)> applicationContent(
    OptionsFactory makeOptions)
{
    return [makeOptions](host::HostBridge& bridge, host::MainWindow& window, const host::AppContext&) {
        routeEngineLogToQt();
        StartOptions options = makeOptions ? makeOptions(bridge, window) : StartOptions {};
        auto started = startApp(bridge, &window, std::move(options));
        // Kept with the window, which outlives the event loop's work.
        auto* holder = new QObject(&window);
        QObject::connect(holder, &QObject::destroyed, [started]() mutable { started.reset(); });
    };
}

} // namespace brivo::app
