#include "engine/model/shapes/Rectangle.h"

namespace brivo {

Rectangle::Rectangle()
{
    type = "Rectangle";
    wordWrap = true;
}

} // namespace brivo
