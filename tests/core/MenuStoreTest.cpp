/*
 * Checks how menu models are installed in a MenuStore and how their items are changed afterwards.
 * The shortcut texts come from a keymap manager, which formats the default keys for a platform and
 * hands them over as a map by command; setMenus joins them to the items. Later changes go through
 * updateStates, which finds items by id and announces the change with a signal. These tests need
 * no running editor.
 */
#include "app/core/menus/MenuStore.h"

#include "app/core/CommandManager.h"
#include "app/core/keymap/AppKeymapManager.h"

#include <gtest/gtest.h>

using namespace brivo::app;

namespace {

// Looks at the top level only and returns null when no item has the label. The menu itself must
// exist, because the result of menu() is dereferenced unchecked.
const MenuItem* find(const MenuStore& store, const std::string& menu, const std::string& label)
{
    for (const MenuItem& item : *store.menu(menu)) {
        if (item.label == label)
            return &item;
    }
    return nullptr;
}

// Separators become a dash, so that a comparison also covers where they stand.
std::vector<std::string> labels(const MenuList& items)
{
    std::vector<std::string> out;
    for (const MenuItem& item : items)
        out.push_back(item.isSeparator() ? "-" : item.label);
    return out;
}

} // namespace

TEST(MenuStoreTest, ModelsInstallWithKeyLabels)
{
    CommandManager commands;
    AppKeymapManager keymaps("win32", commands);
    keymaps.add(DEFAULT_KEYMAP());
    MenuStore store;
    store.setMenus(MENU_MODELS(), keymaps.getAllFormattedKeyByCommand());

    std::vector<std::string> names;
    // The menus are kept as a sequence of pairs, so their order is part of what is checked.
    for (const auto& [name, items] : store.menus())
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string> { "main", "view", "sort", "context", "help" }));
    EXPECT_EQ(labels(*store.menu("context")),
        (std::vector<std::string> { "Copy", "Cut", "Paste", "Duplicate", "-", "Delete", "Select all", "-",
            "Group", "Ungroup", "-", "Lock", "Container", "-", "Bring to front", "Send to back", "-",
            "Snap to Grid", "Snap to Objects" }));
    // A command without a key gets no text at all, rather than an empty one.
    EXPECT_FALSE(find(store, "main", "About...")->subtext);
    EXPECT_EQ(*find(store, "view", "Zoom In")->subtext, "Ctrl++");
    // The minus key is written as a word, while the plus key above keeps its sign.
    EXPECT_EQ(*find(store, "view", "Zoom Out")->subtext, "Ctrl+minus");
    EXPECT_EQ(*find(store, "context", "Delete")->subtext, "Delete");
    EXPECT_EQ(*find(store, "context", "Lock")->subtext, "Ctrl+Shift+L");
    EXPECT_EQ(*find(store, "main", "Keyboard Shortcuts...")->subtext, "Shift+/");
    EXPECT_TRUE(find(store, "help", "Homepage")->external);
    const MenuItem* newest = find(store, "sort", "Newest First");
    EXPECT_EQ(newest->type, "checkbox");
    // The arguments are written out and parsed again, so they are compared by content with a plain
    // Json value.
    EXPECT_EQ(Json::parse(newest->commandArgs.dump()),
        (Json { { "sortBy", { { "field", "mtime" }, { "direction", "desc" } } } }));
    // Freshly installed items are all enabled and unchecked; real states come later through
    // updates.
    for (const auto& [name, items] : store.menus()) {
        for (const MenuItem& item : items) {
            EXPECT_TRUE(item.enabled) << item.label;
            EXPECT_FALSE(item.checked) << item.label;
        }
    }

    // Installing again on the same store replaces the earlier key texts, here with the symbols
    // used on macOS.
    AppKeymapManager mac("darwin", commands);
    mac.add(DEFAULT_KEYMAP());
    store.setMenus(MENU_MODELS(), mac.getAllFormattedKeyByCommand());
    EXPECT_EQ(*find(store, "context", "Delete")->subtext, "⌫");
    EXPECT_EQ(*find(store, "main", "Open Developer Tools")->subtext, "⌘⌥I");
}

TEST(MenuStoreTest, PatchesReachEveryItemOfAnIdAtAnyDepthWithOneNotification)
{
    // A copy of the models gets one more About entry inside a submenu of the first menu, main. The
    // id help.about then occurs three times: in main, in help and one level down.
    MenuModels models = MENU_MODELS();
    MenuItem nested;
    nested.label = "More";
    MenuItem about;
    about.label = "About (nested)";
    about.id = "help.about";
    about.command = "help:about";
    nested.submenu = { about };
    models[0].second.push_back(nested);
    MenuStore store;
    store.setMenus(models, std::map<std::string, std::string> {});
    int notified = 0;
    QObject::connect(&store, &MenuStore::changed, [&] { ++notified; });

    store.updateStates("help.about", { { "enabled", false } });
    // Three items change but the signal comes once, so a listener rebuilds its menu a single time.
    EXPECT_EQ(notified, 1);
    EXPECT_FALSE(find(store, "main", "About...")->enabled);
    EXPECT_FALSE(find(store, "help", "About...")->enabled);
    EXPECT_FALSE(store.menu("main")->back().submenu[0].enabled);

    // Taken as a copy, so that it keeps the states from before the call with an unknown id, which
    // must leave the enabled flags alone.
    const MenuModels before = store.menus();
    store.updateStates("no.such-id", { { "enabled", false } });
    for (std::size_t m = 0; m < before.size(); ++m)
        for (std::size_t i = 0; i < before[m].second.size(); ++i)
            EXPECT_EQ(store.menus()[m].second[i].enabled, before[m].second[i].enabled);

    // Stored as given without labels.
    MenuStore raw;
    raw.setMenus(MENU_MODELS());
    EXPECT_FALSE(find(raw, "view", "Zoom In")->subtext);
}
