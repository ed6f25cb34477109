#pragma once

// A box whose text wraps.

#include "engine/model/shapes/Box.h"

namespace brivo {

class Rectangle : public Box {
public:
    Rectangle();
};

} // namespace brivo
