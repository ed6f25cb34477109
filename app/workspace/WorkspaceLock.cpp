/*
 * Claims a workspace by creating a small JSON file exclusively, and keeps the claim alive by
 * renewing its modification time. `acquire` gives up any earlier lock, lets `tryTake` create,
 * adopt or take over the file, and starts the timer that runs `refresh`. A non-empty m_path means
 * that this object holds a lock; refreshing and releasing both read the file again first, since
 * another program may have replaced it.
 */
#include "app/workspace/WorkspaceLock.h"

#include "app/workspace/WorkspaceConstants.h"
#include "engine/model/log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#endif

namespace brivo::workspace {

namespace {

QByteArray lockText(const WorkspaceLock::Holder& holder)
{
    QJsonObject object;
    object["pid"] = holder.pid;
    object["host"] = holder.host;
    // Not read back here: staleness goes by the file's modification time.
    object["started"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A missing, unreadable or malformed file gives nullopt alike, so tryTake has to tell these cases
// apart.
std::optional<WorkspaceLock::Holder> readHolder(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(file.read(4096)).object();
    if (!object.value("pid").isDouble() || !object.value("host").isString())
        return std::nullopt;
    return WorkspaceLock::Holder { qint64(object.value("pid").toDouble()), object.value("host").toString() };
}

bool isRunning(qint64 pid)
{
#ifdef Q_OS_UNIX
    // kill() takes zero and negative numbers as process groups, not as one process.
    if (pid <= 0)
        return false;
    // Signal 0 delivers nothing and only tests for the process. EPERM means that it exists but
    // belongs to another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    (void)pid;
    // With no such test here, only the lock's age can show that its holder is gone.
    return true;
#endif
}

bool sameHolder(const WorkspaceLock::Holder& a, const WorkspaceLock::Holder& b)
{
    return a.pid == b.pid && a.host == b.host;
}

} // namespace

WorkspaceLock::WorkspaceLock(QObject* parent)
    : QObject(parent)
{
    m_refresh.setInterval(refreshMs);
    connect(&m_refresh, &QTimer::timeout, this, [this] { refresh(); });
}

WorkspaceLock::~WorkspaceLock()
{
    release();
}

WorkspaceLock::Holder WorkspaceLock::self()
{
    return Holder { QCoreApplication::applicationPid(), QSysInfo::machineHostName() };
}

std::optional<WorkspaceLock::Holder> WorkspaceLock::acquire(const QString& workspaceDir)
{
    const QString path = QDir(workspaceDir).filePath(QString::fromUtf8(META_FOLDER_NAME) + "/" + FILE_NAME);
    // Already held: returning early keeps the lock and its timer without a gap.
    if (path == m_path)
        return std::nullopt;
    release();
    std::optional<Holder> holder = tryTake(path);
    // No holder is also the result when no lock could be made, so m_path decides whether there is
    // something to refresh.
    if (!holder && !m_path.isEmpty())
        m_refresh.start();
    return holder;
}

std::optional<WorkspaceLock::Holder> WorkspaceLock::tryTake(const QString& path)
{
    const Holder me = self();
    // The second round creates the file after the first has removed a stale one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            const QByteArray text = lockText(me);
            const bool written = file.write(text) == text.size() && file.flush();
            file.close();
            if (!written) {
                // A half-written lock would make others wait for it to grow old.
                QFile::remove(path);
                break;
            }
            // Another program taking over the same stale lock at the same moment may
            // have won: the lock is ours only when it names us.
            std::optional<Holder> now = readHolder(path);
            if (now && sameHolder(*now, me)) {
                m_path = path;
                return std::nullopt;
            }
            if (now)
                return now;
            break;
        }
        if (!QFileInfo::exists(path))
            break;
        std::optional<Holder> holder = readHolder(path);
        const qint64 age = QFileInfo(path).lastModified().msecsTo(QDateTime::currentDateTime());
        if (holder && sameHolder(*holder, me)) {
            // Left by this process, for a workspace chosen again.
            m_path = path;
            return std::nullopt;
        }
        // Another machine's lock refreshed four minutes ago still holds, while one six minutes old
        // is stale.
        bool stale = false;
        if (!holder)
            // Unreadable: perhaps being written this moment, else left half-written.
            stale = age > 10 * 1000;
        else if (holder->host == me.host)
            // A running process refreshes its lock; one that does not is another
            // program that now has the same process id.
            stale = !isRunning(holder->pid) || age > staleAfterMs;
        else
            stale = age > staleAfterMs;
        // A fresh but unreadable lock is reported as process 0 with no host, so the caller still
        // sees the workspace as taken.
        if (!stale)
            return holder ? holder : std::optional<Holder>(Holder { 0, QString() });
        log::warn(
            "Taking over the workspace lock \"" + path.toStdString() + "\" of a program that has ended");
        QFile::remove(path);
    }
    // No lock can be written here: the workspace is used without one.
    log::warn("No lock could be made at \"" + path.toStdString() + "\"; the workspace is used without one");
    return std::nullopt;
}

void WorkspaceLock::refresh()
{
    if (m_path.isEmpty())
        return;
    std::optional<Holder> holder = readHolder(m_path);
    if (!holder || !sameHolder(*holder, self())) {
        log::warn("The workspace lock \"" + m_path.toStdString() + "\" was taken by another program");
        m_refresh.stop();
        // Forgetting the path keeps a later release from touching the other program's lock.
        m_path.clear();
        return;
    }
    QFile file(m_path);
    // ReadWrite opens the file without emptying it, so the holder's text survives.
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
}

void WorkspaceLock::release()
{
    m_refresh.stop();
    if (m_path.isEmpty())
        return;
    std::optional<Holder> holder = readHolder(m_path);
    if (holder && sameHolder(*holder, self()))
        QFile::remove(m_path);
    m_path.clear();
}

} // namespace brivo::workspace
