#include "app/ui/screen/WorkspaceGlue.h"

#include "app/core/Constants.h"
#include "app/core/CoreStores.h"
#include "app/core/FontStore.h"
#include "app/ui/notifications/AppToaster.h"
#include "app/workspace/Workspace.h"
#include "engine/editor/Editor.h"
#include "engine/model/Store.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Page.h"
#include "engine/render/export/Export.h"
#include "engine/render/export/PageScene.h"
#include "engine/view/BusyCursor.h"
#include "host/HostBridge.h"

#include <QDebug>
#include <QThread>
#include <future>
#include <stdexcept>

namespace brivo::ui {

using workspace::FileEntry;
using workspace::Json;
using workspace::Task;

// A document text being read into objects on a thread of its own.
struct AppSession::Prepared {
    std::shared_ptr<const std::string> text;
    std::future<ObjPtr> root;
    std::unique_ptr<QThread> worker;

    ~Prepared()
    {
        if (worker)
            worker->wait();
    }
};

AppSession::AppSession(host::HostBridge& bridge)
    : m_bridge(bridge)
{ }

AppSession::~AppSession() = default;

app::App& AppSession::app() const
{
    app::App* a = app::App::instance();
    if (!a)
        throw std::runtime_error("The application is not running");
    return *a;
}

Editor& AppSession::editor() const
{
    if (!app().editor)
        throw std::runtime_error("No editor");
    return *app().editor;
}

QString AppSession::workspaceDir() const
{
    return QString::fromStdString(app().getWorkspaceDir());
}

std::optional<FileEntry> AppSession::workingFile() const
{
    const Json& file = app().stores().editor.workingFile();
    if (!file.is_object())
        return std::nullopt;
    return FileEntry::fromJson(file);
}

void AppSession::setWorkingFile(std::optional<FileEntry> entry)
{
    std::shared_ptr<Doc> doc;
    if (app().editor)
        if (Doc* d = app().editor->getDoc())
            doc = std::static_pointer_cast<Doc>(d->self());
    app().stores().editor.setWorkingFile(entry ? entry->toJson() : Json(nullptr), std::move(doc));
}

bool AppSession::isModified() const
{
    return app().stores().editor.modified();
}

void AppSession::setModified(bool modified)
{
    app().stores().editor.setModified(modified);
}

std::string AppSession::documentText() const
{
    const Doc* doc = editor().getDoc();
    if (!doc)
        throw std::runtime_error("No document");
    return brivo::documentText(*doc);
}

void AppSession::loadDocumentText(const std::string& text)
{
    // The first page comes back where it was last scrolled and zoomed to; one never
    // viewed is centred by the editor.
    const std::unique_ptr<Prepared> prepared = std::move(m_prepared);
    const BusyCursor busy(BusyCursor::isLongDocument(text.size()));
    if (prepared && *prepared->text == text) {
        Editor& e = editor();
        // As a load of the text itself does, also when the text is no document.
        e.selection.deselectAll();
        // Throws what reading the text threw.
        e.adoptDoc(prepared->root.get());
        return;
    }
    editor().loadFromText(text);
}

void AppSession::prepareDocumentText(std::string text)
{
    installDocumentFormat();
    auto prepared = std::make_unique<Prepared>();
    prepared->text = std::make_shared<const std::string>(std::move(text));
    auto promise = std::make_shared<std::promise<ObjPtr>>();
    prepared->root = promise->get_future();
    prepared->worker.reset(QThread::create([promise, text = prepared->text] {
        try {
            ObjPtr root;
            {
                // Its index is gone before the objects are handed over.
                Store read(shapeInstantiator());
                brivo::loadDocumentText(read, *text);
                root = std::move(read.root);
            }
            promise->set_value(std::move(root));
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    }));
    prepared->worker->setObjectName(QStringLiteral("document reader"));
    // Shape scripts bound their depth against a stack as large as the GUI thread's.
    prepared->worker->setStackSize(8u << 20);
    prepared->worker->start();
    m_prepared = std::move(prepared);
}

void AppSession::showEmptyDocument()
{
    Editor& e = editor();
    e.newDoc();
    e.fitToScreen();
    // The closed document's file is never written again, whatever is done to the empty one.
    setWorkingFile(std::nullopt);
    setModified(false);
}

QByteArray AppSession::exportImage(const workspace::ExportRequest& request)
{
    Editor& e = editor();
    Page* page = e.getCurrentPage();
    if (!page)
        throw std::runtime_error("No page found");
    std::vector<std::shared_ptr<Shape>> shapes;
    for (const std::string& id : request.shapeIds) {
        auto shape = std::dynamic_pointer_cast<Shape>(e.store.getById(id));
        if (!shape)
            throw std::runtime_error("Shape not found: shapeId=" + id);
        shapes.push_back(std::move(shape));
    }
    PageScene scene(*page, shapes);
    ExportImageOptions options;
    options.scale = request.scale;
    options.dark = request.dark.value_or(app().stores().settings.darkMode());
    options.fillBackground = request.fillBackground;
    options.format = request.format;
    options.margin = request.margin;
    if (request.format == "image/svg+xml") {
        // The same font rules as the clipboard's copy, so the text keeps its faces elsewhere.
        const std::string css
            = app::FontStore::buildFontFaceCss(app().stores().fonts.fonts(), std::string(app::WEBSITE_URL));
        const std::string svg = exportSvg(e.canvas, scene, options, css);
        return QByteArray::fromStdString(svg);
    }
    auto bytes = brivo::exportImage(e.canvas, scene, options);
    if (!bytes)
        throw std::runtime_error("The image could not be made");
    return *bytes;
}

Task<bool> AppSession::confirm(QString message)
{
    auto state = std::make_shared<workspace::detail::TaskState<bool>>();
    m_bridge.invoke("plugin:dialog|confirm", host::Json { { "message", message.toStdString() } },
        [state](host::HostReply reply) {
            state->value.emplace(reply.ok && reply.value == true);
            state->finish();
        });
    return Task<bool>(state);
}

void AppSession::quit()
{
    app().quit();
}

void ToastNotifier::success(const QString& text, const QString& description)
{
    if (m_toaster)
        m_toaster->success(text, description);
    else
        qInfo().noquote() << text << description;
}

void ToastNotifier::error(const QString& text, const QString& description)
{
    if (m_toaster)
        m_toaster->error(text, description);
    else
        qWarning().noquote() << text << description;
}

namespace {

using app::ArgRule;
using app::Done;
using app::Outcome;

QString text(const app::Json& args, const char* key)
{
    auto it = args.find(key);
    return it != args.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

QStringList texts(const app::Json& args, const char* key)
{
    QStringList out;
    auto it = args.find(key);
    if (it != args.end() && it->is_array())
        for (const auto& v : *it)
            if (v.is_string())
                out << QString::fromStdString(v.get<std::string>());
    return out;
}

template <class T> void finish(Task<T> task, Done done, std::function<app::Json(const Task<T>&)> value = {})
{
    task.onDone([task, done = std::move(done), value = std::move(value)] {
        if (task.failed())
            done(Outcome::reject(task.error()));
        else
            done(Outcome::resolve(value ? value(task) : app::Json()));
    });
}

} // namespace

void registerFileCommands(app::CommandManager& commands, workspace::FileCommands& files)
{
    auto reg = [&commands](const char* id, const char* description, app::ArgShape shape,
                   std::function<void(const app::Json&, Done)> handler) {
        commands.registerCommand(id, description, std::move(shape), std::move(handler));
    };
    workspace::FileCommands* f = &files;
    files.setCommandManager(&commands);
    reg("file:new", "Create a new file", { { "basePath", ArgRule::optionalText() } },
        [f](const app::Json& a, Done d) { finish(f->newFile(text(a, "basePath")), d); });
    reg("file:open", "Open a file.", { { "filePath", ArgRule::text() } },
        [f](const app::Json& a, Done d) { finish(f->open(text(a, "filePath")), d); });
    reg("file:save", "Save the working file", {},
        [f](const app::Json&, Done d) { finish<bool>(f->save(), d); });
    reg("file:rename", "Rename a file.", { { "filePath", ArgRule::text() }, { "newName", ArgRule::text() } },
        [f](const app::Json& a, Done d) { finish(f->rename(text(a, "filePath"), text(a, "newName")), d); });
    reg("file:delete", "Delete files.", { { "filePaths", ArgRule::textList() } },
        [f](const app::Json& a, Done d) { finish(f->deleteFiles(texts(a, "filePaths")), d); });
    reg("file:rename-folder", "Rename a folder.",
        { { "dirPath", ArgRule::text() }, { "newName", ArgRule::text() } }, [f](const app::Json& a, Done d) {
            finish(f->renameFolder(text(a, "dirPath"), text(a, "newName")), d);
        });
    reg("file:delete-folder", "Delete a folder permanently.", { { "dirPath", ArgRule::text() } },
        [f](const app::Json& a, Done d) { finish(f->deleteFolder(text(a, "dirPath")), d); });
    reg("file:duplicate", "Duplicate a file.", { { "filePath", ArgRule::text() } },
        [f](const app::Json& a, Done d) {
            finish<std::optional<QString>>(f->duplicate(text(a, "filePath")), d, [](const auto& t) {
                const auto& path = t.result();
                return path ? app::Json(path->toStdString()) : app::Json();
            });
        });
    reg("file:add-to-favorites", "Add a file to favorites.", { { "filePath", ArgRule::text() } },
        [f](const app::Json& a, Done d) { finish(f->addToFavorites(text(a, "filePath")), d); });
    reg("file:remove-from-favorites", "Remove a file from favorites.", { { "filePath", ArgRule::text() } },
        [f](const app::Json& a, Done d) { finish(f->removeFromFavorites(text(a, "filePath")), d); });
    reg("file:new-folder", "Create a new folder in the specified base directory.",
        { { "basePath", ArgRule::optionalText() }, { "dirName", ArgRule::text() } },
        [f](const app::Json& a, Done d) {
            finish(f->newFolder(text(a, "basePath"), text(a, "dirName")), d);
        });
    reg("file:move", "Move files to a folder.",
        { { "filePaths", ArgRule::textList() }, { "newPath", ArgRule::text() } },
        [f](const app::Json& a, Done d) { finish(f->move(texts(a, "filePaths"), text(a, "newPath")), d); });
    reg("file:move-to-trash", "Move files to trash.", { { "filePaths", ArgRule::textList() } },
        [f](const app::Json& a, Done d) { finish(f->moveToTrash(texts(a, "filePaths")), d); });
    reg("file:empty-trash", "Empty the trash folder.", {},
        [f](const app::Json&, Done d) { finish(f->emptyTrash(), d); });
    reg("file:export-image", "Export as an image",
        { { "shapeIdArray", ArgRule::textList(app::Json::array()) },
            { "format",
                ArgRule::oneOf({ "image/png", "image/jpeg", "image/webp", "image/svg+xml" }, "image/png") },
            { "scale", ArgRule::number(1) }, { "dark", ArgRule::optionalBoolean() },
            { "fillBackground", ArgRule::boolean(true) }, { "margin", ArgRule::number(4) } },
        [f](const app::Json& a, Done d) {
            workspace::ExportRequest request;
            for (const QString& id : texts(a, "shapeIdArray"))
                request.shapeIds.push_back(id.toStdString());
            request.format = a.value("format", std::string("image/png"));
            request.scale = a.value("scale", 1.0);
            if (a.contains("dark") && a["dark"].is_boolean())
                request.dark = a["dark"].get<bool>();
            request.fillBackground = a.value("fillBackground", true);
            request.margin = a.value("margin", 4.0);
            const bool svg = request.format == "image/svg+xml";
            finish<QByteArray>(f->exportImage(request), d, [svg](const auto& t) {
                const QByteArray& bytes = t.result();
                if (svg)
                    return app::Json(bytes.toStdString());
                return app::Json::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
            });
        });
    reg("file:quit", "Quit the application", {}, [f](const app::Json&, Done d) { finish(f->quit(), d); });
}

app::AppSteps workspaceSteps(workspace::Workspace& ws)
{
    app::AppSteps steps;
    workspace::Workspace* w = &ws;
    // The file browser is made before page storage exists; its order is read once it does.
    steps.storesReady = [w] { w->explorer.reload(); };
    steps.ensureSave = [w](Done done) {
        auto saved = w->commands.ensureSave();
        saved.onDone([saved, done = std::move(done)] {
            if (saved.failed())
                done(Outcome::reject(saved.error()));
            else if (!saved.result())
                done(Outcome::reject("The document could not be saved and is kept open"));
            else
                done(Outcome::resolve());
        });
    };
    steps.ensureWorkspace = [w](const std::string& dir, Done done) {
        finish<QString>(w->api.ensureWorkspace(QString::fromStdString(dir)), std::move(done));
    };
    steps.lockWorkspace = [w](const std::string& dir) -> std::optional<std::string> {
        std::optional<workspace::WorkspaceLock::Holder> holder = w->lock.acquire(QString::fromStdString(dir));
        if (!holder)
            return std::nullopt;
        if (holder->pid == 0)
            return std::string("another program");
        return "process " + std::to_string(holder->pid) + " on " + holder->host.toStdString();
    };
    steps.reloadWorkspaceLists = [w](Done done) {
        auto recents = w->recents.reload();
        recents.onDone([w, recents, done = std::move(done)] {
            if (recents.failed()) {
                done(Outcome::reject(recents.error()));
                return;
            }
            finish<bool>(w->favorites.reload(), done);
        });
    };
    steps.fetchFolders
        = [w](const std::string& dir) { w->explorer.fetchFolders(QString::fromStdString(dir)); };
    steps.showFolder = [w](const app::Json& folder) {
        w->explorer.setCurrentFolder(workspace::FileEntry::fromJson(folder));
        w->explorer.setView(workspace::ExplorerStore::View::Folder);
    };
    steps.createFileEntry = [w](const std::string& fullPath, bool isDirectory, const std::string& tag) {
        Json partial { { "fullPath", fullPath }, { "isDirectory", isDirectory } };
        if (!tag.empty())
            partial["tag"] = tag;
        return w->api.createFileEntry(partial).toJson();
    };
    steps.registerFileCommands
        = [w](app::CommandManager& commands) { registerFileCommands(commands, w->commands); };
    steps.prepareOpen
        = [w](const std::string& path) { w->commands.prepareOpen(QString::fromStdString(path)); };
    steps.fileSort = [w] {
        const auto& s = w->explorer.sortBy();
        return app::Json { { "field", s.field.toStdString() }, { "direction", s.direction.toStdString() } };
    };
    steps.setFileSort = [w](const app::Json& sortBy) {
        workspace::SortBy s;
        s.field = QString::fromStdString(sortBy.value("field", std::string("mtime")));
        s.direction = QString::fromStdString(sortBy.value("direction", std::string("desc")));
        w->explorer.setSortBy(s);
    };
    return steps;
}

} // namespace brivo::ui
