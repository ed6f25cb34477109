/*
 * Builds the options an editor starts with: a fresh set of tools, the keyboard shortcuts and the
 * switches for auto-scroll and double-click texts. createDefaultEditorOptions() fills in all
 * defaults and then hands the result to the caller's overlay, whose changes therefore win. The
 * options own their tools through unique_ptr, so they are moved from place to place and not
 * copied.
 */
#include "engine/editor/EditorOptions.h"

#include "engine/editor/Editor.h"
#include "engine/editor/tools/ConnectorFactoryHandler.h"
#include "engine/editor/tools/EllipseFactoryHandler.h"
#include "engine/editor/tools/EmbedFactoryHandler.h"
#include "engine/editor/tools/EraserHandler.h"
#include "engine/editor/tools/FrameFactoryHandler.h"
#include "engine/editor/tools/FreehandFactoryHandler.h"
#include "engine/editor/tools/HandHandler.h"
#include "engine/editor/tools/Handler.h"
#include "engine/editor/tools/HighlighterFactoryHandler.h"
#include "engine/editor/tools/IconFactoryHandler.h"
#include "engine/editor/tools/ImageFactoryHandler.h"
#include "engine/editor/tools/LineFactoryHandler.h"
#include "engine/editor/tools/MirrorFactoryHandler.h"
#include "engine/editor/tools/RectangleFactoryHandler.h"
#include "engine/editor/tools/SelectHandler.h"
#include "engine/editor/tools/TextFactoryHandler.h"

