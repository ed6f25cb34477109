/*
 * Joins the workspace, the stores and the widgets into one running screen. screenStartOptionsWith
 * creates the long-lived parts at once and returns start options holding the workspace steps and a
 * renderRoot callback; the widgets are built only when that callback runs. The steps and the
 * widget hooks share the same session and workspace. User actions reach the explorer through the
 * hooks, and the explorer's change signal then moves the root to the matching view. Once the
 * editor pane mounts, its editor is handed to the app.
 */
#include "app/ui/screen/Screen.h"

#include "app/core/CoreStores.h"
#include "app/ui/dialogs/AppDialogs.h"
#include "app/ui/editor/EditorPane.h"
#include "app/ui/editor/StylesStore.h"
#include "app/ui/files/AppSidebar.h"
#include "app/ui/files/FileGrid.h"
#include "app/ui/kit/Sidebar.h"
#include "app/ui/kit/SidebarProvider.h"
#include "app/ui/notifications/AppToaster.h"
#include "app/ui/notifications/ToastNotifier.h"
#include "app/ui/screen/AppRoot.h"
#include "app/workspace/AppSession.h"
#include "app/workspace/Workspace.h"
#include "app/workspace/WorkspaceSteps.h"
#include "engine/editor/Editor.h"
#include "host/HostBridge.h"
#include "host/MainWindow.h"

#include <QDebug>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <memory>
#include <utility>

namespace brivo::ui {

namespace {

// What the screen keeps for the life of the window.
struct ScreenParts : QObject {
    // The member order matters: members are initialised in the order they are declared, and
    // workspace is constructed from session and notifier, so it has to come after both.
    ScreenParts(host::HostBridge& bridge, QObject* owner, workspace::AutoSaver::Clock clock)
        : QObject(owner)
        , session(bridge)
        , workspace(bridge, session, notifier, pageStorage(), std::move(clock))
    { }

    // Looks the stores up on every call instead of holding on to them, as the workspace is built
    // before renderRoot is given any stores. While none exist, a read finds nothing and a write is
    // dropped.
    static workspace::KeyValueStorage pageStorage()
    {
        return workspace::KeyValueStorage {
            [](const std::string& key) -> std::optional<std::string> {
                if (!app::CoreStores::exists())
                    return std::nullopt;
                return app::CoreStores::current().pageStorage.item(key);
            },
            [](const std::string& key, const std::string& text) {
                if (app::CoreStores::exists())
                    app::CoreStores::current().pageStorage.setItem(key, text);
            },
        };
    }

