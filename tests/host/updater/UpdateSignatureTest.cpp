/*
 * Checks the public-key parser against text written by the test key: a well-formed setting must
 * give back the same id and key bytes, and damaged variants of it must throw std::runtime_error.
 */
#include "host/services/UpdateSignature.h"

#include "TestUpdateKey.h"

#include <QList>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace brivo::host;
using brivo::test::TestUpdateKey;

TEST(UpdateSignature, ReadsTheConfiguredKeyForm)
{
    const TestUpdateKey key = TestUpdateKey::generate();
    const std::string setting = key.pubkeySetting();
    const UpdatePublicKey parsed = parseUpdatePublicKey(setting);
    EXPECT_EQ(parsed.keyId, key.keyId);
    EXPECT_EQ(parsed.key, key.publicKey);
}

TEST(UpdateSignature, RefusesKeysThatAreNotEd25519KeyTexts)
{
    const TestUpdateKey key = TestUpdateKey::generate();
    const QByteArray text = QByteArray::fromBase64(QByteArray::fromStdString(key.pubkeySetting()));
    const QList<QByteArray> lines = text.split('\n');
    // Index 1 is the "d" of "Ed", so the line keeps its 42 bytes and differs only in its
    // algorithm. The case cut to 20 characters decodes to just 15 bytes.
    QByteArray wrongAlgorithm = QByteArray::fromBase64(lines[1]);
    wrongAlgorithm[1] = 'X';
    const QByteArray cases[] = {
        "not base64!",
        QByteArray("just one line").toBase64(),
        (lines[0] + "\n").toBase64(),
        (lines[0] + "\n" + wrongAlgorithm.toBase64() + "\n").toBase64(),
        (lines[0] + "\n" + lines[1].left(20) + "\n").toBase64(),
        ("comment\n" + lines[1] + "\n").toBase64(),
    };
    for (const auto& c : cases)
        EXPECT_THROW(parseUpdatePublicKey(c.toStdString()), std::runtime_error) << c.toStdString();
}
