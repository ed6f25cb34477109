#pragma once

// The manipulators of the shape types, with their controllers in priority
// order, registered under every type name they serve.

namespace brivo {

class ManipulatorManager;

void registerBuiltinManipulators(ManipulatorManager& manager);

} // namespace brivo