    workspace::AppSession session;
    ToastNotifier notifier;
    workspace::Workspace workspace;
};

std::optional<HeaderFolder> headerFolder(const std::optional<workspace::FileEntry>& entry)
{
    if (!entry)
        return std::nullopt;
    return HeaderFolder { entry->fullPath, entry->tag.value_or(QString()) };
}

} // namespace

// Failures can arrive in two ways, as a failed outcome or as an exception, and both end in the
// log. Nothing thrown by appReady travels on to the caller.
void handOverEditor(const std::function<void(app::Done done)>& appReady)
{
    // Shared because the callback may outlive this call. It keeps the log to one message: if a
    // failed outcome is followed by a throw, only the first is written.
    auto reported = std::make_shared<bool>(false);
    auto report = [reported](const std::string& error) {
        if (std::exchange(*reported, true))
            return;
        qCritical().noquote() << "Failed to initialize the app:" << QString::fromStdString(error);
    };
    try {
        appReady([report](app::Outcome outcome) {
            if (!outcome.ok())
                report(outcome.errorText());
        });
    } catch (const std::exception& error) {
        report(error.what());
    } catch (...) {
        report("unknown error");
    }
}

app::StartOptions screenStartOptions(host::HostBridge& bridge, QWidget& window)
{
    return screenStartOptionsWith(bridge, window, ScreenOptions {});
}

app::StartOptions screenStartOptionsWith(host::HostBridge& bridge, QWidget& window, ScreenOptions screen)
{
    // The window owns the parts as their QObject parent, so the callbacks below can keep a plain
    // pointer to them.
    auto* parts = new ScreenParts(bridge, &window, std::move(screen.autoSaveClock));
    app::StartOptions options;
    options.steps = workspace::workspaceSteps(parts->workspace, parts->session);
    options.renderRoot = [&bridge, parts](app::App& application, QWidget& windowWidget) {
        app::CoreStores& stores = application.stores();
        workspace::Workspace& ws = parts->workspace;
        auto* styles = new StylesStore(&stores.pageStorage, &windowWidget);
        app::App* appPtr = &application;

        EditorPane::Hooks paneHooks;
        paneHooks.updateMenu = [appPtr] { appPtr->updateMenu(); };
        paneHooks.notifyError = [parts](const QString& text) { parts->notifier.error(text); };
        // Each tick first notes the edit in the session, then runs the auto-saver.
        paneHooks.tickAutoSaver = [parts] {
            parts->session.noteEdit();
            parts->workspace.autoSaver.tick();
        };
        FilesContext files;
        files.confirm = [&bridge](
                            const QString& message, const QString& title, std::function<void(bool)> done) {
            // Only a successful reply holding true counts as a yes; a failed call answers no.
            bridge.invoke("plugin:dialog|confirm",
                host::Json { { "message", message.toStdString() }, { "title", title.toStdString() } },
                [done = std::move(done)](host::HostReply reply) { done(reply.ok && reply.value == true); });
        };
        files.explorer = &ws.explorer;
        files.api = &ws.api;
        files.favorites = &ws.favorites;
        files.commands = &application.commands;
        files.settings = &stores.settings;
        files.notifier = &parts->notifier;
        files.workspaceDir = [appPtr] { return QString::fromStdString(appPtr->getWorkspaceDir()); };
        files.draftsDir = [appPtr] { return QString::fromStdString(appPtr->getDraftsDir()); };

        AppRoot::Parts rootParts;
        rootParts.titleBar = TitleBarContext { &application.commands, &stores.settings, &stores.appState,
            hostWindowCommand(bridge) };
        rootParts.editorStore = &stores.editor;
        rootParts.menus = &stores.menus;
        rootParts.editorHooks.back = [parts, appPtr] {
            const auto file = parts->session.workingFile();
            if (!file)
                return;
            auto& explorer = parts->workspace.explorer;
            // The file's folder is already the current one, so switching the view is enough and no
            // lookup is needed.
            if (explorer.currentFolder() && explorer.currentFolder()->fullPath == file->dirname) {
                explorer.setView(workspace::ExplorerStore::View::Folder);
                return;
            }
            auto entry = parts->workspace.api.getFileEntry(file->dirname);
            // The callback captures entry itself so that it can read the result. A failed lookup
            // leaves both the folder and the view as they were.
            entry.onDone([entry, parts] {
                if (entry.failed())
                    return;
                parts->workspace.explorer.setCurrentFolder(entry.result());
                parts->workspace.explorer.setView(workspace::ExplorerStore::View::Folder);
            });
            (void)appPtr;
        };
        rootParts.folderHooks.breadcrumb = [parts, appPtr](const QString& fullPath) {
            const QString rel = parts->workspace.api.getRelPath(
                QString::fromStdString(appPtr->getWorkspaceDir()), fullPath);
            // Accepts both kinds of slash and drops empty pieces: "plans/old\a/" becomes "plans",
            // "old", "a".
            return rel.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts);
        };
        rootParts.folderHooks.search = [parts, appPtr](const QString& text, std::function<void()> done) {
            auto found
                = parts->workspace.api.searchFiles(QString::fromStdString(appPtr->getWorkspaceDir()), text);
            found.onDone([found, parts, done] {
                // A failed search keeps the previous list.
                if (!found.failed())
                    parts->workspace.explorer.setFiles(found.result());
                // Runs after a failure too, so the caller learns that the search has ended.
                done();
            });
        };
        rootParts.folderHooks.confirm = files.confirm;
        rootParts.buildSidebar = [appPtr, files](kit::Sidebar& sidebar) {
            sidebar.innerLayout()->addWidget(
                new AppSidebar(*appPtr, files, sidebar.innerLayout()->parentWidget()));
        };
        rootParts.editorPane = [&stores, styles, appPtr, paneHooks](QWidget* parent) {
            auto* pane = new EditorPane(stores, *styles, &appPtr->commands, paneHooks, parent);
            pane->onMount = [appPtr](Editor& editor) {
                handOverEditor(
                    [appPtr, &editor](app::Done done) { appPtr->appReady(editor, std::move(done)); });
            };
            return pane;
        };
        rootParts.fileGrid = [files](QWidget* parent) { return new FileGrid(files, parent); };
        rootParts.refit = [appPtr] {
            // A refit may be asked for while the app has no editor yet.
            if (appPtr->editor)
                appPtr->editor->fit();
        };
        // Built inside the window: parts styled before they reach their window are styled again.
        auto* root = new AppRoot(std::move(rootParts), &windowWidget);
        // Sends the view and the folder together, so the folder header is kept up to date even
        // while the editor is shown.
        auto followExplorer = [root, parts] {
            auto& explorer = parts->workspace.explorer;
            root->setView(explorer.view() == workspace::ExplorerStore::View::Folder ? AppRoot::View::Folder
                                                                                    : AppRoot::View::Editor);
            root->setFolder(headerFolder(explorer.currentFolder()));
        };
        // With root as the context object, the connection ends when root is destroyed.
        QObject::connect(&ws.explorer, &workspace::ExplorerStore::changed, root, followExplorer);
        if (auto* main = qobject_cast<host::MainWindow*>(&windowWidget))
            main->setContent(root);
        else {
            // Any other window gets the root through its layout; an existing layout is reused, as
            // a widget can have only one.
            auto* layout = windowWidget.layout() ? windowWidget.layout() : new QVBoxLayout(&windowWidget);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(root);
        }
        root->sidebarProvider()->storeCookieIn(stores.pageStorage);
        auto* toaster = new AppToaster(root);
        // The notifier was created with the parts, before there was a toaster to give it.
        parts->notifier.setToaster(toaster);
        AppDialogs::install(application, root, toaster);
        root->show();
        // The signal reports only later changes, so the explorer's present state is applied once
        // by hand.
        followExplorer();
    };
    return options;
}

} // namespace brivo::ui
