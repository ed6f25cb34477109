/*
 * Measures, records and draws a list of items that carry their own build function, transform and
 * clip. Recording fills each item's memo and drawing replays it, so record must run before draw.
 * Selection affects measuring and drawing, while recording covers all items.
 */
#include "engine/render/export/RecordedScene.h"

#include "engine/model/Geometry.h"
#include "engine/render/Canvas.h"
#include "engine/render/Context2D.h"

namespace brivo {

ExportScene::~ExportScene() = default;

// Keeps the order of the selection, and an index given twice is drawn twice. Indices out of range
// are dropped; if that leaves none, nothing is drawn, unlike with an empty selection.
std::vector<size_t> RecordedScene::drawn() const
{
    std::vector<size_t> out;
    if (selection.empty()) {
        for (size_t i = 0; i < items.size(); ++i)
            out.push_back(i);
    } else {
        for (size_t i : selection)
            if (i < items.size())
                out.push_back(i);
    }
    return out;
}

std::optional<Rect> RecordedScene::areaOf(const Item& item)
{
    const Rect& b = item.bounds;
    // Mapping gives the upright box around the transformed bounds, which puts them in document
    // units like the clip.
    QRectF r
        = item.transform.mapRect(QRectF(QPointF(b[0][0], b[0][1]), QPointF(b[1][0], b[1][1])).normalized());
    if (item.clip) {
        const Rect& c = *item.clip;
        r = r.intersected(QRectF(QPointF(c[0][0], c[0][1]), QPointF(c[1][0], c[1][1])).normalized());
        if (r.isEmpty())
            return std::nullopt;
    }
    return Rect { Point { r.left(), r.top() }, Point { r.right(), r.bottom() } };
}

std::optional<Rect> RecordedScene::viewport(Canvas&)
{
    std::optional<Rect> area;
    for (size_t i : drawn()) {
        std::optional<Rect> a = areaOf(items[i]);
        if (a)
            area = area ? geometry::unionRect(*area, *a) : *a;
    }
    return area;
}

void RecordedScene::record(Canvas& canvas)
{
    for (Item& item : items) {
        // Starts from an empty memo, so nothing recorded for an earlier canvas remains.
        item.memo = MemoCanvas();
        item.memo.setCanvas(&canvas);
        if (item.build)
            item.build(item.memo);
    }
}

void RecordedScene::draw(Canvas& canvas)
{
    Context2D& ctx = *canvas.context;
    ctx.save();
    if (isPage)
        canvas.globalTransform();
    const QTransform view = ctx.getTransform();
    for (size_t i : drawn()) {
        const Item& item = items[i];
        ctx.save();
        // The clip is in document units, so it is set under the view transform, before the item's
        // own transform is added.
        if (item.clip) {
            const Rect& c = *item.clip;
            ctx.beginPath();
            ctx.rect(c[0][0], c[0][1], c[1][0] - c[0][0], c[1][1] - c[0][1]);
            ctx.clip();
            // Clears the clip's rectangle from the current path, so later path calls don't extend
            // it.
            ctx.beginPath();
        }
        // Qt applies the left factor first: own space to document, then document to surface.
        ctx.setTransform(item.transform * view);
        item.memo.draw(canvas);
        ctx.restore();
    }
    ctx.restore();
}

} // namespace brivo
