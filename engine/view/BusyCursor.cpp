#include "engine/view/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace brivo {

namespace {
// Some 20 ms of layout and drawing: below it the work ends before a person sees a cursor.
constexpr size_t kLongTextLength = 100'000;
// Some 5,000 shapes, read, indexed and painted.
constexpr size_t kLongDocumentBytes = 1'000'000;
} // namespace

BusyCursor::BusyCursor(bool isLong)
{
    if (!isLong || !qGuiApp)
        return;
    // The platform passes it to the window system at once, not from the loop the work holds.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    shown_ = true;
}

BusyCursor::~BusyCursor()
{
    if (shown_ && qGuiApp)
        QGuiApplication::restoreOverrideCursor();
}

bool BusyCursor::isLongText(size_t length)
{
    return length >= kLongTextLength;
}

bool BusyCursor::isLongDocument(size_t bytes)
{
    return bytes >= kLongDocumentBytes;
}

} // namespace brivo
