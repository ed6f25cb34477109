#include "app/workspace/AppSession.h"

#include "app/core/App.h"
#include "app/core/Constants.h"
#include "app/core/CoreStores.h"
#include "app/core/FontStore.h"
#include "engine/editor/Editor.h"
#include "engine/model/Store.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Page.h"
#include "engine/render/export/Export.h"
#include "engine/render/export/PageScene.h"
#include "engine/view/BusyCursor.h"
#include "host/HostBridge.h"

#include <QThread>
#include <future>
#include <stdexcept>

namespace brivo::workspace {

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
    : bridge_(bridge)
{ }

AppSession::~AppSession() = default;

app::App& AppSession::app() const
{
    if (!app_)
        throw std::runtime_error("The application is not running");
    return *app_;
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
    const std::unique_ptr<Prepared> prepared = std::move(prepared_);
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
    prepared_ = std::move(prepared);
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

QByteArray AppSession::exportImage(const ExportRequest& request)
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
    auto state = std::make_shared<detail::TaskState<bool>>();
    bridge_.invoke("plugin:dialog|confirm", host::Json { { "message", message.toStdString() } },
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

} // namespace brivo::workspace
