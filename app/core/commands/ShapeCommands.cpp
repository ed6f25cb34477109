/*
 * Registers the commands that group, ungroup, move and toggle shapes. The fixed moves come from a
 * table and do not move anything themselves: each works out an offset and runs shape:move. Group,
 * ungroup and move fall back to the selection when no shape is named, while the toggles work on
 * the selection alone.
 */
#include "app/core/App.h"
#include "app/core/commands/Commands.h"
#include "engine/editor/Editor.h"
#include "engine/model/shapes/Group.h"
#include "engine/model/shapes/Page.h"

namespace brivo::app {

namespace {

// All true: set false on all; otherwise set true on all. An empty selection
// counts as all true and touches nothing.
void toggle(App& app, const char* field, bool Shape::*member)
{
    // The two parameters have to name the same property: member is read to decide, and field is
    // the name that update writes. With the values true and false, all becomes false and both
    // shapes are set to true; the next toggle sets both to false.
    Editor& editor = requireEditor(app);
    const ShapeList selection = editor.selection.getShapes();
    bool all = true;
    for (const auto& shape : selection)
        all = all && (*shape).*member;
    editor.actions.update({ { field, !all } }, selection);
}

struct GridMove {
    const char* id;
    const char* description;
    double dx, dy; // multiples of the grid size
    // When false, dx and dy count single units instead of grid steps.
    bool byGrid;
};

const GridMove gridMoves[] = {
    { "shape:move-up", "Move selected shapes up", 0, -1, true },
    { "shape:move-down", "Move selected shapes down", 0, 1, true },
    { "shape:move-left", "Move selected shapes left", -1, 0, true },
    { "shape:move-right", "Move selected shapes right", 1, 0, true },
    { "shape:move-up-1px", "Move selected shapes up as 1px", 0, -1, false },
    { "shape:move-down-1px", "Move selected shapes down as 1px", 0, 1, false },
    { "shape:move-left-1px", "Move selected shapes left as 1px", -1, 0, false },
    { "shape:move-right-1px", "Move selected shapes right as 1px", 1, 0, false },
};

} // namespace

void registerShapeCommands(App& app)
{
    CommandManager& commands = app.commands;
    commands.registerSync("shape:group",
        "Group a set of shapes. If no shapes are given, group selected shapes.",
        { { "shapeIdArray", ArgRule::optionalTextList() }, { "parentId", ArgRule::optionalText() } },
        [&app](const Json& args) -> Json {
            Editor& editor = requireEditor(app);
            // A given empty list stays empty and does not fall back to the selection.
            ShapeList shapes = targetShapes(editor, args).value_or(editor.selection.getShapes());
            ObjPtr parent;
            if (args.contains("parentId")) {
                const std::string id = args["parentId"].get<std::string>();
                // Checked before the number of shapes, so a wrong parentId fails even when there
                // is nothing to group. Unlike getShapesByIds, this does not refuse a page.
                parent = std::dynamic_pointer_cast<Shape>(editor.store.getById(id));
                if (!parent)
                    throw std::runtime_error("Parent not found: parentId=" + id);
            }
            // Fewer than two shapes make no group: the result is null and nothing changes. The
            // explicit Json return type lets nullptr be returned beside Json values.
            if (shapes.size() <= 1)
                return nullptr;
            auto group = editor.actions.group(shapes, parent);
            return group ? Json(group->id) : Json();
        });
    commands.registerSync("shape:ungroup",
        "Ungroup given groups. If no groups are given, ungroup selected groups.",
        { { "shapeIdArray", ArgRule::optionalTextList() } }, [&app](const Json& args) {
            Editor& editor = requireEditor(app);
            ShapeList shapes = targetShapes(editor, args).value_or(editor.selection.getShapes());
            if (!shapes.empty())
                editor.actions.ungroup(shapes);
            return Json();
        });
    commands.registerSync("shape:move", "Move shapes",
        { { "shapeId", ArgRule::optionalText() }, { "dx", ArgRule::number(0) },
            { "dy", ArgRule::number(0) } },
        [&app](const Json& args) {
            Editor& editor = requireEditor(app);
            // The id is wrapped in a list to reuse getShapesByIds, so an unknown id or a page
            // fails instead of moving the selection.
            ShapeList shapes = args.contains("shapeId")
                ? getShapesByIds(editor, Json::array({ args["shapeId"] }))
                : editor.selection.getShapes();
            if (!shapes.empty())
                editor.actions.move(args["dx"].get<double>(), args["dy"].get<double>(), shapes);
            return Json();
        });
    for (const GridMove& move : gridMoves) {
        commands.registerCommand(move.id, move.description, {}, [&app, move](const Json&, Done done) {
            Editor& editor = requireEditor(app);
            // With a grid size of 8 by 8, shape:move-left gives dx = -1 * 8 = -8, while
            // shape:move-left-1px gives -1 * 1 = -1.
            const Point grid = move.byGrid ? editor.getGridSize() : Point { 1, 1 };
            Json args = Json::object();
            // A zero offset is left out, and shape:move falls back to its default of 0.
            if (move.dx)
                args["dx"] = move.dx * grid[0];
            if (move.dy)
                args["dy"] = move.dy * grid[1];
            // No shapeId is passed, so the selection moves. A failure is handed on as it is; a
            // success is replaced by an empty result.
            app.commands.execute(
                "shape:move", args, [done](Outcome moved) { done(moved.ok() ? Outcome::resolve() : moved); });
        });
    }
    commands.registerSync("shape:toggle-lock", "Toggle lock of selected shapes", {}, [&app](const Json&) {
        toggle(app, "enable", &Shape::enable);
        return Json();
    });
    commands.registerSync("shape:toggle-hide", "Toggle hide of selected shapes", {}, [&app](const Json&) {
        toggle(app, "visible", &Shape::visible);
        return Json();
    });
    commands.registerSync(
        "shape:toggle-container", "Toggle container of selected shapes", {}, [&app](const Json&) {
            Editor& editor = requireEditor(app);
            const ShapeList selection = editor.selection.getShapes();
            // The same rule as in toggle: one shape that is not containable makes the whole
            // selection containable.
            bool all = true;
            for (const auto& shape : selection)
                all = all && shape->containable;
            editor.actions.update({ { "containable", !all } }, selection);
            return Json();
        });
}

} // namespace brivo::app
