#pragma once

// Drawings kept as device pixels. Each one is painted once under the
// transform in force and shown again while that transform only moves by
// whole device pixels, which copies the same pixels the vector drawing
// would give. The bytes held are bounded: the drawings used longest ago go
// first.

#include "engine/model/OwnerThread.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTransform>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

namespace brivo {

class QPainterContext2D;

class PixelCache {
public:
    explicit PixelCache(std::size_t budgetBytes);

    struct Pixels {
        QImage image;
        QPoint at; // the image's top-left in device pixels under the transform below
        QTransform transform;
        QRect ink; // the part of image that is not wholly transparent
        QSize painted; // what was painted on, of which image holds the ink; the budget counts it
    };

    // The pixels kept for key that are not wholly transparent (a null image
    // when none are), with the device place they take under transform; null
    // when none are kept or they were painted at another scale or a fraction
    // of a pixel away.
    const QImage* find(const void* key, const QTransform& transform, QPoint& at);
    // Paints a drawing into pixels covering deviceRect and keeps them.
    // context is begun on the new pixels with its transform set to
    // transform moved to the image's top-left; paint draws through it and returns false when the drawing is
    // not to be kept after all. deviceRect holds all the drawing paints but its text, whose extent is known
    // only once laid out: a drawing whose text reached beyond deviceRect is painted once more over all it
    // reached. Null when the pixels would be too large, or there is no room for them besides the pixels used
    // since the last nextFrame.
    using Painter = std::function<bool()>;
    const QImage* paint(const void* key, const QTransform& transform, const QRect& deviceRect,
        QPainterContext2D& context, const Painter& paint, QPoint& at);

    // paint in three steps, so that many drawings can be painted at once on
    // other threads: reserve room for the pixels of deviceRect (false as
    // paint fails), render them (touches no cache, so any thread may), then
    // keep them, which gives the room back whether they came or not.
    bool reserve(const QRect& deviceRect);
    static std::optional<Pixels> render(const QTransform& transform, const QRect& deviceRect,
        QPainterContext2D& context, const Painter& paint);
    const QImage* keep(const void* key, std::optional<Pixels> pixels, const QRect& reservedRect, QPoint& at);

    void erase(const void* key);
    void clear();
    // As clear, but what the drawings hold is handed back for the caller to
    // free when and where it likes: thousands of images take a while to free.
    std::shared_ptr<void> release();
    // Pixels used from now on belong to the next frame.
    void nextFrame() { ++frame_; }

    std::size_t bytes() const { return bytes_; }
    std::size_t size() const { return entries_.size(); }
    std::size_t budget() const { return budget_; }
    void setBudget(std::size_t bytes);
    // The largest drawing kept, in device pixels.
    static constexpr qint64 MAX_PIXELS = 512 * 512;

private:
    // Small drawings are many: an entry holds little besides its pixels.
    struct Entry {
        QImage image; // the ink alone
        QPoint at; // the ink's top-left in device pixels under the transform below
        double m11, m12, m21, m22, dx, dy; // the (affine) transform painted under
        unsigned long long frame = 0;
        std::size_t bytes = 0;
        const void* key = nullptr;
        Entry* newer = nullptr; // the order of use, most recent first
        Entry* older = nullptr;
    };
    static std::size_t bytesOf(const QSize& size);
    bool makeRoom(std::size_t bytes);
    void drop(std::unordered_map<const void*, Entry>::iterator it);
    void unlink(Entry& e);
    void linkFirst(Entry& e);

    OwnerThread owner_; // render alone runs on any thread
    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::size_t reserved_ = 0; // for pixels being rendered
    unsigned long long frame_ = 1;
    std::unordered_map<const void*, Entry> entries_;
    Entry* newest_ = nullptr;
    Entry* oldest_ = nullptr;
};

} // namespace brivo
