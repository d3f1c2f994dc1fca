// The cipher of the configuration values. Deciphering any text must not crash; enciphering a
// value, writing it in a configuration file and reading it back must give the value back.
//
// Input: the first byte gives the key's length (0 to 4 bytes), the key follows, then the text.

#include "FuzzSupport.h"

#include "core/Cipher.h"

#include <QDomDocument>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::initQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzz;
    if (size == 0 || size > kMaxInput)
        return 0;
    const QByteArray input = bytes(data, size);
    const int keyLength = std::min<int>(data[0] % 5, int(size) - 1);
    const QByteArray key = input.mid(1, keyLength);
    const QByteArray text = input.mid(1 + keyLength);

    RunContext ctx;
    Cipher cipher(*ctx);
    // The byte cipher.
    const QByteArray plain = cipher.decodeStr(text, key);
    if (key.isEmpty()) {
        require(plain.isEmpty(), "no key deciphers nothing");
    } else {
        require(plain.size() == text.size(), "one byte out for one byte in");
        require(Cipher::encodeStr(plain, key) == text, "enciphering undoes deciphering");
        require(cipher.decodeStr(Cipher::encodeStr(text, key), key) == text,
                "deciphering undoes enciphering");
    }

    // An element text of the configuration file, whatever it holds.
    const QString elementText = QString::fromUtf8(text);
    try {
        cipher.decipherConfigValue(elementText);
    } catch (const Failure&) {
        // a character without an ANSI byte: refused
    }

    // A value enciphered for the configuration file, written, read and deciphered.
    const QString value = QString::fromUtf8(text);
    QString enciphered;
    try {
        enciphered = Cipher::encipherConfigValue(value);
    } catch (const Failure&) {
        return 0; // a value the file cannot hold is refused
    }
    require(cipher.decipherConfigValue(enciphered) == value,
            "a value enciphered deciphers to itself");
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("User"));
    doc.appendChild(root);
    try {
        Cipher::writeElementText(doc, root, enciphered);
    } catch (const Failure&) {
        return 0;
    }
    QDomDocument back;
    require(back.setContent(doc.toByteArray(2)), "the file written is XML");
    require(cipher.decipherConfigValue(back.documentElement().text()) == value,
            "a value written to the configuration file reads back");
    return 0;
}
