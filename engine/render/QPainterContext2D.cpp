#include "engine/render/QPainterContext2D.h"

#include "engine/render/text/QtFontMetrics.h"

#include <algorithm>
#include <cmath>

namespace brivo {

namespace {

// Whether a figure within user (grown by margin units) lies wholly outside
// the clip: strips of a pan replay shapes that mostly lie beyond them.
bool outsideClip(const QPainter& painter, const QRectF& user, double margin)
{
    if (!painter.hasClipping())
        return false;
    const QTransform& t = painter.transform();
    const QRectF clip = t.mapRect(painter.clipBoundingRect());
    const QRectF device = t.mapRect(user.adjusted(-margin, -margin, margin, margin));
    return !device.adjusted(-2, -2, 2, 2).intersects(clip);
}

// Whether a box in user space, grown by margin units, meets no pixel of the
// device that painting can reach. The view is taken in pixels, however
// many a logical unit has: too large, never too small.
bool outsideView(const QPainter& painter, const QRectF& user, double margin)
{
    const QPaintDevice* device = painter.device();
    if (!device)
        return false;
    const QTransform& t = painter.transform();
    QRectF view(0, 0, device->width(), device->height());
    if (painter.hasClipping())
        view = view.intersected(t.mapRect(painter.clipBoundingRect()));
    const QRectF box = t.mapRect(user.adjusted(-margin, -margin, margin, margin));
    return !box.adjusted(-2, -2, 2, 2).intersects(view);
}

} // namespace

QPainterContext2D::QPainterContext2D(QImage& image)
{
    begin(image);
}

void QPainterContext2D::begin(QImage& image)
{
    end();
    reset();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return;
    if (!painter.begin(&image))
        return;
    painter.setRenderHints(
        QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
}

QPainterContext2D::~QPainterContext2D()
{
    end();
}

void QPainterContext2D::end()
{
    if (painter.isActive())
        painter.end();
}

void QPainterContext2D::setEdgeStableShear(double anchorY, double hairlineExtent)
{
    // A power of two, so the lean adds no rounding of its own.
    constexpr double shear = 0x1p-30;
    edgeShear_ = QTransform(1, 0, shear, 1, -shear * anchorY, 0);
    hairlineExtent_ = hairlineExtent;
}

void QPainterContext2D::clearEdgeStableShear()
{
    edgeShear_.reset();
}

bool QPainterContext2D::prepare(bool shear)
{
    if (!painter.isActive())
        return false;
    painter.setTransform(edgeShear_ && shear ? state().transform * *edgeShear_ : state().transform);
    painter.setOpacity(state().globalAlpha);
    return true;
}

QPen QPainterContext2D::currentPen() const
{
    const Context2DState& s = state();
    QPen pen(QBrush(s.strokeColor), s.lineWidth);
    pen.setCapStyle(s.lineCap == LineCap::Round ? Qt::RoundCap
            : s.lineCap == LineCap::Square      ? Qt::SquareCap
                                                : Qt::FlatCap);
    pen.setJoinStyle(s.lineJoin == LineJoin::Round ? Qt::RoundJoin
            : s.lineJoin == LineJoin::Bevel        ? Qt::BevelJoin
                                                   : Qt::SvgMiterJoin);
    pen.setMiterLimit(s.miterLimit);
    double total = 0;
    for (double d : s.lineDash)
        total += d;
    if (!s.lineDash.empty() && total > 0) {
        // Qt counts dashes in pen widths; zero entries become hairline steps
        // so round caps still make dots.
        QList<qreal> pattern;
        for (double d : s.lineDash)
            pattern << std::max(d, 1e-6 * total) / s.lineWidth;
        pen.setDashPattern(pattern);
        pen.setDashOffset(s.lineDashOffset / s.lineWidth);
    }
    return pen;
}

QRect QPainterContext2D::notePainted(const QRectF& user, double margin)
{
    if (!trackPainted_)
        return QRect();
    const QRectF device = painter.transform().mapRect(user.adjusted(-margin, -margin, margin, margin));
    if (!std::isfinite(device.left()) || !std::isfinite(device.top()) || !std::isfinite(device.right())
        || !std::isfinite(device.bottom())) {
        painted_ = QRect(-(1 << 24), -(1 << 24), 1 << 25, 1 << 25);
        return painted_;
    }
    // Antialiasing reaches into the next pixel.
    const double lim = 1 << 24;
    const QRect r(QPoint(int(std::floor(std::clamp(device.left(), -lim, lim))) - 2,
                      int(std::floor(std::clamp(device.top(), -lim, lim))) - 2),
        QPoint(int(std::ceil(std::clamp(device.right(), -lim, lim))) + 1,
            int(std::ceil(std::clamp(device.bottom(), -lim, lim))) + 1));
    painted_ |= r;
    return r;
}

void QPainterContext2D::paintFill(const QPainterPath& userPath, const Path2D*)
{
    // A fully transparent colour changes no pixel under source-over.
    if (state().fillColor.alpha() > 0 && prepare()) {
        painter.fillPath(userPath, QBrush(state().fillColor));
        notePainted(userPath.controlPointRect());
    }
}

bool QPainterContext2D::isShortHairline(const QPainterPath& userPath) const
{
    // Only at one device pixel per unit: the hairline path's pixels were
    // found to follow the clip and the place on the device at other scales.
    const QTransform& t = state().transform;
    if (!edgeShear_ || t.type() > QTransform::TxTranslate || !(state().lineWidth <= 1))
        return false;
    const QRectF device = t.mapRect(userPath.controlPointRect());
    return device.width() <= hairlineExtent_ && device.height() <= hairlineExtent_;
}

void QPainterContext2D::paintStroke(const QPainterPath& userPath, const Path2D*)
{
    if (state().strokeColor.alpha() > 0 && prepare(!isShortHairline(userPath))) {
        {
            const Context2DState& s = state();
            const double width = s.lineWidth > 0 ? s.lineWidth : 1;
            const double reach = s.lineJoin == LineJoin::Miter ? std::max(s.miterLimit, 1.5) : 1.5;
            if (outsideClip(painter, userPath.controlPointRect(), width * reach / 2 + 1))
                return;
        }
        painter.strokePath(userPath, currentPen());
        if (trackPainted_) {
            // Miter joins reach out up to miterLimit half widths.
            const Context2DState& s = state();
            const double width = s.lineWidth > 0 ? s.lineWidth : 1;
            const double reach = s.lineJoin == LineJoin::Miter ? std::max(s.miterLimit, 1.5) : 1.5;
            notePainted(userPath.controlPointRect(), width * reach / 2 + 1);
        }
    }
}

void QPainterContext2D::paintClip(const QPainterPath& userPath)
{
    if (!prepare())
        return;
    painter.setClipPath(userPath, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void QPainterContext2D::paintText(const std::string& text, double x, double y)
{
    if (state().fillColor.alpha() == 0 || !prepare())
        return;
    // A long text is thousands of lines, most of them out of view: those
    // measured already are left unshaped, though they count as painted.
    if (const MeasuredText* m = measuredText()) {
        const QRectF box(x, y - m->ascent, m->width, m->ascent + m->descent);
        if (std::isfinite(box.width()) && std::isfinite(box.height())
            && outsideView(painter, box, box.height())) {
            if (trackPainted_)
                paintedText_ |= notePainted(box, box.height() / 2);
            return;
        }
    }
    // Drawn at the size text is measured at and scaled, so the ink matches
    // the layout at every zoom.
    const textLayout::ScaledFont font = textLayout::referenceFont(state().font);
    painter.setTransform(QTransform::fromScale(font.scale, font.scale) * painter.transform());
    painter.setFont(font.font);
    painter.setPen(QPen(state().fillColor));
    const QString shown = QString::fromStdString(text);
    const QPointF at(x / font.scale, y / font.scale);
    painter.drawText(at, shown);
    if (trackPainted_) {
        // Italics and accents may reach past the advance box.
        if (const MeasuredText* m = measuredText()) {
            const double k = 1 / font.scale;
            const QRectF box(0, -m->ascent * k, m->width * k, (m->ascent + m->descent) * k);
            paintedText_ |= notePainted(box.translated(at), box.height() / 2);
        } else {
            const QFontMetricsF metrics(font.font);
            paintedText_ |= notePainted(metrics.boundingRect(shown).translated(at), metrics.height() / 2);
        }
    }
}

std::optional<QRectF> QPainterContext2D::reachInUser() const
{
    const QPaintDevice* device = painter.isActive() ? painter.device() : nullptr;
    const QTransform& t = state().transform;
    if (!device || t.type() > QTransform::TxScale)
        return std::nullopt;
    bool invertible = false;
    const QTransform inverse = t.inverted(&invertible);
    if (!invertible)
        return std::nullopt;
    QRectF view(0, 0, device->width(), device->height());
    if (painter.hasClipping())
        view = view.intersected(painter.transform().mapRect(painter.clipBoundingRect()));
    // The two pixels outsideView grants, and one for the edge shear's lean and rounding.
    return inverse.mapRect(view.adjusted(-3, -3, 3, 3));
}

void QPainterContext2D::noteTextOutOfReach(const QRectF& user)
{
    // Mapped as paintText maps a text it leaves out, through the transform prepare sets.
    if (trackPainted_ && prepare())
        paintedText_ |= notePainted(user);
}

void QPainterContext2D::paintImage(const QImage& image, double x, double y, double w, double h)
{
    if (prepare()) {
        painter.drawImage(QRectF(x, y, w, h), image);
        notePainted(QRectF(x, y, w, h).normalized());
    }
}

void QPainterContext2D::blit(const QImage& image, const QPoint& at)
{
    if (!painter.isActive())
        return;
    painter.setTransform(QTransform());
    painter.setOpacity(1);
    painter.drawImage(at, image);
    notePainted(QRectF(at, image.size()));
}

void QPainterContext2D::onSave()
{
    if (painter.isActive())
        painter.save();
}

void QPainterContext2D::onRestore()
{
    if (painter.isActive())
        painter.restore();
}

} // namespace brivo
