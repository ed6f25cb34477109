/*
 * Covers a window with a dimmed layer and keeps mouse, keys and focus within it while open.
 * setOpen does the actual showing and hiding, and also maintains the shared count behind anyOpen
 * and the focus to restore. User attempts to close go through requestClose, which leaves the
 * decision to a handler if one is set.
 */
#include "app/ui/kit/Overlay.h"

#include "app/ui/kit/Slot.h"
#include "app/ui/theme/ThemeTokens.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace brivo::ui::kit {

namespace {
int& openCount()
{
    static int count = 0;
    return count;
}
} // namespace

Overlay::Overlay(QWidget* window, const char* overlaySlot, const char* panelSlot)
    : QWidget(window)
    , m_panel(new QFrame(this))
{
    setSlot(this, overlaySlot);
    // The key map looks for open modal layers by this role.
    setProperty("role", QStringLiteral("dialog"));
    setSlot(m_panel, panelSlot);
    m_panel->setAttribute(Qt::WA_StyledBackground);
    setAttribute(Qt::WA_StyledBackground, false);
    setFocusPolicy(Qt::StrongFocus);
    // The layer is in no layout, so it watches the window to follow its size.
    window->installEventFilter(this);
    hide();
}

Overlay::~Overlay()
{
    // A layer destroyed while open must give back its count, or anyOpen would stay true.
    if (m_open)
        --openCount();
}

bool Overlay::anyOpen()
{
    return openCount() > 0;
}

void Overlay::setOpen(bool open)
{
    // Repeated calls must stop here, since each real change moves the count by exactly one.
    if (open == m_open)
        return;
    m_open = open;
    openCount() += open ? 1 : -1;
    if (open) {
        // Read before the focus moves below. The QPointer becomes null if that widget is deleted
        // in the meantime.
        m_previousFocus = QApplication::focusWidget();
        // The layer is sized first because the panel is placed within its rectangle.
        setGeometry(parentWidget()->rect());
        placePanel();
        raise();
        show();
        // Focus moves inside the panel, to its first focusable control other than the close button.
        QWidget* target = nullptr;
        // The walk ends at the first widget outside the panel; without a match the layer itself
        // takes the focus, so Escape still works.
        for (QWidget* w = m_panel->nextInFocusChain(); w && w != m_panel && m_panel->isAncestorOf(w);
             w = w->nextInFocusChain()) {
            const QString slot = w->property("slot").toString();
            if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && slot != "dialog-close"
                && slot != "sheet-close") {
                target = w;
                break;
            }
        }
        (target ? target : static_cast<QWidget*>(this))->setFocus(Qt::PopupFocusReason);
    } else {
        hide();
        if (m_previousFocus)
            m_previousFocus->setFocus(Qt::OtherFocusReason);
    }
}

void Overlay::requestClose()
{
    // With a handler the layer stays open until someone calls setOpen(false).
    if (onOpenChange)
        onOpenChange(false);
    else
        setOpen(false);
}

bool Overlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && m_open) {
        setGeometry(parentWidget()->rect());
        placePanel();
    }
    return QWidget::eventFilter(watched, event);
}

void Overlay::mousePressEvent(QMouseEvent* event)
{
    // Presses that the panel's widgets ignore arrive here too, so the position must be checked.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        requestClose();
    event->accept();
}

void Overlay::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        requestClose();
        event->accept();
        return;
    }
    event->accept(); // nothing behind a modal layer sees keys
}

void Overlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), fixedColors().overlay);
}

// Tab and Backtab cycle inside the panel.
bool Overlay::focusNextPrevChild(bool next)
{
    QWidget* current = QApplication::focusWidget();
    QWidget* w = current ? current : m_panel;
    // The focus chain is a ring, so coming back to the start means there is no other candidate.
    // The limit ends the walk when no widget had focus and that test cannot match.
    for (int guard = 0; guard < 1000; ++guard) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == current)
            break;
        if (m_panel->isAncestorOf(w) && w->isVisibleTo(m_panel) && w->isEnabled()
            && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // Tab counts as handled even when nothing was found, so focus does not leave the layer.
    return true;
}

} // namespace brivo::ui::kit
