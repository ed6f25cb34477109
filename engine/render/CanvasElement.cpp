/*
 * Keeps a raster image together with the context that paints on it. Calling image() ends the
 * painting, and an existing context starts again only through a successful resize.
 */
#include "engine/render/CanvasElement.h"

#include "engine/render/QPainterContext2D.h"

#include <cmath>

namespace brivo {
namespace {

// Fractions are cut off, so 300.7 gives 300; 0 marks an unusable side.
int side(double v)
{
    if (!std::isfinite(v) || v < 1 || v > RasterElement::maxSide)
        return 0;
    return static_cast<int>(v);
}

} // namespace

CanvasElement::~CanvasElement() = default;

RasterElement::RasterElement(double width, double height)
{
    resize(width, height);
}

RasterElement::~RasterElement() = default;

void RasterElement::resize(double width, double height)
{
    // The painter must let go of the image before it is replaced.
    if (context)
        context->end();
    int w = side(width), h = side(height);
    // The product is widened first so that it cannot overflow int.
    if (w == 0 || h == 0 || static_cast<long long>(w) * h > maxArea) {
        img = QImage();
        return;
    }
    img = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return;
    img.fill(Qt::transparent);
    if (context)
        context->begin(img);
}

const QImage& RasterElement::image()
{
    if (context)
        context->end();
    return img;
}

Context2D* RasterElement::getContext(std::string_view kind)
{
    if (kind != "2d" || img.isNull())
        return nullptr;
    if (!context)
        context = std::make_unique<QPainterContext2D>(img);
    return context->isActive() ? context.get() : nullptr;
}

} // namespace brivo
