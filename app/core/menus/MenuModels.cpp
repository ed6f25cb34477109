/*
 * Builds the fixed menus of the application, each under a name such as "view" or "context". Small
 * helpers create the kinds of entries, build() puts them together, and MENU_MODELS() hands out the
 * one shared result. Entries carry a state id, written with a dot, and a command id, written with
 * a colon; the two need not share a prefix.
 */
#include "app/core/menus/MenuModels.h"

namespace brivo::app {

namespace {

// The common base of the helpers below except separator(). The texts go into std::string members,
// so none of the pointers may be null.
MenuItem item(
    const char* label, const char* id, const char* command, const char* type = "", bool inset = false)
{
    MenuItem m;
    m.label = label;
    m.id = id;
    m.command = command;
    m.type = type;
    m.inset = inset;
    return m;
}

MenuItem inset(const char* label, const char* id, const char* command)
{
    return item(label, id, command, "", true);
}
MenuItem checkbox(const char* label, const char* id, const char* command)
{
    return item(label, id, command, "checkbox");
}

// Has no id or command, so code that walks a menu must check the type before using either.
MenuItem separator()
{
    MenuItem m;
    m.type = "separator";
    return m;
}

// The four sort entries share one command and differ only in its arguments. Field and direction
// must be among the values that view:file-sort accepts: "name" or "mtime", and "asc" or "desc".
MenuItem sortItem(const char* label, const char* id, const char* field, const char* direction)
{
    MenuItem m = checkbox(label, id, "view:file-sort");
    // The nested braces become JSON objects because each inner list is a pair that starts with a
    // string: {"sortBy":{"field":"name","direction":"asc"}}.
    m.commandArgs = { { "sortBy", { { "field", field }, { "direction", direction } } } };
    return m;
}

MenuItem external(const char* label, const char* id, const char* command)
{
    MenuItem m = item(label, id, command);
    m.external = true;
    return m;
}

// Some ids appear in two menus, such as "help.about" in "main" and "help". Keep them equal, so
// that a state patch reaches both entries.
MenuModels build()
{
    return {
        { "main",
            {
                item("About...", "help.about", "help:about"),
                item("Keyboard Shortcuts...", "help.keyboard-shortcuts", "help:keyboard-shortcuts"),
                item("Open Developer Tools", "view.open-dev-tools", "help:open-dev-tools"),
                separator(),
                item("Quit", "file.quit", "file:quit"),
            } },
        { "view",
            {
                item("Zoom In", "view.zoom-in", "view:zoom-in"),
                item("Zoom Out", "view.zoom-out", "view:zoom-out"),
                item("Zoom to 100%", "view.actual-size", "view:actual-size"),
                item("Fit to Screen", "view.fit-to-screen", "view:fit-to-screen"),
            } },
        { "sort",
            {
                sortItem("Alphabetical: A-Z", "view.sort-alphabetical-az", "name", "asc"),
                sortItem("Alphabetical: Z-A", "view.sort-alphabetical-za", "name", "desc"),
                sortItem("Oldest First", "view.sort-oldest-first", "mtime", "asc"),
                sortItem("Newest First", "view.sort-newest-first", "mtime", "desc"),
            } },
        { "context",
            {
                inset("Copy", "edit.copy", "edit:copy"),
                inset("Cut", "edit.cut", "edit:cut"),
                inset("Paste", "edit.paste", "edit:paste"),
                inset("Duplicate", "edit.duplicate", "edit:duplicate"),
                separator(),
                inset("Delete", "edit.delete", "edit:delete"),
                inset("Select all", "edit.select-all", "edit:select-all"),
                separator(),
                inset("Group", "shape.group", "shape:group"),
                inset("Ungroup", "shape.ungroup", "shape:ungroup"),
                separator(),
                checkbox("Lock", "shape.lock", "shape:toggle-lock"),
                checkbox("Container", "shape.container", "shape:toggle-container"),
                separator(),
                inset("Bring to front", "alignment.bring-to-front", "align:bring-to-front"),
                inset("Send to back", "alignment.send-to-back", "align:send-to-back"),
                separator(),
                checkbox("Snap to Grid", "view.snap-to-grid", "view:snap-to-grid"),
                checkbox("Snap to Objects", "view.snap-to-objects", "view:snap-to-objects"),
            } },
        { "help",
            {
                item("About...", "help.about", "help:about"),
                external("Homepage", "help.homepage", "help:homepage"),
                external("Documentation", "help.documentation", "help:documentation"),
                item("Keyboard shortcuts", "help.keyboard-shortcuts", "help:keyboard-shortcuts"),
                separator(),
                item("Open developer tools", "view.open-dev-tools", "help:open-dev-tools"),
            } },
    };
}

} // namespace

const MenuModels& MENU_MODELS()
{
    // Built on the first call and kept until the program ends, so references to it stay valid. It
    // is const: state such as checked marks has to be applied to a copy.
    static const MenuModels models = build();
    return models;
}

} // namespace brivo::app
