/*
 * Holds the table of embedded resources against the files it was built from and tests its parts:
 * finding a key's slot, turning a request path into a key, and Brotli decompression. lookup()
 * takes an exact key and gives the index of its entry; get() first forms the key from a path, then
 * finds the entry and returns its unpacked bytes, or nothing if either step fails. Two helpers
 * read font headers and name records straight from those bytes, so the font tests need no font
 * library.
 */
#include "host/config/ResourceTable.h"

#include <brotli/encode.h>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

using brivo::host::ResourceTable;

namespace {

std::vector<std::uint8_t> readFile(const std::string& path)
{
    // Reads raw bytes without skipping whitespace; a file that cannot be opened gives an empty
    // vector, not an error.
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// key -> source file, as the build handed them to the generator.
std::map<std::string, std::string> manifest()
{
    std::map<std::string, std::string> entries;
    // Each line is a key, a tab and a path; a line without a tab is skipped and a repeated key
    // keeps its last path. If the index cannot be opened the map stays empty, and the count check
    // in the first test fails.
    std::ifstream in(BRIVO_RESOURCE_INDEX);
    std::string line;
    while (std::getline(in, line))
        if (auto tab = line.find('\t'); tab != std::string::npos)
            entries[line.substr(0, tab)] = line.substr(tab + 1);
    return entries;
}

std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    // Widened before shifting, since a byte of 0x80 or more shifted left by 24 would not fit a
    // signed int. Bytes 00 01 00 00 give 0x00010000. The caller must make sure that at + 3 is
    // inside the vector.
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8
        | b[at + 3];
}

const ResourceTable& table()
{
    return ResourceTable::embedded();
}

} // namespace

TEST(ResourceTable, EveryKeyAnswersTheOriginalBytes)
{
    const auto files = manifest();
    // 71 font files, the style sheet and two icons. With equal counts and each manifest key
    // answered below, an extra entry cannot go unnoticed.
    ASSERT_EQ(files.size(), 74u);
    ASSERT_EQ(table().entries().size(), files.size());
    for (const auto& [key, file] : files) {
        const auto bytes = table().get(key);
        ASSERT_TRUE(bytes) << key;
        EXPECT_EQ(*bytes, readFile(file)) << key;
    }
}

TEST(ResourceTable, SlotsHoldTheKeysTheirLookupGives)
{
    const auto& entries = table().entries();
    std::set<std::string_view> keys;
    for (std::size_t slot = 0; slot < entries.size(); ++slot) {
        EXPECT_EQ(table().lookup(entries[slot].key), slot) << entries[slot].key;
        keys.insert(entries[slot].key);
    }
    EXPECT_EQ(keys.size(), entries.size());
    // One displacement pair for every five entries or part of five.
    EXPECT_EQ(table().displacements().size(), (entries.size() + 4) / 5);
}

TEST(ResourceTable, HoldsTheFontFacesOfEveryFamily)
{
    const std::vector<std::string> all = { "Thin", "ThinItalic", "ExtraLight", "ExtraLightItalic", "Light",
        "LightItalic", "Regular", "Italic", "Medium", "MediumItalic", "SemiBold", "SemiBoldItalic", "Bold",
        "BoldItalic", "ExtraBold", "ExtraBoldItalic", "Black", "BlackItalic" };
    struct Family {
        std::string word;
        // Half-open: last is not included. { 0, 16 } leaves out Black and BlackItalic, and { 2, 16
        // } also the two Thin faces, so the families give 18 + 18 + 16 + 14 = 66 fonts; four
        // Tessaline faces and the symbol face bring it to 71.
        std::size_t first, last; // range of `all`
    };
    const Family families[]
        = { { "Archivo", 0, 18 }, { "Inter", 0, 18 }, { "JetBrainsMono", 0, 16 }, { "Newsreader", 2, 16 } };
    std::size_t fonts = 0;
    for (const Family& family : families) {
        for (std::size_t i = 0; i < all.size(); ++i) {
            const std::string key = "/fonts/" + family.word + "-" + all[i] + ".ttf";
            const bool shipped = i >= family.first && i < family.last;
            EXPECT_EQ(table().lookup(key).has_value(), shipped) << key;
            fonts += shipped;
        }
    }
    for (const char* face : { "Regular", "Italic", "Bold", "BoldItalic" }) {
        EXPECT_TRUE(table().lookup(std::string("/fonts/Tessaline-") + face + ".ttf")) << face;
        ++fonts;
    }
    EXPECT_TRUE(table().lookup("/fonts/STIXGeneral-Regular.otf")) << "the symbol face";
    ++fonts;
    EXPECT_EQ(fonts, 71u);
    std::size_t stored = 0;
    for (const auto& entry : table().entries())
        stored += entry.key.starts_with("/fonts/");
    EXPECT_EQ(stored, 71u);
    for (std::string_view key :
        { brivo::host::kStyleSheetKey, brivo::host::kIconKey, brivo::host::kLargeIconKey })
        EXPECT_TRUE(table().lookup(key)) << key;
}

