/*
 * Runs the application's start-up as a chain of asynchronous steps, then handles its closing,
 * quitting and session end. Requests go to the host through m_bridge; each answer starts the next
 * step or ends the chain through the caller's Done. setup() must come first, since it wires
 * events, builds the menus, settles the workspace folder and registers the commands; appReady()
 * then takes the editor, reopens the last working file and releases the commands held since
 * construction. The two halves share m_workspaceHeld, which keeps the working file closed when
 * another program holds the workspace. Saves before leaving go through ensureSave() or the file
 * commands, so that a failure can still reach the user.
 */
#include "app/core/App.h"

#include "app/core/BuiltinFonts.h"
#include "app/core/Constants.h"
#include "app/core/CoreStores.h"
#include "app/core/FontStore.h"
#include "app/core/commands/Commands.h"
#include "app/core/keymap/AppKeymapManager.h"
#include "app/core/menus/MenuStates.h"
#include "engine/editor/Editor.h"
#include "engine/model/log.h"
#include "host/HostBridge.h"
#include "host/services/Channels.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFont>
#include <QSessionManager>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <filesystem>

namespace brivo::app {

using host::HostReply;

namespace {

// A plain pointer that owns nothing: the constructor sets it and the destructor clears it.
App* g_app = nullptr;

std::string errorOf(const Outcome& outcome)
{
    return outcome.errorText();
}

// Runs `next` with the reply's value, or ends `done` with the reply's error.
host::Responder expect(Done done, std::function<void(const Json&)> next)
{
    // `done` is copied into the responder because the answer may come long after the caller has
    // returned. The catch covers only what `next` throws while it runs; a request that `next`
    // starts needs its own expect() for its answer.
    return [done, next](HostReply reply) {
        if (!reply.ok) {
            done(Outcome::reject(reply.errorText()));
            return;
        }
        try {
            next(reply.value);
        } catch (...) {
            done(Outcome::reject(std::current_exception()));
        }
    };
}

// Works on the text alone and never looks at the disk: "/a/b/../c" becomes "/a/c" even if b is a
// link. realPath() below is the counterpart that follows links.
QString cleanPath(const std::string& path)
{
    return QDir::cleanPath(QString::fromStdString(path));
}

} // namespace

App::App(std::string platform, host::HostBridge& bridge, CoreStores& stores, AppSteps steps, QWidget* window)
    : productName(PRODUCT_INFO.productName)
    , productId(PRODUCT_INFO.productId)
    , version(PRODUCT_INFO.version)
    , platform(std::move(platform))
    , m_bridge(bridge)
    , m_stores(stores)
    , m_steps(std::move(steps))
    , m_window(window)
{
    // Set before the storesReady step runs, so code called from that step can already use
    // instance().
    g_app = this;
    if (m_steps.storesReady)
        m_steps.storesReady(*this);
    // `this->` is needed: the plain name means the constructor's parameter, which was moved from
    // in the initializer list. `commands` is declared before `keymaps` in the class, so it is
    // built earlier and destroyed later than the key map that is given it.
    keymaps = std::make_unique<AppKeymapManager>(this->platform, commands);
    // Released once the editor is handed over.
    keymaps->holdCommands();
    // The auto-saver gets a callback instead of the application itself, so its saves take the same
    // path as closing the window. The callback holds a raw `this`; the saver is a member and goes
    // down with the application.
    if (m_steps.createAutoSaver)
        autoSaver = m_steps.createAutoSaver([this](Done done) { ensureSave(std::move(done)); });
}

App::~App()
{
    // -1 means wiring() never registered the channel. The registered callbacks hold a raw `this`,
    // so they have to be gone before the object is.
    if (m_closeChannel >= 0)
        host::Channels::remove(m_closeChannel);
    if (m_quitChannel >= 0)
        host::Channels::remove(m_quitChannel);
    // If a second App was built meanwhile, the pointer already names that one and must stay.
    if (g_app == this)
        g_app = nullptr;
}

App* App::instance()
{
    return g_app;
}

std::string App::platformName(const std::string& osName)
{
    if (osName == "macos")
        return "darwin";
    if (osName == "linux")
        return "linux";
    if (osName == "windows")
        return "win32";
    return "unknown";
}

std::string App::currentPlatformName()
{
#if defined(Q_OS_MACOS)
    return platformName("macos");
#elif defined(Q_OS_WIN)
    return platformName("windows");
#elif defined(Q_OS_LINUX)
    return platformName("linux");
#else
    // "other" matches none of the known names, so platformName() answers "unknown".
    return platformName("other");
#endif
}

// A failure in wiring or in setting the theme ends the start-up through `done`. Fonts, key map,
// menus and workspace only log their failures, and the start goes on without them.
void App::setup(Done done)
{
    // The window theme and the workspace read the stored settings, so nothing
    // starts before their first read has ended.
    m_stores.settings.whenRead([this, done] {
        m_stores.appState.setPlatform(platform);
        wiring([this, done](Outcome wired) {
            if (!wired.ok()) {
                done(wired);
                return;
            }
            setupFonts();
            setupNativeMenu([this, done](Outcome themed) {
                if (!themed.ok()) {
                    done(themed);
                    return;
                }
                // Key map and menus have separate try blocks, so a key map that fails to load does
                // not also cost the user the menus.
                try {
                    setupKeymap();
                } catch (const std::exception& e) {
                    log::error(std::string("Failed to load keymaps ") + e.what());
                }
                try {
                    setupMenus();
                } catch (const std::exception& e) {
                    log::error(std::string("Failed to load menus ") + e.what());
                }
                // The `true` passed last makes a missing or empty stored folder a question to the
                // user instead of creating it silently. A failed workspace is logged and the
                // commands are registered all the same, so setup() can resolve with no usable
                // workspace.
                setupWorkspace(
                    [this, done](Outcome workspace) {
                        if (!workspace.ok())
                            log::error("Failed to load workspace " + errorOf(workspace));
                        else
                            readAheadWorkingFile();
                        // This runs inside a callback, where a throw would not reach the caller of
                        // setup(); it is turned into a rejected outcome instead.
                        try {
                            registerCommands();
                        } catch (...) {
                            done(Outcome::reject(std::current_exception()));
                            return;
                        }
                        done(Outcome::resolve());
                    },
                    true);
            });
        });
    });
}

// Subscribes to the host's events first and hooks up Qt and the stores only once the close
// listener is accepted. If the host refuses that listener, `done` gets the error and none of the
// later connections are made.
void App::wiring(Done done)
{
    // The channel number travels in the request as "handler", which is how the host's event finds
    // its way back to this callback. Both numbers are kept for the destructor.
    m_closeChannel = host::Channels::add([this](const Json&) { onCloseRequested(); });
    m_quitChannel = host::Channels::add([this](const Json&) { onQuitRequested(); });
    Json args = { { "event", "window:close-requested" },
        { "target", { { "kind", "Window" }, { "label", "main" } } }, { "handler", m_closeChannel } };
    Json quitArgs = { { "event", QUIT_REQUESTED_EVENT }, { "handler", m_quitChannel } };
    m_bridge.invoke("plugin:event|listen", args, expect(done, [this, done, quitArgs](const Json&) {
        // Not waited for: without the quit listener the program still starts, and the failure is
        // only logged.
        m_bridge.invoke("plugin:event|listen", quitArgs, [](HostReply reply) {
            if (!reply.ok)
                log::error("Failed to listen for quit requests: " + reply.errorText());
        });
        // The desktop session's end: its data is saved before the session goes on.
        if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            connect(
                gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { saveAndWait(); });
            // Both signals may come during one shutdown. After a successful first save the
            // document is no longer modified, and the second call returns at once.
            connect(gui, &QCoreApplication::aboutToQuit, this, [this] { saveAndWait(); });
        }
        if (m_window) {
            // Lets eventFilter() see the window's resizes without the window knowing this class.
            m_window->installEventFilter(this);
            // Only the canvas takes drops, and only our own context menus show.
            m_window->setAcceptDrops(false);
            m_window->setContextMenuPolicy(Qt::NoContextMenu);
        }
        // Menu states depend on what commands and settings change, so both trigger a fresh
        // computation of all of them.
        commands.onCommandExecuted.addListener([this](const std::string&) { updateMenu(); });
        m_stores.settings.subscribe([this] { updateMenu(); });
        done(Outcome::resolve());
    }));
}

