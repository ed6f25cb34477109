/*
 * Builds the pieces that fill a sidebar: padded sections, a scrolling middle, labelled groups and
 * menu buttons. Each piece sets properties for its slot and role, and the containers expose a
 * layout for callers to fill. Menu buttons also look up the SidebarProvider among their ancestors
 * and follow its change signal, so that their tooltips match the collapsed state.
 */
#include "app/ui/kit/SidebarParts.h"

#include "app/ui/icons/Icons.h"
#include "app/ui/kit/ScrollArea.h"
#include "app/ui/kit/SidebarProvider.h"
#include "app/ui/kit/Slot.h"
#include "app/ui/kit/Tooltip.h"

#include <QEvent>
#include <QVBoxLayout>

namespace brivo::ui::kit {

SidebarSection::SidebarSection(const char* slot, const char* role, QWidget* parent)
    : QWidget(parent)
{
    setSlot(this, slot);
    setProperty("sidebar", QString::fromLatin1(role));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
}

QVBoxLayout* SidebarSection::column() const
{
    // The cast holds because the constructor installs a QVBoxLayout; replacing the layout with
    // another type would break it.
    return static_cast<QVBoxLayout*>(layout());
}

QWidget* makeSidebarHeader(QWidget* parent)
{
    return new SidebarSection("sidebar-header", "header", parent);
}
QWidget* makeSidebarFooter(QWidget* parent)
{
    return new SidebarSection("sidebar-footer", "footer", parent);
}

SidebarContent::SidebarContent(QWidget* parent)
    : QWidget(parent)
    , m_scroll(new ScrollArea(this))
{
    setSlot(this, "sidebar-content");
    setProperty("sidebar", QStringLiteral("content"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);
    auto* body = new QWidget;
    body->setAttribute(Qt::WA_TranslucentBackground);
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    // The stretch pushes parts to the top. Insert them before it, as with insertWidget(count() -
    // 1, part); anything appended lands below the free space.
    m_column->addStretch(1);
    m_scroll->setWidget(body);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

SidebarGroup::SidebarGroup(const QString& label, QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(label, this))
    , m_content(new QVBoxLayout)
{
    setSlot(this, "sidebar-group");
    setProperty("sidebar", QStringLiteral("group"));
    setSlot(m_label, "sidebar-group-label");
    m_label->setProperty("sidebar", QStringLiteral("group-label"));
    m_label->setFixedHeight(32);
    // A hidden label takes no room in the layout, so a group without a title starts with its
    // content.
    m_label->setVisible(!label.isEmpty());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(0);
    column->addWidget(m_label);
    column->addLayout(m_content);
    m_content->setSpacing(4);
}

// A group has one action button, made on the first call. Later calls change its icon and tooltip
// and return the same button, so earlier click connections stay in place.
QToolButton* SidebarGroup::addAction(const QString& iconName, const QString& tooltip)
{
    if (!m_action) {
        m_action = new QToolButton(this);
        setSlot(m_action, "sidebar-group-action");
        m_action->setProperty("sidebar", QStringLiteral("group-action"));
        m_action->setFixedSize(20, 20);
        m_action->setIconSize(QSize(16, 16));
    }
    m_action->setIcon(icons::icon(iconName.toStdString()));
    m_action->setAccessibleName(tooltip);
    Tooltip::attach(m_action, tooltip);
    // The button lies outside the layout, so it must be raised above its siblings and placed by
    // hand now, without waiting for a resize.
    m_action->raise();
    resizeEvent(nullptr);
    return m_action;
}

void SidebarGroup::resizeEvent(QResizeEvent*)
{
    // In a group 224 px wide the 20 px button starts at x 192, leaving 12 px to its right.
    if (m_action)
        m_action->move(width() - 12 - 20, 14);
}

SidebarMenuButton::SidebarMenuButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    setSlot(this, "sidebar-menu-button");
    setProperty("sidebar", QStringLiteral("menu-button"));
    setProperty("variant", QStringLiteral("default"));
    setProperty("active", QStringLiteral("false"));
    setIconSize(QSize(16, 16));
    setSize(QStringLiteral("default"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SidebarMenuButton::setActive(bool active)
{
    // The state is kept as text because isActive() compares the property with "true".
    setStyleProperty(this, "active", active ? "true" : "false");
}

void SidebarMenuButton::setVariant(const QString& variant)
{
    setStyleProperty(this, "variant", variant);
}

void SidebarMenuButton::setSize(const QString& size)
{
    setStyleProperty(this, "sizeName", size);
    // Any name other than "sm" or "lg" gets 32 px.
    setFixedHeight(size == "sm" ? 28 : size == "lg" ? 48 : 32);
}

void SidebarMenuButton::setIconName(const QString& name)
{
    m_iconName = name;
    refreshIcon();
}

// The text colour is drawn into the icon, so the icon has to be made again whenever the palette or
// style changes; changeEvent() does that. An empty name leaves the present icon alone.
void SidebarMenuButton::refreshIcon()
{
    if (!m_iconName.isEmpty())
        setIcon(icons::icon(
            m_iconName.toStdString(), { palette().color(QPalette::Active, QPalette::ButtonText) }));
}

void SidebarMenuButton::setTooltipText(const QString& text)
{
    m_tooltip = text;
    Tooltip::attach(this, text, Tooltip::Side::Right);
    // The button may not be under a provider yet, in which case the tip stays disabled until
    // showEvent() syncs it again.
    syncTooltip();
}

void SidebarMenuButton::syncTooltip()
{
    Tooltip* tip = Tooltip::of(this);
    if (!tip)
        return;
    const SidebarProvider* provider = SidebarProvider::find(this);
    tip->setEnabledTip(provider && provider->state() == "collapsed" && !provider->isMobile());
}

void SidebarMenuButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshIcon();
}

void SidebarMenuButton::showEvent(QShowEvent* event)
{
    QPushButton::showEvent(event);
    if (!m_tooltip.isEmpty()) {
        // Connecting on show lets a button be built first and placed under its provider later.
        // UniqueConnection keeps repeated shows from stacking connections; it needs a member
        // function here, as it does not work with lambdas.
        if (SidebarProvider* provider = SidebarProvider::find(this))
            connect(provider, &SidebarProvider::changed, this, &SidebarMenuButton::syncTooltip,
                Qt::UniqueConnection);
        // Changes made before the connection existed are picked up here.
        syncTooltip();
    }
}

} // namespace brivo::ui::kit
