/*
 * Turns the present state of the app into patches for menu entries. The settings, file sort,
 * pages, selection and undo history are read once into locals, and the returned table is built
 * from them without changing any of them. A patch carries just the properties its rule governs, in
 * the id and patch form that MenuStore::updateStates takes.
 */
#include "app/core/menus/MenuStates.h"

#include "app/core/App.h"
#include "app/core/CoreStores.h"
#include "app/core/commands/Commands.h"
#include "engine/editor/Editor.h"
#include "engine/model/shapes/Doc.h"
#include "engine/model/shapes/Group.h"
#include "engine/model/shapes/Page.h"

#include <algorithm>

namespace brivo::app {

std::vector<std::pair<std::string, Json>> computeMenuStates(App& app)
{
    Editor& editor = requireEditor(app);
    const SettingsStore& settings = app.stores().settings;
    // Without a fileSort step the field and direction stay empty, so no sort entry is checked.
    // Both must match: field "name" with direction "desc" checks view.sort-alphabetical-za alone.
    Json sortBy = app.steps().fileSort ? app.steps().fileSort() : Json::object();
    const std::string field = sortBy.is_object() ? sortBy.value("field", "") : "";
    const std::string direction = sortBy.is_object() ? sortBy.value("direction", "") : "";
    auto sorted = [&](const char* f, const char* d) {
        return Json { { "checked", field == f && direction == d } };
    };

    const auto pages = editor.getPages();
    // Stays -1 when the current page is not in the list, which disables page.previous. With three
    // pages and the last one current, 2 > 0 enables page.previous and 2 < 2 disables page.next.
    int pageIndex = -1;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].get() == editor.getCurrentPage())
            pageIndex = int(i);
    }
    const auto& selection = editor.selection.getShapes();
    const bool any = !selection.empty();
    // all_of is true for an empty range, so without the test on any, lock, hide and container
    // would show as checked with nothing selected. A mix of locked and unlocked shapes reads as
    // unchecked.
    auto every = [&](auto test) { return any && std::all_of(selection.begin(), selection.end(), test); };
    const bool someGroup = std::any_of(selection.begin(), selection.end(),
        [](const ShapePtr& s) { return std::dynamic_pointer_cast<Group>(s) != nullptr; });

    return {
        { "view.snap-to-grid", { { "checked", settings.snapToGrid() } } },
        { "view.snap-to-objects", { { "checked", settings.snapToObjects() } } },
        { "view.dark-mode", { { "checked", settings.darkMode() } } },
        { "view.sort-alphabetical-az", sorted("name", "asc") },
        { "view.sort-alphabetical-za", sorted("name", "desc") },
        { "view.sort-oldest-first", sorted("mtime", "asc") },
        { "view.sort-newest-first", sorted("mtime", "desc") },
        { "page.delete", { { "enabled", pages.size() > 1 } } },
        { "page.previous", { { "enabled", pageIndex > 0 } } },
        { "page.next", { { "enabled", pageIndex < int(pages.size()) - 1 } } },
        { "edit.undo", { { "enabled", editor.transform.canUndo() } } },
        { "edit.redo", { { "enabled", editor.transform.canRedo() } } },
        { "edit.copy", { { "enabled", any } } },
        { "edit.cut", { { "enabled", any } } },
        { "edit.paste", { { "enabled", true } } },
        { "edit.duplicate", { { "enabled", any } } },
        { "edit.delete", { { "enabled", any } } },
        { "shape.group", { { "enabled", selection.size() > 1 } } },
        { "shape.ungroup", { { "enabled", someGroup } } },
        { "shape.lock",
            { { "enabled", any }, { "checked", every([](const ShapePtr& s) { return !s->enable; }) } } },
        { "shape.hide",
            { { "enabled", any }, { "checked", every([](const ShapePtr& s) { return !s->visible; }) } } },
        { "shape.container",
            { { "enabled", any }, { "checked", every([](const ShapePtr& s) { return s->containable; }) } } },
    };
}

} // namespace brivo::app
