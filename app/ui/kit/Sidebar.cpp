/*
 * Keeps a side column in step with its SidebarProvider. Each change signal runs sync(), which
 * picks the home of the inner widget (the column in the row, or a sheet on a narrow window) and
 * then the gap width to reach. The animation feeds its values to setGap(), which resizes this
 * widget and repositions the container through resizeEvent(). The inner widget is a single
 * instance moved between the two homes, so its contents and their state survive the switch.
 */
#include "app/ui/kit/Sidebar.h"

#include "app/ui/kit/Sheet.h"
#include "app/ui/kit/SidebarProvider.h"
#include "app/ui/kit/Slot.h"

#include <QVBoxLayout>
#include <QVariantAnimation>

namespace brivo::ui::kit {

Sidebar::Sidebar(QWidget* parent, const QString& side, const QString& collapsible, const QString& variant)
    : QWidget(parent)
    , m_provider(&SidebarProvider::of(parent))
    , m_side(side)
    , m_collapsible(collapsible)
    , m_variant(variant)
    , m_container(new QWidget(this))
    , m_inner(new QWidget(m_container))
    , m_animation(new QVariantAnimation(this))
{
    setSlot(this, "sidebar");
    setProperty("side", side);
    setProperty("variant", variant);
    setSlot(m_container, "sidebar-container");
    m_container->setProperty("side", side);
    m_container->setAttribute(Qt::WA_StyledBackground);
    setSlot(m_inner, "sidebar-inner");
    m_inner->setProperty("sidebar", QStringLiteral("sidebar"));
    m_inner->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(m_inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* holder = new QVBoxLayout(m_container);
    // These 8 px on both sides are the 16 px that targetGap() adds for the same variants.
    holder->setContentsMargins(variant == "sidebar" ? 0 : 8, variant == "sidebar" ? 0 : 8,
        variant == "sidebar" ? 0 : 8, variant == "sidebar" ? 0 : 8);
    holder->addWidget(m_inner);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    m_animation->setDuration(200);
    m_animation->setEasingCurve(QEasingCurve::Linear);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& v) { setGap(v.toInt()); });
    connect(m_provider, &SidebarProvider::changed, this, &Sidebar::sync);
    // Starting at the target makes the first sync() set the width directly instead of animating
    // from 0.
    m_gap = targetGap();
    sync();
}

QVBoxLayout* Sidebar::innerLayout() const
{
    return static_cast<QVBoxLayout*>(m_inner->layout());
}

QSize Sidebar::sizeHint() const
{
    return { m_gap, 0 };
}

// Collapsed to icons, the gap is 48 px, or 64 with a variant other than "sidebar"; collapsed off
// canvas it is 0. With "none" the open state has no effect.
int Sidebar::targetGap() const
{
    if (m_collapsible == "none")
        return SidebarProvider::sidebarWidth;
    if (m_provider->isOpen())
        return SidebarProvider::sidebarWidth;
    const int extra = m_variant == "sidebar" ? 0 : 16;
    return m_collapsible == "icon" ? SidebarProvider::iconWidth + extra : 0;
}

void Sidebar::setGap(int width)
{
    m_gap = width;
    // On a narrow window the row gives up no space, while m_gap still records the target.
    setFixedWidth(m_provider->isMobile() && m_collapsible != "none" ? 0 : width);
    // Called directly because an unchanged width brings no resize event, yet the container also
    // depends on m_gap and the open state. The override ignores its argument, so null is fine
    // here.
    resizeEvent(nullptr);
}

void Sidebar::sync()
{
    const bool mobile = m_provider->isMobile() && m_collapsible != "none";
    setProperty("state", m_provider->state());
    setProperty("collapsible", m_provider->isOpen() ? QString() : m_collapsible);
    // The inner widget moves only when the narrow state flips, not on every change signal.
    if (mobile != m_mobileShown) {
        m_mobileShown = mobile;
        if (mobile) {
            if (!m_sheet) {
                m_sheet = new Sheet(window(), m_side);
                m_sheet->setFixedContentWidth(SidebarProvider::mobileWidth);
                m_sheet->setTitle(QStringLiteral("Sidebar"));
                m_sheet->setDescription(QStringLiteral("Displays the mobile sidebar."));
                m_sheet->setHeaderVisible(false);
                m_sheet->setShowCloseButton(false);
                m_sheet->panel()->setProperty("sidebar", QStringLiteral("sidebar"));
                m_sheet->panel()->setProperty("mobile", QStringLiteral("true"));
                m_sheet->onOpenChange = [this](bool open) {
                    // Carries a close made in the sheet back to the provider; setOpenMobile()
                    // ignores a repeated value, which ends the round trip.
                    if (!open)
                        m_provider->setOpenMobile(false);
                };
            }
            m_sheet->body()->addWidget(m_inner);
        } else {
            m_container->layout()->addWidget(m_inner);
        }
        // Changing a widget's parent hides it, so it has to be shown again.
        m_inner->show();
    }
    if (m_sheet)
        m_sheet->setOpen(mobile && m_provider->isOpenMobile());
    const int target = targetGap();
    if (mobile) {
        m_animation->stop();
        setGap(target);
    } else if (target != m_gap) {
        m_animation->stop();
        // Starting from the current gap lets a toggle halfway through turn back without a jump.
        m_animation->setStartValue(m_gap);
        m_animation->setEndValue(target);
        m_animation->start();
    } else
        setGap(target);
}

void Sidebar::resizeEvent(QResizeEvent*)
{
    // When collapsing to icons the container narrows with the gap; in the other cases it keeps its
    // full width and this widget clips it. Off canvas on the left, a gap of 100 gives x = 100 -
    // 224 = -124. On the right x stays 0, so the moving left edge of the gap carries the column
    // out.
    const int w = m_collapsible == "icon" && !m_provider->isOpen() ? m_gap : SidebarProvider::sidebarWidth;
    // Off canvas, the column slides out by its own width as the gap closes.
    const int x = m_side == "left" ? m_gap - w : 0;
    m_container->setGeometry(m_collapsible == "offcanvas" ? x : 0, 0, w, height());
}

} // namespace brivo::ui::kit
