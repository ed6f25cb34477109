/*
 * Sets up a box shape with word wrapping turned on.
 */
#include "engine/model/shapes/Rectangle.h"

namespace brivo {

Rectangle::Rectangle()
{
    type = atom<"Rectangle">();
    wordWrap = true;
}

} // namespace brivo
