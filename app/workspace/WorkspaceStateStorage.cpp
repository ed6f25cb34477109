/*
 * Keeps named state texts as config files, reached through the workspace API. Reads start on their
 * own, while writes and removals form a chain: each new one is given the task before it, waits for
 * that, and becomes m_lastWrite in turn. Errors are caught inside the coroutines, logged and not
 * passed on.
 */
#include "app/workspace/WorkspaceStateStorage.h"

#include "app/workspace/WorkspaceApi.h"
#include "engine/model/log.h"

namespace brivo::workspace {

namespace {
// Without a workspace the operation fails as the file call would.
void requireWorkspace(const QString& workspace)
{
    if (workspace.isEmpty())
        throw WorkspaceError("no workspace folder is set");
}
} // namespace

WorkspaceStateStorage::WorkspaceStateStorage(WorkspaceApi& api, std::function<QString()> workspaceDir)
    : m_api(api)
    , m_workspaceDir(std::move(workspaceDir))
{ }

Task<std::optional<std::string>> WorkspaceStateStorage::getItem(QString name)
{
    const QString workspace = workspaceDir();
    try {
        // Thrown inside the try block, so a missing folder ends like an unreadable file: a warning
        // and an empty optional.
        requireWorkspace(workspace);
        co_await m_api.ensureWorkspace(workspace);
        std::string text = co_await m_api.readConfigFile(workspace, name);
        co_return text;
    } catch (const std::exception& e) {
        log::warn("Failed to read state from file: " + name.toStdString() + " " + e.what());
    }
    co_return std::nullopt;
}

Task<> WorkspaceStateStorage::setItem(QString name, std::string text)
{
    // The old tail goes in as an argument before the new task replaces it. Two sets and a removal
    // asked for in a row therefore wait on one another in that order.
    m_lastWrite = runSet(m_lastWrite, std::move(name), std::move(text));
    return m_lastWrite;
}

Task<> WorkspaceStateStorage::removeItem(QString name)
{
    m_lastWrite = runRemove(m_lastWrite, std::move(name));
    return m_lastWrite;
}

Task<> WorkspaceStateStorage::runSet(Task<> previous, QString name, std::string text)
{
    co_await previous.settled();
    // Read after the wait, so a queued write goes to the folder that is set when its turn comes,
    // not when it was asked for.
    const QString workspace = workspaceDir();
    try {
        requireWorkspace(workspace);
        co_await m_api.ensureWorkspace(workspace);
        co_await m_api.writeConfigFile(workspace, name, std::move(text));
    } catch (const std::exception& e) {
        log::warn("Failed to write state to file: " + name.toStdString() + " " + e.what());
    }
}

Task<> WorkspaceStateStorage::runRemove(Task<> previous, QString name)
{
    // Waiting on the same chain as runSet keeps an earlier write of this name from bringing the
    // file back after its removal.
    co_await previous.settled();
    const QString workspace = workspaceDir();
    try {
        requireWorkspace(workspace);
        co_await m_api.ensureWorkspace(workspace);
        co_await m_api.deleteConfigFile(workspace, name);
    } catch (const std::exception& e) {
        log::warn("Failed to remove state file: " + name.toStdString() + " " + e.what());
    }
}

} // namespace brivo::workspace
