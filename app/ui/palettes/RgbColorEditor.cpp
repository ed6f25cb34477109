/*
 * Lets the user pick a colour by mouse or arrow keys on a saturation and brightness area, a hue
 * strip and an alpha strip. The editor holds the state; the parts read it through a back pointer
 * when they paint and keep no colour of their own. DragSurface turns input into fractions or
 * steps, lambdas wired in the constructor pass these to a setter, and the setter ends in changed,
 * which repaints the parts and reports the hex text. setColor is the way in from outside: it
 * repaints but does not call onChange.
 */
#include "app/ui/palettes/RgbColorEditor.h"

#include "app/ui/palettes/ColorValue.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

namespace brivo::ui {
namespace {

constexpr int kWidth = 200;
constexpr int kAreaHeight = 150;
constexpr int kStripHeight = 12;
constexpr double kThumb = 14;

// The white ring is centred on radius 6 and 2 px wide, so it covers 5 to 7; the faint dark ring at
// 7.5 covers 7 to 8 and sets the thumb off from a pale background.
void paintThumb(QPainter& p, const QPointF& center, const QColor& fill)
{
    p.setPen(QPen(QColor(0, 0, 0, 60), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(center, kThumb / 2 + 0.5, kThumb / 2 + 0.5);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(fill);
    p.drawEllipse(center, kThumb / 2 - 1, kThumb / 2 - 1);
}

QBrush checkerTile()
{
    static const QPixmap tile = [] {
        QPixmap pm(8, 8);
        pm.fill(Qt::white);
        QPainter painter(&pm);
        painter.fillRect(0, 0, 4, 4, QColor(0xcc, 0xcc, 0xcc));
        painter.fillRect(4, 4, 4, 4, QColor(0xcc, 0xcc, 0xcc));
        return pm;
    }();
    return QBrush(tile);
}

// Shared mouse and key handling of the area and the strips: a press or a drag reports the
// position as fractions of the widget, clamped to 0..1.
class DragSurface : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void(double, double)> onMoveTo;
    std::function<void(int, int)> onStep; // arrow keys: dx, dy

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        m_dragging = true;
        report(event->position());
    }
    // Qt keeps sending moves to the pressed widget when the pointer leaves it, so a drag goes on
    // outside and report clamps it to the edge.
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_dragging)
            report(event->position());
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && m_dragging) {
            report(event->position());
            m_dragging = false;
        }
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        const int dx = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
        const int dy = event->key() == Qt::Key_Up ? -1 : event->key() == Qt::Key_Down ? 1 : 0;
        // Unhandled keys go on to the base class, which ignores them so that a parent can react.
        if ((dx || dy) && onStep)
            onStep(dx, dy);
        else
            QWidget::keyPressEvent(event);
    }

private:
    void report(const QPointF& pos)
    {
        if (!onMoveTo)
            return;
        // The lower bound of 1 avoids a division by zero while the widget has no size.
        const double x = std::clamp(pos.x() / std::max(1, width()), 0.0, 1.0);
        const double y = std::clamp(pos.y() / std::max(1, height()), 0.0, 1.0);
        onMoveTo(x, y);
    }
    bool m_dragging = false;
};

class SaturationArea : public DragSurface {
public:
    explicit SaturationArea(RgbColorEditor* editor)
        : DragSurface(editor)
        , m_editor(editor)
    {
        setObjectName(QStringLiteral("color-area"));
        setFixedSize(kWidth, kAreaHeight);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::CrossCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 8, 8);
        p.setClipPath(clip);
        const QRectF box(rect());
        // Three layers make the picture: the pure hue, white fading out to the right, and black
        // growing towards the bottom. Together they show saturation from left to right and
        // brightness from bottom to top.
        p.fillRect(box, QColor::fromHsvF(float(m_editor->hue() / 360), 1, 1));
        QLinearGradient white(box.topLeft(), box.topRight());
        white.setColorAt(0, Qt::white);
        white.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(box, white);
        QLinearGradient black(box.topLeft(), box.bottomLeft());
        black.setColorAt(0, QColor(0, 0, 0, 0));
        black.setColorAt(1, Qt::black);
        p.fillRect(box, black);
        // With the clip off, the rounded outline does not cut a thumb that sits in a corner.
        p.setClipping(false);
        const QPointF at(m_editor->saturation() * width(), (1 - m_editor->brightness()) * height());
        QColor opaque = m_editor->color();
        opaque.setAlpha(255);
        paintThumb(p, at, opaque);
    }

private:
    RgbColorEditor* m_editor;
};

class ColorStrip : public DragSurface {
public:
    enum class Kind { Hue, Alpha };
    ColorStrip(RgbColorEditor* editor, Kind kind)
        : DragSurface(editor)
        , m_editor(editor)
        , m_kind(kind)
    {
        setObjectName(kind == Kind::Hue ? QStringLiteral("hue-slider") : QStringLiteral("alpha-slider"));
        setFixedSize(kWidth, kStripHeight);
        setFocusPolicy(Qt::StrongFocus);
    }

