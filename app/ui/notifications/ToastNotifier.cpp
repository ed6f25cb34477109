/*
 * Passes each message to the toaster, or writes it to the log while the guarded pointer is null,
 * which it is before a toaster is set and again after that toaster is destroyed.
 */
#include "app/ui/notifications/ToastNotifier.h"

#include "app/ui/notifications/AppToaster.h"

#include <QDebug>

namespace brivo::ui {

void ToastNotifier::success(const QString& text, const QString& description)
{
    if (toaster_)
        toaster_->success(text, description);
    else
        qInfo().noquote() << text << description;
}

void ToastNotifier::error(const QString& text, const QString& description)
{
    if (toaster_)
        toaster_->error(text, description);
    else
        qWarning().noquote() << text << description;
}

} // namespace brivo::ui
