#pragma once

// Key descriptors ("mod-shift-z") bound to operations on the editor. The
// descriptor grammar, its canonical form, the translation of key events and
// the display labels live here; the application's key map uses them too.

#include "engine/editor/EditorOptions.h"
#include "engine/editor/KeyEvent.h"

#include <QObject>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace brivo {

class Editor;

class KeymapManager {
public:
    explicit KeymapManager(Editor& editor);
    ~KeymapManager();

    Editor& editor;
    std::unordered_map<std::string, EditorOperation> keymap;

    void add(const EditorKeymap& map);
    const std::unordered_map<std::string, EditorOperation>& getKeymap() const { return keymap; }
    // Adds the map and listens: on the editor's keymapEventTarget when one
    // is set, else on the canvas (the editor's input hands keys to
    // handleKeyEvent first).
    void bind(const EditorKeymap& map);
    bool handleKey(const std::string& descriptor);
    // The listener's rules: nothing while disabled, editing text or in a
    // dialog; true when a binding ran, so the key goes no further.
    bool handleKeyEvent(const KeyEvent& event);
    bool inEditMode() const;
    bool inModalDialog() const;

    std::string normalizeKeyDescriptor(std::string_view text) const;
    std::string formatKeyDescriptor(std::string_view descriptor) const;

    // The grammar, for any platform ("darwin", "win32", "linux").
    static std::string normalizeKeyDescriptor(std::string_view text, std::string_view platform);
    static std::string buildKeyDescriptor(bool cmd, bool ctrl, bool alt, bool shift, std::string_view key);
    static std::string translateKeyboardEvent(const KeyEvent& event);
    static std::string mapKeycodeToKey(int keyCode, std::string_view key);
    static std::string formatKeyDescriptor(std::string_view descriptor, std::string_view platform);

private:
    std::unique_ptr<QObject> filter_;
};

} // namespace brivo
