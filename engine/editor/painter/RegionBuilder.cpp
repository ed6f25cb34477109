#include "engine/editor/painter/RegionBuilder.h"

#include <algorithm>
#include <tuple>

namespace brivo {

void RegionBuilder::add(const QRegion& region)
{
    for (const QRect& r : region)
        add(r);
}

QRegion RegionBuilder::take()
{
    std::vector<QRect> rects = std::move(rects_);
    rects_.clear();
    if (rects.empty())
        return {};
    // Neighbours in rows unite into few bands; of rects at one corner, the largest first.
    std::sort(rects.begin(), rects.end(), [](const QRect& a, const QRect& b) {
        return std::make_tuple(a.top(), a.left(), -a.bottom(), -a.right())
            < std::make_tuple(b.top(), b.left(), -b.bottom(), -b.right());
    });
    // Areas of shapes that overlap often hold the next ones whole: those add nothing.
    size_t kept = 0;
    for (size_t i = 0; i < rects.size(); ++i) {
        if (kept && rects[kept - 1].contains(rects[i]))
            continue;
        rects[kept++] = rects[i];
    }
    rects.resize(kept);
    std::vector<QRegion> level;
    level.reserve((rects.size() + 1) / 2);
    for (size_t i = 0; i < rects.size(); i += 2) {
        QRegion r(rects[i]);
        if (i + 1 < rects.size())
            r += rects[i + 1];
        level.push_back(std::move(r));
    }
    while (level.size() > 1) {
        size_t united = 0;
        for (size_t i = 0; i < level.size(); i += 2) {
            if (i + 1 < level.size())
                level[united++] = level[i].united(level[i + 1]);
            else
                level[united++] = std::move(level[i]);
        }
        level.resize(united);
    }
    return std::move(level.front());
}

} // namespace brivo
