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
#include <utility>

namespace brivo::app {

Started::~Started()
{
    // The application object refers to the stores.
    app.reset();
    stores.reset();
}

namespace {

// Runs a step once, when the window first paints after the screen was put in.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* window, std::function<void()> step)
        : QObject(window)
        , m_step(std::move(step))
    {
        window->installEventFilter(this);
        window->update();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_step) {
            watched->removeEventFilter(this);
            std::exchange(m_step, nullptr)();
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_step;
};

// Writes one line when the window has first painted; a start-up benchmark waits for it.
void reportReady()
{
    std::fprintf(stdout, "brivo: ready\n");
    std::fflush(stdout);
}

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
        if (options.checkForUpdates) {
            auto check = [app] {
                checkForUpdates(
                    app->bridge(), app->platform, [app](Done saved) { app->ensureSave(std::move(saved)); });
            };
            // Its first request loads the TLS library on this thread: not before the first frame.
            if (window && window->isVisible())
                new FirstPaint(window, std::move(check));
            else
                check();
        }
        try {
            if (options.renderRoot && window)
                options.renderRoot(*app, *window);
        } catch (...) {
            done(Outcome::reject(std::current_exception()));
            return;
        }
        if (window && qEnvironmentVariableIsSet("BRIVO_REPORT_READY")) {
            new FirstPaint(window, &reportReady);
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
