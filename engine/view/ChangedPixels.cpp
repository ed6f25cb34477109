/*
 * Finds where two equal-sized 32-bit images differ and copies the new pixels into the older image
 * in the same pass. The public calls clip the search area, and syncRect walks each resulting
 * rectangle in bands of rows. addDifferingRuns reduces a band's changed rows to shared horizontal
 * runs, which become rectangles spanning from the first changed row to the last. Each row is
 * compared before it is copied, since the copy destroys the difference.
 */
#include "engine/view/ChangedPixels.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace brivo {

namespace {

// Rows are gathered into bands of this many; runs closer than kGap pixels join.
constexpr int kBand = 16;
constexpr int kGap = 24;

struct Run {
    int from;
    int to; // past the end
};

// Adds the runs where the rows differ to runs, keeping them sorted and joined.
void addDifferingRuns(const quint32* a, const quint32* b, int width, std::vector<Run>& runs)
{
    int x = 0;
    std::vector<Run> row;
    while (x < width) {
        while (x < width && a[x] == b[x])
            ++x;
        if (x == width)
            break;
        const int from = x;
        int last = x;
        // A run ends where kGap equal pixels follow.
        while (x < width && x - last <= kGap) {
            if (a[x] != b[x])
                last = x;
            ++x;
        }
        row.push_back({ from, last + 1 });
    }
    if (row.empty())
        return;
    std::vector<Run> merged;
    merged.reserve(runs.size() + row.size());
    std::merge(runs.begin(), runs.end(), row.begin(), row.end(), std::back_inserter(merged),
        [](const Run& l, const Run& r) { return l.from < r.from; });
    runs.clear();
    for (const Run& r : merged) {
        // With runs {10, 11} and {35, 36}, 35 <= 11 + 24 joins them into {10, 36}; a start of 36
        // would stay apart. Runs that remain separate thus have more than kGap pixels between
        // them.
        if (!runs.empty() && r.from <= runs.back().to + kGap)
            runs.back().to = std::max(runs.back().to, r.to);
        else
            runs.push_back(r);
    }
}

// syncChangedPixels over one rectangle inside both images.
QRegion syncRect(QImage& shown, const QImage& current, const QRect& area)
{
    const int left = area.left();
    const int width = area.width();
    const size_t rowBytes = size_t(width) * 4;
    std::vector<QRect> rects;
    std::vector<Run> runs;
    for (int band = area.top(); band <= area.bottom(); band += kBand) {
        runs.clear();
        const int end = std::min(area.bottom() + 1, band + kBand);
        int top = -1, bottom = -1;
        for (int y = band; y < end; ++y) {
            const auto* now = reinterpret_cast<const quint32*>(current.constScanLine(y)) + left;
            // scanLine detaches shown if it shares its pixels with another QImage, so the copy
            // below does not write into that one.
            auto* was = reinterpret_cast<quint32*>(shown.scanLine(y)) + left;
            if (std::memcmp(now, was, rowBytes) == 0)
                continue;
            addDifferingRuns(now, was, width, runs);
            std::memcpy(was, now, rowBytes);
            if (top < 0)
                top = y;
            bottom = y;
        }
        for (const Run& r : runs)
            rects.emplace_back(left + r.from, top, r.to - r.from, bottom - top + 1);
    }
    QRegion region;
    // setRects needs rectangles sorted by row and then column, of equal height at one top, and not
    // touching. The shared top and bottom of a band and the joined runs provide that.
    if (!rects.empty())
        region.setRects(rects.data(), int(rects.size()));
    return region;
}

} // namespace

QRegion syncChangedPixels(QImage& shown, const QImage& current)
{
    return syncChangedPixels(shown, current, QRegion(current.rect()));
}

QRegion syncChangedPixels(QImage& shown, const QImage& current, const QRegion& within)
{
    // On a mismatch the whole of current is reported and shown stays as it was.
    if (shown.size() != current.size() || shown.depth() != 32 || current.depth() != 32)
        return QRegion(current.rect());
    QRegion region;
    for (const QRect& r : within& current.rect())
        region += syncRect(shown, current, r);
    return region;
}

} // namespace brivo
