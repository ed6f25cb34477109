/*
 * Draws the stored picture at the size of the box, with the box's corner radii; imageWidth and
 * imageHeight are kept as fields but play no part in this drawing, and empty data draws nothing.
 */
#include "engine/model/shapes/Image.h"

namespace brivo {

Image::Image()
{
    type = atom<"Image">();
    sizable = atom<"ratio">();
}

const FieldTable& Image::fieldTable()
{
    static const FieldTable table(Box::fieldTable(),
        {
            field("imageData", &Image::imageData, "", readString),
            field("imageWidth", &Image::imageWidth, 0, readNumber),
            field("imageHeight", &Image::imageHeight, 0, readNumber),
        });
    return table;
}

void Image::renderDefault(ShapeCanvas& canvas)
{
    if (!imageData.empty())
        canvas.drawImage(imageData, left, top, width, height, computeCorners());
}

} // namespace brivo
