/*
 * Keeps the editor's state in two places: simple values as JSON fields of PersistedStore, and the
 * document and selection as shared pointers beside them. The getters tolerate a field of the wrong
 * type and fall back to a default, since "workingFile" can come back from storage.
 */
#include "app/core/EditorStore.h"

#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Shape.h"

namespace brivo::app {

namespace {
Json editorDefaults()
{
    Json state = Json::object();
    state["workingFile"] = nullptr;
    state["modified"] = false;
    state["scale"] = 1;
    state["activeHandler"] = nullptr;
    state["activeHandlerLock"] = false;
    return state;
}
} // namespace

EditorStore::EditorStore(Storage* storage, QObject* parent)
    : PersistedStore(Options { storageKey, storage, editorDefaults(), { "workingFile" } }, parent)
{ }

const Json& EditorStore::workingFile() const
{
    // The getter returns a reference, so the null it falls back to has to outlive the call.
    static const Json null;
    const Json& value = field("workingFile");
    return value.is_object() ? value : null;
}

std::optional<std::string> EditorStore::workingFilePath() const
{
    const Json& entry = workingFile();
    auto it = entry.is_object() ? entry.find("fullPath") : entry.end();
    // An empty path counts as no path, so callers never receive an empty string.
    if (it != entry.end() && it->is_string() && !it->get_ref<const std::string&>().empty())
        return it->get<std::string>();
    return std::nullopt;
}

bool EditorStore::modified() const
{
    const Json& value = field("modified");
    return value.is_boolean() && value.get<bool>();
}

double EditorStore::scale() const
{
    const Json& value = field("scale");
    // Accepts integers as well as doubles, as the starting value is the integer 1.
    return value.is_number() ? value.get<double>() : 1.0;
}

std::optional<std::string> EditorStore::activeHandler() const
{
    const Json& value = field("activeHandler");
    if (value.is_string())
        return value.get<std::string>();
    return std::nullopt;
}

bool EditorStore::activeHandlerLock() const
{
    const Json& value = field("activeHandlerLock");
    return value.is_boolean() && value.get<bool>();
}

void EditorStore::setWorkingFile(const Json& entry, std::shared_ptr<Doc> doc)
{
    // The document is replaced before set(), so whatever reacts to the field change already finds
    // the one that belongs to it.
    m_doc = std::move(doc);
    set({ { "workingFile", entry.is_object() ? entry : Json(nullptr) } });
}

void EditorStore::setModified(bool modified)
{
    set({ { "modified", modified } });
}
void EditorStore::setScale(double scale)
{
    set({ { "scale", scale } });
}

void EditorStore::setSelection(std::vector<std::shared_ptr<Shape>> selection)
{
    m_selection = std::move(selection);
    // The selection is not a JSON field, so no set() call covers it and touch() is called
    // directly.
    touch();
}

void EditorStore::setActiveHandler(std::optional<std::string> id)
{
    set({ { "activeHandler", id ? Json(*id) : Json(nullptr) } });
}

void EditorStore::setActiveHandlerLock(bool lock)
{
    set({ { "activeHandlerLock", lock } });
}

} // namespace brivo::app
