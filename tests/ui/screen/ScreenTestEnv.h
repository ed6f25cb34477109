/*
 * Gives screen tests a set of stores that share one in-memory storage, plus a command manager
 * whose recorded commands do nothing but log their calls. A test registers ids with record, builds
 * its title bar from context(), acts on it, calls settle and then reads ran and windowCommands.
 * The context holds pointers and a callback into this object, so the object has to outlive
 * whatever uses it.
 */
#pragma once

#include "../UiTestApp.h"
#include "app/core/AppStateStore.h"
#include "app/core/CommandManager.h"
#include "app/core/EditorStore.h"
#include "app/core/SettingsStore.h"
#include "app/core/Storage.h"
#include "app/core/menus/MenuStore.h"
#include "app/ui/headers/TitleBar.h"

#include <QCoreApplication>
#include <map>
#include <string>
#include <vector>

namespace brivo::ui::testing {

class MemoryStorage : public app::Storage {
public:
    void getItem(const std::string& name, std::function<void(std::optional<std::string>)> done) override
    {
        // A missing key gives nullopt, which stays distinct from a stored empty string; done runs
        // before getItem returns.
        auto it = items.find(name);
        done(it == items.end() ? std::nullopt : std::optional<std::string>(it->second));
    }
    void setItem(const std::string& name, const std::string& text) override { items[name] = text; }
    void removeItem(const std::string& name) override { items.erase(name); }
    std::map<std::string, std::string> items;
};

// The stores and commands the screen reads, with every command run recorded.
struct ScreenEnv : AppReady {
    // Declared before the stores that take its address, so it is built before them and destroyed
    // after them.
    MemoryStorage storage;
    app::SettingsStore settings { &storage };
    app::AppStateStore appState;
    app::EditorStore editorStore { &storage };
    app::MenuStore menus;
    app::CommandManager commands;
    std::vector<std::pair<std::string, app::Json>> ran;
    std::vector<std::string> windowCommands;

    void record(const std::string& id, app::ArgShape shape = {})
    {
        // The handler keeps its own copy of id but a bare this, so a ScreenEnv must stay where it
        // is once commands are recorded.
        commands.registerSync(id, id, std::move(shape), [this, id](const app::Json& args) {
            ran.emplace_back(id, args);
            return app::Json();
        });
    }

    TitleBarContext context()
    {
        return TitleBarContext { &commands, &settings, &appState,
            [this](const std::string& c) { windowCommands.push_back(c); } };
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

} // namespace brivo::ui::testing
