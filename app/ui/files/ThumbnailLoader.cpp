#include "app/ui/files/ThumbnailLoader.h"

#include "app/workspace/WorkspaceApi.h"
#include "engine/model/Store.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Page.h"

#include <QDebug>
#include <QTimer>

namespace brivo::ui {

namespace {

// A page that keeps its whole document (and the store indexing it) alive.
struct LoadedDocument {
    Store store { shapeInstantiator() };
};

} // namespace

std::shared_ptr<Page> loadFirstPage(const std::string& documentText)
{
    installDocumentFormat();
    auto holder = std::make_shared<LoadedDocument>();
    holder->store.fromJSON(parseDocumentText(documentText));
    const ObjPtr& root = holder->store.root;
    if (!root || root->children.empty())
        return nullptr;
    auto* page = dynamic_cast<Page*>(root->children.front().get());
    if (!page)
        return nullptr;
    return std::shared_ptr<Page>(holder, page);
}

ThumbnailLoader::ThumbnailLoader(workspace::WorkspaceApi* api, QObject* parent)
    : QObject(parent)
    , m_api(api)
{ }

QString ThumbnailLoader::keyOf(const workspace::FileEntry& entry)
{
    const qint64 mtime = entry.mtime ? entry.mtime->toMSecsSinceEpoch() : -1;
    return entry.fullPath + QLatin1Char('\n') + QString::number(mtime) + QLatin1Char('\n')
        + QString::number(entry.size);
}

bool ThumbnailLoader::isCached(const workspace::FileEntry& entry) const
{
    return m_cache.contains(keyOf(entry));
}

void ThumbnailLoader::request(const workspace::FileEntry& entry, QObject* receiver, Done done)
{
    const QString key = keyOf(entry);
    if (Result* cached = m_cache.object(key)) {
        done(cached->page);
        return;
    }
    auto& waiters = m_waiting[key];
    waiters.push_back({ receiver, std::move(done) });
    if (waiters.size() == 1) {
        m_toRead.push_back({ key, entry.fullPath });
        pump();
    }
}

void ThumbnailLoader::pump()
{
    while (m_reading < parallelReads && !m_toRead.empty()) {
        Job job = m_toRead.front();
        m_toRead.pop_front();
        // Nobody waits any more: every card that asked is gone.
        auto& waiters = m_waiting[job.key];
        std::erase_if(waiters, [](const Waiter& w) { return !w.receiver; });
        if (waiters.empty()) {
            m_waiting.remove(job.key);
            continue;
        }
        ++m_reading;
        auto read = m_api->readFile(job.path);
        read.onDone([this, read, job] {
            --m_reading;
            if (read.failed()) {
                qCritical().noquote()
                    << "Failed to load file:" << job.path << QString::fromStdString(read.errorText());
                finish(job.key, nullptr);
            } else {
                m_toBuild.push_back({ job, std::make_shared<std::string>(read.result()) });
                if (!m_buildQueued) {
                    m_buildQueued = true;
                    QTimer::singleShot(0, this, &ThumbnailLoader::build);
                }
            }
            pump();
        });
    }
}

void ThumbnailLoader::build()
{
    m_buildQueued = false;
    if (m_toBuild.empty())
        return;
    auto [job, text] = std::move(m_toBuild.front());
    m_toBuild.pop_front();
    std::shared_ptr<Page> page;
    try {
        ++m_builds;
        page = loadFirstPage(*text);
    } catch (const std::exception& e) {
        qCritical().noquote() << "Failed to load file:" << job.path << e.what();
    }
    finish(job.key, std::move(page));
    if (!m_toBuild.empty()) {
        m_buildQueued = true;
        QTimer::singleShot(0, this, &ThumbnailLoader::build);
    }
}

void ThumbnailLoader::finish(const QString& key, std::shared_ptr<Page> page)
{
    m_cache.insert(key, new Result { page });
    const std::vector<Waiter> waiters = m_waiting.take(key);
    for (const Waiter& waiter : waiters)
        if (waiter.receiver)
            waiter.done(page);
}

} // namespace brivo::ui
