#pragma once

// Gathers the rects of a region and unites them at once. United one at a
// time, each rect walks every band the region holds so far, which grows with
// the rects: tens of thousands of changed shapes took most of a frame. Taken
// in order of rows and united in halves, each union meets a region about its
// own size. The region covers the same pixels, in the same rects.

#include <QRect>
#include <QRegion>
#include <vector>

namespace brivo {

class RegionBuilder {
public:
    void add(const QRect& rect)
    {
        if (!rect.isEmpty())
            rects_.push_back(rect);
    }
    void add(const QRegion& region);
    bool isEmpty() const { return rects_.empty(); }
    // The union of what was added; empty again after.
    QRegion take();

private:
    std::vector<QRect> rects_;
};

} // namespace brivo
