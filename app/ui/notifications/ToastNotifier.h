#pragma once

// Toasts for the file commands' notifications; logged while no toaster exists yet.

#include "app/workspace/Notifier.h"

#include <QPointer>

namespace brivo::ui {

class AppToaster;

class ToastNotifier : public workspace::Notifier {
public:
    void setToaster(AppToaster* toaster) { toaster_ = toaster; }
    void success(const QString& text) override { success(text, {}); }
    void error(const QString& text) override { error(text, {}); }
    void success(const QString& text, const QString& description) override;
    void error(const QString& text, const QString& description) override;

private:
    QPointer<AppToaster> toaster_;
};

} // namespace brivo::ui
