#include "engine/editor/painter/KeptPage.h"

#include "engine/editor/CanvasImage.h"
#include "engine/render/Canvas.h"
#include "engine/render/QPainterContext2D.h"

#include <cmath>
#include <cstring>

namespace brivo {

namespace {

// A pixel shift is only exact when it is whole.
std::optional<int> wholePixels(double v)
{
    const double r = std::round(v);
    if (std::abs(v - r) > 1e-7 || std::abs(r) > 1e6)
        return std::nullopt;
    return int(r);
}

// Moves the image content by (dx, dy) pixels; what is uncovered keeps old pixels.
void scrollImage(QImage& image, int dx, int dy)
{
    const int w = image.width(), h = image.height();
    const qsizetype bpl = image.bytesPerLine();
    uchar* bits = image.bits();
    const int rows = h - std::abs(dy);
    const int cols = w - std::abs(dx);
    if (rows <= 0 || cols <= 0)
        return;
    const int srcX = dx < 0 ? -dx : 0, dstX = dx > 0 ? dx : 0;
    auto moveRow = [&](int srcY, int dstY) {
        std::memmove(bits + dstY * bpl + dstX * 4, bits + srcY * bpl + srcX * 4, size_t(cols) * 4);
    };
    if (dy > 0) {
        for (int y = h - 1; y >= dy; --y)
            moveRow(y - dy, y);
    } else {
        for (int y = 0; y < rows; ++y)
            moveRow(y - dy, y);
    }
}

} // namespace

void takeCanvasView(Canvas& to, const Canvas& from)
{
    static_cast<CanvasStyle&>(to) = static_cast<const CanvasStyle&>(from);
    to.origin = from.origin;
    to.scale = from.scale;
    to.colorVariables = from.colorVariables;
}

KeptPage::KeptPage() = default;

KeptPage::~KeptPage() = default;

bool KeptPage::resize(QSize size, const Canvas& view)
{
    if (viewSize_ == size)
        return false;
    // The painter lets go of the old pixels before they go.
    context_.reset();
    viewSize_ = size;
    image_ = transparentCanvasImage(size + QSize(2 * MARGIN, 2 * MARGIN));
    context_ = std::make_unique<QPainterContext2D>(image_);
    canvas_ = std::make_unique<Canvas>(context_.get(), view.ratio, view.px);
    valid_ = false;
    return true;
}

QRegion KeptPage::moveTo(const View& view, double ratio, const QRegion& damage, QPoint& scrolled)
{
    const QRect all = viewRect();
    const bool dashedGrid = view.showGrid && view.scale >= 0.5;
    if (!keep_ || !valid_ || !painted_ || painted_->scale != view.scale || painted_->page != view.page
        || painted_->pageSize != view.pageSize || painted_->showGrid != view.showGrid
        || painted_->gridSize != view.gridSize || painted_->colors != view.colors)
        return all;
    if (painted_->origin == view.origin)
        return damage;
    const double k = view.scale * ratio;
    const auto dx = wholePixels((view.origin[0] - painted_->origin[0]) * k);
    const auto dy = wholePixels((view.origin[1] - painted_->origin[1]) * k);
    // Dashes of the minor grid start at the view's edge, so they do not scroll with the page.
    if (!dx || !dy || dashedGrid || std::abs(*dx) >= all.width() || std::abs(*dy) >= all.height())
        return all;
    scrollImage(image_, *dx, *dy);
    scrolled = QPoint(*dx, *dy);
    return QRegion(all).subtracted(QRegion(all.translated(*dx, *dy))) + damage;
}

void KeptPage::paintedFor(const View& view)
{
    valid_ = true;
    painted_ = view;
}

void KeptPage::show(QImage& backing) const
{
    const size_t row = size_t(viewSize_.width()) * 4;
    for (int y = 0; y < viewSize_.height(); ++y)
        std::memcpy(backing.scanLine(y), image_.constScanLine(y + MARGIN) + MARGIN * 4, row);
}

QImage KeptPage::sharedPixels()
{
    // Painted on, so the image has no other owner and bits() keeps its memory.
    return QImage(image_.bits(), image_.width(), image_.height(), image_.bytesPerLine(), image_.format());
}

} // namespace brivo
