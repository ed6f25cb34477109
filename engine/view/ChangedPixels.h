#pragma once

// What changed between the image last shown and the image now, so the
// screen repaints only those pixels.

#include <QImage>
#include <QRegion>

namespace brivo {

// The area where current differs from shown, in pixels, as a few bands of
// rectangles; shown is brought up to current there. Both are 32-bit images
// of the same size.
QRegion syncChangedPixels(QImage& shown, const QImage& current);
// The same, looking only inside within: the caller knows nothing changed elsewhere.
QRegion syncChangedPixels(QImage& shown, const QImage& current, const QRegion& within);

} // namespace brivo
