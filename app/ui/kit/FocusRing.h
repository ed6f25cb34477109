#pragma once

class QWidget;

namespace brivo::ui::kit {

// Keyboard focus shows a ring; focus that a click gave, or that comes back when a popup or
// dialog closed by the pointer, does not. A widget with the ring carries the property
// "focusRing" = true, which the style sheet draws; painted widgets ask `shows`.
namespace FocusRing {

// Starts following the input and the focus of the whole application; once is enough.
void install();
bool shows(const QWidget* widget);

} // namespace FocusRing

} // namespace brivo::ui::kit
