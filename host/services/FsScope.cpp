/*
 * Decides whether a path lies in a folder, or is a file, that the application may use. The path is
 * made absolute with its links followed, then compared with the standard roots, picked folders and
 * picked files, which are stored resolved in the same way. On a miss the standard roots are
 * rebuilt from the platform folders and the settings, and the comparison runs once more. A mutex
 * guards the lists and is not held during disk access.
 */
#include "host/services/FsScope.h"

#include "host/services/BaseDirectory.h"
#include "host/services/ServiceSupport.h"

#include <QFile>
#include <deque>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace brivo::host {

namespace {
constexpr int maxLinkHops = 40;

fs::path toPath(const QString& text)
{
    return fs::path(text.toStdU16String());
}

QString fromPath(const fs::path& path)
{
    return QString::fromStdU16String(path.generic_u16string());
}

bool isInside(const fs::path& candidate, const fs::path& root)
{
    QString c = fromPath(candidate);
    QString r = fromPath(root);
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    if (c.compare(r, cs) == 0)
        return true;
    // The added slash keeps siblings out: root "/work/app" admits "/work/app/x" but not
    // "/work/apple". A root of "/" already ends with one.
    if (!r.endsWith('/'))
        r += '/';
    return c.startsWith(r, cs);
}
} // namespace

// Returns an empty string when the settings are missing, unreadable or malformed, or name no
// absolute folder; refresh then adds no workspace root.
QString workspaceFromSettings()
{
    auto appData = baseDirectoryPath(BaseDirectory::AppData);
    if (!appData)
        return {};
    QFile file(*appData + "/settings.json");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = file.readAll();
    // With exceptions turned off, bad JSON gives a discarded value, which fails the object test
    // below.
    Json settings = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!settings.is_object())
        return {};
    const Json& state = objectMember(settings, "state");
    auto dir = stringArg(state, "workspaceDir");
    if (!dir || dir->empty())
        return {};
    QString path = toQString(*dir);
    return fs::path(path.toStdU16String()).is_absolute() ? path : QString();
}

FsScope::FsScope(QString workspaceName)
    : m_workspaceName(std::move(workspaceName))
{
    refresh();
}

// Walks the path part by part, replacing links by their targets. If /work/a links to /srv/x, then
// /work/a/../b becomes /srv/b and not /work/b, because ".." applies after the link is followed.
// Parts that do not exist are kept as written, so a file about to be created can be resolved too.
fs::path FsScope::resolve(const fs::path& path, LastLink last)
{
    std::error_code ec;
    fs::path absolute = path.is_absolute() ? path : fs::current_path(ec) / path;
    fs::path result = absolute.root_path();
    const fs::path relativePart = absolute.relative_path();
    std::deque<fs::path> pending(relativePart.begin(), relativePart.end());
    int hops = 0;
    while (!pending.empty()) {
        fs::path part = pending.front();
        pending.pop_front();
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // At the root ".." has no effect, as in the file system.
            if (result != result.root_path())
                result = result.parent_path();
            continue;
        }
        fs::path next = result / part;
        // Keep leaves the final part unresolved, for work on a link itself; links earlier in the
        // path are still followed.
        if (pending.empty() && last == LastLink::Keep) {
            result = next;
            break;
        }
        fs::file_status status = fs::symlink_status(next, ec);
        if (!ec && fs::is_symlink(status)) {
            // Forty links may be followed; the next one throws, which ends link loops.
            if (++hops > maxLinkHops)
                throw CommandError("Too many levels of symbolic links: " + next.string());
            fs::path target = fs::read_symlink(next, ec);
            if (ec)
                throw CommandError("Cannot read symbolic link " + next.string() + ": " + ec.message());
            // An absolute target starts again from its root. A relative one continues from result,
            // which is still the folder holding the link.
            if (target.is_absolute())
                result = target.root_path();
            fs::path relative = target.relative_path();
            // The target's parts go in front of the remaining ones, so links inside the target are
            // followed as well.
            pending.insert(pending.begin(), relative.begin(), relative.end());
            continue;
        }
        result = next;
    }
    return result;
}

void FsScope::allowDirectory(const QString& path)
{
    // Resolved before locking, as this reads the disk.
    fs::path resolved = resolve(toPath(path), LastLink::Follow);
    std::lock_guard lock(m_mutex);
    m_pickedRoots.push_back(resolved);
}

void FsScope::allowFile(const QString& path)
{
    fs::path resolved = resolve(toPath(path), LastLink::Follow);
    std::lock_guard lock(m_mutex);
    m_pickedFiles.push_back(resolved);
}

void FsScope::refresh()
{
    std::vector<QString> folders;
    for (BaseDirectory kind : { BaseDirectory::AppConfig, BaseDirectory::AppData, BaseDirectory::AppLocalData,
             BaseDirectory::AppCache, BaseDirectory::AppLog, BaseDirectory::Download }) {
        if (auto path = baseDirectoryPath(kind))
            folders.push_back(*path);
    }
    if (auto documents = baseDirectoryPath(BaseDirectory::Document))
        folders.push_back(*documents + "/" + m_workspaceName);
    QString workspace = workspaceFromSettings();
    if (!workspace.isEmpty())
        folders.push_back(workspace);

    std::vector<fs::path> roots;
    for (const QString& folder : folders) {
        try {
            roots.push_back(resolve(toPath(folder), LastLink::Follow));
        } catch (const CommandError&) {
            // A folder behind a link loop is simply not a root.
        }
    }
    std::lock_guard lock(m_mutex);
    // Only the standard roots are replaced; picked folders and files stay allowed for the life of
    // this object.
    m_standardRoots = std::move(roots);
}

// Returns a copy, so the caller needs no lock. Files picked one by one are not included.
std::vector<fs::path> FsScope::roots()
{
    std::lock_guard lock(m_mutex);
    std::vector<fs::path> all = m_standardRoots;
    all.insert(all.end(), m_pickedRoots.begin(), m_pickedRoots.end());
    return all;
}

// The caller must hold m_mutex and pass a path that resolve has returned.
bool FsScope::matches(const fs::path& resolved) const
{
    for (const auto& list : { &m_standardRoots, &m_pickedRoots }) {
        for (const fs::path& root : *list) {
            if (isInside(resolved, root))
                return true;
        }
    }
    for (const fs::path& file : m_pickedFiles) {
        if (fromPath(resolved) == fromPath(file))
            return true;
    }
    return false;
}

fs::path FsScope::check(const QString& path, LastLink last)
{
    if (path.isEmpty())
        throw CommandError("Path is empty");
    // System calls end a path at the first NUL, so the path opened would differ from the one
    // checked.
    if (path.contains(QChar(0)))
        throw CommandError("Path contains a NUL character");
    fs::path resolved = resolve(toPath(path), last);
    {
        // This block ends before refresh, which takes the same non-recursive mutex and would
        // otherwise deadlock.
        std::lock_guard lock(m_mutex);
        if (matches(resolved))
            return resolved;
    }
    // The workspace may have changed since the last look at the settings.
    refresh();
    std::lock_guard lock(m_mutex);
    if (matches(resolved))
        return resolved;
    throw CommandError(
        "Path not allowed: \"" + toStdString(path) + "\" lies outside the folders this application may use");
}

// Has the same effects as check, including a refresh of the roots on a miss, but answers false
// instead of throwing CommandError.
bool FsScope::isAllowed(const QString& path, LastLink last)
{
    try {
        check(path, last);
        return true;
    } catch (const CommandError&) {
        return false;
    }
}

} // namespace brivo::host