namespace brivo {

// Defaulted here, where Handler.h is included, because destroying or moving over the owned tools
// needs the complete Handler type. Inline defaults in a header that only declares Handler would
// not compile.
EditorOptions::EditorOptions() = default;
EditorOptions::~EditorOptions() = default;
EditorOptions::EditorOptions(EditorOptions&&) noexcept = default;
EditorOptions& EditorOptions::operator=(EditorOptions&&) noexcept = default;

namespace {

// The tools in their order, each a new instance with its default lock.
std::vector<std::unique_ptr<Handler>> defaultHandlers()
{
    // Filled by push_back and not from a braced list, since an initializer list hands out its
    // elements as const and a unique_ptr cannot be copied from it.
    std::vector<std::unique_ptr<Handler>> handlers;
    handlers.push_back(std::make_unique<SelectHandler>());
    handlers.push_back(std::make_unique<HandHandler>());
    handlers.push_back(std::make_unique<EraserHandler>());
    handlers.push_back(std::make_unique<RectangleFactoryHandler>());
    handlers.push_back(std::make_unique<EllipseFactoryHandler>());
    handlers.push_back(std::make_unique<TextFactoryHandler>());
    handlers.push_back(std::make_unique<ConnectorFactoryHandler>());
    handlers.push_back(std::make_unique<LineFactoryHandler>());
    handlers.push_back(std::make_unique<FreehandFactoryHandler>());
    handlers.push_back(std::make_unique<HighlighterFactoryHandler>());
    handlers.push_back(std::make_unique<ImageFactoryHandler>());
    handlers.push_back(std::make_unique<IconFactoryHandler>());
    handlers.push_back(std::make_unique<FrameFactoryHandler>());
    handlers.push_back(std::make_unique<MirrorFactoryHandler>());
    handlers.push_back(std::make_unique<EmbedFactoryHandler>());
    return handlers;
}

} // namespace

EditorKeymap defaultEditorKeymap()
{
    // The grid is read at each key press, so a changed grid size applies without rebuilding the
    // keymap. Entries that use these helpers capture them by value, as the locals are gone once
    // this function returns.
    auto gridW = [](Editor& e) { return e.getGridSize()[0]; };
    auto gridH = [](Editor& e) { return e.getGridSize()[1]; };
    // With a grid of 8 by 8, shift-right moves the selection by 8 and right alone by 1. Zoom steps
    // add 0.1 to the scale and do not multiply it: 1 becomes 1.1 and 0.5 becomes 0.6, so a step is
    // relatively larger when zoomed out.
    return {
        { "mod-z", [](Editor& e) { e.actions.undo(); } },
        { "mod-shift-z", [](Editor& e) { e.actions.redo(); } },
        // Cut, copy and paste report through callbacks and are not waited for.
        { "mod-x", [](Editor& e) { e.actions.cut(); } },
        { "mod-c", [](Editor& e) { e.actions.copy(); } },
        { "mod-d", [](Editor& e) { e.actions.duplicate(std::nullopt, 30, 30); } },
        { "mod-v", [](Editor& e) { e.actions.paste(); } },
        { "delete", [](Editor& e) { e.actions.remove(); } },
        { "backspace", [](Editor& e) { e.actions.remove(); } },
        { "mod-a", [](Editor& e) { e.selection.selectAll(); } },
        { "]", [](Editor& e) { e.actions.bringForward(); } },
        { "[", [](Editor& e) { e.actions.sendBackward(); } },
        { "mod-]", [](Editor& e) { e.actions.bringToFront(); } },
        { "mod-[", [](Editor& e) { e.actions.sendToBack(); } },
        { "mod-g", [](Editor& e) { e.actions.group(); } },
        { "mod-shift-g", [](Editor& e) { e.actions.ungroup(); } },
        { "shift-up", [=](Editor& e) { e.actions.move(0, -gridH(e)); } },
        { "shift-down", [=](Editor& e) { e.actions.move(0, gridH(e)); } },
        { "shift-left", [=](Editor& e) { e.actions.move(-gridW(e), 0); } },
        { "shift-right", [=](Editor& e) { e.actions.move(gridW(e), 0); } },
        { "up", [](Editor& e) { e.actions.move(0, -1); } },
        { "down", [](Editor& e) { e.actions.move(0, 1); } },
        { "left", [](Editor& e) { e.actions.move(-1, 0); } },
        { "right", [](Editor& e) { e.actions.move(1, 0); } },
        { "mod-'", [](Editor& e) { e.setShowGrid(!e.getShowGrid()); } },
        { "mod-=", [](Editor& e) { e.zoom(e.getScale() + 0.1); } },
        { "mod-plus", [](Editor& e) { e.zoom(e.getScale() + 0.1); } },
        { "mod-minus", [](Editor& e) { e.zoom(e.getScale() - 0.1); } },
        { "mod-0", [](Editor& e) { e.zoom(1); } },
        { "mod-9", [](Editor& e) { e.fitToScreen(); } },
        { "mod-up", [=](Editor& e) { e.scroll(0, -gridH(e)); } },
        { "mod-down", [=](Editor& e) { e.scroll(0, gridH(e)); } },
        { "mod-left", [=](Editor& e) { e.scroll(-gridW(e), 0); } },
        { "mod-right", [=](Editor& e) { e.scroll(gridW(e), 0); } },
    };
}

EditorOptions createDefaultEditorOptions(const std::function<void(EditorOptions&)>& overlay)
{
    EditorOptions options;
    options.handlers = defaultHandlers();
    // The tool EditorInput::keyDown() returns to on Escape; an empty id turns that off. An overlay
    // that replaces the tools must keep this id in step with them.
    options.defaultHandlerId = "Select";
    options.keymap = defaultEditorKeymap();
    // While this is null, EditorInput::keyDown() runs the shortcuts itself, ahead of the tool and
    // the listeners.
    options.keymapEventTarget = nullptr;
    options.allowAutoScroll = true;
    // Read by EditorInput::dblClick(): this one allows a new text where no shape is hit, the next
    // a label on a connector.
    options.allowCreateTextOnCanvas = true;
    options.allowCreateTextOnConnector = true;
    // Comes last so that it sees every default and can change single entries or add to the lists.
    // An empty std::function is skipped, as calling one throws std::bad_function_call.
    if (overlay)
        overlay(options);
    return options;
}

} // namespace brivo
