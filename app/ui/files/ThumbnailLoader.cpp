#include "app/ui/files/ThumbnailLoader.h"

#include "app/workspace/WorkspaceApi.h"
#include "engine/model/AddressSanitizer.h"
#include "engine/model/ObjectPool.h"
#include "engine/model/ObjectPoolScope.h"
#include "engine/model/Store.h"
#include "engine/model/format/DocFormat.h"
#include "engine/model/shapes/Page.h"
#include "engine/render/export/Preview.h"

#include <QDebug>
#include <QPointer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace brivo::ui {

namespace {

// The text moves into the buffer the worker reads: a large document is never
// copied on the GUI thread.
workspace::Task<std::shared_ptr<const std::string>> readShared(workspace::WorkspaceApi& api, QString path)
{
    std::string text = co_await api.readFile(std::move(path));
    co_return std::make_shared<const std::string>(std::move(text));
}

} // namespace

std::optional<QImage> renderFirstPage(const std::string& documentText, const ThumbnailLook& look)
{
    installDocumentFormat();
    // The document's memory goes back to the system with it.
    ObjectPoolThreadScope memory;
    Store store { shapeInstantiator() };
    loadDocumentText(store, documentText);
    const ObjPtr& root = store.root;
    if (!root || root->children.empty())
        return std::nullopt;
    auto page = std::dynamic_pointer_cast<Page>(root->children.front());
    if (!page)
        return std::nullopt;
    PreviewOptions options;
    options.darkMode = look.dark;
    if (page->size)
        options.size = geometry::Size { (*page->size)[0], (*page->size)[1] };
    else
        options.size = std::nullopt;
    options.maxSize = { static_cast<double>(look.box.width()), static_cast<double>(look.box.height()) };
    options.scaleAdjust = page->size ? 1 : 0.8;
    options.ratio = look.ratio;
    options.update = true;
    return renderToCanvas({ page }, options);
}

ThumbnailLoader::ThumbnailLoader(workspace::WorkspaceApi* api, QObject* parent)
    : QObject(parent)
    , m_api(api)
    // Shape scripts bound their depth against a stack as large as the GUI thread's.
    , m_workers(inFlight, 8u << 20)
{ }

ThumbnailLoader::~ThumbnailLoader()
{
    for (const auto& dropped : std::as_const(m_dropped))
        dropped->store(true);
    m_workers.clear();
    // A worker still drawing posts to this object; it must be done before the object goes.
    m_workers.waitForDone();
}

QString ThumbnailLoader::keyOf(const workspace::FileEntry& entry, const ThumbnailLook& look)
{
    const qint64 mtime = entry.mtime ? entry.mtime->toMSecsSinceEpoch() : -1;
    return entry.fullPath + QLatin1Char('\n') + QString::number(mtime) + QLatin1Char('\n')
        + QString::number(entry.size) + QLatin1Char('\n') + QString::number(look.box.width())
        + QLatin1Char('x') + QString::number(look.box.height()) + QLatin1Char('@')
        + QString::number(look.ratio) + (look.dark ? QLatin1String(" dark") : QLatin1String(""));
}

bool ThumbnailLoader::isCached(const workspace::FileEntry& entry, const ThumbnailLook& look) const
{
    return m_cache.contains(keyOf(entry, look));
}

void ThumbnailLoader::request(
    const workspace::FileEntry& entry, const ThumbnailLook& look, QObject* receiver, Done done)
{
    m_owner.check();
    const QString key = keyOf(entry, look);
    if (Cached* cached = m_cache.object(key)) {
        done(cached->result);
        return;
    }
    auto& waiters = m_waiting[key];
    waiters.push_back({ receiver, std::move(done) });
    if (waiters.size() == 1) {
        m_queue.push_back({ key, entry.fullPath, look });
        pump();
    }
}

