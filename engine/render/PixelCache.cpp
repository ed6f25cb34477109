/*
 * Holds painted drawings in a map by key, whose entries are also chained in order of use, so that
 * eviction starts at the oldest end. A request goes to find first; on a miss, paint runs reserve,
 * render and keep in turn. Callers that take these steps themselves must follow each successful
 * reserve with a keep for the same rectangle, or the reserved bytes go on counting against the
 * budget. The chain uses raw pointers into the map, which stay valid because an unordered_map does
 * not move its elements when it rehashes.
 */
#include "engine/render/PixelCache.h"

#include "engine/render/QPainterContext2D.h"

#include <cmath>

namespace brivo {

namespace {

// The whole number of pixels b lies from a, when it is one.
bool wholeShift(double a, double b, int& shift)
{
    // From 10.25 to 13.25 the shift is 3, while 13.5 is refused. The tolerance absorbs rounding in
    // the transform, and the upper limit keeps the conversion to int in range.
    const double d = b - a;
    const double r = std::round(d);
    if (!std::isfinite(d) || std::abs(d - r) > 1e-7 || std::abs(r) > 1e6)
        return false;
    shift = int(r);
    return true;
}

// The pixels of an image that are not wholly transparent.
QRect inkOf(const QImage& image)
{
    int left = image.width(), right = -1, top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int first = 0;
        // In premultiplied format a wholly transparent pixel is 0 in all four channels, so one
        // compare per pixel is enough.
        while (first < image.width() && row[first] == 0)
            ++first;
        if (first == image.width())
            continue;
        int last = image.width() - 1;
        // Needs no bounds check: the pixel at first is not 0 and stops it.
        while (row[last] == 0)
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        if (top < 0)
            top = y;
        bottom = y;
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

PixelCache::PixelCache(std::size_t budgetBytes)
    : budget_(budgetBytes)
{ }

std::size_t PixelCache::bytesOf(const QSize& size)
{
    // The image's own header and the entry count too.
    return std::size_t(size.width()) * std::size_t(size.height()) * 4 + 256;
}

// An entry without a neighbour on one side is at that end of the chain, so newest_ or oldest_ is
// moved instead of the neighbour's pointer.
void PixelCache::unlink(Entry& e)
{
    (e.newer ? e.newer->older : newest_) = e.older;
    (e.older ? e.older->newer : oldest_) = e.newer;
    e.newer = e.older = nullptr;
}

void PixelCache::linkFirst(Entry& e)
{
    e.older = newest_;
    e.newer = nullptr;
    (newest_ ? newest_->newer : oldest_) = &e;
    newest_ = &e;
}

void PixelCache::drop(std::unordered_map<const void*, Entry>::iterator it)
{
    // The size is read and the neighbours are joined before erase destroys the entry they are
    // taken from.
    bytes_ -= it->second.bytes;
    unlink(it->second);
    entries_.erase(it);
}

void PixelCache::erase(const void* key)
{
    owner_.check();
    auto it = entries_.find(key);
    if (it != entries_.end())
        drop(it);
}

void PixelCache::clear()
{
    entries_.clear();
    newest_ = oldest_ = nullptr;
    bytes_ = 0;
}

std::shared_ptr<void> PixelCache::release()
{
    owner_.check();
    if (entries_.empty())
        return nullptr;
    // The chain pointers go along inside the entries but mean nothing from here on. reserved_
    // stays as it is, since renders under way still give their room back through keep.
    auto held = std::make_shared<std::unordered_map<const void*, Entry>>(std::move(entries_));
    entries_.clear();
    newest_ = oldest_ = nullptr;
    bytes_ = 0;
    return held;
}

void PixelCache::setBudget(std::size_t bytes)
{
    budget_ = bytes;
    // Unlike makeRoom, this also drops drawings used in the current frame.
    while (bytes_ > budget_ && oldest_)
        drop(entries_.find(oldest_->key));
}

// Makes bytes fit on top of what is kept and what is reserved. Drawings dropped on the way stay
// dropped even when the answer is false.
bool PixelCache::makeRoom(std::size_t bytes)
{
    bytes += reserved_;
    while (bytes_ + bytes > budget_ && oldest_) {
        // What this frame shows stays.
        if (oldest_->frame == frame_)
            return false;
        drop(entries_.find(oldest_->key));
    }
    return bytes_ + bytes <= budget_;
}

const QImage* PixelCache::find(const void* key, const QTransform& transform, QPoint& at)
{
    owner_.check();
    auto it = entries_.find(key);
    if (it == entries_.end())
        return nullptr;
    // The scale and shear parts must match exactly; only the offset may differ, and by whole
    // pixels. The entry keeps the offset it was painted at, so shifts are measured from there and
    // rounding does not add up over many moves.
    Entry& e = it->second;
    int dx = 0, dy = 0;
    if (e.m11 != transform.m11() || e.m12 != transform.m12() || e.m21 != transform.m21()
        || e.m22 != transform.m22() || !transform.isAffine() || !wholeShift(e.dx, transform.dx(), dx)
        || !wholeShift(e.dy, transform.dy(), dy))
        return nullptr;
    e.frame = frame_;
    unlink(e);
    linkFirst(e);
    at = e.at + QPoint(dx, dy);
    return &e.image;
}

const QImage* PixelCache::paint(const void* key, const QTransform& transform, const QRect& deviceRect,
    QPainterContext2D& c, const Painter& paint, QPoint& at)
{
    // The old pixels for the key go first, so their bytes count as free when room is sought.
    erase(key);
    if (!transform.isAffine() || !reserve(deviceRect))
        return nullptr;
    return keep(key, render(transform, deviceRect, c, paint), deviceRect, at);
}

bool PixelCache::reserve(const QRect& deviceRect)
{
    owner_.check();
    if (deviceRect.isEmpty() || qint64(deviceRect.width()) * deviceRect.height() > MAX_PIXELS
        || !makeRoom(bytesOf(deviceRect.size())))
        return false;
    reserved_ += bytesOf(deviceRect.size());
    return true;
}

std::optional<PixelCache::Pixels> PixelCache::render(
    const QTransform& transform, const QRect& deviceRect, QPainterContext2D& c, const Painter& paint)
{
    if (!transform.isAffine())
        return std::nullopt;
    QRect rect = deviceRect;
    // The second attempt is for text that reached outside the first rectangle, so paint may be
    // called twice and must draw the same both times. If text still falls outside after that,
    // nothing is kept.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (rect.isEmpty() || qint64(rect.width()) * rect.height() > MAX_PIXELS)
            return std::nullopt;
        QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return std::nullopt;
        image.fill(Qt::transparent);
        c.begin(image);
        // Never left painting on the image when the drawing throws.
        struct Ending {
            QPainterContext2D& c;
            ~Ending() { c.end(); }
        } ending { c };
        c.setTrackPainted(true);
        c.clearPainted();
        // With rect at (100, 50), device pixel (100, 50) lands on image pixel (0, 0).
        c.setTransform(transform * QTransform::fromTranslate(-rect.x(), -rect.y()));
        const bool keep = paint();
        const QRect text = c.paintedText();
        c.end();
        if (!keep)
            return std::nullopt;
        if (!text.isEmpty() && !QRect(QPoint(0, 0), rect.size()).contains(text)) {
            // The text's extent is in image pixels, so it is moved back to device pixels before
            // the two are joined.
            rect |= text.translated(rect.topLeft());
            continue;
        }
        // Only the ink is kept, in pixels of its own: the image painted on holds the paint
        // engine that painted it (kilobytes, more than a small drawing's pixels) while it lives.
        const QRect ink = inkOf(image);
        // A drawing without ink is still a result: the null image gets kept, so find answers for
        // it and it is not painted again.
        if (ink.isEmpty())
            return Pixels { QImage(), rect.topLeft(), transform, QRect(), rect.size() };
        return Pixels { image.copy(ink), rect.topLeft() + ink.topLeft(), transform,
            QRect(QPoint(0, 0), ink.size()), rect.size() };
    }
    return std::nullopt;
}

const QImage* PixelCache::keep(
    const void* key, std::optional<Pixels> pixels, const QRect& reservedRect, QPoint& at)
{
    owner_.check();
    // The reservation is returned before any early exit, so a failed render gives its room back as
    // well.
    reserved_ -= std::min(reserved_, bytesOf(reservedRect.size()));
    // The entry made below must be new: linking one that is already in the chain would corrupt the
    // order.
    erase(key);
    if (!pixels || !pixels->transform.isAffine())
        return nullptr;
    // Text may have taken more room than was reserved.
    const std::size_t bytes = bytesOf(pixels->painted);
    if (!makeRoom(bytes))
        return nullptr;
    Entry& e = entries_[key];
    if (pixels->ink == pixels->image.rect())
        e.image = std::move(pixels->image);
    else if (!pixels->ink.isEmpty())
        e.image = pixels->image.copy(pixels->ink);
    e.at = pixels->at + pixels->ink.topLeft();
    const QTransform& t = pixels->transform;
    e.m11 = t.m11();
    e.m12 = t.m12();
    e.m21 = t.m21();
    e.m22 = t.m22();
    e.dx = t.dx();
    e.dy = t.dy();
    e.bytes = bytes;
    e.frame = frame_;
    e.key = key;
    linkFirst(e);
    bytes_ += bytes;
    at = e.at;
    return &e.image;
}

} // namespace brivo
