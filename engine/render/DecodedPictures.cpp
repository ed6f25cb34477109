/*
 * Keeps pictures in their encoded form and decodes them when drawn, at a size near the one shown
 * and within a byte budget shared by all of them. CanvasImage::pixels returns the held pixels if
 * they are large enough; otherwise it decodes anew, and Budget drops the pictures used longest ago
 * to make room. Where both locks are needed, `decoding` is taken before `mutex`, and `mutex` is
 * released while the decoder runs. The DecodedPictures functions read and change the same Budget
 * under `mutex`.
 */
#include "engine/render/DecodedPictures.h"

#include "engine/render/ImageDecode.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace brivo {

struct CanvasImage::Decoded {
    QByteArray bytes;
    QByteArray format;
    // Decoders of these scale while they decode; the others make the whole picture first.
    bool scalesWhileDecoding = false;
    // The rest is the budget's, under its lock.
    QImage pixels;
    // Set after a failed decode, so that later draws do not try the same bytes again.
    bool failed = false;
    // Tells whether `use` points into the budget's list; it may be erased only then.
    bool held = false;
    std::list<Decoded*>::iterator use;
};

namespace {

std::size_t bytesOf(const QSize& size)
{
    // Four bytes a pixel, widened before multiplying so that large pictures do not overflow an
    // int. Negative sides count as zero.
    return std::size_t(std::max(0, size.width())) * std::size_t(std::max(0, size.height())) * 4;
}

bool covers(const QImage& pixels, const QSize& size)
{
    return !pixels.isNull() && pixels.width() >= size.width() && pixels.height() >= size.height();
}

// The picture's size halved as often as it stays at least `shown` each way.
QSize sizeFor(const QSize& natural, const QSizeF& shown)
{
    // Without a usable shown size, including NaN or infinity, the full picture is wanted.
    if (!(shown.width() > 0 && shown.height() > 0) || !std::isfinite(shown.width())
        || !std::isfinite(shown.height()))
        return natural;
    const double w = std::ceil(shown.width()), h = std::ceil(shown.height());
    int k = 1;
    // A 4000x3000 picture shown at 900x600 is halved twice to 1000x750; a third halving would give
    // a width of 500, under 900. Sizes in such steps let small zoom changes reuse the same pixels.
    while (k < (1 << 20) && natural.width() / (2.0 * k) >= w && natural.height() / (2.0 * k) >= h)
        k *= 2;
    return QSize(std::max(1, int(std::ceil(natural.width() / double(k)))),
        std::max(1, int(std::ceil(natural.height() / double(k)))));
}

class Budget {
public:
    using Decoded = CanvasImage::Decoded;

    static Budget& instance()
    {
        // Never destroyed: pictures may be let go of by statics after it would be.
        static Budget* budget = new Budget;
        return *budget;
    }

    // Guards the fields below and the budget's part of each Decoded. The methods here do not lock
    // it; their callers must hold it.
    std::mutex mutex;
    // One decode at a time, so that the whole pictures decoders make on the way are held one
    // at a time.
    std::mutex decoding;
    std::size_t budget = DecodedPictures::DEFAULT_BUDGET;
    std::size_t bytes = 0;
    std::size_t reserved = 0; // for a decode under way
    std::size_t peak = 0;
    std::size_t decodes = 0;
    std::list<Decoded*> uses; // most recent first

    void touch(Decoded& d)
    {
        if (d.held)
            uses.erase(d.use);
        uses.push_front(&d);
        d.use = uses.begin();
        d.held = true;
    }
    void drop(Decoded& d)
    {
        // Also works when nothing is held, as a null image has zero bytes. Images already handed
        // out stay valid, because QImage shares its data by reference count.
        bytes -= std::size_t(d.pixels.sizeInBytes());
        d.pixels = QImage();
        if (d.held)
            uses.erase(d.use);
        d.held = false;
    }
    // Drops the pictures drawn longest ago, but keep, until `more` bytes fit.
    void makeRoom(std::size_t more, const Decoded* keep)
    {
        auto it = uses.end();
        // Walks from the least recent end; everything from `it` onward is already handled. The
        // total may stay over the budget when only `keep` is left.
        while (bytes + reserved + more > budget && it != uses.begin()) {
            auto victim = std::prev(it);
            if (*victim == keep)
                it = victim;
            else
                drop(**victim); // `it` stays valid
        }
    }
    void notePeak() { peak = std::max(peak, bytes + reserved); }
};

} // namespace

CanvasImage::CanvasImage() = default;

CanvasImage::CanvasImage(QImage pixels)
    : fixed_(std::move(pixels))
    , size_(fixed_.size())
    , complete_(!fixed_.isNull())
{ }