void ThumbnailLoader::cancel(QObject* receiver)
{
    m_owner.check();
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it)
        std::erase_if(*it, [receiver](const Waiter& w) { return !w.receiver || w.receiver == receiver; });
    // Work already handed to a worker stops at its next step when nobody waits for it.
    for (auto it = m_dropped.cbegin(); it != m_dropped.cend(); ++it)
        if (!isWanted(it.key()))
            it.value()->store(true);
}

bool ThumbnailLoader::isWanted(const QString& key)
{
    auto it = m_waiting.find(key);
    if (it == m_waiting.end())
        return false;
    std::erase_if(*it, [](const Waiter& w) { return !w.receiver; });
    return !it->empty();
}

void ThumbnailLoader::pump()
{
    m_owner.check();
    while (m_active < inFlight && !m_queue.empty()) {
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        // Nobody waits any more: every card that asked is gone or has left the view.
        if (!isWanted(job.key)) {
            m_waiting.remove(job.key);
            continue;
        }
        ++m_active;
        auto read = readShared(*m_api, job.path);
        // The answer can come after the loader has gone (its grid closed meanwhile).
        read.onDone([this, self = QPointer<ThumbnailLoader>(this), read, job] {
            if (!self)
                return;
            if (read.failed()) {
                qCritical().noquote()
                    << "Failed to load file:" << job.path << QString::fromStdString(read.errorText());
                --m_active;
                finish(job.key, {});
            } else if (!isWanted(job.key)) {
                --m_active;
                m_waiting.remove(job.key);
            } else {
                build(job, read.result());
                return;
            }
            pump();
        });
    }
}

void ThumbnailLoader::build(const Job& job, std::shared_ptr<const std::string> text)
{
    ++m_builds;
    auto dropped = std::make_shared<std::atomic<bool>>(false);
    m_dropped.insert(job.key, dropped);
    m_workers.start([this, job, text = std::move(text), dropped]() mutable {
        Result result;
        QString error;
        const bool skipped = dropped->load();
        if (!skipped) {
            try {
                if (std::optional<QImage> image = renderFirstPage(*text, job.look)) {
                    result.image = std::move(*image);
                    result.ok = true;
                }
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            }
        }
        // The text can be large; it goes with the worker, not with the answer.
        text.reset();
#if defined(__GLIBC__) && !defined(BRIVO_ADDRESS_SANITIZER)
        // A worker's heap would otherwise keep the peak of the largest document built.
        // Under the address sanitizer its own allocator holds the heap, and glibc's trim
        // walks arenas that were never set up.
        malloc_trim(0);
#endif
        {
            std::lock_guard lock(m_finishedMutex);
            m_finished.push_back({ job, std::move(result), error, skipped });
        }
        // By name: a wake-up that carries nothing of ours, so the answer crosses
        // threads only under the lock, which the thread checker sees.
        QMetaObject::invokeMethod(this, "takeFinished", Qt::QueuedConnection);
    });
}

void ThumbnailLoader::takeFinished()
{
    m_owner.check();
    std::vector<Finished> finished;
    {
        std::lock_guard lock(m_finishedMutex);
        finished.swap(m_finished);
    }
    for (Finished& f : finished) {
        m_dropped.remove(f.job.key);
        --m_active;
        if (f.skipped) {
            // A card that asked again meanwhile queued the document anew.
            if (!isWanted(f.job.key))
                m_waiting.remove(f.job.key);
        } else {
            if (!f.error.isEmpty())
                qCritical().noquote() << "Failed to load file:" << f.job.path << f.error;
            finish(f.job.key, f.result);
        }
    }
    pump();
}

void ThumbnailLoader::finish(const QString& key, const Result& result)
{
    m_owner.check();
    const qsizetype cost = std::max<qsizetype>(1, result.image.sizeInBytes());
    m_cache.insert(key, new Cached { result }, cost);
    const std::vector<Waiter> waiters = m_waiting.take(key);
    for (const Waiter& waiter : waiters)
        if (waiter.receiver)
            waiter.done(result);
}

} // namespace brivo::ui
