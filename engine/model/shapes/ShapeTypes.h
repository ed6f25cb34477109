#pragma once

// Registers the eighteen document types with an instantiator, in their
// fixed order. Call once at engine start for shapeInstantiator().

#include "engine/model/Instantiator.h"

namespace brivo {

void registerShapeTypes(Instantiator& instantiator);

} // namespace brivo
