// Build-time generator of the embedded resource table: compresses every resource
// with brotli, picks the perfect-hash key and displacements, and writes the C++
// source (plus the blob of bodies it includes) that is compiled into brivo_config.
//
// usage: brivo_resgen <manifest> <out.cpp> <out.bin> <window-icon.png> <stored-dir> [--array]
// The manifest has one "key<TAB>file[<TAB>rename=From>To,...]" line per resource; a rename
// rewrites a font's name table. <stored-dir> receives the rewritten files and
// "stored.index", the key and the file holding each entry's exact bytes.

#include "FontNames.h"
#include "host/config/ResourceTable.h"
#include "host/config/SipHash.h"

#include <QImage>
#include <algorithm>
#include <atomic>
#include <brotli/encode.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numeric>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using brivo::host::ResourceTable;

namespace {

constexpr int kBrotliQuality = 11;
constexpr int kBrotliWindowBits = 22;
constexpr std::size_t kEntriesPerPair = 5;

struct Resource {
    std::string key;
    std::string file;
    std::vector<std::pair<std::string, std::string>> renames;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> body;
};

std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

void writeFile(const std::string& path, const std::string& data)
{
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(data.data(), std::streamsize(data.size()));
        if (!out)
            throw std::runtime_error("cannot write " + temp);
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0)
        throw std::runtime_error("cannot replace " + path);
}

std::vector<Resource> readManifest(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::vector<Resource> resources;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        const auto tab = line.find('\t');
        if (tab == std::string::npos || line[0] != '/')
            throw std::runtime_error("bad manifest line: " + line);
        Resource resource { line.substr(0, tab), line.substr(tab + 1), {}, {}, {} };
        if (const auto option = resource.file.find('\t'); option != std::string::npos) {
            std::string renames = resource.file.substr(option + 1);
            resource.file.resize(option);
            if (!renames.starts_with("rename="))
                throw std::runtime_error("bad manifest option: " + renames);
            std::istringstream list(renames.substr(7));
            for (std::string pair; std::getline(list, pair, ',');) {
                const auto arrow = pair.find('>');
                if (arrow == std::string::npos)
                    throw std::runtime_error("bad rename: " + pair);
                resource.renames.emplace_back(pair.substr(0, arrow), pair.substr(arrow + 1));
            }
        }
        resources.push_back(std::move(resource));
    }
    return resources;
}

std::vector<std::uint8_t> compress(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()) + 1024);
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(kBrotliQuality, kBrotliWindowBits, BROTLI_MODE_GENERIC, bytes.size(),
            bytes.data(), &size, out.data()))
        throw std::runtime_error("brotli compression failed");
    out.resize(size);
    return out;
}

// Compressed bodies are kept in `cacheDir` under a hash of their input, so changing one
// resource (the style sheet) does not recompress the 70 fonts.
void compressAll(std::vector<Resource>& resources, const std::string& cacheDir)
{
    std::filesystem::create_directories(cacheDir);
    const unsigned workers = std::max(1u, std::min(3u, std::thread::hardware_concurrency()));
    std::atomic<std::size_t> next { 0 };
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w)
        threads.emplace_back([&] {
            for (std::size_t i; (i = next++) < resources.size();) {
                Resource& r = resources[i];
                const std::string_view bytes(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
                const auto hash = brivo::host::sipHash128(2, 4, kBrotliQuality, kBrotliWindowBits, bytes);
                char name[64];
                std::snprintf(name, sizeof name, "%016llx%016llx-%zu.br",
                    static_cast<unsigned long long>(hash.high), static_cast<unsigned long long>(hash.low),
                    r.bytes.size());
                const std::string cached = cacheDir + "/" + name;
                if (std::filesystem::exists(cached)) {
                    r.body = readFile(cached);
                    // A stale or broken cache entry is simply made again.
                    if (ResourceTable::decompress(r.body) == r.bytes)
                        continue;
                }
                r.body = compress(r.bytes);
                writeFile(cached, std::string(r.body.begin(), r.body.end()));
            }
        });
    for (auto& t : threads)
        t.join();
}

