#pragma once

namespace brivo {
class ConstraintManager;
}

namespace brivo::constraints {

// Called once at engine start; defining twice fails.
void registerBuiltinConstraints(ConstraintManager& manager);

} // namespace brivo::constraints
