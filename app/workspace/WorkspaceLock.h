#pragma once

// One running program per workspace. Two programs on one workspace (started
// twice, or two machines sharing a synced home folder) would each auto-save
// over the other, so the first one holds a lock file in the workspace's
// ".brivo" folder that names its process and machine, and a second one is told
// and steps back. A lock whose process is gone is taken over: on this machine
// when the process no longer runs; from another machine, which cannot be
// asked, once the holder has stopped refreshing it.
//
// The lock file is the one file of the workspace written here and not through
// the host's file service, which has no exclusive create.

#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

namespace brivo::workspace {

class WorkspaceLock : public QObject {
    Q_OBJECT
public:
    static constexpr const char* FILE_NAME = "lock";
    // The holder refreshes its lock this often; one not refreshed for staleAfterMs is left.
    static constexpr int refreshMs = 60 * 1000;
    static constexpr qint64 staleAfterMs = 5 * 60 * 1000;

    struct Holder {
        qint64 pid = 0;
        QString host;
    };

    explicit WorkspaceLock(QObject* parent = nullptr);
    ~WorkspaceLock() override;

    // Takes the lock of the workspace (releasing one held before), or names the
    // running program that holds it. A workspace where no lock can be written
    // (a read-only folder) is not locked and not refused.
    std::optional<Holder> acquire(const QString& workspaceDir);
    void release();
    QString path() const { return m_path; }

    // This process as a lock names it.
    static Holder self();

private:
    std::optional<Holder> tryTake(const QString& path);
    void refresh();

    QString m_path;
    QTimer m_refresh;
};

} // namespace brivo::workspace
