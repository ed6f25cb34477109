#pragma once

// The embedded resources: brotli bodies found through a perfect hash over their keys.
// Read-only; any thread may call every member at the same time.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brivo::host {

// Keys of the resources the application reads besides the fonts ("/fonts/<file>.ttf").
inline constexpr std::string_view kStyleSheetKey = "/assets/style.qss";
inline constexpr std::string_view kIconKey = "/icon.png"; // 32 x 32
inline constexpr std::string_view kLargeIconKey = "/icon-128.png"; // 128 x 128

class ResourceTable {
public:
    struct Entry {
        std::string_view key;
        std::span<const std::uint8_t> body; // one brotli stream
    };
    struct Displacement {
        std::uint32_t d1 = 0;
        std::uint32_t d2 = 0;
    };

    // `entries` in slot order; the table borrows every view, which must outlive it.
    ResourceTable(std::uint64_t hashKey, std::vector<Displacement> displacements, std::vector<Entry> entries,
        std::vector<std::string> globalScriptHashes = {});

    // The table compiled into the program.
    static const ResourceTable& embedded();

    // The uncompressed bytes of `path` (with or without the leading "/"), or nothing when
    // the key is absent or its body does not decompress completely. A fresh copy each call.
    std::optional<std::vector<std::uint8_t>> get(std::string_view path) const;

    // Every (key, compressed body) pair in slot order.
    const std::vector<Entry>& entries() const { return m_entries; }

    // The global script hashes plus those of the page at `path`; empty here: the
    // program has no page script.
    std::vector<std::string> scriptHashes(std::string_view path) const;

    // The slot holding exactly `key`, byte for byte.
    std::optional<std::size_t> lookup(std::string_view key) const;

    // Writes each path component after a "/": "index.html" and "/index.html" give "/index.html".
    static std::string keyForPath(std::string_view path);

    // Whole-stream brotli decoding in 4096-byte steps; nothing unless the stream ends exactly.
    static std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> body);

    std::uint64_t hashKey() const { return m_hashKey; }
    const std::vector<Displacement>& displacements() const { return m_displacements; }

    // The slot that the hash and displacement rule gives `key`; the generator uses it too.
    static std::uint32_t slotFor(std::string_view key, std::uint64_t hashKey,
        const std::vector<Displacement>& displacements, std::size_t entryCount);

private:
    std::uint64_t m_hashKey;
    std::vector<Displacement> m_displacements;
    std::vector<Entry> m_entries;
    std::vector<std::string> m_globalScriptHashes;
};

} // namespace brivo::host
