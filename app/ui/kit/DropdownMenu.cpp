/*
 * Computes a global position from the anchor's rectangle and the menu's size hint, keeps it on the
 * anchor's screen and opens the menu there.
 */
#include "app/ui/kit/DropdownMenu.h"

#include <QAbstractButton>
#include <QScreen>

namespace brivo::ui::kit {

DropdownMenu::DropdownMenu(QWidget* parent)
    : MenuPanel("dropdown-menu-content", parent)
{ }

void DropdownMenu::popupBeside(QWidget* anchor, Align align, int sideOffset, int alignOffset)
{
    // The style sheet affects the size hint, so it must be applied before measuring.
    ensurePolished();
    const QSize size = sizeHint();
    const QPoint topLeft = anchor->mapToGlobal(QPoint(0, 0));
    // A positive alignOffset moves the menu right for Start and Center, but left for End.
    int x = topLeft.x() + alignOffset;
    if (align == Align::Center)
        x = topLeft.x() + (anchor->width() - size.width()) / 2 + alignOffset;
    else if (align == Align::End)
        x = topLeft.x() + anchor->width() - size.width() - alignOffset;
    int y = topLeft.y() + anchor->height() + sideOffset;
    if (QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        // Without enough room above either, the menu stays below.
        if (y + size.height() > area.bottom() && topLeft.y() - sideOffset - size.height() >= area.top())
            y = topLeft.y() - sideOffset - size.height();
        // The inner max keeps the bounds ordered when the menu is wider than the screen.
        x = std::clamp(x, area.left(), std::max(area.left(), area.right() - size.width()));
    }
    popup(QPoint(x, y));
}

void DropdownMenu::attachTo(QAbstractButton* trigger, Align align)
{
    connect(
        trigger, &QAbstractButton::clicked, this, [this, trigger, align] { popupBeside(trigger, align); });
}

} // namespace brivo::ui::kit
