#pragma once

// A signing key made by the test, writing keys and signatures in the signing tool's text format.

#include <QByteArray>
#include <array>
#include <cstdint>
#include <string>

namespace brivo::test {

struct TestUpdateKey {
    std::array<std::uint8_t, 8> keyId {};
    std::array<std::uint8_t, 32> publicKey {};
    std::array<std::uint8_t, 64> secretKey {};

    static TestUpdateKey generate();

    // The configured form: Base64 of the two-line public-key text.
    std::string pubkeySetting() const;

    // The four-line signature text; `prehashed` picks "ED" (BLAKE2b-512) over "Ed" (raw bytes).
    std::string signatureText(const QByteArray& data, bool prehashed = true,
        const std::string& trustedComment = defaultTrustedComment) const;
    // The form update manifests carry: Base64 of the signature text.
    std::string signatureSetting(const QByteArray& data, bool prehashed = true,
        const std::string& trustedComment = defaultTrustedComment) const;

    // What a release signs: the tool's fields, then the version and platform it is for.
    static inline const std::string defaultTrustedComment
        = "timestamp:1700000000\tfile:brivo-0.3.0.exe\tversion:0.3.0\tplatform:test-x86_64";
};

} // namespace brivo::test
