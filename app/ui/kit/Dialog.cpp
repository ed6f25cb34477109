/*
 * Assembles a modal panel from header, body, footer and a floating close button, and works out its
 * rectangle over the window. panelGeometry turns the window area, the fixed size and the content's
 * height into that rectangle, and placePanel applies it. The base layer asks for placement on
 * opening and on window resize; the event filter here adds layout changes inside the open panel.
 */
#include "app/ui/kit/Dialog.h"

#include "app/ui/kit/Button.h"
#include "app/ui/kit/Slot.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace brivo::ui::kit {

Dialog::Dialog(QWidget* window)
    : Overlay(window, "dialog-overlay", "dialog-content")
    , m_header(new QWidget(panel()))
    , m_title(new QLabel(m_header))
    , m_description(new QLabel(m_header))
    , m_body(new QVBoxLayout)
    , m_footer(new QHBoxLayout)
    , m_close(new Button({}, panel()))
{
    auto* grid = new QVBoxLayout(panel());
    grid->setContentsMargins(24, 24, 24, 24);
    grid->setSpacing(16);
    setSlot(m_header, "dialog-header");
    auto* header = new QVBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    setSlot(m_title, "dialog-title");
    setSlot(m_description, "dialog-description");
    m_description->setWordWrap(true);
    m_description->hide();
    header->addWidget(m_title);
    header->addWidget(m_description);
    grid->addWidget(m_header);
    grid->addLayout(m_body, 1);
    m_footer->setSpacing(8);
    // The stretch comes first, so widgets added to the footer later gather at the right end.
    m_footer->addStretch(1);
    grid->addLayout(m_footer);

    setSlot(m_close, "dialog-close");
    m_close->setVariant("ghost");
    m_close->setSize("icon-xs");
    m_close->setIconName("x");
    m_close->setAccessibleName(QStringLiteral("Close"));
    m_close->setToolTip(QString());
    connect(m_close, &QPushButton::clicked, this, [this] { requestClose(); });
    // Content shown or hidden while open changes the panel's height.
    panel()->installEventFilter(this);
}

void Dialog::setTitle(const QString& title)
{
    m_title->setText(title);
    panel()->setAccessibleName(title);
    setWindowTitle(title);
}

void Dialog::setDescription(const QString& description)
{
    m_description->setText(description);
    m_description->setVisible(!description.isEmpty());
}

void Dialog::setHeaderVisible(bool visible)
{
    m_header->setVisible(visible);
}

void Dialog::setShowCloseButton(bool show)
{
    m_close->setVisible(show);
}

void Dialog::setContentSize(int width, int height)
{
    // A closed dialog only stores the size, because opening places the panel anyway.
    m_width = width;
    m_height = height;
    if (isOpen())
        placePanel();
}

void Dialog::setContentPadding(int padding)
{
    panel()->layout()->setContentsMargins(padding, padding, padding, padding);
}

QSize Dialog::contentSizeFor(const QRect&) const
{
    return { m_width, m_height };
}

QRect Dialog::panelGeometry() const
{
    const QRect area = rect();
    const QSize fixed = contentSizeFor(area);
    // Full width less 2rem, at most the content width from 640 px.
    int w = area.width() - 32;
    // A fixed width replaces the maximum and also applies below 640 px. By default a 1000 px
    // window gives w = min(968, 512) = 512 and x = 244, while a 600 px window gives 568 with 16 px
    // on each side.
    const int cap = fixed.width() > 0 ? fixed.width() : m_maxWidth;
    if (area.width() >= 640 || fixed.width() > 0)
        w = std::min(w, cap);
    w = std::max(w, 0);
    // The wrapped description makes the height depend on the width. A layout without such content
    // returns -1 here, and the size hint is used instead.
    int h = fixed.height() > 0 ? fixed.height() : panel()->layout()->heightForWidth(w);
    if (h <= 0)
        h = panel()->sizeHint().height();
    // A fixed height stops at nine tenths of the window: 900 in an 800 px window becomes 720.
    h = std::min(h, fixed.height() > 0 ? area.height() * 9 / 10 : area.height());
    return { area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2, w, h };
}

void Dialog::placePanel()
{
    const QRect r = panelGeometry();
    panel()->setGeometry(r);
    // The button is in no layout, so it is moved by hand, its right and top edges 10 px inside the
    // panel, and raised above the content.
    m_close->move(r.width() - 16 - m_close->width() + 6, 16 - 6);
    m_close->raise();
}

bool Dialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == panel() && event->type() == QEvent::LayoutRequest && isOpen()
        && panelGeometry() != panel()->geometry())
        placePanel();
    return Overlay::eventFilter(watched, event);
}

} // namespace brivo::ui::kit
