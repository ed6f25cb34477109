/*
 * Gives a line edit its style slot, fixed height and a switchable invalid state for styling.
 */
#include "app/ui/kit/Input.h"

#include "app/ui/kit/Slot.h"

namespace brivo::ui::kit {

Input::Input(QWidget* parent)
    : QLineEdit(parent)
{
    setSlot(this, "input");
    setFixedHeight(36);
}

void Input::setInvalid(bool invalid)
{
    setStyleProperty(this, "invalid", invalid ? "true" : "false");
}

} // namespace brivo::ui::kit
