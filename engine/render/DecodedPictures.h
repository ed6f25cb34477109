#pragma once

// Pictures of documents are held as their encoded bytes and decoded when drawn, at the size
// they are drawn at. What they decode to is held within one budget in bytes for the whole
// program: the pictures drawn longest ago give their pixels back when others need the room,
// and are decoded again when next drawn. Any thread may draw a picture.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <cstddef>
#include <list>
#include <memory>

namespace brivo {

// An image a recording refers to; an incomplete one is not drawn.
class CanvasImage {
public:
    // Incomplete.
    CanvasImage();
    // Holds the pixels as given, outside the budget; complete unless they are null.
    explicit CanvasImage(QImage pixels);
    // Incomplete when the bytes name no size a decoder could give within the decode limit.
    // An empty format is found from the bytes.
    static std::shared_ptr<const CanvasImage> fromEncoded(QByteArray bytes, QByteArray format = {});
    ~CanvasImage();
    CanvasImage(const CanvasImage&) = delete;
    CanvasImage& operator=(const CanvasImage&) = delete;

    bool isComplete() const { return complete_; }
    // At full resolution.
    QSize size() const { return size_; }
    // Pixels that show the picture `shown` device pixels large: all of them for an empty
    // `shown`, else at most twice `shown` each way (halving its own size) and no more than
    // its own size; fewer when the budget could not hold that many. Null when they could
    // not be decoded.
    QImage pixels(const QSizeF& shown = {}) const;

    // What the budget holds of a picture decoded from bytes.
    struct Decoded;

private:
    QImage fixed_;
    std::unique_ptr<Decoded> decoded_;
    QSize size_;
    bool complete_ = false;
};

// The budget of decoded pictures.
class DecodedPictures {
public:
    static constexpr std::size_t DEFAULT_BUDGET = std::size_t(384) << 20;

    static std::size_t budget();
    static void setBudget(std::size_t bytes);
    // Pixels held now, and the most held (with what the decoder takes while it decodes)
    // since the last resetPeak.
    static std::size_t bytes();
    static std::size_t peakBytes();
    static void resetPeak();
    // Decodes since the program started.
    static std::size_t decodes();
    // Every picture gives its pixels back.
    static void dropAll();
};

} // namespace brivo
