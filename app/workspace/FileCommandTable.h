#pragma once

// The sixteen file commands, in their order, with their argument shapes, over the
// workspace's file commands.

namespace brivo::app {
class CommandManager;
}

namespace brivo::workspace {

class FileCommands;

void registerFileCommands(app::CommandManager& commands, FileCommands& files);

} // namespace brivo::workspace
