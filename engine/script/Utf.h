#pragma once

#include <string>
#include <string_view>

namespace brivo::script {

// Script strings are UTF-16; the rest of the engine speaks UTF-8. Malformed
// input (bad bytes, lone surrogates) becomes U+FFFD.
std::u16string toUtf16(std::string_view text);
std::string toUtf8(std::u16string_view text);

} // namespace brivo::script
