#pragma once

// Detached Ed25519 signatures of update packages in the two-line key and four-line
// signature text format of the usual signing tool, checked with libsodium.

#include "host/services/UpdateVersion.h"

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
// `key`, including the signature over its trusted comment, which it returns. `signature`
// is the signature text itself or its Base64 encoding.
std::string verifyUpdateSignature(
    const QByteArray& data, const std::string& signature, const UpdatePublicKey& key);

// A signed package could be offered under any manifest; its trusted comment binds it to
// one release. The comment holds tab-separated "name:value" fields, among them
// "version:<version>" and "platform:<manifest platform key>". Throws std::runtime_error
// unless they name `offered` for `platform`.
void checkSignedRelease(
    const std::string& trustedComment, const UpdateVersion& offered, const std::string& platform);

} // namespace brivo::host
