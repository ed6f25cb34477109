/*
 * Makes an Ed25519 key pair with libsodium and writes its public key and signatures as the text
 * the updater's parser reads. A test calls generate() first, puts pubkeySetting() in the
 * configuration, and signs package bytes with the same object, so key id and keys stay matched.
 * The setting methods wrap the finished text in a second layer of Base64.
 */
#include "TestUpdateKey.h"

#include <algorithm>
#include <sodium.h>

namespace brivo::test {

namespace {

QByteArray raw(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Prints the id as a little-endian number, last byte first: bytes 01 02 03 04 05 06 07 08 give
// "0807060504030201".
QByteArray keyIdHex(const std::array<std::uint8_t, 8>& id)
{
    QByteArray reversed = raw(id.data(), id.size());
    std::reverse(reversed.begin(), reversed.end());
    return reversed.toHex().toUpper();
}

} // namespace

TestUpdateKey TestUpdateKey::generate()
{
    // A repeated call returns 1, which is no failure, so several keys can be made in one process.
    if (sodium_init() < 0)
        abort();
    TestUpdateKey key;
    randombytes_buf(key.keyId.data(), key.keyId.size());
    crypto_sign_keypair(key.publicKey.data(), key.secretKey.data());
    return key;
}

std::string TestUpdateKey::pubkeySetting() const
{
    // Decodes to 2 + 8 + 32 = 42 bytes: algorithm letters, key id, public key.
    const QByteArray line
        = ("Ed" + raw(keyId.data(), keyId.size()) + raw(publicKey.data(), publicKey.size())).toBase64();
    const QByteArray text
        = "untrusted comment: Brivo test public key " + keyIdHex(keyId) + "\n" + line + "\n";
    return text.toBase64().toStdString();
}

std::string TestUpdateKey::signatureText(
    const QByteArray& data, bool prehashed, const std::string& trustedComment) const
{
    std::array<std::uint8_t, crypto_sign_BYTES> signature {};
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    if (prehashed) {
        std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest {};
        crypto_generichash(digest.data(), digest.size(), bytes, data.size(), nullptr, 0);
        crypto_sign_detached(signature.data(), nullptr, digest.data(), digest.size(), secretKey.data());
    } else {
        crypto_sign_detached(signature.data(), nullptr, bytes, data.size(), secretKey.data());
    }
    const QByteArray sig = raw(signature.data(), signature.size());
    const QByteArray line
        = (QByteArray(prehashed ? "ED" : "Ed") + raw(keyId.data(), keyId.size()) + sig).toBase64();

    const QByteArray comment = QByteArray::fromStdString(trustedComment);
    // The second signature covers the first one's 64 raw bytes and then the comment, so neither
    // can be swapped alone.
    const QByteArray global = sig + comment;
    std::array<std::uint8_t, crypto_sign_BYTES> globalSignature {};
    crypto_sign_detached(globalSignature.data(), nullptr,
        reinterpret_cast<const unsigned char*>(global.constData()), global.size(), secretKey.data());

    const QByteArray text = "untrusted comment: signature from the Brivo test key\n" + line
        + "\ntrusted comment: " + comment + "\n"
        + raw(globalSignature.data(), globalSignature.size()).toBase64() + "\n";
    return text.toStdString();
}

std::string TestUpdateKey::signatureSetting(
    const QByteArray& data, bool prehashed, const std::string& trustedComment) const
{
    return QByteArray::fromStdString(signatureText(data, prehashed, trustedComment)).toBase64().toStdString();
}

} // namespace brivo::test
