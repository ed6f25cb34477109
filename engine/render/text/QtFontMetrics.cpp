#include "engine/render/text/QtFontMetrics.h"

#include "engine/model/WorkerPool.h"
#include "engine/render/CssFont.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cmath>
#include <future>
#include <memory>
#include <mutex>

namespace brivo::textLayout {

std::optional<ScaledFont> fontFromCss(const std::string& cssFont)
{
    std::optional<CssFont> css = parseCssFont(cssFont);
    if (!css || !(css->sizePx > 0) || !std::isfinite(css->sizePx))
        return std::nullopt;
    return referenceFont(*css);
}

ScaledFont referenceFont(const CssFont& css)
{
    QFont font = css.toQFont();
    font.setPixelSize(kReferencePixelSize);
    return ScaledFont { font, css.sizePx / kReferencePixelSize };
}

namespace {

struct MeasuredText {
    ::brivo::TextMetric metric;
    bool inked = false; // whether metric holds the ink box
};

struct ReferenceEntry {
    explicit ReferenceEntry(const ScaledFont& f)
        : metrics(f.font)
        , scale(f.scale)
    { }
    QFontMetricsF metrics;
    double scale;
    std::unordered_map<std::string, MeasuredText> texts;
};

constexpr size_t kMaxCachedFonts = 256;
// Bounded by the text kept: a long text measured line by line is measured again at
// every layout, and every line of it must stay to be found then.
constexpr size_t kMaxCachedBytes = size_t(16) << 20;

// Counts changes of the font database: a face registered after a family was
// first measured would otherwise leave its fallback's widths cached.
std::atomic<unsigned> fontGeneration { 0 };

unsigned currentFontGeneration()
{
    static std::atomic<bool> connected { false };
    if (!connected.load() && qGuiApp && !connected.exchange(true))
        QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, [] { ++fontGeneration; });
    return fontGeneration.load();
}

struct ReferenceCache {
    std::unordered_map<std::string, std::unique_ptr<ReferenceEntry>> fonts;
    size_t bytes = 0; // of the texts kept, with what each entry costs besides
    unsigned generation = 0;
};

::brivo::TextMetric measure(const std::string& cssFont, const std::string& text, bool ink)
{
    // Layout measures word by word, so words and fonts repeat constantly.
    thread_local ReferenceCache cache;
    if (const unsigned g = currentFontGeneration(); g != cache.generation) {
        cache.fonts.clear();
        cache.bytes = 0;
        cache.generation = g;
    }
    auto it = cache.fonts.find(cssFont);
    if (it == cache.fonts.end()) {
        std::optional<ScaledFont> font = fontFromCss(cssFont);
        if (!font)
            return {};
        if (cache.fonts.size() >= kMaxCachedFonts) {
            cache.fonts.clear();
            cache.bytes = 0;
        }
        it = cache.fonts.emplace(cssFont, std::make_unique<ReferenceEntry>(*font)).first;
    }
    ReferenceEntry& e = *it->second;
    auto cached = e.texts.find(text);
    if (cached != e.texts.end() && (cached->second.inked || !ink))
        return cached->second.metric;
    const QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    ::brivo::TextMetric m;
    if (cached != e.texts.end()) {
        m = cached->second.metric;
    } else {
        m.width = e.metrics.horizontalAdvance(q) * e.scale;
        m.ascent = e.metrics.ascent() * e.scale;
        m.descent = e.metrics.descent() * e.scale;
        m.height = m.ascent + m.descent;
    }
    if (ink && !q.isEmpty()) {
        const QRectF inkBox = e.metrics.tightBoundingRect(q);
        m.actualAscent = -inkBox.top() * e.scale;
        m.actualDescent = inkBox.bottom() * e.scale;
    }
    if (cached != e.texts.end()) {
        cached->second = { m, ink };
        return m;
    }
    const size_t cost = text.size() + 64;
    if (cache.bytes + cost > kMaxCachedBytes) {
        for (auto& font : cache.fonts)
            font.second->texts.clear();
        cache.bytes = 0;
    }
    e.texts.emplace(text, MeasuredText { m, ink });
    cache.bytes += cost;
    return m;
}

} // namespace

::brivo::TextMetric measureAtReferenceSize(const std::string& cssFont, const std::string& text)
{
    return measure(cssFont, text, true);
}

::brivo::TextMetric advanceAtReferenceSize(const std::string& cssFont, const std::string& text)
{
    return measure(cssFont, text, false);
}

namespace {

struct FontsAhead {
    std::mutex mutex;
    std::shared_future<void> done;
};

// Never destroyed, as the pool below: see docs/threads.md.
FontsAhead& fontsAhead()
{
    static FontsAhead& ahead = *new FontsAhead;
    return ahead;
}

constexpr const char* kDefaultShapeFont = "normal 400 16px \"Inter\"";
constexpr const char* kInterfaceFont = "normal 400 13px sans-serif";

} // namespace

void prepareFontsAhead()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        || QThread::currentThread() != qGuiApp->thread())
        return;
    FontsAhead& ahead = fontsAhead();
    std::lock_guard lock(ahead.mutex);
    if (ahead.done.valid())
        return;
    static WorkerPool& pool = *new WorkerPool(1);
    auto finished = std::make_shared<std::promise<void>>();
    ahead.done = finished->get_future().share();
    pool.start([finished] {
        // The measures land in this thread's cache; what the GUI thread gains is
        // Qt's font database and the faces it opened, which every thread shares.
        for (const char* font : { kDefaultShapeFont, kInterfaceFont })
            advanceAtReferenceSize(font, "Box 1");
        finished->set_value();
    });
    // The engines of a face and the measures are kept per thread: the GUI
    // thread makes its own when its event loop first runs, before a document
    // comes, and meets the database the worker has filled by then.
    QTimer::singleShot(0, qGuiApp, [] {
        for (const char* font : { kDefaultShapeFont, kInterfaceFont })
            advanceAtReferenceSize(font, "Box 1");
        if (std::optional<ScaledFont> font = fontFromCss(kDefaultShapeFont)) {
            QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&image);
            font->font.setPixelSize(16);
            painter.setFont(font->font);
            painter.drawText(QPointF(0, 16), QStringLiteral("Box 1"));
        }
    });
}

void waitForFontsAhead()
{
    std::shared_future<void> done;
    {
        FontsAhead& ahead = fontsAhead();
        std::lock_guard lock(ahead.mutex);
        done = ahead.done;
    }
    if (done.valid())
        done.wait();
}

QtFontMetrics::QtFontMetrics()
{
    setFont("normal 400 13px sans-serif");
}

QtFontMetrics::~QtFontMetrics() = default;

bool QtFontMetrics::takesFont(const std::string& cssFont)
{
    auto it = m_valid.find(cssFont);
    if (it == m_valid.end())
        it = m_valid.emplace(cssFont, fontFromCss(cssFont).has_value()).first;
    return it->second;
}

void QtFontMetrics::setFont(const std::string& cssFont)
{
    if (takesFont(cssFont))
        m_font = cssFont; // an invalid font keeps the previous one
}

TextMetric QtFontMetrics::textMetric(const std::string& text)
{
    if (m_font.empty())
        return {};
    const ::brivo::TextMetric m = advanceAtReferenceSize(m_font, text);
    return { m.width, m.ascent + m.descent, m.ascent, m.descent };
}

} // namespace brivo::textLayout
