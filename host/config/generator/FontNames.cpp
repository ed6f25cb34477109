/*
 * Rebuilds a font file in memory with texts replaced in its name table. renameFontFamily reads the
 * table directory, builds a new name table with the same records, then appends the tables behind a
 * copy of the directory and patches that copy. Numbers are big-endian; read16 checks bounds and
 * throws, while the put helpers need the target bytes to exist already.
 */
#include "FontNames.h"

#include <algorithm>
#include <stdexcept>

namespace {

std::uint32_t read16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    if (at + 2 > b.size())
        throw std::runtime_error("font file truncated");
    return std::uint32_t(b[at]) << 8 | b[at + 1];
}

std::uint32_t read32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return read16(b, at) << 16 | read16(b, at + 2);
}

void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    b[at] = std::uint8_t(v >> 8);
    b[at + 1] = std::uint8_t(v);
}

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    put16(b, at, v >> 16);
    put16(b, at + 2, v & 0xffff);
}

// Sums big-endian 32-bit words modulo 2^32 and counts the missing bytes of a last partial word as
// zero, so padding does not alter the result. A length of 5 adds bytes 0 to 3 as one word, then
// byte 4 shifted left by 24.
std::uint32_t checksum(const std::vector<std::uint8_t>& b, std::size_t at, std::size_t length)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < length; i += 4) {
        std::uint32_t word = 0;
        for (std::size_t j = 0; j < 4; ++j)
            word = word << 8 | (i + j < length ? b[at + i + j] : 0);
        sum += word;
    }
    return sum;
}

// Brings a search or replacement text into the byte form of the records: in UTF-16 "Co" becomes 00
// 43 00 6F. The ASCII limit applies to that form only; otherwise the text passes through as it is.
std::string encode(const std::string& text, bool utf16)
{
    if (!utf16)
        return text;
    std::string out;
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            throw std::runtime_error("font renames are ASCII only");
        out += '\0';
        out += c;
    }
    return out;
}

// Replaces whole code units only: UTF-16 matches must start on an even byte.
std::string replaceAll(std::string text, const std::string& from, const std::string& to, bool utf16)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        if (utf16 && at % 2) {
            ++at;
            continue;
        }
        text.replace(at, from.size(), to);
        // The search resumes behind the inserted text, so a replacement that contains the searched
        // text is not replaced again.
        at += to.size();
    }
    return text;
}

struct Table {
    std::uint32_t tag, offset, length;
};

} // namespace

std::vector<std::uint8_t> renameFontFamily(const std::vector<std::uint8_t>& font,
    const std::vector<std::pair<std::string, std::string>>& replacements)
{
    const std::size_t tableCount = read16(font, 4);
    std::vector<Table> tables;
    for (std::size_t i = 0; i < tableCount; ++i) {
        // Directory entries of 16 bytes follow a 12-byte header; each holds tag, checksum, offset
        // and length, and the checksum at byte 4 is not needed here.
        const std::size_t at = 12 + 16 * i;
        tables.push_back({ read32(font, at), read32(font, at + 8), read32(font, at + 12) });
        if (std::size_t(tables.back().offset) + tables.back().length > font.size())
            throw std::runtime_error("font table outside the file");
    }
    constexpr std::uint32_t kName = 0x6e616d65, kHead = 0x68656164;
    auto name = std::find_if(tables.begin(), tables.end(), [](const Table& t) { return t.tag == kName; });
    if (name == tables.end()
        || std::none_of(tables.begin(), tables.end(), [](const Table& t) { return t.tag == kHead; }))
        throw std::runtime_error("font without name or head table");

    // New name table: same records, rewritten strings.
    const std::size_t base = name->offset;
    if (read16(font, base) != 0)
        throw std::runtime_error("unsupported name table format");
    const std::size_t records = read16(font, base + 2), storage = base + read16(font, base + 4);
    std::vector<std::uint8_t> newName(6 + 12 * records);
    put16(newName, 2, std::uint32_t(records));
    // The strings start right behind the records: 3 records give 6 + 36 = 42.
    put16(newName, 4, std::uint32_t(newName.size()));
    std::string strings;
    for (std::size_t r = 0; r < records; ++r) {
        const std::size_t at = base + 6 + 12 * r;
        const std::uint32_t platform = read16(font, at);
        const std::size_t length = read16(font, at + 8), offset = read16(font, at + 10);
        if (storage + offset + length > base + name->length)
            throw std::runtime_error("name record outside its table");
        std::string text(
            font.begin() + long(storage + offset), font.begin() + long(storage + offset + length));
        const bool utf16 = platform == 0 || platform == 3;
        // Replacements run in list order on the result of the one before, so a later pair can
        // change what an earlier one inserted.
        for (const auto& [from, to] : replacements)
            text = replaceAll(text, encode(from, utf16), encode(to, utf16), utf16);
        // Platform, encoding, language and name ID stay as they were; only length and offset are
        // rewritten. Records that shared string bytes each get their own copy.
        std::copy(font.begin() + long(at), font.begin() + long(at) + 8, newName.begin() + long(6 + 12 * r));
        put16(newName, 6 + 12 * r + 8, std::uint32_t(text.size()));
        put16(newName, 6 + 12 * r + 10, std::uint32_t(strings.size()));
        strings += text;
    }
    // Record lengths and offsets have 16 bits and put16 drops higher bits without notice. No
    // string ends beyond the total, so this one check covers the values written in the loop.
    if (strings.size() > 0xffff)
        throw std::runtime_error("name table too large");
    newName.insert(newName.end(), strings.begin(), strings.end());

    // Lay the tables out again in their original order, each padded to four bytes.
    std::vector<std::uint8_t> out(font.begin(), font.begin() + long(12 + 16 * tableCount));
    // Sorting indices instead of the tables keeps i pointing at the table's directory entry while
    // the data follows the old file order.
    std::vector<std::size_t> byOffset(tableCount);
    for (std::size_t i = 0; i < tableCount; ++i)
        byOffset[i] = i;
    std::sort(byOffset.begin(), byOffset.end(),
        [&](auto a, auto b) { return tables[a].offset < tables[b].offset; });
    std::size_t headAt = 0;
    for (std::size_t i : byOffset) {
        const std::size_t offset = out.size();
        const bool isName = tables[i].tag == kName;
        if (isName)
            out.insert(out.end(), newName.begin(), newName.end());
        else
            out.insert(out.end(), font.begin() + tables[i].offset,
                font.begin() + tables[i].offset + tables[i].length);
        // The length is taken before padding because the directory records the unpadded size: a
        // 10-byte table occupies 12 bytes but is listed with 10.
        const std::size_t length = out.size() - offset;
        out.resize((out.size() + 3) / 4 * 4, 0);
        const std::size_t entry = 12 + 16 * i;
        put32(out, entry + 8, std::uint32_t(offset));
        put32(out, entry + 12, std::uint32_t(length));
        // Copied tables keep their directory checksum, as their bytes are the same.
        if (isName)
            put32(out, entry + 4, checksum(out, offset, length));
        if (tables[i].tag == kHead)
            headAt = offset;
    }
    // The adjustment field at byte 8 of the head table must be zero while the file is summed, and
    // the sum must come last because it covers the patched directory too. Afterwards the whole
    // file sums to 0xB1B0AFBA.
    put32(out, headAt + 8, 0);
    put32(out, headAt + 8, 0xB1B0AFBAu - checksum(out, 0, out.size()));
    return out;
}
