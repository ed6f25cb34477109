/*
 * Keeps a document in a real Store and records the requests a test wants to inspect. A test queues
 * dialog answers first, runs the code under test, then reads the public lists and counters. Text
 * passes through the real document format, while the modified flag, working file and edit
 * generation are plain members.
 */
#pragma once

// A document session over a plain document store, with a scripted confirm
// dialog: what the file commands need, without an editor.

#include "app/workspace/DocumentSession.h"
#include "engine/model/Store.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Doc.h"

#include <QString>
#include <deque>
#include <string>
#include <vector>

namespace brivo::workspace::test {

class StoreSession : public DocumentSession {
public:
    // The comma expression installs the document format before the instantiator is fetched and the
    // store is built. The root is set at once because documentText() dereferences it.
    explicit StoreSession(QString workspace)
        : m_workspace(std::move(workspace))
        , m_store((installDocumentFormat(), shapeInstantiator()))
    {
        m_store.setRoot(newDocument());
    }

    QString workspaceDir() const override { return m_workspace; }
    std::optional<FileEntry> workingFile() const override { return m_workingFile; }
    void setWorkingFile(std::optional<FileEntry> entry) override { m_workingFile = std::move(entry); }
    bool isModified() const override { return m_modified; }
    void setModified(bool modified) override { m_modified = modified; }
    quint64 editGeneration() const override { return m_generation; }
    std::string documentText() const override { return brivo::documentText(*m_store.root); }
    void loadDocumentText(const std::string& text) override { brivo::loadDocumentText(m_store, text); }
    void prepareDocumentText(std::string text) override { prepared.push_back(std::move(text)); }
    // The edit generation is left alone, so it does not fall back when the document is replaced.
    void showEmptyDocument() override
    {
        m_store.setRoot(newDocument());
        m_workingFile.reset();
        m_modified = false;
        ++emptied;
    }
    QByteArray exportImage(const ExportRequest& request) override
    {
        // A request that throws here is not recorded: exports holds just the ones that got bytes
        // back.
        if (!m_store.root || m_store.root->children.empty())
            throw std::runtime_error("No page found");
        exports.push_back(request);
        return request.format == "image/svg+xml" ? QByteArray("<svg/>") : QByteArray("\x89PNG-data", 9);
    }
    Task<bool> confirm(QString message) override
    {
        questions << message;
        // An empty queue means no, so a test that needs a yes must queue it before the call.
        bool answer = answers.empty() ? false : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return Task<bool>::resolved(answer);
    }
    void quit() override { ++quits; }

    // An edit as the editor pane reports it.
    void edit()
    {
        // The store's content is untouched; a test that needs different text changes the store
        // itself.
        m_modified = true;
        ++m_generation;
    }
    Store& store() { return m_store; }
    void setWorkspace(QString workspace) { m_workspace = std::move(workspace); }

    std::deque<bool> answers;
    // The texts handed on ahead of their opening.
    std::vector<std::string> prepared;
    QStringList questions;
    std::vector<ExportRequest> exports;
    int quits = 0;
    int emptied = 0;

private:
    QString m_workspace;
    Store m_store;
    std::optional<FileEntry> m_workingFile;
    bool m_modified = false;
    quint64 m_generation = 0;
};

} // namespace brivo::workspace::test
