#pragma once

// The route of a connector between the shapes its ends are attached to.

#include "engine/model/core.h"

namespace brivo {
class Connector;
}

namespace brivo::operations {

// The connector's path without duplicate and nearly straight vertices, each
// attached end moved to where the line from its neighbour towards the
// anchor point first meets the shape's outline (for an open path: to the
// anchor point), pulled back by the end's margin.
Path computeConnectorRoute(const Connector& connector);

} // namespace brivo::operations
