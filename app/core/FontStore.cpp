/*
 * Loads font faces into Qt, keeps the list of known fonts and writes @font-face CSS for them.
 * prefetchBuiltinFonts can be called early to decode the embedded faces on worker threads;
 * fetchFonts and embeddedFace then collect those bytes, waiting if a worker is still busy, and
 * otherwise get the data themselves. Faces are keyed by resource path throughout, both in the
 * prefetch table and in the process-wide record of what Qt already holds. The queries and the CSS
 * builders work on FontEntry values alone and need no font data.
 */
#include "app/core/FontStore.h"

#include "host/config/ResourceTable.h"

#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <algorithm>
#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace brivo::app {

namespace {
// Registered data stays registered for the process; a second fetch reuses it.
std::map<std::string, int>& registeredIds()
{
    // Shared by all FontStore instances and used without a lock, so fetchFonts calls have to stay
    // on one thread.
    static std::map<std::string, int> ids;
    return ids;
}

// Decoded on a worker straight into the array Qt keeps, so the GUI thread copies nothing.
using FaceBytes = std::optional<QByteArray>;

FaceBytes decodeEmbedded(const std::string& path)
{
    auto bytes = host::ResourceTable::embedded().get(path);
    if (!bytes)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
}

std::string resourcePath(const FontEntry& font)
{
    // Drops only the leading dot: "./fonts/Inter-Bold.ttf" becomes "/fonts/Inter-Bold.ttf". Any
    // other form is used as it is.
    return font.src.rfind("./", 0) == 0 ? font.src.substr(1) : font.src;
}

// Decoding the compressed faces is most of what loading them costs, and it needs no Qt.
struct Prefetch {
    // Guards both the table and the worker list. The workers never take it, as they only touch
    // their own promises.
    std::mutex mutex;
    std::map<std::string, std::shared_future<FaceBytes>> faces;
    std::vector<std::thread> workers;

    ~Prefetch()
    {
        // Destroying a std::thread that is still joinable ends the process, so each one is joined
        // first.
        for (std::thread& worker : workers)
            worker.join();
    }

    // The decoded bytes of `path` if it was prefetched (waiting for its worker), else nothing.
    std::optional<FaceBytes> take(const std::string& path)
    {
        std::shared_future<FaceBytes> face;
        {
            std::lock_guard lock(mutex);
            auto it = faces.find(path);
            if (it == faces.end())
                return std::nullopt;
            // The future is copied out and its entry erased under the lock, but the wait happens
            // after the lock is released, so a slow face does not block other lookups. Each face
            // can be taken once, which also frees the table's hold on its bytes.
            face = it->second;
            faces.erase(it);
        }
        // Rethrows whatever the worker's decoding threw. An empty result here means the path was
        // prefetched but has no data, unlike the outer nothing, which means it was not prefetched.
        return face.get();
    }
};

Prefetch& prefetch()
{
    // The table outlives the workers: it is made before this, so it is destroyed after.
    host::ResourceTable::embedded();
    static Prefetch p;
    return p;
}
} // namespace

void FontStore::prefetchBuiltinFonts()
{
    Prefetch& p = prefetch();
    std::lock_guard lock(p.mutex);
    // A second call finds the workers already there and starts nothing.
    if (!p.workers.empty())
        return;
    // Shared pointers, because the workers go on using the paths and promises after this function
    // has returned.
    auto paths = std::make_shared<std::vector<std::string>>();
    // The interface's first text needs the symbol face, the document's the built-in ones.
    paths->push_back(kSymbolFacePath);
    for (const FontEntry& font : BUILTIN_FONTS())
        paths->push_back(resourcePath(font));
    auto promises = std::make_shared<std::vector<std::promise<FaceBytes>>>(paths->size());
    // All futures are in the table before any worker starts, so take() can wait for a face whose
    // decoding has not begun.
    for (std::size_t i = 0; i < paths->size(); ++i)
        p.faces[(*paths)[i]] = (*promises)[i].get_future().share();
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    // The GUI thread goes on with the start meanwhile; leave it a processor.
    const unsigned cores = std::thread::hardware_concurrency();
    // Eight processors give 6 workers, four give 3, and one gives 1, as does a count of 0, which
    // means unknown.
    const unsigned count = std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 6u);
    for (unsigned w = 0; w < count; ++w)
        p.workers.emplace_back([paths, promises, next] {
            while (true) {
                // The atomic counter hands each index to exactly one worker, in list order, so the
                // symbol face is started first.
                const std::size_t i = next->fetch_add(1);
                if (i >= paths->size())
                    break;
                try {
                    (*promises)[i].set_value(decodeEmbedded((*paths)[i]));
                } catch (...) {
                    (*promises)[i].set_exception(std::current_exception());
                }
            }
        });
}

