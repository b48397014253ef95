/*
 * Checks that TrafficCipherFromParams builds the traffic cipher from the QV3EP_ASTA_CipherKey
 * named parameter. Each case writes NParams.dat in a temporary start directory, reloads the
 * parameters, and compares the result with a cipher built from the plain key text. After each case
 * the fixture calls ResetBasuForTesting and restores the previous start directory, so parameters
 * do not carry over between cases.
 */
#include "data/traffic_key.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

#include "util/startup.h"
#include "wire/traffic_cipher.h"

namespace velmora {
namespace {

// The key text as NParams.dat keeps it: character i XOR ((i + 1) mod 15).
QString Scramble(const QString& keyText) {
    // XOR with the same mask restores each character, so applying Scramble twice gives back the
    // original text.
    QString scrambled = keyText;
    for (qsizetype i = 0; i < scrambled.size(); ++i)
        scrambled[i] = QChar(static_cast<char16_t>(scrambled[i].unicode() ^ ((i + 1) % 15)));
    return scrambled;
}

// Each case reads its own parameter file in its own start directory.
class TrafficKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        savedStartDir_ = StartDir();
        SetStartDir(dir_.path());
    }
    void TearDown() override {
        ResetBasuForTesting();
        SetStartDir(savedStartDir_);
    }
    void UseParams(const QByteArray& content) {
        QFile file(NamedParamsFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        LoadTheNamedParameters();
    }

    QTemporaryDir dir_;
    QString savedStartDir_;
};

TEST_F(TrafficKeyTest, KeyedWithTheUnscrambledText) {
    // The file holds only the scrambled text, so equal ciphertexts show the loader unscrambled it
    // before keying.
    UseParams(("QV3EP_ASTA_CipherKey=" + Scramble(QStringLiteral("Velmora-Key")) + "\n").toUtf8());
    const auto cipher = TrafficCipherFromParams();
    ASSERT_NE(cipher, nullptr);
    const wire::TrafficCipher expected("Velmora-Key");
    const std::string message = "3001|user";
    EXPECT_EQ(cipher->Encrypt(message), expected.Encrypt(message));
    EXPECT_EQ(cipher->Decrypt(cipher->Encrypt(message)), message);
}

// Both a file without the key line and a key line with no text yield no cipher at all.
TEST_F(TrafficKeyTest, NoKeyTextNoCipher) {
    UseParams("MYDEBUG=0\nQV3EP_ASTA_Port=7771\n");
    EXPECT_EQ(TrafficCipherFromParams(), nullptr);
    UseParams("QV3EP_ASTA_CipherKey=\n");
    EXPECT_EQ(TrafficCipherFromParams(), nullptr);
}

// The shipped file is checked only for an encrypt-decrypt round trip, not against a known key.
TEST_F(TrafficKeyTest, ShippedParameterFileHasAWorkingKey) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_SOURCE_DIR "/config/NParams.dat"), NamedParamsFilePath()));
    LoadTheNamedParameters();
    const auto cipher = TrafficCipherFromParams();
    ASSERT_NE(cipher, nullptr);
    const std::string message = "3003|3||G3P2";
    EXPECT_EQ(cipher->Decrypt(cipher->Encrypt(message)), message);
}

}  // namespace
}  // namespace velmora
