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
    const std::vector<QRect>& rects, size_t drawnWhole, size_t threads, int top, int bottom, int imageHeight)
{
    // Copies of kept pixels are quick and go on while workers paint more of
    // them: bands are for many shapes drawn from their recordings, which
    // fewer are drawn sooner by one thread than shared out.
    constexpr size_t SHAPES_A_BAND = 64;
    const size_t most
        = std::min({ threads, drawnWhole / SHAPES_A_BAND, size_t(std::max(0, (bottom - top) / 32)) });
    if (most < 2)
        return {};
    // The rows the shapes lie at, so that a band of crowded rows is a thin one.
    std::vector<int> middles;
    middles.reserve(rects.size());
    for (const QRect& r : rects)
        if (!r.isEmpty())
            middles.push_back(std::clamp(r.top() + r.height() / 2, top, bottom - 1));
    std::sort(middles.begin(), middles.end());
    // Each band draws the shapes it meets: fewer bands where too many shapes would be met twice.
    for (size_t count = most; count >= 2; --count) {
        std::vector<int> edges(count + 1);
        edges.front() = top;
        edges.back() = bottom;
        for (size_t i = 1; i < count; ++i) {
            const int even = top + int(qint64(bottom - top) * qint64(i) / qint64(count));
            const int weighted = middles.empty() ? even : middles[middles.size() * i / count];
            // No band thinner than a row.
            edges[i] = std::clamp(weighted, edges[i - 1] + 1, bottom - int(count - i));
        }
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

void PageBands::begin(KeptPage& page, const std::vector<int>& edges, const Canvas& view, const QRegion* clip)
{
    owner_.check();
    page_ = &page;
    // As the page's own shear leans.
    anchorY_ = KeptPage::MARGIN + view.origin[1] * view.scale * view.ratio;
    edges_ = edges;
    clip_ = clip ? std::optional<QRegion>(*clip) : std::nullopt;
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
}

void PageBands::setUp(Band& band, size_t b)
{
    // On the band's thread: a clip of many rects takes a while to make.
    Context2D& c = *band.context;
    takeCanvasView(*band.canvas, page_->canvas());
    c.save();
    c.resetTransform();
    const QRect rows(0, edges_[b], width_, edges_[b + 1] - edges_[b]);
    c.beginPath();
    if (clip_) {
        // Its rows of the part painted, which the page's painter clips to as well.
        const QRegion part = *clip_ & rows;
        for (const QRect& r : part)
            c.rect(r.x(), r.y(), r.width(), r.height());
        band.reach = part.boundingRect();
    } else {
        c.rect(rows.x(), rows.y(), rows.width(), rows.height());
        band.reach = rows;
    }
    c.clip();
    c.beginPath();
    c.adoptState(page_->context().state());
    band.context->setEdgeStableShear(anchorY_, KeptPage::MARGIN - 4);
    band.target = std::make_unique<CanvasShapeTarget>(*band.canvas);
    band.target->save();
}

void PageBands::paint(size_t b, const std::vector<Item>& items, bool showDOM, FirstFailure& failure)
{
    Band& band = *bands_[b];
    setUp(band, b);
    try {
        for (const Item& item : items) {
            if (!item.rect.intersects(band.reach))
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
