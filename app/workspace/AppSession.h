#pragma once

// The open document as the file commands see it, over the running application's editor and
// stores. No widget is needed: the dialogs it asks for go through the host.

#include "app/workspace/DocumentSession.h"

#include <QPointer>
#include <memory>

namespace brivo {
class Editor;
}

namespace brivo::host {
class HostBridge;
}

namespace brivo::app {
class App;
}

namespace brivo::workspace {

class AppSession : public DocumentSession {
public:
    // The application is made after the workspace, so it is attached once it exists; until
    // then, and once it is gone, every call that needs it throws.
    explicit AppSession(host::HostBridge& bridge);
    ~AppSession() override;

    void attach(app::App& application) { app_ = &application; }

    // Every edit, undo and redo moves the generation on.
    void noteEdit() { ++generation_; }

    QString workspaceDir() const override;
    std::optional<FileEntry> workingFile() const override;
    void setWorkingFile(std::optional<FileEntry> entry) override;
    bool isModified() const override;
    void setModified(bool modified) override;
    quint64 editGeneration() const override { return generation_; }
    std::string documentText() const override;
    void loadDocumentText(const std::string& text) override;
    // Read on a worker, meanwhile this thread paints and answers.
    void prepareDocumentText(std::string text) override;
    void showEmptyDocument() override;
    QByteArray exportImage(const ExportRequest& request) override;
    Task<bool> confirm(QString message) override;
    void quit() override;

private:
    Editor& editor() const;
    app::App& app() const;

    struct Prepared;
    host::HostBridge& bridge_;
    QPointer<app::App> app_;
    quint64 generation_ = 0;
    std::unique_ptr<Prepared> prepared_;
};

} // namespace brivo::workspace
