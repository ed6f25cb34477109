#include "engine/editor/CanvasImage.h"

#include <cstdint>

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
    constexpr size_t hugePage = size_t(2) << 20;
    const qsizetype stride = qsizetype(size.width()) * 4;
    const size_t bytes = (size_t(stride) * size_t(size.height()) + hugePage - 1) & ~(hugePage - 1);
    void* mapped
        = mmap(nullptr, bytes + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return QImage();
    auto* start = static_cast<char*>(mapped);
    auto* aligned
        = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + hugePage - 1) & ~(hugePage - 1));
    if (aligned > start)
        munmap(start, size_t(aligned - start));
    if (char* tail = aligned + bytes; tail < start + bytes + hugePage)
        munmap(tail, size_t(start + bytes + hugePage - tail));
    madvise(aligned, bytes, MADV_HUGEPAGE);
    // Fresh anonymous memory reads as zero, which is transparent.
    return QImage(
        reinterpret_cast<uchar*>(aligned), size.width(), size.height(), stride,
        QImage::Format_ARGB32_Premultiplied,
        [](void* info) {
            auto* mapping = static_cast<Mapping*>(info);
            munmap(mapping->at, mapping->bytes);
            delete mapping;
        },
        new Mapping { aligned, bytes });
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
