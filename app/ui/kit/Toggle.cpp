/*
 * Implements a checkable icon button that either keeps its own state or leaves it to the caller.
 * Clicks arrive in nextCheckState(), which reports the requested state in both cases. The icon is
 * drawn again from its stored name and options when the palette or style changes.
 */
#include "app/ui/kit/Toggle.h"

#include "app/ui/kit/Slot.h"

#include <QEvent>

namespace brivo::ui::kit {

namespace {
int heightOf(const QString& size)
{
    if (size == "xs")
        return 28;
    if (size == "sm")
        return 32;
    if (size == "lg")
        return 40;
    // Any other name, "default" included, gets the standard height.
    return 36;
}
} // namespace

Toggle::Toggle(QWidget* parent)
    : QToolButton(parent)
{
    setSlot(this, "toggle");
    setProperty("variant", QStringLiteral("default"));
    setProperty("sizeName", QStringLiteral("default"));
    setCheckable(true);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setSize(QStringLiteral("default"));
}

void Toggle::setPressed(bool pressed)
{
    // There is no way back: from here on clicks no longer change the state themselves.
    m_controlled = true;
    setChecked(pressed);
}

void Toggle::setVariant(const QString& variant)
{
    setStyleProperty(this, "variant", variant);
}

void Toggle::setSize(const QString& size)
{
    setStyleProperty(this, "sizeName", size);
    const int h = heightOf(size);
    setFixedHeight(h);
    // Only a minimum, so the button is square at first but may grow wider.
    setMinimumWidth(h);
}

// Replaces the base class's own toggling on a click, which would change the state even when the
// caller owns it.
void Toggle::nextCheckState()
{
    const bool requested = !isChecked();
    if (!m_controlled)
        setChecked(requested);
    if (onPressedChange)
        onPressedChange(requested);
}

void Toggle::setIconName(const QString& name, const icons::IconOptions& options)
{
    m_iconName = name;
    m_iconOptions = options;
    refreshIcon();
}

void Toggle::refreshIcon()
{
    if (m_iconName.isEmpty())
        return;
    icons::IconOptions options = m_iconOptions;
    // The palette colour goes into a local copy. Stored in m_iconOptions it would count as the
    // caller's choice and no longer follow the palette.
    if (!options.color.isValid())
        options.color = palette().color(QPalette::Active, QPalette::ButtonText);
    setIcon(icons::icon(m_iconName.toStdString(), options));
}

void Toggle::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshIcon();
}

} // namespace brivo::ui::kit
