#pragma once

// The workspace as the application and the screen reach it: the open document seen by the
// file commands, the file commands in the command manager, and notifications as toasts.

#include "app/core/App.h"
#include "app/workspace/DocumentSession.h"
#include "app/workspace/Notifier.h"

#include <QPointer>
#include <memory>

namespace brivo::workspace {
class FileCommands;
class Workspace;
} // namespace brivo::workspace

namespace brivo::ui {

class AppToaster;

class AppSession : public workspace::DocumentSession {
public:
    // The application object is looked up when needed: it is made after the workspace.
    explicit AppSession(host::HostBridge& bridge);
    ~AppSession() override;

    // Every edit, undo and redo moves the generation on.
    void noteEdit() { ++m_generation; }

    QString workspaceDir() const override;
    std::optional<workspace::FileEntry> workingFile() const override;
    void setWorkingFile(std::optional<workspace::FileEntry> entry) override;
    bool isModified() const override;
    void setModified(bool modified) override;
    quint64 editGeneration() const override { return m_generation; }
    std::string documentText() const override;
    void loadDocumentText(const std::string& text) override;
    // Read on a worker, meanwhile this thread paints and answers.
    void prepareDocumentText(std::string text) override;
    void showEmptyDocument() override;
    QByteArray exportImage(const workspace::ExportRequest& request) override;
    workspace::Task<bool> confirm(QString message) override;
    void quit() override;

private:
    Editor& editor() const;
    app::App& app() const;

    struct Prepared;
    host::HostBridge& m_bridge;
    quint64 m_generation = 0;
    std::unique_ptr<Prepared> m_prepared;
};

// Toasts for the file commands' notifications; logged while no toaster exists yet.
class ToastNotifier : public workspace::Notifier {
public:
    void setToaster(AppToaster* toaster) { m_toaster = toaster; }
    void success(const QString& text) override { success(text, {}); }
    void error(const QString& text) override { error(text, {}); }
    void success(const QString& text, const QString& description) override;
    void error(const QString& text, const QString& description) override;

private:
    QPointer<AppToaster> m_toaster;
};

// The sixteen file commands, in their order, over the workspace's file commands.
void registerFileCommands(app::CommandManager& commands, workspace::FileCommands& files);

// The workspace's part of the start-up.
app::AppSteps workspaceSteps(workspace::Workspace& workspace);

} // namespace brivo::ui