std::shared_ptr<const CanvasImage> CanvasImage::fromEncoded(QByteArray bytes, QByteArray format)
{
    auto image = std::make_shared<CanvasImage>();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    limitImageReader(reader);
    // Asks the reader for the size only; the pixels are not decoded until they are drawn.
    const QSize size = reader.size();
    if (!reader.canRead() || !fitsDecodeLimit(size.width(), size.height()))
        return image;
    auto decoded = std::make_unique<Decoded>();
    decoded->format = reader.format();
    decoded->scalesWhileDecoding = decoded->format == "jpeg" || decoded->format == "svg";
    // The buffer points at `bytes`, so it is closed before they are moved away.
    buffer.close();
    decoded->bytes = std::move(bytes);
    image->decoded_ = std::move(decoded);
    image->size_ = size;
    image->complete_ = true;
    return image;
}

CanvasImage::~CanvasImage()
{
    if (!decoded_)
        return;
    Budget& b = Budget::instance();
    std::lock_guard lock(b.mutex);
    // Removes this picture from the budget's list, which would otherwise keep a dangling pointer.
    b.drop(*decoded_);
}

QImage CanvasImage::pixels(const QSizeF& shown) const
{
    if (!decoded_)
        return fixed_;
    Decoded& d = *decoded_;
    Budget& b = Budget::instance();
    const QSize target = sizeFor(size_, shown);
    {
        std::lock_guard lock(b.mutex);
        if (covers(d.pixels, target)) {
            b.touch(d);
            return d.pixels;
        }
        if (d.failed)
            return {};
    }
    std::lock_guard decoding(b.decoding);
    // A decoder that cannot scale needs the whole picture and the scaled copy together: 4000x3000
    // to 1000x750 takes 48,000,000 + 3,000,000 bytes.
    const std::size_t transient
        = target == size_ || d.scalesWhileDecoding ? bytesOf(target) : bytesOf(size_) + bytesOf(target);
    {
        std::lock_guard lock(b.mutex);
        // Checked again because another thread may have decoded this picture while this one waited
        // for `decoding`.
        if (covers(d.pixels, target)) {
            b.touch(d);
            return d.pixels;
        }
        b.makeRoom(transient, &d);
        b.reserved += transient;
        b.notePeak();
    }
    QByteArray bytes = d.bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, d.format);
    limitImageReader(reader);
    if (target != size_)
        reader.setScaledSize(target);
    QImage image = reader.read();
    // Evens out a decoder that returns a size other than the one asked for.
    if (!image.isNull() && image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    std::lock_guard lock(b.mutex);
    // The reservation is given back before the result is looked at, so a failed decode does not
    // keep it.
    b.reserved -= transient;
    ++b.decodes;
    if (image.isNull()) {
        d.failed = true;
        return {};
    }
    // The old pixels go first, so the picture is not counted twice while room is made for the new
    // ones.
    b.drop(d);
    b.makeRoom(std::size_t(image.sizeInBytes()), &d);
    const std::size_t room = b.budget > b.bytes ? b.budget - b.bytes : 0;
    // The root is taken because both sides shrink: with 4,000,000 bytes and room for 1,000,000, k
    // is 0.5 and a quarter of the pixels remain. Each side stays at least 1.
    if (std::size_t(image.sizeInBytes()) > room) {
        // Alone larger than the budget: shown with fewer pixels.
        const double k = std::sqrt(double(room) / double(image.sizeInBytes()));
        image = image.scaled(QSize(std::max(1, int(image.width() * k)), std::max(1, int(image.height() * k))),
            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    d.pixels = image;
    b.bytes += std::size_t(image.sizeInBytes());
    b.touch(d);
    b.notePeak();
    return image;
}

std::size_t DecodedPictures::budget()
{
    Budget& b = Budget::instance();
    std::lock_guard lock(b.mutex);
    return b.budget;
}

void DecodedPictures::setBudget(std::size_t bytes)
{
    Budget& b = Budget::instance();
    std::lock_guard lock(b.mutex);
    b.budget = bytes;
    // A smaller budget takes effect at once, not at the next decode.
    b.makeRoom(0, nullptr);
}

std::size_t DecodedPictures::bytes()
{
    Budget& b = Budget::instance();
    std::lock_guard lock(b.mutex);
    return b.bytes;
}

std::size_t DecodedPictures::peakBytes()
{
    Budget& b = Budget::instance();
    std::lock_guard lock(b.mutex);
    return b.peak;
}

void DecodedPictures::resetPeak()
{
    Budget& b = Budget::instance();
    std::lock_guard lock(b.mutex);
    // Restarts from what is in use now, including a decode under way, and not from zero.
    b.peak = b.bytes + b.reserved;
}

std::size_t DecodedPictures::decodes()
{
    Budget& b = Budget::instance();
    std::lock_guard lock(b.mutex);
    return b.decodes;
}

void DecodedPictures::dropAll()
{
    Budget& b = Budget::instance();
    std::lock_guard lock(b.mutex);
    // drop takes the front entry off the list, which ends the loop. The encoded bytes stay, so a
    // later draw can decode again.
    while (!b.uses.empty())
        b.drop(*b.uses.front());
}

} // namespace brivo