bool App::eventFilter(QObject* watched, QEvent* event)
{
    // `editor` stays null until appReady(), so resizes during the start-up are passed over. The
    // event is handed to the base class, not swallowed, and the window still handles it itself.
    if (watched == m_window && event->type() == QEvent::Resize && editor)
        editor->fit();
    return QObject::eventFilter(watched, event);
}

void App::onCloseRequested()
{
    // The save may wait on a question to the user; further clicks on the close button meanwhile
    // must not start a second save and a second question.
    if (m_closing)
        return;
    m_closing = true;
    ensureSave([this](Outcome saved) {
        // Reset before the result is looked at, so after a failed save the user can ask to close
        // again.
        m_closing = false;
        if (!saved.ok()) {
            // The unsaved edits would go down with the window: it stays, and the
            // user has been told and asked.
            log::error("Failed to save before closing: " + saved.errorText());
            return;
        }
        m_bridge.invoke("plugin:window|destroy", Json::object(), [](HostReply reply) {
            if (!reply.ok)
                log::error("Failed to close the window: " + reply.errorText());
        });
    });
}

void App::onQuitRequested()
{
    // A log-out, a shutdown or a closed terminal: quit as Ctrl+Q does, saving first.
    commands.execute("file:quit", Json::object(), [this](Outcome quit) {
        if (quit.ok())
            return;
        // Still starting: no file command yet, and nothing opened to save.
        log::warn("Quitting without the file commands: " + quit.errorText());
        this->quit();
    });
}

