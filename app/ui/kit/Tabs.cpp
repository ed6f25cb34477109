/*
 * Builds a row of trigger buttons over an optional stack of pages and keeps both in line with one
 * current value. m_value changes only through setValue(); a click puts the old selection back and
 * reports the choice, so the owner must call setValue() to switch. Triggers and pages are parallel
 * lists that showValue() walks by index.
 */
#include "app/ui/kit/Tabs.h"

#include "app/ui/kit/Slot.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace brivo::ui::kit {

Tabs::Tabs(QWidget* parent)
    : QWidget(parent)
    , m_list(new QFrame(this))
{
    setSlot(this, "tabs");
    setSlot(m_list, "tabs-list");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_list);
    m_list->setFixedHeight(36);
    auto* row = new QHBoxLayout(m_list);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(0);
}

QPushButton* Tabs::addTab(const QString& value, const QString& text, QWidget* content)
{
    auto* button = new QPushButton(text, m_list);
    setSlot(button, "tabs-trigger");
    button->setObjectName(QStringLiteral("tabs-trigger-") + value);
    button->setProperty("value", value);
    button->setCheckable(true);
    button->setFixedHeight(29);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    static_cast<QHBoxLayout*>(m_list->layout())->addWidget(button, 1);
    m_triggers.append(button);
    // A null page is stored too, so that page i still belongs to trigger i.
    m_pages.append(content);
    if (content) {
        // The stack is made with the first page, so a tab list without content takes no space for
        // one.
        if (!m_content) {
            m_content = new QStackedWidget(this);
            setSlot(m_content, "tabs-content");
            layout()->addWidget(m_content);
        }
        m_content->addWidget(content);
    }
    // The checkable button has already toggled itself when this runs, so showValue() must come
    // before the callback, which may then select the new value.
    connect(button, &QPushButton::clicked, this, [this, value] {
        // The state stays with the caller's value; the click only reports the choice.
        showValue();
        if (onValueChange)
            onValueChange(value);
    });
    // Lets setValue() come before addTab(): the tab is selected as soon as a trigger with the
    // current value exists.
    showValue();
    return button;
}

void Tabs::setValue(const QString& value)
{
    m_value = value;
    showValue();
}

QPushButton* Tabs::trigger(const QString& value) const
{
    for (QPushButton* b : m_triggers)
        if (b->property("value").toString() == value)
            return b;
    return nullptr;
}

void Tabs::showValue()
{
    for (int i = 0; i < m_triggers.size(); ++i) {
        const bool active = m_triggers[i]->property("value").toString() == m_value;
        m_triggers[i]->setChecked(active);
        m_triggers[i]->setProperty("state", active ? "active" : "inactive");
        // A selected trigger without a page leaves the stack on the page it showed before.
        if (active && m_pages[i] && m_content)
            m_content->setCurrentWidget(m_pages[i]);
    }
}

} // namespace brivo::ui::kit
