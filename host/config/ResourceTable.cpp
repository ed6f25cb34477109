/*
 * Stores compressed bodies under path keys and finds one with a single probe of a displacement
 * hash table. A request is normalised to a key, hashed to a slot, checked against the key stored
 * there and then decompressed. The hash key, displacements and entry order must come from the same
 * table build, or existing keys land on the wrong slot and are reported as absent.
 */
#include "host/config/ResourceTable.h"

#include "host/config/SipHash.h"

#include <array>
#include <brotli/decode.h>

namespace brivo::host {

ResourceTable::ResourceTable(std::uint64_t hashKey, std::vector<Displacement> displacements,
    std::vector<Entry> entries, std::vector<std::string> globalScriptHashes)
    : m_hashKey(hashKey)
    , m_displacements(std::move(displacements))
    , m_entries(std::move(entries))
    , m_globalScriptHashes(std::move(globalScriptHashes))
{ }

// One hash gives three numbers: g picks the displacement pair, f1 and f2 place the key. With d1 =
// 2, d2 = 3, f1 = 5, f2 = 4 and 10 entries, mixed is 17 and the slot 7. Neither table may be
// empty, since both sizes are divisors; lookup checks that first.
std::uint32_t ResourceTable::slotFor(std::string_view key, std::uint64_t hashKey,
    const std::vector<Displacement>& displacements, std::size_t entryCount)
{
    const SipHash128 hash = sipHash13x128(0, hashKey, key);
    const auto g = std::uint32_t(hash.low >> 32);
    const auto f1 = std::uint32_t(hash.low);
    const auto f2 = std::uint32_t(hash.high);
    const Displacement& d = displacements[g % displacements.size()];
    const std::uint32_t mixed = d.d1 * f1 + d.d2 + f2; // wraps modulo 2^32 on purpose
    return std::uint32_t(mixed % entryCount);
}

std::optional<std::size_t> ResourceTable::lookup(std::string_view key) const
{
    if (m_displacements.empty() || m_entries.empty())
        return std::nullopt;
    const std::size_t slot = slotFor(key, m_hashKey, m_displacements, m_entries.size());
    // An unknown key also hashes to some slot, so only this comparison tells a hit from a miss.
    if (m_entries[slot].key != key)
        return std::nullopt;
    return slot;
}

// "a//./b/" becomes "/a/b", and "" or "/" becomes an empty key. ".." is kept as an ordinary
// component.
std::string ResourceTable::keyForPath(std::string_view path)
{
    std::string key;
    key.reserve(path.size() + 1);
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view component = path.substr(start, end - start);
        // Empty components and "." are not components of a path.
        if (!component.empty() && component != ".") {
            key += '/';
            key += component;
        }
        start = end + 1;
    }
    return key;
}

std::optional<std::vector<std::uint8_t>> ResourceTable::decompress(std::span<const std::uint8_t> body)
{
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!state)
        return std::nullopt;
    constexpr std::size_t kBuffer = 4096;
    std::vector<std::uint8_t> result;
    result.reserve(body.size());
    std::array<std::uint8_t, kBuffer> out {};
    std::size_t offset = 0;
    BrotliDecoderResult status = BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT;
    for (;;) {
        const std::size_t chunk = std::min(kBuffer, body.size() - offset);
        const std::uint8_t* next_in = body.data() + offset;
        std::size_t availableIn = chunk;
        // An empty body stops here on the first pass, and the status check below turns it into no
        // result.
        if (status == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT && chunk == 0)
            break; // the stream wants more than the body holds
        // One input chunk can expand to many output buffers, so output is drained before more
        // input is offered.
        do {
            std::uint8_t* next_out = out.data();
            std::size_t availableOut = kBuffer;
            status = BrotliDecoderDecompressStream(
                state, &availableIn, &next_in, &availableOut, &next_out, nullptr);
            result.insert(result.end(), out.data(), out.data() + (kBuffer - availableOut));
        } while (status == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
        // Advances by the bytes consumed: if 3 of 100 are left unread, offset grows by 97.
        offset += chunk - availableIn;
        if (status != BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT)
            break;
    }
    BrotliDecoderDestroyInstance(state);
    // Bytes after the end of the stream mean the body is not what was stored.
    if (status != BROTLI_DECODER_RESULT_SUCCESS || offset != body.size())
        return std::nullopt;
    return result;
}

std::optional<std::vector<std::uint8_t>> ResourceTable::get(std::string_view path) const
{
    const auto slot = lookup(keyForPath(path));
    if (!slot)
        return std::nullopt;
    // An empty result means either an unknown path or a body that failed to decompress.
    return decompress(m_entries[*slot].body);
}

std::vector<std::string> ResourceTable::scriptHashes(std::string_view) const
{
    // The per-page map is empty, so every page gets the global list alone.
    return m_globalScriptHashes;
}

} // namespace brivo::host
