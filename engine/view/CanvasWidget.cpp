/*
 * Joins the editor to Qt in both directions: Qt events go in through the editor's input object,
 * and repaints come back out as widget updates. A repaint first runs notePageRepaint, which adds
 * up scrolls and painted areas, while canvasChanged queues one showChanges for the next turn of
 * the event loop. showChanges then chooses the cheapest update that is still correct: the whole
 * widget, a scroll plus patches, or only the changed pixels. paintEvent draws from the editor's
 * backing image, so the choice affects cost and not content. Regions are gathered in device pixels
 * and pass through toWidget before they reach Qt.
 */
#include "engine/view/CanvasWidget.h"

#include "engine/editor/PagePainter.h"
#include "engine/view/ChangedPixels.h"
#include "engine/view/ImageFileDialog.h"
#include "engine/view/LinkBadge.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <cmath>

namespace brivo {

namespace {

// The resize and rotate cursors: a black figure over the same figure in
// white, turned by the handle's angle about (9, 9) of a 19 x 19 image.
QPixmap angledCursor(bool rotate, int angle, double ratio)
{
    // Rounded up so a fractional ratio cuts nothing off: at 1.5, 19 units need 28.5 pixels and get
    // 29. With the ratio set on the pixmap, the drawing below stays in 19 x 19 units.
    QPixmap pixmap(int(std::ceil(19 * ratio)), int(std::ceil(19 * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(9, 9);
    p.rotate(angle);
    p.translate(-9, -9);
    // Reads the first point before testing for the end, so the list must not be empty.
    auto polyline = [](QPainterPath& path, std::initializer_list<QPointF> points) {
        auto it = points.begin();
        path.moveTo(*it);
        for (++it; it != points.end(); ++it)
            path.lineTo(*it);
    };
    QPainterPath white, black;
    if (rotate) {
        for (QPainterPath* path : { &white, &black }) {
            // The start of the arc: its box is centred on (9.5, 10) with radius 6, so angle 0 lies
            // at (15.5, 10), and the half turn ends at (3.5, 10), just above the other arrow tip.
            path->moveTo(15.5, 10);
            path->arcTo(QRectF(3.5, 4, 12, 12), 0, 180);
        }
        polyline(white, { { 12, 7 }, { 15.5, 10.5 }, { 19, 7 } });
        polyline(white, { { 0, 7 }, { 3.5, 10.5 }, { 7, 7 } });
        polyline(black, { { 13, 8 }, { 15.5, 10.5 }, { 18, 8 } });
        polyline(black, { { 1, 8 }, { 3.5, 10.5 }, { 6, 8 } });
    } else {
        for (QPainterPath* path : { &white, &black })
            polyline(*path, { { 9.5, 2.5 }, { 9.5, 16.5 } });
        polyline(white, { { 6, 6 }, { 9.5, 2.5 }, { 13, 6 } });
        polyline(white, { { 6, 13 }, { 9.5, 16.5 }, { 13, 13 } });
        polyline(black, { { 7, 5 }, { 9.5, 2.5 }, { 12, 5 } });
        polyline(black, { { 7, 14 }, { 9.5, 16.5 }, { 12, 14 } });
    }
    p.setBrush(Qt::NoBrush);
    // White goes first and three units wide; the one unit black line on top leaves a white rim of
    // one unit on either side, which keeps the cursor visible on dark content.
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(white);
    p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(black);
    return pixmap;
}

} // namespace

CanvasWidget::CanvasWidget(QWidget* parent, EditorOptions options, std::vector<EditorPlugin> plugins)
    : QWidget(parent)
{
    setObjectName("canvas");
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    setAttribute(Qt::WA_AcceptTouchEvents);
    // Qt then clears nothing before a paint event, so paintEvent has to fill every pixel of the
    // region itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Created before the editor, so overlayHost() has an object to return while the Editor is
    // being constructed. The lambda looks up editor_ only when called, and must not be called
    // until the next statement has set it. Dividing by the ratio turns device pixels into widget
    // pixels.
    overlay_ = std::make_unique<WidgetOverlayHost>(this, [this](const Point& p) {
        const Point c = editor_->canvas.globalCoordTransform(p);
        return Point { c[0] / editor_->canvas.ratio, c[1] / editor_->canvas.ratio };
    });
    editor_ = std::make_unique<Editor>(this, std::move(options), std::move(plugins));
    editor_->onRepaint.addListener([this](const RepaintEvent&) { notePageRepaint(); });
    installImageFileDialog(*editor_);
    // Installed last because eventFilter uses editor_ without a null test.
    if (parent)
        parent->installEventFilter(this);
}

CanvasWidget::~CanvasWidget()
{
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    // Destroyed here rather than with the other members: those declared after editor_ would be
    // gone before it, while here calls the editor makes back into its host still find them all.
    editor_.reset();
}

QCursor CanvasWidget::cursorFor(const std::string& css) const
{
    static const std::map<std::string, Qt::CursorShape> named {
        { "default", Qt::ArrowCursor },
        { "crosshair", Qt::CrossCursor },
        { "grab", Qt::OpenHandCursor },
        { "grabbing", Qt::ClosedHandCursor },
        { "move", Qt::SizeAllCursor },
        { "pointer", Qt::PointingHandCursor },
    };
    // Plain names win; next come drawn cursors given as a url with a rotation, and whatever is
    // left gets the arrow.
    if (auto it = named.find(css); it != named.end())
        return QCursor(it->second);
    const auto at = css.find("rotate(");
    if (css.rfind("url(", 0) == 0 && at != std::string::npos) {
        const bool rotate = css.find("V16.5") == std::string::npos;
        // Skips the seven characters of "rotate(" and reads up to the first character that is not
        // part of a number. Rounding comes before the remainder, so 359.6 becomes 360 and then 0.
        // Negative angles stay negative, so -45 and 315 are cached separately.
        const int angle = int(std::lround(std::strtod(css.c_str() + at + 7, nullptr))) % 360;
        auto key = std::make_pair(rotate, angle);
        auto it = angledCursors_.find(key);
        if (it == angledCursors_.end())
            it = angledCursors_.emplace(key, QCursor(angledCursor(rotate, angle, devicePixelRatioF()), 9, 9))
                     .first;
        return it->second;
    }
    return QCursor(Qt::ArrowCursor);
}

void CanvasWidget::focusCanvas()
{
    setFocus(Qt::OtherFocusReason);
}

void CanvasWidget::setCanvasCursor(const std::string& cursor)
{
    setCursor(cursorFor(cursor));
}

void CanvasWidget::setCanvasOpacity(double opacity)
{
    opacity_ = opacity;
    update();
}

void CanvasWidget::setCanvasSize(double width, double height)
{
    resize(int(std::lround(width)), int(std::lround(height)));
}

Point CanvasWidget::parentSize() const
{
    const QWidget* holder = parentWidget();
    // Both tests are needed: a holder that is invisible only because an ancestor is not shown
    // lacks the hidden attribute and still reports its size.
    if (holder && !holder->isVisible() && holder->testAttribute(Qt::WA_WState_Hidden))
        return { 0, 0 };
    const QSize s = holder ? holder->size() : size();
    return { double(s.width()), double(s.height()) };
}

void CanvasWidget::canvasChanged()
{
    // Tools draw their overlays right after a repaint, so what changed is
    // known once the event that repainted has been handled.
    if (showPending_)
        return;
    showPending_ = true;
    QMetaObject::invokeMethod(this, &CanvasWidget::showChanges, Qt::QueuedConnection);
}

void CanvasWidget::notePageRepaint()
{
    if (editor_->backingImage().isNull())
        return;
    const PagePainterStats& stats = editor_->painterStats();
    if (stats.full) {
        repaintedWhole_ = true;
        return;
    }
    // Areas noted earlier move with the page, so they keep naming the same content in the current
    // image: after a scroll of -30, an area at y 100 lies at y 70. The new painted area is already
    // in current coordinates and must be added after the move.
    pendingArea_.translate(stats.scrolled);
    pendingScroll_ += stats.scrolled;
    pendingArea_ += stats.painted;
}

QRegion CanvasWidget::toWidget(const QRegion& device) const
{
    // Rounds outward so no partly covered widget pixel is missed. QRect's right and bottom are
    // inclusive, hence the +1 and the later -1: at ratio 1.5, device columns 10 to 19 become
    // widget columns 6 to 13.
    const double ratio = editor_->canvas.ratio;
    if (ratio == 1)
        return device;
    QRegion area;
    for (const QRect& r : device) {
        const QPoint topLeft(int(std::floor(r.left() / ratio)), int(std::floor(r.top() / ratio)));
        const QPoint bottomRight(
            int(std::ceil((r.right() + 1) / ratio)), int(std::ceil((r.bottom() + 1) / ratio)));
        area += QRect(topLeft, bottomRight - QPoint(1, 1));
    }
    return area;
}

void CanvasWidget::showChanges()
{
    // Cleared first, so a change arriving from here on queues another show. The pending state is
    // likewise copied and reset before any return, so each show starts from nothing.
    showPending_ = false;
    const QImage& image = editor_->backingImage();
    // Without a page the painter's changes are not reported.
    const bool whole = repaintedWhole_ || !editor_->getCurrentPage();
    const QPoint scrolled = pendingScroll_;
    QRegion area = pendingArea_;
    repaintedWhole_ = false;
    pendingScroll_ = QPoint();
    pendingArea_ = QRegion();
    const QRect overlay = editor_->overlayBounds();
    const QRect wasOverlay = shownOverlay_;
    shownOverlay_ = overlay;
    // What was painted since the last show is known only against an image of the same size.
    const bool known = !image.isNull() && image.size() == shownSize_;
    shownSize_ = image.size();
    if (image.isNull() || whole || !known) {
        // Frames painted whole (zooms, theme) follow each other; keep no copy of them.
        shown_ = QImage();
        update();
        return;
    }
    const double ratio = editor_->canvas.ratio;
    if (!scrolled.isNull()) {
        // The screen already shows most of the page: move it along and
        // paint the strips the scroll uncovered, the changed shapes and the
        // overlays where they were and are.
        shown_ = QImage();
        const double sx = scrolled.x() / ratio, sy = scrolled.y() / ratio;
        // Only where the widget shows the image edge to edge.
        const bool fits = std::abs(image.width() / ratio - width()) < 0.5
            && std::abs(image.height() / ratio - height()) < 0.5;
        // Pixels on screen can only be moved by whole widget pixels: at ratio 1.5 a scroll of 3
        // device pixels is 2 and qualifies, while 4 gives 2.67 and repaints everything. A scroll
        // of a full width or height leaves nothing to reuse.
        if (!fits || sx != std::round(sx) || sy != std::round(sy) || std::abs(sx) >= width()
            || std::abs(sy) >= height()) {
            update();
            return;
        }
        const QPoint by { int(sx), int(sy) };
        // With a rectangle given, QWidget::scroll moves pixels only and leaves child widgets in
        // place.
        scroll(by.x(), by.y(), rect());
        // The old overlay's pixels were carried along by the scroll, so they have to be erased
        // where they landed.
        area += QRegion(wasOverlay.translated(scrolled));
        area += QRegion(overlay);
        QRegion widgetArea = toWidget(area);
        // Child widgets were moved with the pixels under them.
        for (QObject* child : children()) {
            auto* w = qobject_cast<QWidget*>(child);
            // Two places need repainting per child: where it stands, now covered by scrolled
            // pixels, and where its own image was carried. Child windows have their own surface
            // and are not affected.
            if (w && w->isVisible() && !w->isWindow())
                widgetArea += QRegion(w->geometry()) + QRegion(w->geometry().translated(by));
        }
        update(widgetArea);
        return;
    }
    // Also true when shown_ was dropped by a whole repaint or a scroll, so the full copy is paid
    // for only once frames change in place.
    if (shown_.size() != image.size()) {
        // The screen follows what was painted since it was shown; keep a
        // copy for comparing the frames to come.
        shown_ = image.copy();
        update(toWidget(area + QRegion(wasOverlay) + QRegion(overlay)));
        return;
    }
    // Only what was painted since can differ from what is shown.
    update(toWidget(syncChangedPixels(shown_, image, area + QRegion(wasOverlay) + QRegion(overlay))));
}

double CanvasWidget::devicePixelRatio() const
{
    return devicePixelRatioF();
}

bool CanvasWidget::inEditMode() const
{
    // The window's focus widget counts also while the window is not active.
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        focused = window()->focusWidget();
    if (!focused)
        return false;
    // Other widgets can count as text editors by setting the property; where it is not set, toBool
    // gives false.
    return qobject_cast<QLineEdit*>(focused) || qobject_cast<QTextEdit*>(focused)
        || qobject_cast<QPlainTextEdit*>(focused) || qobject_cast<QAbstractSpinBox*>(focused)
        || focused->property("brivoTextEditor").toBool();
}

bool CanvasWidget::inModalDialog() const
{
    return QApplication::activeModalWidget() || QApplication::activePopupWidget();
}

ShapeOverlayHost* CanvasWidget::overlayHost()
{
    return overlay_.get();
}

bool CanvasWidget::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Tab reaches the editor instead of moving the focus.
        auto* key = static_cast<QKeyEvent*>(event);
        // Handled before QWidget::event, which would use these keys to change focus. Shift+Tab
        // arrives as Key_Backtab.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
        break;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        editor_->input.touchEvent(*static_cast<QTouchEvent*>(event));
        return true;
    case QEvent::NativeGesture:
        editor_->input.nativeGesture(*static_cast<QNativeGestureEvent*>(event));
        return true;
    // Sent to the canvas even when another widget of the window has the focus, so focusOutEvent
    // alone would not cover it.
    case QEvent::WindowDeactivate:
        editor_->input.focusLost();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool CanvasWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The base class call returns false, so the parent still handles its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        editor_->fit();
    return QWidget::eventFilter(watched, event);
}

void CanvasWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Borrowed, not copied: setting a pixel ratio on a copy would detach the whole image.
    const QImage& image = editor_->backingImage();
    const double ratio = editor_->canvas.ratio;
    const QRectF shown
        = image.isNull() ? QRectF() : QRectF(0, 0, image.width() / ratio, image.height() / ratio);
    // The window colour only shows where the image does not cover the widget or shines through.
    QRegion bare = event->region();
    // Rounded down so a column the image covers only partly is filled first: 1001 device pixels at
    // ratio 1.5 cover 667 whole columns. Below full opacity nothing is subtracted, since the
    // window colour shows through everywhere.
    if (opacity_ >= 1)
        bare -= QRect(0, 0, int(std::floor(shown.width())), int(std::floor(shown.height())));
    for (const QRect& r : bare)
        painter.fillRect(r, palette().window());
    if (image.isNull())
        return;
    if (opacity_ < 1)
        painter.setOpacity(opacity_);
    painter.drawImage(shown, image, QRectF(image.rect()));
}

void CanvasWidget::mousePressEvent(QMouseEvent* event)
{
    editor_->input.mousePress(*event);
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* event)
{
    editor_->input.mouseMove(*event);
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* event)
{
    editor_->input.mouseRelease(*event);
}

void CanvasWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    editor_->input.mouseDoubleClick(*event);
}

void CanvasWidget::wheelEvent(QWheelEvent* event)
{
    editor_->input.wheelEvent(*event);
}

void CanvasWidget::keyPressEvent(QKeyEvent* event)
{
    // The base handler is not called, as it would ignore the key and let it travel on to the
    // parent.
    event->accept();
    editor_->input.keyPress(*event);
}

void CanvasWidget::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
    editor_->input.keyRelease(*event);
}

void CanvasWidget::focusOutEvent(QFocusEvent* event)
{
    editor_->input.focusLost();
    QWidget::focusOutEvent(event);
}

void CanvasWidget::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepted whatever the drag carries, because Qt delivers a drop only where the drag was
    // accepted; the content is left to the input's dropEvent.
    event->acceptProposedAction();
}

void CanvasWidget::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
}

void CanvasWidget::dropEvent(QDropEvent* event)
{
    editor_->input.dropEvent(*event);
}

} // namespace brivo