TEST(ResourceTable, InterBoldIsAValidTrueTypeFile)
{
    const auto font = table().get("/fonts/Inter-Bold.ttf");
    ASSERT_TRUE(font);
    ASSERT_GT(font->size(), 12u);
    EXPECT_EQ(be32(*font, 0), 0x00010000u); // TrueType outlines
    // The file starts with a 12-byte header, whose bytes 4 and 5 are the big-endian table count,
    // followed by one 16-byte record per table: 10 tables need 172 bytes.
    const std::size_t tables = std::size_t((*font)[4]) << 8 | (*font)[5];
    ASSERT_GE(font->size(), 12 + 16 * tables);
    std::set<std::string> tags;
    for (std::size_t t = 0; t < tables; ++t) {
        const std::size_t at = 12 + 16 * t;
        const std::string tag(font->begin() + long(at), font->begin() + long(at) + 4);
        // In a record the tag takes bytes 0 to 3, the checksum 4 to 7, the offset 8 to 11 and the
        // length 12 to 15; offsets count from the start of the file.
        const std::size_t offset = be32(*font, at + 8), length = be32(*font, at + 12);
        EXPECT_LE(offset + length, font->size()) << tag;
        tags.insert(tag);
        if (tag == "head") {
            EXPECT_EQ(be32(*font, offset + 12), 0x5F0F3CF5u); // the head table's magic number
        }
    }
    for (const char* required : { "cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post" })
        EXPECT_TRUE(tags.count(required)) << required;
}

TEST(ResourceTable, LookupMatchesKeysExactly)
{
    const char* misses[] = {
        "/fonts/Inter-Bold.ttF", // one character
        "/fonts/Inter-Bolc.ttf", // one character
        "/fonts/inter-bold.ttf", // case only
        "/FONTS/INTER-BOLD.TTF", // case only
        "fonts/Inter-Bold.ttf", // no leading "/"
        "/fonts/Inter-Bold.tt", // shorter
        "/fonts/Inter-Bold.ttf ", // longer
        "/fonts//Inter-Bold.ttf", // not a key, though it names one
        "/fonts/JetBrainsMono-Black.ttf",
        "/fonts/JetBrainsMono-BlackItalic.ttf",
        "/fonts/Newsreader-Thin.ttf",
        "/fonts/Newsreader-ThinItalic.ttf",
        "/index.html",
        "",
        "/",
    };
    for (const char* key : misses)
        EXPECT_FALSE(table().lookup(key)) << '"' << key << '"';
    EXPECT_TRUE(table().lookup("/fonts/Inter-Bold.ttf"));
}