// Chooses a hash key and displacement pairs that give every key its own slot.
std::pair<std::uint64_t, std::vector<ResourceTable::Displacement>> buildPerfectHash(
    const std::vector<std::string>& keys, std::vector<std::size_t>& slotOfKey)
{
    const std::size_t n = keys.size();
    const std::size_t pairCount = (n + kEntriesPerPair - 1) / kEntriesPerPair;
    std::mt19937_64 random(0x62726976u); // fixed seed: the same inputs give the same table
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::uint64_t hashKey = random();
        // Bucket each key by g = upper half of L, as the lookup does.
        std::vector<std::vector<std::size_t>> buckets(pairCount);
        std::vector<std::uint32_t> f1(n), f2(n);
        for (std::size_t i = 0; i < n; ++i) {
            const auto hash = brivo::host::sipHash13x128(0, hashKey, keys[i]);
            buckets[std::uint32_t(hash.low >> 32) % pairCount].push_back(i);
            f1[i] = std::uint32_t(hash.low);
            f2[i] = std::uint32_t(hash.high);
        }
        std::vector<std::size_t> order(pairCount);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });
        std::vector<ResourceTable::Displacement> pairs(pairCount);
        std::vector<bool> taken(n, false);
        slotOfKey.assign(n, 0);
        bool ok = true;
        for (std::size_t b : order) {
            bool placed = buckets[b].empty();
            for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
                for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
                    std::vector<std::size_t> chosen;
                    bool fits = true;
                    for (std::size_t i : buckets[b]) {
                        const std::size_t slot = std::uint32_t(d1 * f1[i] + d2 + f2[i]) % n;
                        if (taken[slot] || std::find(chosen.begin(), chosen.end(), slot) != chosen.end()) {
                            fits = false;
                            break;
                        }
                        chosen.push_back(slot);
                    }
                    if (!fits)
                        continue;
                    for (std::size_t j = 0; j < chosen.size(); ++j) {
                        taken[chosen[j]] = true;
                        slotOfKey[buckets[b][j]] = chosen[j];
                    }
                    pairs[b] = { d1, d2 };
                    placed = true;
                }
            }
            if (!placed) {
                ok = false;
                break;
            }
        }
        if (ok)
            return { hashKey, pairs };
    }
    throw std::runtime_error("no perfect hash found");
}

std::vector<std::uint8_t> windowIconRgba(const std::string& path)
{
    QImage image;
    if (!image.load(QString::fromStdString(path)))
        throw std::runtime_error("cannot read icon " + path);
    if (image.size() != QSize(32, 32))
        image = image.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(QImage::Format_RGBA8888);
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 32; ++y)
        rgba.insert(rgba.end(), image.constScanLine(y), image.constScanLine(y) + 32 * 4);
    return rgba;
}

std::string cString(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

void writeByteList(std::ostringstream& out, const std::vector<std::uint8_t>& bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out << unsigned(bytes[i]) << ',';
        if (i % 32 == 31)
            out << '\n';
    }
}

} // namespace

