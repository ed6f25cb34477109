#pragma once

#include "app/workspace/FileEntry.h"

#include <QCache>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace brivo {
class Page;
}

namespace brivo::workspace {
class WorkspaceApi;
}

namespace brivo::ui {

// The first page of a document, kept alive with the document it belongs to; empty when
// the document holds no page first. Throws for text that is not a buildable document.
std::shared_ptr<Page> loadFirstPage(const std::string& documentText);

// First pages for the file cards. Results are kept by path, modification time and size,
// so scrolling back or a refresh of the same listing builds nothing again; reading goes
// through the host's pool, and building (GUI thread only) takes one document per turn of
// the event loop, so the grid stays responsive while many cards wait.
class ThumbnailLoader : public QObject {
    Q_OBJECT
public:
    // Called with the page, or with nullptr when the document failed or has no page.
    using Done = std::function<void(std::shared_ptr<Page>)>;

    explicit ThumbnailLoader(workspace::WorkspaceApi* api, QObject* parent = nullptr);

    // A cached result answers at once; otherwise `done` runs later, unless `receiver` is gone.
    void request(const workspace::FileEntry& entry, QObject* receiver, Done done);
    bool isCached(const workspace::FileEntry& entry) const;
    // Documents built so far (every cache miss that was read).
    int buildCount() const { return m_builds; }
    // Requests not answered yet.
    int pendingCount() const { return static_cast<int>(m_waiting.size()); }

    static constexpr int cacheSize = 256;
    static constexpr int parallelReads = 4;

private:
    struct Result {
        std::shared_ptr<Page> page;
    };
    struct Waiter {
        QPointer<QObject> receiver;
        Done done;
    };
    struct Job {
        QString key;
        QString path;
    };

    static QString keyOf(const workspace::FileEntry& entry);
    void pump();
    void build();
    void finish(const QString& key, std::shared_ptr<Page> page);

    workspace::WorkspaceApi* m_api;
    QCache<QString, Result> m_cache { cacheSize };
    QHash<QString, std::vector<Waiter>> m_waiting;
    std::deque<Job> m_toRead;
    std::deque<std::pair<Job, std::shared_ptr<std::string>>> m_toBuild;
    int m_reading = 0;
    bool m_buildQueued = false;
    int m_builds = 0;
};

} // namespace brivo::ui