std::optional<QByteArray> FontStore::embeddedFace(const std::string& path)
{
    if (auto ready = prefetch().take(path))
        return std::move(*ready);
    // Not prefetched, or already taken: decode it now on the calling thread.
    return decodeEmbedded(path);
}

FontStore::FontStore(QObject* parent)
    : QObject(parent)
    , m_source([](const std::string& path) { return host::ResourceTable::embedded().get(path); })
{ }

void FontStore::fetchFonts(const std::vector<FontEntry>& fonts)
{
    for (const FontEntry& font : fonts) {
        const std::string path = resourcePath(font);
        // Skips faces registered by an earlier call as well as duplicates within this list.
        auto known = registeredIds().find(path);
        if (known != registeredIds().end())
            continue;
        // The prefetched bytes come from the embedded table, so they are only considered when
        // m_embedded is set; otherwise m_source alone supplies the data.
        std::optional<FaceBytes> ready = m_embedded ? prefetch().take(path) : std::nullopt;
        FaceBytes bytes;
        if (ready) {
            bytes = std::move(*ready);
        } else if (auto source = m_source(path)) {
            bytes = QByteArray(reinterpret_cast<const char*>(source->data()), qsizetype(source->size()));
        }
        // A throw here or below leaves m_fonts as it was and sends no signal, but faces registered
        // earlier in the loop stay with Qt, and a retry skips them.
        if (!bytes)
            throw std::runtime_error("Font file not found: " + font.src);
        const int id = QFontDatabase::addApplicationFontFromData(*bytes);
        if (id < 0)
            throw std::runtime_error("Font file could not be loaded: " + font.src);
        registeredIds()[path] = id;
    }
    // Has to follow the registrations, since it looks at the families Qt knows by then, and to
    // precede changed(), so listeners can already use the alias.
    registerFontFamilyAliases();
    // Replaces the whole list, including anything addFonts put there.
    m_fonts = fonts;
    m_fetched = true;
    Q_EMIT changed();
}

// Extends the list only; no font data is loaded or handed to Qt here.
void FontStore::addFonts(std::vector<FontEntry> fonts)
{
    for (auto& font : fonts)
        m_fonts.push_back(std::move(font));
    Q_EMIT changed();
}

// Returns each family once, in the order of its first face, and only from faces whose builtin flag
// equals the argument.
std::vector<std::string> FontStore::getFamilies(bool builtin) const
{
    std::vector<std::string> out;
    for (const FontEntry& font : m_fonts) {
        if (font.builtin == builtin && std::find(out.begin(), out.end(), font.family) == out.end())
            out.push_back(font.family);
    }
    return out;
}

std::vector<std::string> FontStore::getDeprecatedFamilies() const
{
    std::vector<std::string> out;
    for (const FontEntry& font : m_fonts) {
        if (font.deprecated && std::find(out.begin(), out.end(), font.family) == out.end())
            out.push_back(font.family);
    }
    return out;
}

std::vector<int> FontStore::getFontWeights(const std::string& family) const
{
    std::vector<int> out;
    for (const FontEntry& font : m_fonts) {
        if (font.family == family && std::find(out.begin(), out.end(), font.weight) == out.end())
            out.push_back(font.weight);
    }
    // Faces can be listed in any order, so the weights are sorted to come out ascending.
    std::sort(out.begin(), out.end());
    return out;
}

std::string FontStore::buildFontFaceRule(const FontEntry& font, const std::optional<std::string>& base)
{
    // With a base, "./fonts/Inter-Bold.ttf" loses its dot and is appended directly, so the base
    // should not end in a slash. Without one, the path stays relative.
    const std::string path = base && font.src.rfind("./", 0) == 0 ? font.src.substr(1) : font.src;
    std::string rule = "@font-face {\n";
    rule += "  font-family: '" + font.family + "';\n";
    rule += "  font-style: " + font.style + ";\n";
    rule += "  font-weight: " + std::to_string(font.weight) + ";\n";
    rule += "  src: url('" + base.value_or("") + path + "') format('truetype');\n";
    if (font.unicodeRange)
        rule += "  unicode-range: " + *font.unicodeRange + ";\n";
    if (font.sizeAdjust)
        rule += "  size-adjust: " + *font.sizeAdjust + ";\n";
    rule += "}";
    return rule;
}

std::string FontStore::buildFontFaceCss(
    const std::vector<FontEntry>& fonts, const std::optional<std::string>& base)
{
    std::string out;
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        // Line breaks go between rules only, so the text does not end with one.
        if (i)
            out += "\n";
        out += buildFontFaceRule(fonts[i], base);
    }
    return out;
}

void registerFontFamilyAliases()
{
    // The hand-written faces carry another family name inside their files.
    if (!QFontDatabase::families().contains("Tessaline"))
        QFont::insertSubstitution("Tessaline", "Comic Neue");
}

} // namespace brivo::app
