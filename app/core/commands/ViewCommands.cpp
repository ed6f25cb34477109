/*
 * Registers the commands that change how the drawing is seen: zoom, scrolling, theme, snapping,
 * the sidebar, and a few dialogs and menus. Callbacks fetch the editor or the stores when they
 * run, so registration itself needs neither. Zoom commands change the editor first and then copy
 * its scale into the editor store. The theme command is the one that finishes later, through its
 * done callback.
 */
#include "app/core/App.h"
#include "app/core/Constants.h"
#include "app/core/CoreStores.h"
#include "app/core/commands/Commands.h"
#include "app/core/commands/Zoom.h"
#include "engine/editor/Editor.h"
#include "host/HostBridge.h"

namespace brivo::app {

namespace {

// Applies a zoom step and publishes the result. An empty scale means there is no further level:
// the editor keeps its zoom, but the store is still brought into line with it.
void zoomTo(App& app, std::optional<double> scale)
{
    Editor& editor = requireEditor(app);
    if (scale)
        editor.zoom(*scale);
    // Read back from the editor instead of reusing the requested value, so that the store holds
    // the scale the editor really has.
    app.stores().editor.setScale(editor.getScale());
}

struct ScrollRow {
    const char* id;
    const char* description;
    double dx, dy; // multiples of the grid size
};

// With a grid of 20 by 20, scroll-up calls scroll(0, 20) and scroll-right calls scroll(-20, 0).
const ScrollRow scrollRows[] = {
    { "view:scroll-up", "Scroll up", 0, 1 },
    { "view:scroll-down", "Scroll down", 0, -1 },
    { "view:scroll-left", "Scroll left", 1, 0 },
    { "view:scroll-right", "Scroll right", -1, 0 },
};

} // namespace

void registerViewCommands(App& app)
{
    CommandManager& commands = app.commands;
    commands.registerSync("view:zoom-in", "Zoom in", {}, [&app](const Json&) {
        zoomTo(app, zoomInStep(requireEditor(app).getScale()));
        return Json();
    });
    commands.registerSync("view:zoom-out", "Zoom out", {}, [&app](const Json&) {
        zoomTo(app, zoomOutStep(requireEditor(app).getScale()));
        return Json();
    });
    commands.registerSync("view:actual-size", "Actual size", {}, [&app](const Json&) {
        zoomTo(app, 1.0);
        return Json();
    });
    commands.registerSync("view:fit-to-screen", "Fit to screen",
        { { "scaleAdjust", ArgRule::number(1) }, { "maxScale", ArgRule::number(1) } },
        [&app](const Json& args) {
            Editor& editor = requireEditor(app);
            editor.fitToScreen(args["scaleAdjust"].get<double>(), args["maxScale"].get<double>());
            // This path does not go through zoomTo(), so the store has to be updated here as well.
            app.stores().editor.setScale(editor.getScale());
            return Json();
        });
    for (const ScrollRow& row : scrollRows) {
        commands.registerSync(row.id, row.description, {}, [&app, row](const Json&) {
            Editor& editor = requireEditor(app);
            // Read on each run, so a changed grid size takes effect at the next scroll.
            const Point grid = editor.getGridSize();
            editor.scroll(row.dx * grid[0], row.dy * grid[1]);
            return Json();
        });
    }
    commands.registerSync("view:scroll-to-center", "Scroll to center", {}, [&app](const Json&) {
        requireEditor(app).scrollToCenter();
        return Json();
    });
    commands.registerCommand("view:dark-mode", "Toggle dark mode", {}, [&app](const Json&, Done done) {
        // Captured now and used again in the reply, so the stored setting matches the theme that
        // was asked for: when dark is true, "light" is sent and false is stored on success.
        const bool dark = app.stores().settings.darkMode();
        // The setting follows only once the window has taken the theme.
        app.bridge().invoke("plugin:window|set_theme",
            { { "label", "main" }, { "value", dark ? "light" : "dark" } },
            [&app, dark, done](host::HostReply reply) {
                // On failure the setting stays untouched and the command is rejected with the
                // host's error text.
                if (!reply.ok) {
                    done(Outcome::reject(reply.errorText()));
                    return;
                }
                app.stores().settings.setDarkMode(!dark);
                done(Outcome::resolve());
            });
    });
    commands.registerSync("view:snap-to-grid", "Snap to grid", {}, [&app](const Json&) {
        app.stores().settings.toggleSnapToGrid();
        return Json();
    });
    commands.registerSync("view:snap-to-objects", "Snap to objects", {}, [&app](const Json&) {
        app.stores().settings.toggleSnapToObjects();
        return Json();
    });
    commands.registerSync("view:toggle-sidebar", "Toggle sidebar", {}, [&app](const Json&) {
        // Checked first, so that a failure leaves the setting as it was.
        Editor& editor = requireEditor(app);
        app.stores().settings.setShowSidebar(!app.stores().settings.showSidebar());
        editor.fit();
        return Json();
    });
    commands.registerSync("view:show-settings", "Show settings dialog", {}, [&app](const Json&) {
        app.stores().appState.setShowSettings(true);
        return Json();
    });
    commands.registerSync("view:file-sort", "Show file sort menu",
        { { "sortBy",
            ArgRule::object({ { "field", ArgRule::oneOf({ "name", "mtime" }) },
                { "direction", ArgRule::oneOf({ "asc", "desc" }) } }) } },
        [&app](const Json& args) {
            // The step can be unset, so it is tested before the call, and the command fails with a
            // message instead.
            if (!app.steps().setFileSort)
                throw std::runtime_error("The file list is not ready");
            app.steps().setFileSort(args["sortBy"]);
            return Json();
        });
    commands.registerSync("view:show-export-image-dialog", "Show the export image dialog",
        { { "show", ArgRule::boolean(true) } }, [&app](const Json& args) {
            app.stores().exportImageDialog.show(args["show"].get<bool>());
            return Json();
        });
}

} // namespace brivo::app
