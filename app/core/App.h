#pragma once

// The one application object: it owns the command manager, the key map and the
// auto-saver, receives the editor, runs the start-up in its fixed order and offers
// the workspace-folder getters. Layers above it (workspace, screen) hand their
// steps in through AppSteps, so this file knows none of them.

#include "app/core/CommandManager.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace brivo {
class Editor;
}

namespace brivo::host {
class HostBridge;
}

namespace brivo::app {

class App;
class CoreStores;
class AppKeymapManager;

// What the workspace and the screen contribute to the start-up; any may be left empty.
struct AppSteps {
    // Runs once the application and its stores exist, before anything else: what the
    // workspace keeps in page storage is read back here.
    std::function<void(App& app)> storesReady;
    // Creates the workspace folder with Drafts, ".brivo" and ".trash".
    std::function<void(const std::string& dir, Done done)> ensureWorkspace;
    // Takes the workspace's lock for this process; a description of the running program
    // that holds it instead ("process 12 on host").
    std::function<std::optional<std::string>(const std::string& dir)> lockWorkspace;
    // Reads the recent files list, then the favourites, from the workspace.
    std::function<void(Done done)> reloadWorkspaceLists;
    // Starts loading the folder tree; not waited for.
    std::function<void(const std::string& dir)> fetchFolders;
    // Shows a folder in the file browser's folder view.
    std::function<void(const Json& folder)> showFolder;
    // A file entry as JSON; a plain one with these three members when empty.
    std::function<Json(const std::string& fullPath, bool isDirectory, const std::string& tag)>
        createFileEntry;
    // The working file is opened soon: its reading may start.
    std::function<void(const std::string& path)> prepareOpen;
    // Registered before the application's own commands.
    std::function<void(CommandManager& commands)> registerFileCommands;
    std::function<std::unique_ptr<QObject>(std::function<void(Done)> save)> createAutoSaver;
    // Saves the working file through "file:save"; after a failure it asks whether to go
    // on without it, and fails when the user keeps the document.
    std::function<void(Done done)> ensureSave;
    // The file browser's order: {"field": "name"|"mtime", "direction": "asc"|"desc"}.
    std::function<Json()> fileSort;
    std::function<void(const Json& sortBy)> setFileSort;
};

// The host's request to quit for the system (a log-out, a shutdown, a closed terminal).
inline constexpr const char* QUIT_REQUESTED_EVENT = "app:quit-requested";

class App : public QObject {
    Q_OBJECT
public:
    App(std::string platform, host::HostBridge& bridge, CoreStores& stores, AppSteps steps = {},
        QWidget* window = nullptr);
    ~App() override;

    // The live application object, or null.
    static App* instance();
    // "macos" → "darwin", "windows" → "win32", "linux" → "linux", others "unknown".
    static std::string platformName(const std::string& osName);
    static std::string currentPlatformName();

    const std::string productName;
    const std::string productId;
    const std::string version;
    const std::string platform;
    Editor* editor = nullptr;
    CommandManager commands;
    std::unique_ptr<AppKeymapManager> keymaps;
    std::unique_ptr<QObject> autoSaver;

    host::HostBridge& bridge() const { return m_bridge; }
    CoreStores& stores() const { return m_stores; }
    QWidget* window() const { return m_window; }

    void setup(Done done);
    void appReady(Editor& editor, Done done = {});
    void ensureSave(Done done);
    void updateMenu();
    void openExternalLink(const std::string& address, Done done = {});
    void setupWorkspace(Done done);
    void loadWorkingState(Done done);

    // Ends the process with code 0 through the host, not waited for.
    void quit();
    void getSystemFonts(std::function<void(std::vector<std::string>)> done);

    std::string getSeparator() const;
    std::string getWorkspaceDir() const;
    std::string getDraftsDir() const;
    Json getDraftsFolder() const;
    std::string getTrashDir() const;
    Json getTrashFolder() const;
    std::string getRecentsPath() const;
    Json getRecentsFolder() const;
    std::string getFavoritesPath() const;
    Json getFavoritesFolder() const;

    // How long the end of the process or the session waits for a save.
    int leaveSaveTimeoutMs = 20000;
    // Delay of the working-file reopening after the editor hand-over, in ms.
    int workingStateDelayMs = 100;
    const AppSteps& steps() const { return m_steps; }

signals:
    void ready();

private:
    void wiring(Done done);
    void setupFonts();
    void setupNativeMenu(Done done);
    void buildNativeMenu(Done done);
    void setupKeymap();
    void setupMenus();
    void registerCommands();
    // At start the stored folder is outside input: one that is gone or holds no
    // workspace (the empty mount point of a drive not connected) is made a
    // workspace only when the user agrees.
    void setupWorkspace(Done done, bool askBeforeMaking);
    // Starts reading the stored working file, which opens after the hand-over.
    void readAheadWorkingFile();
    void resolveWorkspace(
        std::function<void(std::string)> next, std::function<void(std::string)> fail, bool askBeforeMaking);
    void askToMakeWorkspace(const std::string& ws, bool missing, std::function<void(std::string)> next,
        std::function<void(std::string)> fail);
    void onCloseRequested();
    void onQuitRequested();
    // Another running program holds the workspace: the user is told, and this one ends.
    void stepBack(const std::string& ws, const std::string& holder);
    // Writes unsaved edits before the program or the session ends.
    void saveAndWait();
    bool eventFilter(QObject* watched, QEvent* event) override;
    std::string join(std::initializer_list<std::string> parts) const;
    Json fileEntry(const std::string& path, const std::string& tag) const;

    host::HostBridge& m_bridge;
    CoreStores& m_stores;
    AppSteps m_steps;
    QPointer<QWidget> m_window;
    QElapsedTimer m_handedOver;
    int m_closeChannel = -1;
    int m_quitChannel = -1;
    bool m_savingToLeave = false;
    bool m_workspaceHeld = false;
    bool m_closing = false;
};

// Whether `path` lies inside `folder` (both absolute, compared after cleaning).
bool isInsideFolder(const std::string& path, const std::string& folder);
// A workspace folder that must not be used: relative, empty, a system folder or
// the home folder itself.
bool isUnsafeWorkspaceDir(const std::string& dir);
// Only web, mail and telephone addresses leave the program.
bool isAllowedExternalLink(const std::string& address);

} // namespace brivo::app
