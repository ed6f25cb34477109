#pragma once

#include <QImage>
#include <memory>
#include <string_view>

namespace brivo {

class Context2D;
class QPainterContext2D;

// A drawing surface that hands out a 2D context for the kind "2d", or none.
class CanvasElement {
public:
    virtual ~CanvasElement();
    virtual Context2D* getContext(std::string_view kind) = 0;
};

// A raster surface: a transparent ARGB32 premultiplied image. Sizes are
// truncated to whole pixels; a size that is not finite, below one pixel or
// beyond what a browser allocates gives an empty image and no context.
class RasterElement : public CanvasElement {
public:
    RasterElement(double width, double height);
    ~RasterElement() override;

    int width() const { return img.width(); }
    int height() const { return img.height(); }
    // Clears the surface and resets its context, as resizing a canvas does.
    void resize(double width, double height);
    // Ends painting and gives the image; later painting needs a resize.
    const QImage& image();

    Context2D* getContext(std::string_view kind) override;

    static constexpr int maxSide = 32767;
    static constexpr long long maxArea = 16384LL * 16384LL;

private:
    QImage img;
    std::unique_ptr<QPainterContext2D> context;
};

} // namespace brivo
