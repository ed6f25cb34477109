#pragma once

// Keys anywhere in the window become named commands. One filter on the
// application sees every key before any widget; bound keys stop there, all
// others go on to the focused widget (the canvas has its own key map).

#include "app/core/keymap/DefaultKeymap.h"

#include <QObject>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QKeyEvent;

namespace brivo::app {

class CommandManager;

class AppKeymapManager : public QObject {
    Q_OBJECT
public:
    AppKeymapManager(std::string platform, CommandManager& commands, QObject* parent = nullptr);
    ~AppKeymapManager() override;

    const std::string platform;

    void add(const std::vector<KeyBinding>& bindings);
    // Normalised descriptor → command id, in first-binding order.
    const std::vector<KeyBinding>& getKeymap() const { return m_keymap; }
    // Command id → label; a command with several bindings gets its last one's label.
    std::map<std::string, std::string> getAllFormattedKeyByCommand() const;
    std::optional<std::string> getFormattedKey(const std::string& commandId) const;
    std::string formatKeyDescriptor(const std::string& descriptor) const;
    std::string normalizeKeyDescriptor(const std::string& written) const;
    static std::string buildKeyDescriptor(bool cmd, bool ctrl, bool alt, bool shift, const std::string& key);
    static std::string mapKeycodeToKey(int keyCode, const std::string& keyText);
    std::string translateKeyboardEvent(const QKeyEvent& event) const;
    static bool inModalDialog();
    static bool inEditMode();
    bool handleKey(const std::string& descriptor);
    // Keys that arrive before the screen can act on them wait, in order, and run
    // once it can: a command never half-happens on a screen still being built.
    void holdCommands();
    void releaseCommands();
    // Installs the application-wide key filter; once.
    void htmlReady();

    // The web key value and legacy key code of a Qt key event: the physical key
    // where the layout is not Latin.
    static std::pair<std::string, int> webKey(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<std::string> boundCommand(const std::string& descriptor) const;

    CommandManager& m_commands;
    std::vector<KeyBinding> m_keymap;
    bool m_installed = false;
    bool m_holding = false;
    std::vector<std::string> m_held;
};

} // namespace brivo::app
