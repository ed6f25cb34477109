#include "engine/editor/painter/PageBands.h"

#include "engine/editor/painter/KeptPage.h"
#include "engine/editor/painter/ShapePixelJobs.h"
#include "engine/model/shapes/Shape.h"
#include "engine/render/Canvas.h"
#include "engine/render/QPainterContext2D.h"
#include "engine/render/shapes/CanvasShapeTarget.h"

#include <algorithm>

namespace brivo {

PageBands::PageBands() = default;

PageBands::~PageBands() = default;

std::vector<int> PageBands::edges(
    const std::vector<QRect>& rects, size_t drawnWhole, size_t threads, QSize viewSize, int imageHeight)
{
    // Copies of kept pixels are quick and go on while workers paint more of
    // them: bands are for many shapes drawn from their recordings, which
    // fewer are drawn sooner by one thread than shared out.
    constexpr size_t SHAPES_A_BAND = 64;
    const size_t most
        = std::min({ threads, drawnWhole / SHAPES_A_BAND, size_t(std::max(0, viewSize.height() / 32)) });
    // Each band draws the shapes it meets: fewer bands where too many shapes would be met twice.
    for (size_t count = most; count >= 2; --count) {
        std::vector<int> edges(count + 1);
        for (size_t i = 0; i <= count; ++i)
            edges[i] = KeptPage::MARGIN + int(qint64(viewSize.height()) * qint64(i) / qint64(count));
        // The margins go with the outer bands, as they would with the whole view.
        edges.front() = 0;
        edges.back() = imageHeight;
        auto bandOf
            = [&](int y) { return std::upper_bound(edges.begin() + 1, edges.end() - 1, y) - edges.begin(); };
        size_t crossing = 0;
        for (const QRect& r : rects)
            crossing += !r.isEmpty() && bandOf(r.top()) != bandOf(r.bottom());
        if (crossing * 4 <= rects.size())
            return edges;
    }
    return {};
}

void PageBands::begin(KeptPage& page, const std::vector<int>& edges, const Canvas& view)
{
    owner_.check();
    // As the page's own shear leans.
    const double anchorY = KeptPage::MARGIN + view.origin[1] * view.scale * view.ratio;
    edges_ = edges;
    width_ = page.image().width();
    const size_t bands = size();
    while (bands_.size() < bands) {
        auto band = std::make_unique<Band>();
        band->image = page.sharedPixels();
        band->context = std::make_unique<QPainterContext2D>(band->image);
        band->context->setPathsShared(true);
        band->canvas = std::make_unique<Canvas>(band->context.get(), view.ratio, view.px);
        bands_.push_back(std::move(band));
    }
    for (size_t b = 0; b < bands; ++b) {
        Band& band = *bands_[b];
        Context2D& c = *band.context;
        takeCanvasView(*band.canvas, page.canvas());
        c.save();
        c.resetTransform();
        c.beginPath();
        c.rect(0, edges_[b], width_, edges_[b + 1] - edges_[b]);
        c.clip();
        c.beginPath();
        c.adoptState(page.context().state());
        band.context->setEdgeStableShear(anchorY, KeptPage::MARGIN - 4);
        band.target = std::make_unique<CanvasShapeTarget>(*band.canvas);
        band.target->save();
    }
}

void PageBands::paint(size_t b, const std::vector<Item>& items, bool showDOM, FirstFailure& failure)
{
    Band& band = *bands_[b];
    try {
        const QRect rows(0, edges_[b], width_, edges_[b + 1] - edges_[b]);
        for (const Item& item : items) {
            if (!item.rect.intersects(rows))
                continue;
            if (item.pixels)
                band.context->blit(*item.pixels, item.at);
            else
                item.shape->draw(*band.target, showDOM);
        }
    } catch (...) {
        failure.catchCurrent();
    }
    band.target->restore();
    band.context->clearEdgeStableShear();
    band.context->restore();
}

void PageBands::clear()
{
    owner_.check();
    bands_.clear();
    edges_.clear();
}

} // namespace brivo
