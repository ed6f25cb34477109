#pragma once

#include <QString>
#include <optional>
#include <span>

namespace brivo::ui {

enum class NotificationKind { Error, Success };

// One notification the application raises, with the console line that goes with it.
struct NotificationText {
    const char* text; // "%1" stands for a path or a count
    NotificationKind kind;
    const char* raisedBy;
    const char* console; // nullptr: a refusal, nothing is logged
};

std::span<const NotificationText> notificationTexts();

// The console text for a notification text: its closing full stop becomes a colon, or a
// colon is added; "Failed to save file" and texts ending in ": " stay as they are.
QString consoleTextFor(const QString& text);

} // namespace brivo::ui