    double fraction() const { return m_kind == Kind::Hue ? m_editor->hue() / 360 : m_editor->alpha(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        QPainterPath shape;
        shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
        QLinearGradient g(box.topLeft(), box.topRight());
        if (m_kind == Kind::Hue) {
            // Seven stops, 60 degrees apart; the last uses hue 0 again, as a full turn comes back
            // to red.
            for (int i = 0; i <= 6; ++i)
                g.setColorAt(i / 6.0, QColor::fromHsvF(float(i == 6 ? 0.0 : i / 6.0), 1, 1));
        } else {
            // The squares have to show through where the gradient is still clear, so they are
            // painted first.
            p.fillPath(shape, checkerTile());
            QColor c = m_editor->color();
            c.setAlpha(0);
            g.setColorAt(0, c);
            c.setAlpha(255);
            g.setColorAt(1, c);
        }
        p.fillPath(shape, g);
        // The thumb stays inside the strip at both ends.
        const double half = box.height() / 2;
        // half is 6 px here, so the centre runs from 6 to 194: a fraction of 0.25 lies at 6 + 0.25
        // * 188 = 53. stripFraction in the editor's constructor is the inverse.
        const QPointF at(half + fraction() * (box.width() - 2 * half), half);
        QColor thumb
            = m_kind == Kind::Hue ? QColor::fromHsvF(float(m_editor->hue() / 360), 1, 1) : m_editor->color();
        paintThumb(p, at, thumb);
    }

private:
    RgbColorEditor* m_editor;
    Kind m_kind;
};

} // namespace

RgbColorEditor::RgbColorEditor(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("rgb-color-editor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* area = new SaturationArea(this);
    auto* hue = new ColorStrip(this, ColorStrip::Kind::Hue);
    auto* alpha = new ColorStrip(this, ColorStrip::Kind::Alpha);
    m_area = area;
    m_hueSlider = hue;
    m_alphaSlider = alpha;
    column->addWidget(area);
    column->addWidget(hue);
    column->addWidget(alpha);

    // Widget y grows downwards while brightness grows upwards, hence 1 - y here and the minus
    // below: Up sends dy = -1 and so adds 0.01.
    area->onMoveTo = [this](double x, double y) { setSaturationValue(x, 1 - y); };
    area->onStep = [this](int dx, int dy) {
        setSaturationValue(
            std::clamp(m_saturation + dx * 0.01, 0.0, 1.0), std::clamp(m_value - dy * 0.01, 0.0, 1.0));
    };
    // The strips' thumbs travel between half a strip height from either end.
    auto stripFraction = [](double x) {
        const double half = double(kStripHeight) / 2 / kWidth;
        // Undoes the thumb placement: half is 6 / 200 = 0.03, so a press at 53 px, x = 0.265,
        // gives 0.235 / 0.94 = 0.25. Presses closer to an end than half clamp to 0 or 1.
        return std::clamp((x - half) / (1 - 2 * half), 0.0, 1.0);
    };
    hue->onMoveTo = [this, stripFraction](double x, double) { setHue(stripFraction(x) * 360); };
    hue->onStep = [this](int dx, int) { setHue(std::clamp(m_hue + dx, 0.0, 360.0)); };
    alpha->onMoveTo = [this, stripFraction](double x, double) { setAlpha(stripFraction(x)); };
    alpha->onStep = [this](int dx, int) { setAlpha(std::clamp(m_alpha + dx * 0.01, 0.0, 1.0)); };
}

void RgbColorEditor::setColor(const QColor& color)
{
    const QColor hsv = color.toHsv();
    // Grey has no hue of its own, and black no saturation: keep the ones shown.
    if (hsv.hsvHueF() >= 0 && hsv.hsvSaturationF() > 0 && hsv.valueF() > 0)
        m_hue = hsv.hsvHueF() * 360;
    // A grey sets the saturation to 0 but keeps the hue; black changes neither, so raising the
    // brightness brings back the former tint.
    if (hsv.valueF() > 0)
        m_saturation = hsv.hsvSaturationF();
    m_value = hsv.valueF();
    m_alpha = hsv.alphaF();
    m_area->update();
    m_hueSlider->update();
    m_alphaSlider->update();
}

QColor RgbColorEditor::color() const
{
    // Hue 360 is the same red as 0, so it is capped just below a full turn here; m_hue itself
    // keeps 360, and the strip's thumb stays at its right end.
    QColor c = QColor::fromHsvF(float(std::min(m_hue, 359.999) / 360), float(m_saturation), float(m_value));
    c = c.toRgb();
    // 8-bit channels, so what is shown is exactly what is sent.
    return QColor(c.red(), c.green(), c.blue(), static_cast<int>(std::floor(m_alpha * 255 + 0.5)));
}

void RgbColorEditor::setHue(double hue)
{
    m_hue = std::clamp(hue, 0.0, 360.0);
    changed();
}

void RgbColorEditor::setSaturationValue(double saturation, double value)
{
    m_saturation = std::clamp(saturation, 0.0, 1.0);
    m_value = std::clamp(value, 0.0, 1.0);
    changed();
}

void RgbColorEditor::setAlpha(double alpha)
{
    m_alpha = std::clamp(alpha, 0.0, 1.0);
    changed();
}

void RgbColorEditor::changed()
{
    // A change in one part can alter the picture of another: the hue colours the area, and the
    // alpha strip shows the whole colour.
    m_area->update();
    m_hueSlider->update();
    m_alphaSlider->update();
    if (onChange)
        onChange(hexColorText(color()));
}

} // namespace brivo::ui
