#pragma once

// Detached Ed25519 signatures of update packages in the two-line key and four-line
// signature text format of the usual signing tool, checked with libsodium.

#include <QByteArray>
#include <array>
#include <cstdint>
#include <string>

namespace brivo::host {

struct UpdatePublicKey {
    std::array<std::uint8_t, 8> keyId {};
    std::array<std::uint8_t, 32> key {};
};

// `encoded` is the Base64 of the key text (a comment line, then the key line).
// Throws std::runtime_error with a readable reason when it is not such a key.
UpdatePublicKey parseUpdatePublicKey(const std::string& encoded);

// Throws std::runtime_error unless `signature` is a valid signature of `data` made with
// `key`, including the signature over its trusted comment. `signature` is the signature
// text itself or its Base64 encoding.
void verifyUpdateSignature(const QByteArray& data, const std::string& signature, const UpdatePublicKey& key);

} // namespace brivo::host