void App::saveAndWait()
{
    // The event loop below can deliver another session or quit signal while the save runs. The
    // flag makes that nested call return instead of starting a second save and a second loop.
    if (m_savingToLeave || !m_stores.editor.modified())
        return;
    m_savingToLeave = true;
    // The session or the process ends when this returns: the save's answers come
    // through the event loop, so one runs here until the write is done.
    QEventLoop loop;
    bool finished = false;
    commands.execute("file:save", Json::object(), [&finished, &loop](Outcome saved) {
        if (!saved.ok())
            log::error("Failed to save file " + saved.errorText());
        finished = true;
        loop.quit();
    });
    // The command may answer before execute() returns. Its loop.quit() then had no running loop to
    // end, and calling exec() now would sit out the whole timeout.
    if (!finished) {
        // Bounds the wait, so a save that does not answer cannot hold up the log-out: with the
        // default of 20000 the loop ends after 20 seconds.
        QTimer::singleShot(leaveSaveTimeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    m_savingToLeave = false;
}

void App::setupFonts()
{
    try {
        m_stores.fonts.fetchFonts(BUILTIN_FONTS());
        // QApplication::setFont() belongs to widget programs; under any other application object
        // the fonts are fetched but no default font is set. It is also skipped when fetching
        // throws.
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QFont font("Archivo");
            font.setPixelSize(14);
            QApplication::setFont(font);
        }
    } catch (const std::exception& e) {
        log::error(std::string("Failed to load fonts ") + e.what());
    }
}

void App::setupNativeMenu(Done done)
{
    const std::string theme = m_stores.settings.darkMode() ? "dark" : "light";
    m_bridge.invoke(
        "plugin:window|set_theme", { { "value", theme } }, expect(done, [this, done](const Json&) {
            // Only macOS has one menu bar for the whole application, so the other platforms are
            // finished once the theme is set.
            if (platform != "darwin") {
                done(Outcome::resolve());
                return;
            }
            buildNativeMenu(done);
        }));
}

// The items cannot be requested together, because a submenu names its items, and the menu its
// submenus, by handles that the host gives out in its answers. `handles` and `steps` are shared
// pointers since they must live across those answers.
void App::buildNativeMenu(Done done)
{
    // Every item, submenu and the menu are made one after another; each answer's
    // first member is the handle the next one names.
    auto handles = std::make_shared<std::vector<Json>>();
    auto steps = std::make_shared<std::vector<Json>>();
    // One channel serves the menu's own items; the message's "id" tells which was chosen. The
    // predefined items are sent without a handler.
    const int channel = host::Channels::add([this](const Json& message) {
        if (message.is_object() && message.value("id", "") == "quit")
            commands.execute("file:quit");
    });
    steps->push_back({ { "kind", "MenuItem" },
        { "options", { { "id", "quit" }, { "text", "Quit" }, { "accelerator", "CmdOrCtrl+Q" } } },
        { "handler", channel } });
    // A null text marks an entry that is sent without a "text" member, here the separator.
    const std::pair<const char*, const char*> predefined[]
        = { { "Undo", "Undo" }, { "Redo", "Redo" }, { "Separator", nullptr }, { "Cut", "Cut" },
              { "Copy", "Copy" }, { "Paste", "Paste" }, { "SelectAll", "Select All" } };
    for (const auto& [item, text] : predefined) {
        Json options = { { "item", item } };
        if (text)
            options["text"] = text;
        steps->push_back({ { "kind", "Predefined" }, { "options", options } });
    }
    // The function captures the shared pointer to itself, which keeps it alive between answers.
    // Clearing it after the last step breaks that cycle.
    auto next = std::make_shared<std::function<void()>>();
    *next = [this, handles, steps, next, done]() {
        // The number of handles received so far decides the next request. With 8 steps (Quit and 7
        // predefined items), 0 to 7 make the items, 8 the "About" submenu from handle 0, 9 the
        // "Edit" submenu from handles 1 to 7, and 10 the menu from handles 8 and 9; at 11 the last
        // handle is set as the application's menu.
        const std::size_t made = handles->size();
        Json args;
        if (made < steps->size()) {
            args = (*steps)[made];
        } else if (made == steps->size()) {
            args = { { "kind", "Submenu" },
                { "options", { { "text", "About" }, { "items", { (*handles)[0] } } } } };
        } else if (made == steps->size() + 1) {
            // Starts at 1 because step 0 is the Quit item, which belongs to the first submenu.
            // Keep Quit first in `steps`, or both submenus get the wrong items.
            Json items = Json::array();
            for (std::size_t i = 1; i < steps->size(); ++i)
                items.push_back((*handles)[i]);
            args = { { "kind", "Submenu" }, { "options", { { "text", "Edit" }, { "items", items } } } };
        } else if (made == steps->size() + 2) {
            args = { { "kind", "Menu" },
                { "options",
                    { { "items", { (*handles)[steps->size()], (*handles)[steps->size() + 1] } } } } };
        } else {
            m_bridge.invoke("plugin:menu|set_as_app_menu", { { "rid", handles->back() } },
                expect(done, [done, next](const Json&) {
                    *next = nullptr;
                    done(Outcome::resolve());
                }));
            return;
        }
        m_bridge.invoke("plugin:menu|new", args, expect(done, [handles, next](const Json& answer) {
            // An answer that is not an array, or is an empty one, is stored as it stands. Exactly
            // one handle is added per answer, which is what the counting above relies on.
            handles->push_back(answer.is_array() && !answer.empty() ? answer[0] : answer);
            (*next)();
        }));
    };
    (*next)();
}

// The formatted keys are read last, after the default key map is in, because the store gets a
// finished result and not a live view. Key presses stay held until appReady() releases them.
void App::setupKeymap()
{
    keymaps->add(DEFAULT_KEYMAP());
    keymaps->htmlReady();
    m_stores.formattedKeys.setFormattedKeys(keymaps->getAllFormattedKeyByCommand());
}

void App::setupMenus()
{
    // Must follow setupKeymap(): the shortcuts shown beside the menu entries come from the key map
    // as it is now.
    m_stores.menus.setMenus(MENU_MODELS(), keymaps->getAllFormattedKeyByCommand());
}

// Runs once the workspace step has ended, whether it succeeded or not. Until then a request such
// as "file:quit" fails, which onQuitRequested() allows for.
void App::registerCommands()
{
    if (m_steps.registerFileCommands)
        m_steps.registerFileCommands(commands);
    registerEditCommands(*this);
    registerShapeCommands(*this);
    registerAlignCommands(*this);
    registerToolCommands(*this);
    registerViewCommands(*this);
    registerHelpCommands(*this);
}

// Compares cleaned text, so ".." cannot make an outside path look like an inside one:
// "/ws/../etc/x" is judged as "/etc/x". The folder itself does not count as inside.
bool isInsideFolder(const std::string& path, const std::string& folder)
{
    const QString p = cleanPath(path);
    QString f = cleanPath(folder);
    // A relative path has no fixed place, and an empty folder means no workspace is set; neither
    // can contain or be contained, so the answer is false.
    if (p.isEmpty() || f.isEmpty() || QDir::isRelativePath(p) || QDir::isRelativePath(f))
        return false;
    // The closing slash keeps "/ws2/a" from passing as part of "/ws". A root such as "/" already
    // ends with one and must not get a second.
    if (!f.endsWith('/'))
        f += '/';
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    // File names on these two platforms usually ignore case, so "C:/Work" and "c:/work" name the
    // same folder.
    return p.startsWith(f, Qt::CaseInsensitive);
#else
    return p.startsWith(f);
#endif
}

namespace {

// Where the path leads on disk: links resolved and ".." taken back over them,
// as far as the path exists, and the rest folded as text. "/.." stays "/".
QString realPath(const QString& path)
{
    std::error_code ec;
    // The overload with an error code reports trouble such as an unreadable folder without
    // throwing; the path is then only cleaned as text.
    const std::filesystem::path real = std::filesystem::weakly_canonical(path.toStdString(), ec);
    if (ec)
        return QDir::cleanPath(path);
    // generic_string() gives forward slashes on every platform, the form Qt's paths have, so the
    // results can be compared with each other.
    return QDir::cleanPath(QString::fromStdString(real.generic_string()));
}

// Matches a listed folder and everything below it: "/usr/local/x" is caught through "/usr/", while
// "/usrdata" is not. Case is ignored on all platforms, which can only make the check stricter.
bool isSystemFolder(const QString& path)
{
    static const char* const systemFolders[] = { "/bin", "/boot", "/dev", "/etc", "/lib", "/lib64", "/proc",
        "/run", "/sbin", "/sys", "/usr", "/var", "/System", "/Library", "/Applications", "/private",
        "C:/Windows", "C:/Program Files", "C:/Program Files (x86)", "C:/ProgramData" };
    // Covers "/" as well as drive roots such as "C:/", which the list does not name.
    if (QDir(path).isRoot())
        return true;
    for (const char* system : systemFolders) {
        // The folder as named and as it is on disk (a link on merged systems).
        for (const QString& s : { QString::fromLatin1(system), realPath(QString::fromLatin1(system)) }) {
            if (path.compare(s, Qt::CaseInsensitive) == 0 || path.startsWith(s + "/", Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

} // namespace

bool isUnsafeWorkspaceDir(const std::string& dir)
{
    const QString path = cleanPath(dir);
    if (dir.empty() || QDir::isRelativePath(path))
        return true;
    // The text and the place it reaches are both judged: ".." one more than the
    // depth, or a link, may lead somewhere the text does not show.
    const QString real = realPath(QString::fromStdString(dir));
    const QString home = QDir::cleanPath(QDir::homePath());
    // Only the home folder itself is refused: "/home/me" fails, "/home/me/Work" passes. Home is
    // also compared in its resolved form, since it may be reached through a link.
    for (const QString& p : { path, real }) {
        if (p == home || p == realPath(home) || isSystemFolder(p))
            return true;
    }
    return false;
}

bool isAllowedExternalLink(const std::string& address)
{
    // Strict mode rejects malformed addresses instead of repairing them, so what is checked here
    // is what was given.
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // A web address needs a host, so a bare "https:" is refused. Mail and telephone links have
    // none and are judged by scheme alone; everything else, such as "file:" or text without a
    // scheme, is refused.
    if (scheme == "http" || scheme == "https")
        return !url.host().isEmpty();
    return scheme == "mailto" || scheme == "tel";
}

// Hands `next` the stored folder if it can be used, otherwise a default one; `fail` gets the
// reason when the default cannot be worked out or the user declines. Nothing is created on disk
// here.
void App::resolveWorkspace(
    std::function<void(std::string)> next, std::function<void(std::string)> fail, bool askBeforeMaking)
{
    auto useDefault = [this, next, fail] {
        m_bridge.invoke(
            "plugin:path|resolve_directory", { { "directory", 6 } }, [this, next, fail](HostReply docs) {
                if (!docs.ok) {
                    fail(docs.errorText());
                    return;
                }
                m_bridge.invoke("plugin:path|join", { { "paths", { docs.value, DEFAULT_WORKSPACE_NAME } } },
                    [this, next, fail](HostReply joined) {
                        if (!joined.ok || !joined.value.is_string()) {
                            fail(joined.errorText());
                            return;
                        }
                        const std::string ws = joined.value.get<std::string>();
                        // Stored before `next` runs, because the later steps and the folder
                        // getters read the workspace from the settings. This also replaces an
                        // unusable stored value.
                        m_stores.settings.setWorkspaceDir(ws);
                        next(ws);
                    });
            });
    };
    auto stored = m_stores.settings.workspaceDir();
    if (!stored) {
        // Nothing stored at all is the normal first start and needs no warning; only a value of
        // the wrong kind does.
        if (!m_stores.settings.field("workspaceDir").is_null())
            log::warn("The stored workspace folder is not a path; using the default workspace");
        useDefault();
        return;
    }
    const std::string ws = *stored;
    if (isUnsafeWorkspaceDir(ws)) {
        log::warn("The stored workspace folder \"" + ws + "\" cannot be used; using the default workspace");
        useDefault();
        return;
    }
    // A file in its place is not a workspace.
    QPointer<App> self(this);
    m_bridge.invoke("plugin:fs|stat", { { "path", ws } },
        [self, ws, next, fail, useDefault, askBeforeMaking](HostReply stat) {
            if (!self)
                return;
            // Only a clear "isDirectory": false rejects the path. A missing member counts as a
            // folder, and a failed request is left to the checks below.
            if (stat.ok && stat.value.is_object() && stat.value.value("isDirectory", true) == false) {
                log::warn("The stored workspace folder \"" + ws
                    + "\" is not a folder; using the default workspace");
                useDefault();
                return;
            }
            // Without asking, a folder that is not there yet is accepted too; the ensureWorkspace
            // step that follows is what creates it.
            if (!askBeforeMaking) {
                next(ws);
                return;
            }
            if (!stat.ok) {
                self->askToMakeWorkspace(ws, true, next, fail);
                return;
            }
            // A folder that holds anything is the user's workspace, whose fixed
            // folders are made again without a word; only an empty one may be the
            // mount point of a drive that is not connected.
            self->m_bridge.invoke(
                "plugin:fs|read_dir", { { "path", ws } }, [self, ws, next, fail](HostReply listed) {
                    if (!self)
                        return;
                    // A listing that fails is treated like an empty folder: the user is asked,
                    // since it cannot be shown that the folder holds their work.
                    if (listed.ok && listed.value.is_array() && !listed.value.empty())
                        next(ws);
                    else
                        self->askToMakeWorkspace(ws, false, next, fail);
                });
        });
}

void App::askToMakeWorkspace(const std::string& ws, bool missing, std::function<void(std::string)> next,
    std::function<void(std::string)> fail)
{
    // `missing` changes only the wording; the question and its consequences are the same in both
    // cases.
    const std::string problem = missing ? "The workspace folder was not found: " + ws
                                        : "The workspace folder holds no workspace: " + ws;
    log::warn(problem);
    const Json args
        = { { "message",
                problem
                    + "\n\nIf it is on a drive that is not connected, connect the drive and start "
                      "again. Make a new, empty workspace there?" },
              { "title", "Workspace Folder Missing" }, { "kind", "warning" },
              { "okButtonLabel", "Make New Workspace" }, { "cancelButtonLabel", "Not Now" } };
    m_bridge.invoke("plugin:dialog|confirm", args, [ws, problem, next, fail](HostReply answer) {
        // Only an explicit yes goes on. A dialog that could not be shown counts as a no, so no
        // folder is made without the user's agreement.
        if (answer.ok && answer.value == true)
            next(ws);
        else
            fail(problem + "; not made");
    });
}

void App::setupWorkspace(Done done)
{
    setupWorkspace(std::move(done), false);
}

// The callbacks are written innermost first and run in the opposite order: resolve the folder,
// ensure it, lock it, read its lists, start the folder tree, then `done`. Steps left empty in
// AppSteps are skipped as if they had succeeded.
void App::setupWorkspace(Done done, bool askBeforeMaking)
{
    if (!done)
        done = [](Outcome) {};
    resolveWorkspace(
        [this, done, askBeforeMaking](std::string ws) {
            auto afterLists = [this, done, ws](Outcome lists) {
                if (!lists.ok()) {
                    done(lists);
                    return;
                }
                if (m_steps.fetchFolders)
                    m_steps.fetchFolders(ws);
                // Resolves with the folder in use, which may be the default and not the one that
                // was stored.
                done(Outcome::resolve(ws));
            };
            auto afterEnsure = [this, done, afterLists, ws, askBeforeMaking](Outcome ensured) {
                if (!ensured.ok()) {
                    done(ensured);
                    return;
                }
                if (m_steps.lockWorkspace) {
                    // A returned value names the program that holds the lock. The lists are then
                    // left unread and the tree unloaded, and the outcome is a rejection.
                    if (std::optional<std::string> holder = m_steps.lockWorkspace(ws)) {
                        // At start this program leaves; a folder chosen in the settings is
                        // refused there and the previous one comes back.
                        if (askBeforeMaking)
                            stepBack(ws, *holder);
                        done(Outcome::reject(
                            "The workspace " + ws + " is open in another program: " + *holder));
                        return;
                    }
                    // This workspace is ours now, so reopening the working file is allowed again.
                    m_workspaceHeld = false;
                }
                if (m_steps.reloadWorkspaceLists)
                    m_steps.reloadWorkspaceLists(afterLists);
                else
                    afterLists(Outcome::resolve());
            };
            if (m_steps.ensureWorkspace)
                m_steps.ensureWorkspace(ws, afterEnsure);
            else
                afterEnsure(Outcome::resolve());
        },
        [done](std::string error) { done(Outcome::reject(error)); }, askBeforeMaking);
}

void App::stepBack(const std::string& ws, const std::string& holder)
{
    // Two programs on one workspace would each save over the other's edits; the
    // one started second leaves it to the first, before anything is opened.
    m_workspaceHeld = true;
    log::warn("The workspace " + ws + " is open in another program (" + holder + "); this one ends");
    const Json args = { { "message",
                            "Brivo is already open on the workspace " + ws + " (" + holder
                                + ").\n\nUse the window that is open. This one closes, so that the two "
                                  "do not save over each other's work." },
        { "title", "Workspace In Use" }, { "kind", "warning" } };
    QPointer<App> self(this);
    // The answer is not looked at: the program ends even if the message could not be shown.
    m_bridge.invoke("plugin:dialog|message", args, [self](HostReply) {
        if (self)
            self->quit();
    });
}

// Second half of the start-up, to be called after setup(). Only a pointer to the editor is kept,
// so the editor must outlive its use here.
void App::appReady(Editor& editorRef, Done done)
{
    if (!done)
        done = [](Outcome) {};
    // Started before the new document is made, so that time counts towards the reopening delay.
    m_handedOver.start();
    editor = &editorRef;
    editor->newDoc();
    editor->fitToScreen();
    editor->setGridSize({ 10, 10 });
    updateMenu();
    // The outcome is ignored: held commands must be released whatever became of the working file.
    // ready() is emitted last, when listeners can rely on both the state and the commands. The
    // file itself may open only afterwards, when the delay has run out.
    loadWorkingState([this, done](Outcome) {
        m_stores.appState.setAppReady(true);
        keymaps->releaseCommands();
        Q_EMIT ready();
        done(Outcome::resolve());
    });
}

void App::readAheadWorkingFile()
{
    // The user interface is built and the delay runs meanwhile.
    const auto path = m_stores.editor.workingFilePath();
    // Applies the same two conditions as loadWorkingState(), so no file is read ahead that would
    // not be opened later. This only prepares; the opening still goes through "file:open".
    if (path && !m_workspaceHeld && isInsideFolder(*path, getWorkspaceDir()) && m_steps.prepareOpen)
        m_steps.prepareOpen(*path);
}

// Resolves in each of its branches, because a working file that cannot be reopened must not stop
// the start. It does not wait for the delayed steps it schedules.
void App::loadWorkingState(Done done)
{
    QPointer<App> self(this);
    // The delay counts from the hand-over: neither the new document's set-up nor the
    // window's first frame, painted while the existence check is answered, lengthens it.
    QElapsedTimer sinceHandOver = m_handedOver;
    // The timer is invalid when this is called without appReady() before it; the delay then counts
    // from now.
    if (!sinceHandOver.isValid())
        sinceHandOver.start();
    // Runs `step` after the delay unless the user opened or made a document meanwhile,
    // which then stays shown.
    auto later = [self, sinceHandOver](std::function<void()> step) {
        // With a delay of 100 ms and 30 ms already gone, 70 are left; after 130 ms the result is
        // 0, not a negative interval.
        const qint64 left = std::max<qint64>(0, self->workingStateDelayMs - sinceHandOver.elapsed());
        // Even with 0 ms left the step runs from the event loop, after `done` has let appReady()
        // release the commands. With `self` as context the timer is dropped if the application is
        // destroyed. `before` records the working file at scheduling time for the comparison.
        QTimer::singleShot(
            int(left), self, [self, step = std::move(step), before = self->m_stores.editor.workingFile()] {
                if (self && self->m_stores.editor.workingFile() == before)
                    step();
            });
    };
    auto showDrafts = [self, later] {
        later([self] {
            if (self->m_steps.showFolder)
                self->m_steps.showFolder(self->getDraftsFolder());
        });
    };
    auto path = m_stores.editor.workingFilePath();
    // The other program on this workspace has the working file open.
    if (m_workspaceHeld) {
        done(Outcome::resolve());
        return;
    }
    if (!path) {
        showDrafts();
        done(Outcome::resolve());
        return;
    }
    // The stored path is outside input: only a file of the workspace is reopened.
    if (!isInsideFolder(*path, getWorkspaceDir())) {
        log::warn("The stored working file \"" + *path + "\" is outside the workspace; not opened");
        showDrafts();
        done(Outcome::resolve());
        return;
    }
    const std::string filePath = *path;
    auto open = [self, later, filePath] {
        later([self, filePath] { self->commands.execute("file:open", { { "filePath", filePath } }); });
    };
    m_bridge.invoke(
        "plugin:fs|exists", { { "path", filePath } }, [self, done, showDrafts, open](HostReply reply) {
            if (!self)
                return;
            if (!reply.ok) {
                log::error("Failed to load working state " + reply.errorText());
                // The file is not shown under its name; the open tells the user
                // why, as it does for any document it cannot read.
                self->m_stores.editor.setWorkingFile(nullptr, nullptr);
                showDrafts();
                open();
            } else if (reply.value == true) {
                open();
            } else {
                // The file is gone, so nothing is opened and the drafts are shown in its place.
                showDrafts();
            }
            done(Outcome::resolve());
        });
}

void App::ensureSave(Done done)
{
    // Closing the window, quitting and opening share the workspace's one path, so a
    // failed save never lets a document go without the user's word.
    if (m_steps.ensureSave) {
        // An empty `done` is replaced, so the step can call it without checking.
        m_steps.ensureSave(done ? std::move(done) : Done([](Outcome) {}));
        return;
    }
    // Without a workspace step there is nobody to ask the user; the plain save's outcome goes
    // straight to the caller.
    commands.execute("file:save", Json::object(), std::move(done));
}

// Runs as a listener after commands and settings changes, so an error is logged here instead of
// being thrown into the code that triggered it.
void App::updateMenu()
{
    try {
        // Every patch is computed before the first is applied, so a failure changes nothing.
        const auto patches = computeMenuStates(*this);
        for (const auto& [id, patch] : patches)
            m_stores.menus.updateStates(id, patch);
    } catch (const std::exception& e) {
        log::error(std::string("Failed to update UI state: ") + e.what());
    }
}

void App::openExternalLink(const std::string& address, Done done)
{
    if (!done)
        done = [](Outcome) {};
    // Checked before the bridge is used, so a refused address is not passed to the system's opener
    // at all.
    if (!isAllowedExternalLink(address)) {
        done(Outcome::reject("Refused to open \"" + address + "\": only web, mail and telephone links open"));
        return;
    }
    m_bridge.invoke("plugin:shell|open", { { "path", address } },
        expect(done, [done](const Json&) { done(Outcome::resolve()); }));
}

// Saves nothing itself; a caller that may have unsaved edits has to deal with them first.
void App::quit()
{
    m_bridge.invoke("plugin:process|exit", { { "code", 0 } }, [](HostReply) {});
}

// A failure is logged and gives an empty list, so `done` is called either way and cannot tell the
// two apart. Entries that are not strings are left out.
void App::getSystemFonts(std::function<void(std::vector<std::string>)> done)
{
    m_bridge.invoke("get_system_fonts", Json::object(), [done](HostReply reply) {
        std::vector<std::string> families;
        if (!reply.ok || !reply.value.is_array()) {
            log::error("Failed to get system fonts: " + reply.errorText());
        } else {
            for (const auto& name : reply.value) {
                if (name.is_string())
                    families.push_back(name.get<std::string>());
            }
        }
        done(families);
    });
}

std::string App::getSeparator() const
{
    return QDir::separator() == '\\' ? "\\" : "/";
}

// Adds a separator only where one is missing: "/ws" and "/ws/" joined with "a" both give "/ws/a"
// on a system that uses "/". No separator goes before the first text, so an empty first part
// leaves a relative path.
std::string App::join(std::initializer_list<std::string> parts) const
{
    std::string out;
    for (const auto& part : parts) {
        if (!out.empty() && !out.ends_with(getSeparator()))
            out += getSeparator();
        out += part;
    }
    return out;
}

// The entry is marked as a directory in every case, also for recents and favourites, whose paths
// name files, so callers can treat all four alike.
Json App::fileEntry(const std::string& path, const std::string& tag) const
{
    if (m_steps.createFileEntry)
        return m_steps.createFileEntry(path, true, tag);
    return { { "fullPath", path }, { "isDirectory", true }, { "tag", tag } };
}

std::string App::getWorkspaceDir() const
{
    // Empty when no usable folder is stored. The getters below then give relative paths, and
    // isInsideFolder() answers false, so no working file is reopened.
    return m_stores.settings.workspaceDir().value_or("");
}
std::string App::getDraftsDir() const
{
    return join({ getWorkspaceDir(), DRAFTS_FOLDER_NAME });
}
Json App::getDraftsFolder() const
{
    return fileEntry(getDraftsDir(), TAG_DRAFTS);
}
std::string App::getTrashDir() const
{
    return join({ getWorkspaceDir(), TRASH_FOLDER_NAME });
}
Json App::getTrashFolder() const
{
    return fileEntry(getTrashDir(), TAG_TRASH);
}
std::string App::getRecentsPath() const
{
    return join({ getWorkspaceDir(), META_FOLDER_NAME, RECENTS_FILE_NAME });
}
Json App::getRecentsFolder() const
{
    return fileEntry(getRecentsPath(), TAG_RECENTS);
}
std::string App::getFavoritesPath() const
{
    return join({ getWorkspaceDir(), META_FOLDER_NAME, FAVORITES_FILE_NAME });
}
Json App::getFavoritesFolder() const
{
    return fileEntry(getFavoritesPath(), TAG_FAVORITES);
}

} // namespace brivo::app