TEST(ResourceTable, GetFormsTheKeyFromThePath)
{
    const auto expected = table().get("/fonts/Inter-Bold.ttf");
    ASSERT_TRUE(expected);
    for (const char* path : { "fonts/Inter-Bold.ttf", "//fonts//Inter-Bold.ttf", "/fonts/./Inter-Bold.ttf",
             "./fonts/Inter-Bold.ttf" })
        EXPECT_EQ(table().get(path), expected) << path;
    for (const char* path : { "fonts/inter-bold.ttf", "/fonts/../fonts/Inter-Bold.ttf", "", "index.html" })
        EXPECT_FALSE(table().get(path)) << path;

    struct Case {
        const char* path;
        const char* key;
    };
    // Empty parts and "." are dropped and the rest joined behind one slash, so "a//b/" becomes
    // "/a/b". ".." is kept as a plain part, not resolved, which is why
    // "/fonts/../fonts/Inter-Bold.ttf" finds nothing above; an empty path stays empty.
    const Case cases[] = {
        { "index.html", "/index.html" },
        { "/index.html", "/index.html" },
        { "a//b/", "/a/b" },
        { "./a/./b", "/a/b" },
        { "a/../b", "/a/../b" },
        { "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResourceTable::keyForPath(c.path), c.key) << c.path;
}

TEST(ResourceTable, DamagedBodyGivesNothing)
{
    const auto& original = table().entries();
    const std::string_view victim = "/fonts/Inter-Bold.ttf";
    const std::vector<std::uint8_t> body(
        original[*table().lookup(victim)].body.begin(), original[*table().lookup(victim)].body.end());
    std::vector<std::uint8_t> garbage(body.size(), 0xff);
    std::vector<std::uint8_t> trailing = body;
    trailing.push_back(0);
    std::vector<std::uint8_t> headerless(body.begin() + 1, body.end());
    const std::vector<std::vector<std::uint8_t>> damages = {
        std::vector<std::uint8_t>(body.begin(), body.begin() + long(body.size() / 2)), // cut in half
        std::vector<std::uint8_t>(body.begin(), body.end() - 1), // last byte lost
        {}, // empty
        garbage,
        trailing,
        headerless,
    };
    for (std::size_t d = 0; d < damages.size(); ++d) {
        std::vector<ResourceTable::Entry> entries = original;
        entries[*table().lookup(victim)].body = damages[d];
        // Reuses the hash key and displacements, so the slots stay valid and the body is the one
        // difference from the real table.
        const ResourceTable damaged(table().hashKey(), table().displacements(), entries);
        EXPECT_FALSE(damaged.get(victim)) << "damage " << d;
        // Finding a key does not involve unpacking its body, so lookup() still succeeds, and
        // another font still unpacks.
        EXPECT_TRUE(damaged.lookup(victim)) << "damage " << d;
        EXPECT_TRUE(damaged.get("/fonts/Inter-Regular.ttf")) << "damage " << d;
    }
}

TEST(ResourceTable, DecompressesStreamsLongerThanItsBuffers)
{
    // Barely compressible bytes, so the input also spans several 4096-byte steps.
    std::string text;
    std::uint32_t state = 12345;
    for (int i = 0; i < 20000; ++i) {
        // A generator with a fixed start gives the same bytes in each run; the unsigned product
        // wraps at 32 bits by definition, and the top byte is taken.
        state = state * 1103515245u + 12345u;
        text += char(state >> 24);
    }
    // Room for the worst case. size goes in as the capacity and comes back as the length written,
    // to which the buffer is then cut.
    std::vector<std::uint8_t> body(BrotliEncoderMaxCompressedSize(text.size()));
    std::size_t size = body.size();
    ASSERT_TRUE(BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, text.size(),
        reinterpret_cast<const std::uint8_t*>(text.data()), &size, body.data()));
    body.resize(size);
    ASSERT_GT(body.size(), 4096u * 2);
    const auto bytes = ResourceTable::decompress(body);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), text);
}

TEST(ResourceTable, EmptyTableFindsNothingAndNoPageHasScriptHashes)
{
    const ResourceTable empty(1, {}, {});
    EXPECT_FALSE(empty.lookup("/index.html"));
    EXPECT_FALSE(empty.get("index.html"));
    EXPECT_TRUE(empty.entries().empty());
    EXPECT_TRUE(table().scriptHashes("/index.html").empty());
    EXPECT_TRUE(table().scriptHashes("/fonts/Inter-Bold.ttf").empty());
}

namespace {

// The family texts (name id 1 and 16) of a font's Windows name records.
std::set<std::string> familyNames(const std::vector<std::uint8_t>& font)
{
    std::set<std::string> names;
    const std::size_t tables = std::size_t(font[4]) << 8 | font[5];
    for (std::size_t t = 0; t < tables; ++t) {
        const std::size_t at = 12 + 16 * t;
        if (std::string(font.begin() + long(at), font.begin() + long(at) + 4) != "name")
            continue;
        const std::size_t base = be32(font, at + 8);
        const auto u16 = [&](std::size_t p) { return std::size_t(font[p]) << 8 | font[p + 1]; };
        // After a 6-byte header (format, record count, offset of the text storage) come 12-byte
        // records; their text offsets count from the storage, not from the table or the file.
        const std::size_t count = u16(base + 2), storage = base + u16(base + 4);
        for (std::size_t r = 0; r < count; ++r) {
            const std::size_t rec = base + 6 + 12 * r;
            const std::size_t id = u16(rec + 6), length = u16(rec + 8), offset = u16(rec + 10);
            if (u16(rec) != 3 || (id != 1 && id != 16))
                continue;
            std::string text;
            // Windows names are UTF-16 with the high byte first; keeping the second byte of each
            // pair turns 00 49 into "I", which is right for plain ASCII names.
            for (std::size_t i = 0; i < length; i += 2)
                text += char(font[storage + offset + i + 1]);
            names.insert(text);
        }
    }
    return names;
}

} // namespace

TEST(ResourceTable, HandWrittenFacesAreNamedTessaline)
{
    for (const char* face : { "Regular", "Italic", "Bold", "BoldItalic" }) {
        const auto font = table().get(std::string("/fonts/Tessaline-") + face + ".ttf");
        ASSERT_TRUE(font) << face;
        EXPECT_EQ(familyNames(*font), std::set<std::string> { "Tessaline" }) << face;
        EXPECT_EQ(be32(*font, 0), 0x00010000u);
    }
    const auto inter = table().get("/fonts/Inter-Thin.ttf");
    ASSERT_TRUE(inter);
    EXPECT_EQ(familyNames(*inter), (std::set<std::string> { "Inter", "Inter Thin" }));
}
