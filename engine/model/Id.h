#pragma once

// Object ids, the drawing seed hash and the engine's assertion.

#include <string>
#include <string_view>

namespace brivo {

// 21 characters of the URL-safe alphabet, each from the low 6 bits of one
// byte of the kernel's random generator (getrandom), kept per thread in a
// buffer of a few thousand bytes.
std::string newId();

// While one lives on this thread, newId() gives an empty id: for readers
// that give each object they construct its stored id right away, which
// saves drawing a random id per object only to replace it.
class StoredIds {
public:
    StoredIds();
    ~StoredIds();
    StoredIds(const StoredIds&) = delete;
    StoredIds& operator=(const StoredIds&) = delete;
};

// The shape seed hash over UTF-16 code units. Kept in double and never
// reduced, which is what stored documents' hand-drawn looks depend on.
double hashString(std::string_view utf8);

// Throws brivo::Error with exactly `message` when the condition is false.
// Named so because `assert` is the C library's macro.
void assertThat(bool condition, const std::string& message);

// UTF-8 to UTF-16 code units; malformed bytes become U+FFFD.
std::u16string toUtf16(std::string_view utf8);

} // namespace brivo
