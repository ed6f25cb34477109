/*
 * A push button whose variant and size live in dynamic properties and whose icon is rebuilt when
 * the palette or style changes. setSize() stores the name and applySize() turns it into fixed
 * dimensions through boxOf(). The icon's name and options are kept so that refreshIcon() can draw
 * it again in the new text colour.
 */
#include "app/ui/kit/Button.h"

#include "app/ui/kit/FocusRing.h"
#include "app/ui/kit/Slot.h"

#include <QEvent>

namespace brivo::ui::kit {

Button::Button(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    setSlot(this, "button");
    setProperty("variant", QStringLiteral("default"));
    // Must be set before applySize(), which reads it back.
    setProperty("sizeName", QStringLiteral("default"));
    setIconSize(QSize(16, 16));
    setCursor(Qt::PointingHandCursor);
    applySize();
    FocusRing::install();
}

QSize Button::boxOf(const QString& size)
{
    if (size == "sm")
        return { 0, 32 };
    if (size == "lg")
        return { 0, 40 };
    if (size == "icon")
        return { 36, 36 };
    if (size == "icon-xs")
        return { 28, 28 };
    if (size == "icon-sm")
        return { 32, 32 };
    if (size == "icon-lg")
        return { 40, 40 };
    // Unknown names also get the default height.
    return { 0, 36 };
}

void Button::setVariant(const QString& variant)
{
    setStyleProperty(this, "variant", variant);
}

void Button::setSize(const QString& size)
{
    setStyleProperty(this, "sizeName", size);
    applySize();
}

void Button::applySize()
{
    const QSize box = boxOf(sizeName());
    setFixedHeight(box.height());
    if (box.width() > 0)
        setFixedWidth(box.width());
    else {
        // Lifts the fixed width a square size left behind: from icon to sm, the width is free
        // again.
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void Button::setIconName(const QString& name, const icons::IconOptions& options)
{
    m_iconName = name;
    m_iconOptions = options;
    refreshIcon();
}

void Button::refreshIcon()
{
    if (m_iconName.isEmpty()) {
        setIcon(QIcon());
        return;
    }
    // Works on a copy, so an unset colour stays unset and the next refresh reads the palette
    // afresh.
    icons::IconOptions options = m_iconOptions;
    if (!options.color.isValid())
        options.color = palette().color(QPalette::Active, QPalette::ButtonText);
    setIcon(icons::icon(m_iconName.toStdString(), options));
}

void Button::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshIcon();
}

} // namespace brivo::ui::kit
