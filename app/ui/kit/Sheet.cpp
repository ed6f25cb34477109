/*
 * Lays out a header, a body and a close button in the overlay's panel and works out where that
 * panel sits in the window. The header and body share a column layout, while the close button
 * floats outside it, so placePanel() has to position the button each time it sets the panel's
 * geometry.
 */
#include "app/ui/kit/Sheet.h"

#include "app/ui/kit/Button.h"
#include "app/ui/kit/Slot.h"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace brivo::ui::kit {

Sheet::Sheet(QWidget* window, const QString& side)
    : Overlay(window, "sheet-overlay", "sheet-content")
    , m_side(side)
    , m_header(new QWidget(panel()))
    , m_title(new QLabel(m_header))
    , m_description(new QLabel(m_header))
    , m_body(new QVBoxLayout)
    , m_close(new Button({}, panel()))
{
    panel()->setProperty("side", side);
    auto* column = new QVBoxLayout(panel());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    setSlot(m_header, "sheet-header");
    auto* header = new QVBoxLayout(m_header);
    header->setContentsMargins(16, 16, 16, 16);
    header->setSpacing(6);
    setSlot(m_title, "sheet-title");
    setSlot(m_description, "sheet-description");
    header->addWidget(m_title);
    header->addWidget(m_description);
    column->addWidget(m_header);
    // The stretch of 1 gives the body the height the header leaves over.
    column->addLayout(m_body, 1);
    m_body->setContentsMargins(0, 0, 0, 0);
    setSlot(m_close, "sheet-close");
    m_close->setVariant("ghost");
    m_close->setSize("icon-xs");
    m_close->setIconName("x");
    m_close->setAccessibleName(QStringLiteral("Close"));
    connect(m_close, &QPushButton::clicked, this, [this] { requestClose(); });
}

void Sheet::setSide(const QString& side)
{
    m_side = side;
    panel()->setProperty("side", side);
    // While closed only the side is stored; an open sheet moves to its new edge at once.
    if (isOpen())
        placePanel();
}

void Sheet::setFixedContentWidth(int width)
{
    // Read by the next placePanel(). 0 selects the automatic width.
    m_fixedWidth = width;
}
void Sheet::setTitle(const QString& title)
{
    m_title->setText(title);
    panel()->setAccessibleName(title);
}
void Sheet::setDescription(const QString& description)
{
    m_description->setText(description);
}
void Sheet::setHeaderVisible(bool visible)
{
    m_header->setVisible(visible);
}
void Sheet::setShowCloseButton(bool show)
{
    m_close->setVisible(show);
}

void Sheet::placePanel()
{
    const QRect area = rect();
    QRect r;
    if (m_side == "left" || m_side == "right") {
        // A window 600 px wide gives 450 px, and one of 1000 px gives 750, capped to 384. A fixed
        // width skips that cap, but neither may exceed the window.
        int w = m_fixedWidth > 0 ? m_fixedWidth : area.width() * 3 / 4;
        if (m_fixedWidth == 0 && area.width() >= 640)
            w = std::min(w, 384);
        w = std::min(w, area.width());
        r = QRect(m_side == "left" ? 0 : area.width() - w, 0, w, area.height());
    } else {
        const int h = std::min(panel()->sizeHint().height(), area.height());
        r = QRect(0, m_side == "top" ? 0 : area.height() - h, area.width(), h);
    }
    panel()->setGeometry(r);
    // The button's right edge ends 10 px from the panel's, since -16 + 6 leaves -10, matching the
    // 10 px at the top.
    m_close->move(r.width() - 16 - m_close->width() + 6, 10);
    m_close->raise();
}

} // namespace brivo::ui::kit
