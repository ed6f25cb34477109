#pragma once

namespace brivo {
class ConstraintManager;
}

namespace brivo::constraints {

// Defines the built-in constraints in their fixed order; defining twice fails.
void registerBuiltinConstraints(ConstraintManager& manager);
// Registers them into the program's registry once per process, however
// many editors start.
void ensureBuiltinConstraints();

} // namespace brivo::constraints
