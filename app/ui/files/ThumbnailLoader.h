#pragma once

#include "app/workspace/FileEntry.h"
#include "engine/model/OwnerThread.h"
#include "engine/model/WorkerPool.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace brivo::workspace {
class WorkspaceApi;
}

namespace brivo::ui {

// How a thumbnail is drawn: the box it fits (logical pixels), device pixels per pixel, theme.
struct ThumbnailLook {
    QSize box { 240, 180 };
    qreal ratio = 1;
    bool dark = false;
};

// The first page of a document drawn to fit the look's box (a null image when the page
// draws nothing), or nothing when the document holds no page first. Throws for text that
// is not a buildable document. Safe on any thread: the document lives and dies in the call.
std::optional<QImage> renderFirstPage(const std::string& documentText, const ThumbnailLook& look);

// Thumbnails for the file cards. The host reads the file; a worker thread builds the
// document and draws its first page, and the GUI thread gets only the image. Images are
// kept by path, modification time, size and look in a cache bounded in bytes, so scrolling
// back or a refresh of the same listing builds nothing again. Few documents are in flight
// at once, which bounds the memory that their text and models take, and a request that
// nobody waits for any more is dropped before it is read or built.
class ThumbnailLoader : public QObject {
    Q_OBJECT
public:
    struct Result {
        QImage image;
        // False when the document could not be read or built.
        bool ok = false;
    };
    using Done = std::function<void(const Result&)>;

    explicit ThumbnailLoader(workspace::WorkspaceApi* api, QObject* parent = nullptr);
    ~ThumbnailLoader() override;

    // A cached result answers at once; otherwise `done` runs later on the GUI thread,
    // unless `receiver` is gone or has cancelled.
    void request(const workspace::FileEntry& entry, const ThumbnailLook& look, QObject* receiver, Done done);
    // Forgets what `receiver` waits for; work that nobody else waits for is dropped.
    void cancel(QObject* receiver);
    bool isCached(const workspace::FileEntry& entry, const ThumbnailLook& look) const;
    // Documents handed to a worker so far.
    int buildCount() const { return m_builds; }
    // Documents waiting to be read or built.
    int pendingCount() const { return static_cast<int>(m_waiting.size()); }
    // Bytes of pixels held by the cache, and the most it holds.
    qsizetype cachedBytes() const { return m_cache.totalCost(); }
    void setCacheBytes(qsizetype bytes) { m_cache.setMaxCost(bytes); }

    static constexpr qsizetype cacheBytes = qsizetype(48) << 20;
    // Documents read or built at the same time.
    static constexpr int inFlight = 2;

private:
    struct Waiter {
        QPointer<QObject> receiver;
        Done done;
    };
    struct Job {
        QString key;
        QString path;
        ThumbnailLook look;
    };
    struct Cached {
        Result result;
    };
    // A worker's answer, waiting for the GUI thread.
    struct Finished {
        Job job;
        Result result;
        QString error;
        bool skipped = false;
    };

    static QString keyOf(const workspace::FileEntry& entry, const ThumbnailLook& look);
    bool isWanted(const QString& key);
    void pump();
    void build(const Job& job, std::shared_ptr<const std::string> text);
    void finish(const QString& key, const Result& result);
    // Takes the workers' answers; a queued call from a worker only wakes it.
    Q_INVOKABLE void takeFinished();

    // The cache, the queue and the waiters are the GUI thread's; a worker gets a job's
    // text and look and hands back only its result, under m_finishedMutex.
    OwnerThread m_owner;
    workspace::WorkspaceApi* m_api;
    QCache<QString, Cached> m_cache { cacheBytes };
    QHash<QString, std::vector<Waiter>> m_waiting;
    // Set when nobody waits for a key that a worker has; the worker then skips it.
    QHash<QString, std::shared_ptr<std::atomic<bool>>> m_dropped;
    std::deque<Job> m_queue;
    int m_active = 0;
    int m_builds = 0;
    std::mutex m_finishedMutex;
    std::vector<Finished> m_finished;
    // Last, so that its workers are gone before what they hand back to.
    WorkerPool m_workers;
};

} // namespace brivo::ui
