#pragma once

// The full-view images the editor paints into every frame.

#include <QImage>

namespace brivo {

// A transparent premultiplied ARGB image of `size`. Where the system offers huge pages its
// memory comes in them: a first frame writes all of its megabytes at once, and would
// otherwise wait for a fault on every 4 KiB. Null for an empty size.
QImage transparentCanvasImage(QSize size);

} // namespace brivo
