/*
 * Makes a zeroed canvas image, on Linux first from a huge-page mapping that the image releases
 * itself, otherwise from Qt's own memory.
 */
#include "engine/editor/CanvasImage.h"

#include "engine/model/HugePages.h"

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace brivo {

namespace {

#ifdef Q_OS_LINUX
struct Mapping {
    void* at;
    size_t bytes;
};

QImage hugePageImage(QSize size)
{
    const qsizetype stride = qsizetype(size.width()) * 4;
    // Rounds up to whole huge pages, which needs a power-of-two page size: with 2 MiB pages, 1920
    // x 1080 takes 8,294,400 bytes and maps 8,388,608.
    const size_t bytes = (size_t(stride) * size_t(size.height()) + hugePageSize - 1) & ~(hugePageSize - 1);
    char* memory = mapHugePageRegion(bytes);
    if (!memory)
        return QImage();
    // Fresh anonymous memory reads as zero, which is transparent.
    return QImage(
        reinterpret_cast<uchar*>(memory), size.width(), size.height(), stride,
        QImage::Format_ARGB32_Premultiplied,
        [](void* info) {
            // Runs when the last image sharing the buffer goes; munmap needs the length, hence the
            // record.
            auto* mapping = static_cast<Mapping*>(info);
            munmap(mapping->at, mapping->bytes);
            delete mapping;
        },
        new Mapping { memory, bytes });
}
#endif

} // namespace

QImage transparentCanvasImage(QSize size)
{
    if (size.isEmpty())
        return QImage();
#ifdef Q_OS_LINUX
    if (QImage image = hugePageImage(size); !image.isNull())
        return image;
#endif
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace brivo
