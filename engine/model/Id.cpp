/*
 * Draws random object ids, hashes text to a seed number and decodes UTF-8 for that hash. Ids take
 * their bytes from a per-thread buffer, unless a StoredIds on the same thread suppresses them
 * through a counter. hashString runs over the code units toUtf16 yields, so how malformed bytes
 * decode also decides the hash.
 */
#include "engine/model/Id.h"

#include "engine/model/core.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <random>
#include <sys/random.h>

namespace brivo {

namespace {

// A count rather than a flag, so scopes can nest: random ids resume when the outermost one ends.
thread_local int storedIds = 0;

constexpr std::string_view idAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";

// The kernel's generator, drawn a page at a time: a draw of its own for each id cost more
// than the rest of making a shape.
struct RandomBytes {
    unsigned char bytes[4096];
    // Starts as fully used, so the first next() on a thread fills the buffer.
    size_t used = sizeof bytes;

    unsigned char next()
    {
        if (used == sizeof bytes)
            refill();
        return bytes[used++];
    }

    void refill()
    {
        size_t got = 0;
        while (got < sizeof bytes) {
            // A short read advances got and the loop asks for the rest; EINTR just tries again.
            const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
            if (n > 0) {
                got += size_t(n);
            } else if (n < 0 && errno != EINTR) {
                // A kernel without the call: the library's device gives the rest.
                static thread_local std::random_device device;
                for (; got < sizeof bytes; got += 4) {
                    const unsigned bits = device();
                    for (size_t k = 0; k < 4 && got + k < sizeof bytes; ++k)
                        bytes[got + k] = static_cast<unsigned char>(bits >> (8 * k));
                }
            }
        }
        used = 0;
    }
};

thread_local RandomBytes randomBytes;

// JavaScript ToInt32.
int32_t toInt32(double value)
{
    if (!std::isfinite(value))
        return 0;
    // fmod keeps the sign, so -1 stays -1 and then becomes 4294967295, which the casts turn back
    // into -1.
    double m = std::fmod(std::trunc(value), 4294967296.0);
    if (m < 0)
        m += 4294967296.0;
    return static_cast<int32_t>(static_cast<uint32_t>(m));
}

int32_t shiftLeft(int32_t value, int bits)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) << bits);
}

} // namespace

StoredIds::StoredIds()
{
    ++storedIds;
}

StoredIds::~StoredIds()
{
    --storedIds;
}

std::string newId()
{
    if (storedIds > 0)
        return {};
    std::string id(21, ' ');
    for (char& c : id)
        c = idAlphabet[randomBytes.next() & 63];
    return id;
}

double hashString(std::string_view utf8)
{
    double h = 0;
    for (char16_t c : toUtf16(utf8)) {
        int32_t i = toInt32(h);
        double a = shiftLeft(i, 6);
        double b = shiftLeft(i, 16);
        // Only the shifted terms wrap to 32 bits; the h subtracted is the full double. "a" gives
        // 97, then "ab" gives 98 + 6208 + 6356992 - 97 = 6363201.
        h = static_cast<double>(c) + a + b - h;
    }
    return h;
}

void assertThat(bool condition, const std::string& message)
{
    if (!condition)
        throw Error(message);
}

std::u16string toUtf16(std::string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
        unsigned char b0 = byte(i);
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (b0 < 0x80) {
            cp = b0;
        } else {
            size_t need = b0 >= 0xF0 && b0 <= 0xF4 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
            if (need && i + need <= s.size()) {
                char32_t v = b0 & (0x7F >> need);
                bool ok = true;
                for (size_t k = 1; k < need; ++k) {
                    unsigned char bk = byte(i + k);
                    if ((bk & 0xC0) != 0x80) {
                        ok = false;
                        break;
                    }
                    v = (v << 6) | (bk & 0x3F);
                }
                bool overlong = (need == 3 && v < 0x800) || (need == 4 && v < 0x10000);
                // A rejected sequence leaves len at 1, so decoding resumes at the very next byte:
                // E2 82 followed by "A" gives two U+FFFD and then "A".
                if (ok && !overlong && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                    cp = v;
                    len = need;
                }
            }
        }
        if (cp >= 0x10000) {
            // Splits into a surrogate pair: U+1F600 leaves 0xF600, which gives D83D and DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

} // namespace brivo
