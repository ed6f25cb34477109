#pragma once

// "menu": the native application menu, on macOS only; elsewhere every command
// fails with a text that says so.
//   new {kind: "Menu" | "Submenu" | "MenuItem" | "Predefined", options: {id,
//     text, accelerator, enabled, items: [handle...], item: "Undo" | "Redo" |
//     "Cut" | "Copy" | "Paste" | "SelectAll" | "Separator"}, handler: channel}
//     answers [handle, id]; choosing a MenuItem sends {id} to the channel;
//   append {rid, items: [handle...]}; set_as_app_menu {rid}.

#include "host/HostBridge.h"

namespace brivo::host {

class MenuService : public HostService {
public:
    MenuService();
    ~MenuService() override;

    std::string name() const override { return "menu"; }
    void invoke(const std::string& command, const Json& args, Responder respond) override;

    static bool isSupported();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace brivo::host
