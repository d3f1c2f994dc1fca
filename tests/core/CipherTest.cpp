#include "core/Cipher.h"
#include "support/TestContext.h"

#include <QDomDocument>

namespace {

TEST(CipherTest, SubtractsTheRepeatingKeyModulo256) {
    TestContext tc;
    Cipher cipher(tc.ctx());
    const QByteArray key = "QZK";
    // 'Q'+1 deciphers to 1; a byte below the key byte wraps (0x10 - 'Q' + 256); the fourth byte
    // uses the first key byte again.
    const QByteArray in("\x52\x10\x4B\x52", 4);
    const QByteArray out = cipher.decodeStr(in, key);
    ASSERT_EQ(out.size(), 4);
    EXPECT_EQ(static_cast<unsigned char>(out[0]), 1);
    EXPECT_EQ(static_cast<unsigned char>(out[1]), (0x10 - 'Z' + 256) % 256);
    EXPECT_EQ(static_cast<unsigned char>(out[2]), 0);
    EXPECT_EQ(static_cast<unsigned char>(out[3]), 1);
    EXPECT_EQ(cipher.decodeStr(QByteArray(), key), QByteArray());
    EXPECT_EQ(Cipher::encodeStr(out, key), in);
}

TEST(CipherTest, EmptyKeyFailsWithALogLine) {
    TestContext tc;
    EXPECT_EQ(Cipher(tc.ctx()).decodeStr("abc", QByteArray()), QByteArray());
    ASSERT_EQ(tc.logLines().size(), 1);
    EXPECT_TRUE(tc.logLines()[0].contains("UUTils.decodeStr 0 1.0 Standard"));
}

// Every byte the enciphering tool can write survives the XML file and comes back.
TEST(CipherTest, EveryStorableByteRoundTripsThroughAnXmlElement) {
    TestContext tc;
    Cipher cipher(tc.ctx());
    int stored = 0;
    for (int b = 0; b < 256; ++b) {
        const QByteArray enciphered(1, static_cast<char>(b));
        QDomDocument doc;
        QDomElement root = doc.createElement("Config");
        doc.appendChild(root);
        QDomElement v = doc.createElement("User");
        try {
            Cipher::writeElementText(doc, v, Cipher::elementText(enciphered));
        } catch (const Failure&) {
            continue; // control bytes cannot be written in XML; the tool says so
        }
        root.appendChild(v);
        QDomDocument back;
        ASSERT_TRUE(back.setContent(doc.toString()));
        const QString text = back.documentElement().firstChildElement("User").text();
        EXPECT_EQ(Cipher::elementBytes(text), enciphered) << "byte " << b;
        EXPECT_EQ(cipher.decodeStr(Cipher::elementBytes(text), "QZK"),
                  QByteArray(1, static_cast<char>((b - 'Q' + 256) % 256)));
        ++stored;
    }
    EXPECT_GE(stored, 220);
}

TEST(CipherTest, TextValuesRoundTrip) {
    TestContext tc;
    Cipher cipher(tc.ctx());
    for (const QString& plain : {QStringLiteral("mercanto"), QStringLiteral("p@ss'w;rd\\"),
                                 QString::fromUtf8("Zoë Dürr €"), QString()}) {
        EXPECT_EQ(cipher.decipherConfigValue(Cipher::encipherConfigValue(plain)), plain);
    }
    // Some values cannot be held by the file; the tool says so instead of writing garbage.
    EXPECT_THROW(Cipher::encipherConfigValue(QString::fromUtf8("中")), Failure);
    // In Windows-1252 "xÆ©" is "x" and the UTF-8 bytes of "Ʃ", which the reader would take.
    EXPECT_THROW(Cipher::encipherConfigValue(QString::fromUtf8("xÆ©")), Failure);
    EXPECT_THROW(cipher.decipherConfigValue(QString::fromUtf8("中")), Failure);
}

} // namespace