int main(int argc, char** argv)
{
    try {
        if (argc < 6)
            throw std::runtime_error(
                "usage: brivo_resgen <manifest> <out.cpp> <out.bin> <icon.png> <stored-dir> [--array]");
        const std::string outCpp = argv[2], outBin = argv[3], storedDir = argv[5];
        const bool asArray = argc > 6 && std::string(argv[6]) == "--array";

        std::vector<Resource> resources = readManifest(argv[1]);
        std::string index;
        for (auto& r : resources) {
            r.bytes = readFile(r.file);
            std::string stored = r.file;
            if (!r.renames.empty()) {
                r.bytes = renameFontFamily(r.bytes, r.renames);
                stored = storedDir + "/" + r.key.substr(r.key.rfind('/') + 1);
                writeFile(stored, std::string(r.bytes.begin(), r.bytes.end()));
            }
            index += r.key + "\t" + stored + "\n";
        }
        compressAll(resources, storedDir + "/cache");

        std::vector<std::string> keys;
        for (const auto& r : resources)
            keys.push_back(r.key);
        std::vector<std::size_t> slotOfKey;
        const auto [hashKey, pairs] = buildPerfectHash(keys, slotOfKey);
        std::vector<const Resource*> bySlot(resources.size());
        for (std::size_t i = 0; i < resources.size(); ++i)
            bySlot[slotOfKey[i]] = &resources[i];

        std::string blob;
        std::vector<std::pair<std::size_t, std::size_t>> spans;
        for (const Resource* r : bySlot) {
            spans.emplace_back(blob.size(), r->body.size());
            blob.append(r->body.begin(), r->body.end());
        }

        // Check the table against the lookup the program runs before anyone relies on it.
        std::vector<ResourceTable::Entry> entries;
        for (std::size_t s = 0; s < bySlot.size(); ++s)
            entries.push_back({ bySlot[s]->key,
                { reinterpret_cast<const std::uint8_t*>(blob.data()) + spans[s].first, spans[s].second } });
        const ResourceTable check(hashKey, pairs, entries);
        for (const auto& r : resources)
            if (check.get(r.key) != r.bytes)
                throw std::runtime_error("round trip failed for " + r.key);

        std::ostringstream cpp;
        cpp << "// Generated by brivo_resgen; do not edit.\n"
               "#include \"host/config/ResourceTable.h\"\n"
               "#include \"host/config/DefaultWindowIcon.h\"\n\n";
        if (asArray) {
            cpp << "alignas(16) static const unsigned char brivo_resource_blob[] = {\n";
            writeByteList(cpp, std::vector<std::uint8_t>(blob.begin(), blob.end()));
            cpp << "0};\n\n";
        } else {
#if defined(__APPLE__)
            const std::string symbol = "_brivo_resource_blob", section = "__DATA,__const";
#else
            const std::string symbol = "brivo_resource_blob", section = ".rodata";
#endif
            cpp << "__asm__(\".pushsection " << section << "\\n.balign 16\\n.globl " << symbol << "\\n"
                << symbol << ":\\n.incbin \\\"" << outBin << "\\\"\\n.byte 0\\n.popsection\\n\");\n"
                << "extern \"C\" const unsigned char brivo_resource_blob[];\n\n";
        }
        cpp << "namespace brivo::host {\n\n"
               "static const unsigned char kWindowIcon[4096] = {\n";
        writeByteList(cpp, windowIconRgba(argv[4]));
        cpp << "};\n\nstd::span<const std::uint8_t> defaultWindowIconRgba() { return kWindowIcon; }\n\n"
               "const ResourceTable& ResourceTable::embedded()\n{\n"
               "    static const ResourceTable table("
            << hashKey << "ull, {";
        for (const auto& p : pairs)
            cpp << "{" << p.d1 << "u, " << p.d2 << "u}, ";
        cpp << "}, {\n";
        for (std::size_t s = 0; s < bySlot.size(); ++s)
            cpp << "        {" << cString(bySlot[s]->key) << ", {brivo_resource_blob + " << spans[s].first
                << ", " << spans[s].second << "}},\n";
        cpp << "    });\n    return table;\n}\n\n} // namespace brivo::host\n";

        writeFile(storedDir + "/stored.index", index);
        writeFile(outBin, blob);
        writeFile(outCpp, cpp.str());
        std::size_t raw = 0;
        for (const auto& r : resources)
            raw += r.bytes.size();
        std::cout << "brivo_resgen: " << resources.size() << " resources, " << raw << " bytes, "
                  << blob.size() << " stored\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "brivo_resgen: " << e.what() << "\n";
        return 1;
    }
}
