/*
 * Wraps a combo box so that each item carries a value string beside its text and callers work with
 * values, not indexes. The user's choices come out through onValueChange, and painting adds a
 * chevron over the trigger.
 */
#include "app/ui/kit/Select.h"

#include "app/ui/icons/Icons.h"
#include "app/ui/kit/Slot.h"
#include "app/ui/theme/Theme.h"

#include <QPainter>
#include <QStylePainter>

namespace brivo::ui::kit {

Select::Select(QWidget* parent)
    : QComboBox(parent)
{
    setSlot(this, "select-trigger");
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setSize(QStringLiteral("default"));
    // activated fires on user interaction only, even when the current item is picked again, so
    // setValue() does not call onValueChange.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (onValueChange)
            onValueChange(itemData(index).toString());
    });
}

void Select::setSize(const QString& size)
{
    setStyleProperty(this, "sizeName", size);
    setFixedHeight(size == "sm" ? 28 : 32);
}

void Select::addOption(const QString& value, const QString& text)
{
    addItem(text, value);
}

void Select::setValue(const QString& value)
{
    // findData() gives -1 for an unknown value, which clears the selection; value() then returns
    // an empty string.
    setCurrentIndex(findData(value));
}

QString Select::value() const
{
    return currentData().toString();
}

void Select::paintEvent(QPaintEvent* event)
{
    QComboBox::paintEvent(event);
    // The chevron in muted text, at the end of the trigger.
    QPainter p(this);
    const QPixmap chevron
        = icons::pixmap("chevron-down", 16, { currentColors().mutedForeground }, devicePixelRatioF());
    // On a trigger of 200 by 32 px the icon lands at x 176, y 8.
    p.drawPixmap(width() - 8 - 16, (height() - 16) / 2, chevron);
}

} // namespace brivo::ui::kit
