#include "engine/render/PixelCache.h"

#include "engine/render/QPainterContext2D.h"

#include <cmath>

namespace brivo {

namespace {

// The whole number of pixels b lies from a, when it is one.
bool wholeShift(double a, double b, int& shift)
{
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
        while (first < image.width() && row[first] == 0)
            ++first;
        if (first == image.width())
            continue;
        int last = image.width() - 1;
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

void PixelCache::drop(std::unordered_map<const void*, Entry>::iterator it)
{
    bytes_ -= it->second.bytes;
    uses_.erase(it->second.use);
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
    uses_.clear();
    bytes_ = 0;
}

std::shared_ptr<void> PixelCache::release()
{
    owner_.check();
    if (entries_.empty())
        return nullptr;
    auto held = std::make_shared<std::unordered_map<const void*, Entry>>(std::move(entries_));
    entries_.clear();
    uses_.clear();
    bytes_ = 0;
    return held;
}

void PixelCache::setBudget(std::size_t bytes)
{
    budget_ = bytes;
    while (bytes_ > budget_ && !uses_.empty())
        drop(entries_.find(uses_.back()));
}

bool PixelCache::makeRoom(std::size_t bytes)
{
    bytes += reserved_;
    while (bytes_ + bytes > budget_ && !uses_.empty()) {
        auto oldest = entries_.find(uses_.back());
        // What this frame shows stays.
        if (oldest->second.frame == frame_)
            return false;
        drop(oldest);
    }
    return bytes_ + bytes <= budget_;
}

const QImage* PixelCache::find(const void* key, const QTransform& transform, QPoint& at)
{
    owner_.check();
    auto it = entries_.find(key);
    if (it == entries_.end())
        return nullptr;
    const Pixels& p = it->second.pixels;
    int dx = 0, dy = 0;
    if (p.transform.m11() != transform.m11() || p.transform.m12() != transform.m12()
        || p.transform.m21() != transform.m21() || p.transform.m22() != transform.m22()
        || p.transform.isAffine() != transform.isAffine() || !transform.isAffine()
        || !wholeShift(p.transform.dx(), transform.dx(), dx)
        || !wholeShift(p.transform.dy(), transform.dy(), dy))
        return nullptr;
    it->second.frame = frame_;
    uses_.splice(uses_.begin(), uses_, it->second.use);
    at = p.at + p.ink.topLeft() + QPoint(dx, dy);
    return &it->second.painted;
}

const QImage* PixelCache::paint(const void* key, const QTransform& transform, const QRect& deviceRect,
    QPainterContext2D& c, const Painter& paint, QPoint& at)
{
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
        c.setTransform(transform * QTransform::fromTranslate(-rect.x(), -rect.y()));
        const bool keep = paint();
        const QRect text = c.paintedText();
        c.end();
        if (!keep)
            return std::nullopt;
        if (!text.isEmpty() && !QRect(QPoint(0, 0), rect.size()).contains(text)) {
            rect |= text.translated(rect.topLeft());
            continue;
        }
        // Only the ink is kept, in pixels of its own: the image painted on holds the paint
        // engine that painted it (kilobytes, more than a small drawing's pixels) while it lives.
        const QRect ink = inkOf(image);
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
    reserved_ -= std::min(reserved_, bytesOf(reservedRect.size()));
    erase(key);
    if (!pixels)
        return nullptr;
    // Text may have taken more room than was reserved.
    const std::size_t bytes = bytesOf(pixels->painted);
    if (!makeRoom(bytes))
        return nullptr;
    uses_.push_front(key);
    Entry& e = entries_[key];
    e.pixels = std::move(*pixels);
    // Copies take only what was painted: less to copy, and the copies of
    // neighbouring drawings meet less often.
    if (e.pixels.ink.isEmpty())
        e.painted = QImage();
    else if (e.pixels.ink == e.pixels.image.rect())
        e.painted = e.pixels.image;
    else
        e.painted = QImage(e.pixels.image.constScanLine(e.pixels.ink.top()) + e.pixels.ink.left() * 4,
            e.pixels.ink.width(), e.pixels.ink.height(), e.pixels.image.bytesPerLine(),
            e.pixels.image.format());
    e.bytes = bytes;
    e.frame = frame_;
    e.use = uses_.begin();
    bytes_ += bytes;
    at = e.pixels.at + e.pixels.ink.topLeft();
    return &e.painted;
}

} // namespace brivo
