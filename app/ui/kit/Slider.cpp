/*
 * Draws a slider and turns mouse and key input into values. resolve() rebuilds the working list
 * m_values from the caller's value, default and range; painting and hit tests read only that list.
 * Input is converted by valueAt() or snap() and stored by moveThumb(), which then tells the
 * caller. User moves never touch m_value or m_default, so the next call of setRange(), setValue()
 * or setDefaultValue() replaces them with the caller's numbers.
 */
#include "app/ui/kit/Slider.h"

#include "app/ui/kit/Slot.h"
#include "app/ui/theme/Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace brivo::ui::kit {

namespace {
// Thumb centres travel over the length minus kThumb, so a thumb at either end stays wholly inside
// the widget.
constexpr double kThumb = 12;
}

Slider::Slider(QWidget* parent)
    : QWidget(parent)
{
    setSlot(this, "slider");
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(20);
    resolve();
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

QSize Slider::sizeHint() const
{
    return m_orientation == Qt::Horizontal ? QSize(160, 20) : QSize(20, 176);
}

void Slider::setRange(double min, double max)
{
    m_min = min;
    m_max = max;
    // Resolving again starts from the caller's unclamped numbers: a list value of 80 shows as 50
    // under a range of 0 to 50 and returns to 80 when the range widens to 100.
    resolve();
}

void Slider::setValue(const SliderValue& value)
{
    m_value = value;
    resolve();
}

void Slider::setDefaultValue(const SliderValue& value)
{
    m_default = value;
    resolve();
}

void Slider::setOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    if (orientation == Qt::Vertical) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        setMinimumSize(20, 176);
    }
    // sizeHint() depends on the orientation, so the layout has to ask for it again.
    updateGeometry();
    update();
}

// A plain number takes the same path as no value, and an empty list gives no thumbs at all.
// onValueChange is not called here, so a caller can set values from inside its own callback
// without a loop.
void Slider::resolve()
{
    if (auto* list = std::get_if<std::vector<double>>(&m_value))
        m_values = *list;
    else if (auto* defaults = std::get_if<std::vector<double>>(&m_default))
        m_values = *defaults;
    else
        m_values = { m_min, m_max };
    for (double& v : m_values)
        v = std::clamp(v, m_min, m_max);
    update();
}

// An empty range gives 0 instead of a division by zero.
double Slider::fraction(double value) const
{
    return m_max > m_min ? (std::clamp(value, m_min, m_max) - m_min) / (m_max - m_min) : 0.0;
}

// With a width of 160 and a fraction of 0.25 the centre is at 6 + 0.25 * 148 = 43. Vertical
// sliders subtract from the height because y grows downwards while the minimum sits at the bottom.
// An index out of range throws through at().
QPointF Slider::thumbCenter(int index) const
{
    const double f = fraction(m_values.at(static_cast<std::size_t>(index)));
    if (m_orientation == Qt::Horizontal)
        return { kThumb / 2 + f * (width() - kThumb), height() / 2.0 };
    return { width() / 2.0, height() - kThumb / 2 - f * (height() - kThumb) };
}

// Steps count from m_min, not from zero: with a minimum of 5 and a step of 10, 22 becomes 25.
// Rounding can pass the end, as with 0 to 10 and a step of 4, where 10 rounds to 12, hence the
// second clamp. A step of 0 or less turns snapping off.
double Slider::snap(double value) const
{
    double v = std::clamp(value, m_min, m_max);
    if (m_step > 0)
        v = m_min + std::round((v - m_min) / m_step) * m_step;
    return std::clamp(v, m_min, m_max);
}

// The inverse of thumbCenter(): x = 43 in a width of 160 gives 37 / 148 = 0.25. The divisor is at
// least 1 so that a widget no longer than its thumb cannot divide by zero.
double Slider::valueAt(const QPointF& pos) const
{
    const double f = m_orientation == Qt::Horizontal
        ? (pos.x() - kThumb / 2) / std::max(1.0, width() - kThumb)
        : (height() - kThumb / 2 - pos.y()) / std::max(1.0, height() - kThumb);
    return snap(m_min + std::clamp(f, 0.0, 1.0) * (m_max - m_min));
}

