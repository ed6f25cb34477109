#pragma once

// The state of the open document and the editor; only the working file is kept
// (page storage, key "editor").

#include "app/core/PersistedStore.h"

#include <memory>
#include <optional>
#include <vector>

namespace brivo {
class Doc;
class Shape;
} // namespace brivo

namespace brivo::app {

class EditorStore : public PersistedStore {
    Q_OBJECT
public:
    static constexpr const char* storageKey = "editor";

    explicit EditorStore(Storage* storage, QObject* parent = nullptr);

    // The working file's entry members, or null; its times come back as text.
    const Json& workingFile() const;
    // The working file's path, when the stored entry has one as text.
    std::optional<std::string> workingFilePath() const;
    const std::shared_ptr<Doc>& doc() const { return m_doc; }
    bool modified() const;
    double scale() const;
    const std::vector<std::shared_ptr<Shape>>& selection() const { return m_selection; }
    std::optional<std::string> activeHandler() const;
    bool activeHandlerLock() const;

    // entry: a file entry as JSON (or null); sets the working file and its document together.
    void setWorkingFile(const Json& entry, std::shared_ptr<Doc> doc);
    void setModified(bool modified);
    void setScale(double scale);
    void setSelection(std::vector<std::shared_ptr<Shape>> selection);
    void setActiveHandler(std::optional<std::string> id);
    void setActiveHandlerLock(bool lock);

private:
    std::shared_ptr<Doc> m_doc;
    std::vector<std::shared_ptr<Shape>> m_selection;
};

} // namespace brivo::app
