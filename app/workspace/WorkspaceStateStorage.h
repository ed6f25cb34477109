#pragma once

// Storage of the stores kept in the workspace's ".brivo" folder. Each
// operation reads the workspace folder at the moment it runs; none fails
// towards its store: failures become console warnings. Writes and removals
// run one after the other, so a file always ends with the latest change.

#include "app/workspace/Task.h"

#include <QString>
#include <functional>
#include <optional>
#include <string>

namespace brivo::workspace {

class WorkspaceApi;

class WorkspaceStateStorage {
public:
    WorkspaceStateStorage(WorkspaceApi& api, std::function<QString()> workspaceDir);

    Task<std::optional<std::string>> getItem(QString name);
    Task<> setItem(QString name, std::string text);
    Task<> removeItem(QString name);

    // Whether every write and removal asked for has run: the storage must outlive them.
    bool idle() const { return !m_lastWrite.isValid() || m_lastWrite.isDone(); }

    // The workspace folder now (empty when none is set).
    QString workspaceDir() const { return m_workspaceDir ? m_workspaceDir() : QString(); }

private:
    Task<> runSet(Task<> previous, QString name, std::string text);
    Task<> runRemove(Task<> previous, QString name);

    WorkspaceApi& m_api;
    std::function<QString()> m_workspaceDir;
    Task<> m_lastWrite;
};

} // namespace brivo::workspace