void Slider::moveThumb(int index, double value)
{
    auto& slot = m_values.at(static_cast<std::size_t>(index));
    // Pointer moves within one step snap to the same number and stop here, so the callback runs
    // only on a real change.
    if (slot == value)
        return;
    slot = value;
    update();
    if (onValueChange)
        onValueChange(m_values);
}

void Slider::paintEvent(QPaintEvent*)
{
    const auto& t = currentColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.5);
    const bool horizontal = m_orientation == Qt::Horizontal;
    const QRectF track
        = horizontal ? QRectF(0, height() / 2.0 - 2, width(), 4) : QRectF(width() / 2.0 - 2, 0, 4, height());
    p.setPen(Qt::NoPen);
    p.setBrush(t.muted);
    p.drawRoundedRect(track, 2, 2);
    if (!m_values.empty()) {
        // The range runs from the start (or the lowest thumb) to the highest thumb.
        const auto [lo, hi] = std::minmax_element(m_values.begin(), m_values.end());
        // Thumbs may cross, so the ends come from the smallest and largest value, not from the
        // list order. A single thumb fills from the start of the track.
        const double from = m_values.size() > 1 ? fraction(*lo) : 0.0;
        const double to = fraction(*hi);
        QRectF range = track;
        if (horizontal) {
            // The fill uses the full width while thumb centres are inset, so the two differ by up
            // to 6 px, which the thumb covers.
            range.setLeft(from * width());
            range.setRight(to * width());
        } else {
            range.setTop(height() - to * height());
            range.setBottom(height() - from * height());
        }
        p.setBrush(t.primary);
        p.drawRoundedRect(range, 2, 2);
    }
    for (int i = 0; i < thumbCount(); ++i) {
        const QPointF c = thumbCenter(i);
        // Hover puts a halo on every thumb, focus only on the one the keys move.
        if (m_hover || (hasFocus() && i == m_focusThumb)) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(t.ring, 50));
            p.drawEllipse(c, kThumb / 2 + 4, kThumb / 2 + 4);
        }
        p.setPen(QPen(t.primary, 1));
        p.setBrush(t.background);
        // The 1 px pen straddles the outline, so a radius of 5.5 gives the full 12 px.
        p.drawEllipse(c, kThumb / 2 - 0.5, kThumb / 2 - 0.5);
    }
}

void Slider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_values.empty())
        return;
    const double v = valueAt(event->position());
    // The nearest thumb follows the pointer.
    int best = 0;
    // The strict comparison keeps the lower index on a tie: with values 20 and 40, a press at 30
    // moves the first thumb.
    for (int i = 1; i < thumbCount(); ++i)
        if (std::abs(m_values[static_cast<std::size_t>(i)] - v)
            < std::abs(m_values[static_cast<std::size_t>(best)] - v))
            best = i;
    m_active = best;
    // Unlike m_active, this outlasts the release, so the keys go on with the thumb last pressed.
    m_focusThumb = best;
    moveThumb(best, v);
}

void Slider::mouseMoveEvent(QMouseEvent* event)
{
    // The thumb chosen at the press keeps following the pointer, even past another thumb; -1 means
    // no drag.
    if (m_active >= 0)
        moveThumb(m_active, valueAt(event->position()));
}

void Slider::mouseReleaseEvent(QMouseEvent*)
{
    m_active = -1;
}

void Slider::keyPressEvent(QKeyEvent* event)
{
    if (m_values.empty())
        return QWidget::keyPressEvent(event);
    const double current = m_values[static_cast<std::size_t>(m_focusThumb)];
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up:
        // The sum is snapped, not just added: from 7 with a step of 5 and a minimum of 0, 12
        // becomes 10.
        moveThumb(m_focusThumb, snap(current + m_step));
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        moveThumb(m_focusThumb, snap(current - m_step));
        break;
    case Qt::Key_Home:
        // Home and End skip snap(), since the bounds are valid even when the range is no multiple
        // of the step.
        moveThumb(m_focusThumb, m_min);
        break;
    case Qt::Key_End:
        moveThumb(m_focusThumb, m_max);
        break;
    default:
        return QWidget::keyPressEvent(event);
    }
    event->accept();
}

void Slider::enterEvent(QEnterEvent*)
{
    m_hover = true;
    update();
}

void Slider::leaveEvent(QEvent*)
{
    m_hover = false;
    update();
}

} // namespace brivo::ui::kit
