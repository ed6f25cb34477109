/*
 * Shows a QLineEdit at an angle by keeping the real one outside the visible area and painting its
 * picture through a transform. place() chooses between this and the plain case, where the line
 * edit simply fills the widget. When turned, mouse events are mapped back into the line's
 * coordinates and sent to it, while its signals and filtered events lead to followCaret(), which
 * repaints the picture.
 */
#include "engine/view/TurnedLineInput.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>

namespace brivo {

TurnedLineInput::TurnedLineInput(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TurnedLineInput"));
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    // The focus belongs to the inner line edit, not to this wrapper.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::IBeamCursor);
    m_line = new QLineEdit(this);
    m_line->installEventFilter(this);
    connect(m_line, &QLineEdit::textChanged, this, [this] { followCaret(); });
    connect(m_line, &QLineEdit::selectionChanged, this, [this] { followCaret(); });
    connect(m_line, &QLineEdit::cursorPositionChanged, this, [this] { followCaret(); });
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // The flash time spans a full on and off cycle, so 1000 ms gives a repaint every 500. Zero or
    // less, meaning no blinking, falls back to 500.
    m_blink.setInterval(flash > 0 ? flash / 2 : 500);
    connect(&m_blink, &QTimer::timeout, this, [this] { update(); });
}

void TurnedLineInput::place(const QRect& plain, const QTransform& turn)
{
    m_turned = !turn.isIdentity();
    if (!m_turned) {
        m_lineToWidget = {};
        setGeometry(plain);
        m_line->setGeometry(QRect(QPoint(0, 0), plain.size()));
        followCaret();
        return;
    }
    // One spare pixel on each side leaves room for antialiased edges.
    const QRect bounds = turn.mapRect(QRectF(plain)).toAlignedRect().adjusted(-1, -1, 1, 1);
    // From the line's own pixels to the parent's, then turned, then relative to this widget's
    // corner. Painting uses it forwards, forward() inverted.
    m_lineToWidget = QTransform::fromTranslate(plain.left(), plain.top()) * turn
        * QTransform::fromTranslate(-bounds.left(), -bounds.top());
    setGeometry(bounds);
    // Beyond this widget's own rectangle it is clipped away and never shows unturned.
    m_line->setGeometry(QRect(QPoint(bounds.width() + 1, bounds.height() + 1), plain.size()));
    followCaret();
}

// The timer is needed only for the painted picture; an unturned line edit repaints its own caret.
void TurnedLineInput::followCaret()
{
    if (m_turned && m_line->hasFocus())
        m_blink.start();
    else
        m_blink.stop();
    update();
}

void TurnedLineInput::paintEvent(QPaintEvent*)
{
    if (!m_turned)
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setTransform(m_lineToWidget);
    m_line->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

void TurnedLineInput::forward(QMouseEvent* event)
{
    event->accept();
    if (!m_turned)
        return;
    const QPointF at = m_lineToWidget.inverted().map(event->position());
    // Only a press is tested against the line's rectangle. Moves and releases outside it still go
    // through, so a selection can be dragged past the end.
    if (event->type() == QEvent::MouseButtonPress && !QRectF(m_line->rect()).contains(at)) {
        if (onPressBeside)
            onPressBeside();
        return;
    }
    QMouseEvent mapped(event->type(), at, event->globalPosition(), event->button(), event->buttons(),
        event->modifiers(), event->pointingDevice());
    // sendEvent() delivers before it returns, so an event on the stack is sufficient.
    QCoreApplication::sendEvent(m_line, &mapped);
}

void TurnedLineInput::mousePressEvent(QMouseEvent* event)
{
    forward(event);
}

void TurnedLineInput::mouseMoveEvent(QMouseEvent* event)
{
    forward(event);
}

void TurnedLineInput::mouseReleaseEvent(QMouseEvent* event)
{
    forward(event);
}

void TurnedLineInput::mouseDoubleClickEvent(QMouseEvent* event)
{
    forward(event);
}

// Only watches: focus changes start or stop the blinking, font and palette changes need a fresh
// picture, and the line edit still receives them all.
bool TurnedLineInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_line
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut
            || event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange))
        followCaret();
    return QWidget::eventFilter(watched, event);
}

} // namespace brivo
