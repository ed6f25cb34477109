#pragma once

// What an editor is built with. Fields keep the editor's defaults unless set;
// createDefaultEditorOptions fills in the tools and the engine key map.

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace brivo {

class Editor;
class Handler;

using EditorOperation = std::function<void(Editor&)>;
// Key descriptor ("mod-shift-z") and what it runs, in binding order.
using EditorKeymap = std::vector<std::pair<std::string, EditorOperation>>;

struct ImageResize {
    double quality = 0.7;
    double maxWidth = 800;
    double maxHeight = 800;
};

struct EditorOptions {
    EditorOptions();
    ~EditorOptions();
    EditorOptions(EditorOptions&&) noexcept;
    EditorOptions& operator=(EditorOptions&&) noexcept;

    std::vector<std::unique_ptr<Handler>> handlers;
    // Empty: the first handler's id.
    std::string defaultHandlerId;
    EditorKeymap keymap;
    // Where the key map listens; null: the canvas.
    QObject* keymapEventTarget = nullptr;
    bool allowAutoScroll = true;
    bool allowCreateTextOnCanvas = true;
    bool allowCreateTextOnConnector = true;
    bool showCreateConnectorController = true;
    bool showDOM = true;
    ImageResize imageResize;
    std::string blankColor = "$slate2";
    std::string canvasColor = "$background";
    std::string gridColor = "$slate4";
    EditorOperation onReady;
};

struct EditorPlugin {
    std::string id;
    EditorOperation activate;
    EditorOperation deactivate;
};

// The fifteen tools (those built so far) in their order, "Select" as the
// default tool and the engine key map; `overlay` may change any field after.
EditorOptions createDefaultEditorOptions(const std::function<void(EditorOptions&)>& overlay = {});

// The engine's default key bindings.
EditorKeymap defaultEditorKeymap();

} // namespace brivo
