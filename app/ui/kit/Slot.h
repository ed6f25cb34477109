#pragma once

#include <QString>
#include <QWidget>

namespace brivo::ui::kit {

// Marks `widget` as the kit part `slot` (the style sheet keys on it); the object name
// defaults to the slot so tests and callers can find the part.
void setSlot(QWidget* widget, const char* slot);

// Sets a style property and re-polishes, so the style sheet sees the change.
void setStyleProperty(QWidget* widget, const char* name, const QVariant& value);

} // namespace brivo::ui::kit
