#pragma once

// The workspace's part of the application's start-up.

#include "app/core/App.h"

namespace brivo::workspace {

class AppSession;
class Workspace;

// The session is handed the application as soon as it exists.
app::AppSteps workspaceSteps(Workspace& workspace, AppSession& session);

} // namespace brivo::workspace
