#pragma once

#include <QByteArray>
#include <QString>

class AppContext;
class QDomDocument;
class QDomElement;

// The cipher of the configuration values: a repeating-key byte subtraction. The system only
// deciphers; encipher() is for the tool that prepares configuration files.
class Cipher {
public:
    static QByteArray kConfigKey() { return QByteArrayLiteral("QZK"); }

    explicit Cipher(AppContext& ctx)
        : m_ctx(ctx) {}

    // Output byte i = (input byte i - key byte k) mod 256, the key repeating. Empty on failure
    // (an empty key), logged.
    QByteArray decodeStr(const QByteArray& Data, const QByteArray& Key);
    static QByteArray encodeStr(const QByteArray& Data, const QByteArray& Key);

    // An element text of the configuration file, one byte per character (the ANSI code page,
    // Windows-1252), deciphered with the configuration key and read back as text (UTF-8 when
    // the bytes are valid UTF-8, otherwise Windows-1252). Throws a Failure for characters that
    // have no ANSI byte.
    QString decipherConfigValue(const QString& elementText);
    // The inverse, for the enciphering tool: plain text (as Windows-1252 bytes when it has no
    // other characters, else as UTF-8) to the element text. Throws a Failure when a byte cannot
    // be written in an XML document.
    static QString encipherConfigValue(const QString& plain);

    // Writes an element text so that the XML reader gives it back unchanged (a text made only of
    // blanks goes into a CDATA section, which the reader keeps). Throws a Failure when it cannot.
    static void writeElementText(QDomDocument& doc, QDomElement& element, const QString& text);

    // Enciphered bytes as the characters of an element text, one per byte; throws a Failure
    // for a byte that XML cannot hold.
    static QString elementText(const QByteArray& enciphered);
    // An element text back to its bytes; throws a Failure for a character without an ANSI byte.
    static QByteArray elementBytes(const QString& text);

    // Windows-1252 conversions of one character / one byte.
    static int ansiByte(QChar c); // -1 when the character has no byte
    static QChar ansiChar(unsigned char b);

private:
    AppContext& m_ctx;
};
