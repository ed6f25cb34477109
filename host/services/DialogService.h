#pragma once

// "dialog": native dialogs, opened without blocking over the main window.
//   open {options: {directory, multiple, title, defaultPath, filters: [{name,
//     extensions}]}} answers a path, a list of paths (multiple) or null;
//   save {options: {title, defaultPath, filters}} answers a path or null;
//   message {message, title, kind, okButtonLabel} answers "Ok";
//   ask / confirm {message, title, kind, okButtonLabel, cancelButtonLabel}
//     answer true for the OK (or Yes) button.
// Every folder or file the user picks joins the FsScope.

#include "host/HostBridge.h"

#include <QPointer>
#include <QWidget>
#include <memory>

namespace brivo::host {

class FsScope;

class DialogService : public HostService {
public:
    DialogService(std::shared_ptr<FsScope> scope, QWidget* parent);

    std::string name() const override { return "dialog"; }
    void invoke(const std::string& command, const Json& args, Responder respond) override;

private:
    void openFileDialog(bool save, const Json& options, Responder respond);
    void openMessageBox(const std::string& command, const Json& args, Responder respond);

    std::shared_ptr<FsScope> m_scope;
    QPointer<QWidget> m_parent;
};

} // namespace brivo::host
