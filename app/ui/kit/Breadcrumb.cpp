/*
 * Lays out items in a row with a chevron before each one but the first, keeping a stretch as the
 * last layout entry so the row stays packed at its start.
 */
#include "app/ui/kit/Breadcrumb.h"

#include "app/ui/icons/Icons.h"
#include "app/ui/kit/Slot.h"
#include "app/ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace brivo::ui::kit {

Breadcrumb::Breadcrumb(QWidget* parent)
    : QWidget(parent)
    , m_list(new QHBoxLayout(this))
{
    setSlot(this, "breadcrumb");
    setAccessibleName(QStringLiteral("breadcrumb"));
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(6);
    m_list->addStretch(1);
}

void Breadcrumb::addItem(QWidget* item)
{
    if (m_count > 0) {
        auto* separator = new QLabel(this);
        separator->setProperty("slot", QStringLiteral("breadcrumb-separator"));
        separator->setPixmap(icons::pixmap("chevron-right", 14, { currentColors().mutedForeground }));
        // Index count() - 1 is the place just before the stretch.
        m_list->insertWidget(m_list->count() - 1, separator);
    }
    item->setParent(this);
    item->setProperty("slot", QStringLiteral("breadcrumb-item"));
    m_list->insertWidget(m_list->count() - 1, item);
    ++m_count;
}

void Breadcrumb::clear()
{
    // Stops at the stretch, which later insertions rely on; takeAt() hands over the layout item,
    // so it and its widget are deleted separately.
    while (m_list->count() > 1) {
        QLayoutItem* it = m_list->takeAt(0);
        delete it->widget();
        delete it;
    }
    m_count = 0;
}

} // namespace brivo::ui::kit
