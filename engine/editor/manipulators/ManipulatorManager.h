#pragma once

// The one registry of manipulators in the process, by shape type name
// ("Rectangle"; "selections" for the multi-selection). Manipulators are
// registered once at start and shared by every editor.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace brivo {

class Manipulator;

class ManipulatorManager {
public:
    static ManipulatorManager& getInstance();

    // A second registration of a type fails with
    // "A manipulator of '<type>' already defined.".
    void define(const std::string& type, std::unique_ptr<Manipulator> manipulator);
    Manipulator* get(const std::string& type) const;
    // In registration order.
    const std::vector<std::string>& getTypes() const { return types_; }

private:
    ManipulatorManager();
    ~ManipulatorManager();

    std::map<std::string, std::unique_ptr<Manipulator>> manipulators_;
    std::vector<std::string> types_;
};

} // namespace brivo
