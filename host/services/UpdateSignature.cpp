/*
 * Reads the update public key, checks a package against its signature text, and checks that the
 * signed comment names the expected release. The order matters: verifyUpdateSignature returns the
 * comment only after both signatures in the text have been checked, and checkSignedRelease does no
 * cryptography of its own, so it must be given that returned comment. Each failure is a
 * std::runtime_error with a readable reason.
 */
#include "host/services/UpdateSignature.h"

#include <QList>
#include <algorithm>
#include <optional>
#include <sodium.h>
#include <stdexcept>

namespace brivo::host {

namespace {

constexpr char kUntrustedPrefix[] = "untrusted comment: ";
constexpr char kTrustedPrefix[] = "trusted comment: ";

[[noreturn]] void fail(const std::string& reason)
{
    throw std::runtime_error(reason);
}

// sodium_init returns 1 when the library is already initialised, so only a negative result is an
// error and repeated calls do no harm.
void ensureSodium()
{
    if (sodium_init() < 0)
        fail("the signature library could not be initialised");
}

// An empty result means failure. Empty input counts as failure too, so callers need only one test.
QByteArray strictBase64(const QByteArray& text)
{
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || text.isEmpty())
        return {};
    return *decoded;
}

// Lines without their line ends; a trailing empty line is dropped.
QList<QByteArray> textLines(const QByteArray& text)
{
    QList<QByteArray> lines = text.split('\n');
    for (auto& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The pointer borrows the array's buffer and is valid only while `data` lives unchanged.
const std::uint8_t* bytes(const QByteArray& data)
{
    return reinterpret_cast<const std::uint8_t*>(data.constData());
}

} // namespace

UpdatePublicKey parseUpdatePublicKey(const std::string& encoded)
{
    const QByteArray text = strictBase64(QByteArray::fromStdString(encoded).trimmed());
    if (text.isEmpty())
        fail("the update public key is not valid Base64");
    const QList<QByteArray> lines = textLines(text);
    if (lines.size() != 2 || !lines[0].startsWith(kUntrustedPrefix))
        fail("the update public key does not hold a comment line and a key line");
    const QByteArray raw = strictBase64(lines[1].trimmed());
    // The key line decodes to 42 bytes: 2 for the algorithm, 8 for the key id and 32 for the key.
    // That is why the copies below start at offsets 2 and 10.
    if (raw.size() != 2 + 8 + 32 || !raw.startsWith("Ed"))
        fail("the update public key line is not an Ed25519 key");
    UpdatePublicKey key;
    std::copy_n(bytes(raw) + 2, 8, key.keyId.begin());
    std::copy_n(bytes(raw) + 10, 32, key.key.begin());
    return key;
}

std::string verifyUpdateSignature(
    const QByteArray& data, const std::string& signature, const UpdatePublicKey& key)
{
    ensureSodium();
    QByteArray text = QByteArray::fromStdString(signature).trimmed();
    // The prefix tells the two accepted forms apart: text that lacks it must be the Base64 of text
    // that has it.
    if (!text.startsWith(kUntrustedPrefix)) {
        text = strictBase64(text);
        if (text.isEmpty())
            fail("the update signature is neither signature text nor its Base64 encoding");
    }
    const QList<QByteArray> lines = textLines(text);
    if (lines.size() != 4 || !lines[0].startsWith(kUntrustedPrefix) || !lines[2].startsWith(kTrustedPrefix))
        fail("the update signature does not have the four lines of a signature");

    const QByteArray sig = strictBase64(lines[1].trimmed());
    // 2 bytes of algorithm, 8 of key id and 64 of signature make 74. The fixed offsets used below
    // rely on this check.
    if (sig.size() != 2 + 8 + crypto_sign_BYTES)
        fail("the update signature line is malformed");
    const QByteArray algorithm = sig.left(2);
    if (algorithm != "Ed" && algorithm != "ED")
        fail("the update signature uses an unknown algorithm");
    // The key id is not proof of anything. Comparing it first gives a clearer reason than a failed
    // signature check when the wrong key is configured.
    if (!std::equal(key.keyId.begin(), key.keyId.end(), bytes(sig) + 2))
        fail("the update was signed with a different key than the configured public key");

    const std::uint8_t* signatureBytes = bytes(sig) + 10;
    int verdict;
    // "ED" signs the 64-byte BLAKE2b hash of the package, "Ed" the package bytes themselves.
    // Checking one form as the other would fail for a genuine signature.
    if (algorithm == "ED") {
        std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest {};
        crypto_generichash(digest.data(), digest.size(), bytes(data), data.size(), nullptr, 0);
        verdict = crypto_sign_verify_detached(signatureBytes, digest.data(), digest.size(), key.key.data());
    } else {
        verdict = crypto_sign_verify_detached(signatureBytes, bytes(data), data.size(), key.key.data());
    }
    if (verdict != 0)
        fail("the update package does not match its signature");

    // sizeof counts the terminating zero, so 1 is taken off: 18 - 1 = 17 characters of prefix are
    // skipped.
    const QByteArray trustedComment = lines[2].mid(int(sizeof(kTrustedPrefix)) - 1);
    const QByteArray globalSignature = strictBase64(lines[3].trimmed());
    if (globalSignature.size() != crypto_sign_BYTES)
        fail("the update signature's comment signature is malformed");
    // The second signature covers the 64 signature bytes followed by the comment. This ties the
    // comment to this package: one taken from another signature does not verify here.
    const QByteArray signedComment = sig.mid(10) + trustedComment;
    if (crypto_sign_verify_detached(
            bytes(globalSignature), bytes(signedComment), signedComment.size(), key.key.data())
        != 0)
        fail("the update signature's trusted comment does not match its signature");
    return trustedComment.toStdString();
}

void checkSignedRelease(
    const std::string& trustedComment, const UpdateVersion& offered, const std::string& platform)
{
    std::optional<std::string> version, signedPlatform;
    // Fields with other names are skipped, and if a name occurs twice the last value counts.
    for (const QByteArray& field : QByteArray::fromStdString(trustedComment).split('\t')) {
        const QByteArray value = field.mid(field.indexOf(':') + 1).trimmed();
        if (field.startsWith("version:"))
            version = value.toStdString();
        else if (field.startsWith("platform:"))
            signedPlatform = value.toStdString();
    }
    if (!version || !signedPlatform)
        fail("the package's signed comment does not name its version and platform");
    const std::optional<UpdateVersion> signedVersion = UpdateVersion::parse(*version);
    // Versions are compared by precedence and not as text, so "v1.2.0" or "1.2.0+5" matches an
    // offered 1.2.0. The platform below must match exactly.
    if (!signedVersion || signedVersion->compare(offered) != 0)
        fail("the package is signed as version " + *version + ", not the offered " + offered.toString());
    if (*signedPlatform != platform)
        fail("the package is signed for " + *signedPlatform + ", not for " + platform);
}

} // namespace brivo::host
