#pragma once

// What the file commands need of the open document, the editor and the
// program around them. The application fills it in from its editor and its
// stores; tests use a plain document store.

#include "app/workspace/FileEntry.h"
#include "app/workspace/Task.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace brivo::workspace {

struct ExportRequest {
    std::vector<std::string> shapeIds;
    std::string format = "image/png";
    double scale = 1;
    std::optional<bool> dark;
    bool fillBackground = true;
    double margin = 4;
};

class DocumentSession {
public:
    virtual ~DocumentSession() = default;

    virtual QString workspaceDir() const = 0;
    virtual std::optional<FileEntry> workingFile() const = 0;
    // Sets the working file together with the editor's current document.
    virtual void setWorkingFile(std::optional<FileEntry> entry) = 0;
    virtual bool isModified() const = 0;
    virtual void setModified(bool modified) = 0;
    // Moves on with every edit, undo and redo. A save marks the document
    // saved only when it did not move while the text was being written.
    virtual quint64 editGeneration() const = 0;
    // The open document as compact JSON text.
    virtual std::string documentText() const = 0;
    // Replaces the open document by the one of the file text; throws, keeping
    // the open document, when the text is not a document.
    virtual void loadDocumentText(const std::string& text) = 0;
    // The text of a document opened soon: its reading may start now, for a
    // loadDocumentText of the same text to take.
    virtual void prepareDocumentText(std::string text) { (void)text; }
    // A new, empty, unsaved document without a working file.
    virtual void showEmptyDocument() = 0;
    // Encoded image bytes, or the SVG text for "image/svg+xml"; throws the
    // export's own errors ("No page found", "Shape not found: shapeId=…").
    virtual QByteArray exportImage(const ExportRequest& request) = 0;
    // Asks the user a yes/no question.
    virtual Task<bool> confirm(QString message) = 0;
    // Ends the program.
    virtual void quit() = 0;
};

} // namespace brivo::workspace
