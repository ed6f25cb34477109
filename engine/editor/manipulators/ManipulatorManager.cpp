/*
 * Keeps the manipulators by shape type name and registers the built-in ones on the first
 * getInstance call; a map serves the lookups and a vector beside it keeps the order.
 */
#include "engine/editor/manipulators/ManipulatorManager.h"

#include "engine/editor/manipulators/BuiltinManipulators.h"
#include "engine/editor/manipulators/Manipulator.h"
#include "engine/model/Id.h"

#include <mutex>

namespace brivo {

ManipulatorManager::ManipulatorManager() = default;
// Defined here because destroying the map's unique_ptr values needs the complete Manipulator type.
ManipulatorManager::~ManipulatorManager() = default;

ManipulatorManager& ManipulatorManager::getInstance()
{
    static ManipulatorManager instance;
    // The shape types' manipulators exist before anyone asks for one.
    static std::once_flag builtins;
    // The instance is used directly, since a getInstance call inside would enter the same
    // call_once again.
    std::call_once(builtins, [] { registerBuiltinManipulators(instance); });
    return instance;
}

void ManipulatorManager::define(const std::string& type, std::unique_ptr<Manipulator> manipulator)
{
    // Checked first, because emplace would silently keep the old entry while types_ got the name
    // twice.
    assertThat(!manipulators_.contains(type), "A manipulator of '" + type + "' already defined.");
    manipulators_.emplace(type, std::move(manipulator));
    types_.push_back(type);
}

Manipulator* ManipulatorManager::get(const std::string& type) const
{
    auto it = manipulators_.find(type);
    return it == manipulators_.end() ? nullptr : it->second.get();
}

} // namespace brivo
