/*
 * Passes a left press on the text to the control set as the label's buddy.
 */
#include "app/ui/kit/Label.h"

#include "app/ui/kit/Slot.h"

#include <QAbstractButton>
#include <QMouseEvent>

namespace brivo::ui::kit {

Label::Label(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setSlot(this, "label");
    setTextInteractionFlags(Qt::NoTextInteraction);
}

void Label::setFor(QWidget* control)
{
    setBuddy(control);
    // The name is copied now, so a later rename of the control is not followed.
    setProperty("for", control ? control->objectName() : QString());
}

void Label::mousePressEvent(QMouseEvent* event)
{
    QWidget* control = buddy();
    if (event->button() == Qt::LeftButton && control && control->isEnabled()) {
        // A button is clicked, so a check box toggles; other controls just take focus.
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            button->click();
        else
            control->setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

} // namespace brivo::ui::kit
