/*
 * Converts configuration values between plain text and the text of an XML element. Enciphering
 * turns the text into bytes (Windows-1252 when that round-trips, otherwise UTF-8), adds the key
 * bytes with encodeStr, and writes each resulting byte as one character through the Windows-1252
 * table. Deciphering runs the same steps backwards: characters to bytes, key bytes subtracted,
 * bytes read as text. writeElementText makes sure the XML reader gives a text back unchanged.
 * Failures are thrown as Failure; only decodeStr catches its own through guarded, which logs the
 * failure and returns an empty array.
 */
#include "Cipher.h"

#include "AppContext.h"

#include <algorithm>

#include <QDomDocument>
#include <QStringDecoder>

namespace {

// Code points of bytes 0x80-0x9F in Windows-1252 (0 where the byte is unassigned and read as the
// control character of the same number).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Bytes 0x00 to 0x1F are refused except tab, line feed and carriage return; every byte from 0x20
// up passes.
bool xmlAllowed(unsigned char b) {
    return b >= 0x20 || b == 0x09 || b == 0x0A || b == 0x0D;
}

} // namespace

QByteArray Cipher::decodeStr(const QByteArray& Data, const QByteArray& Key) {
    return m_ctx.guarded(QStringLiteral("UUTils.decodeStr"), 0, QByteArray(), [&] {
        // Empty data gives an empty result before the key is checked, so an empty key is accepted
        // for an empty value.
        if (Data.isEmpty())
            return QByteArray();
        if (Key.isEmpty())
            throw Failure(QStringLiteral("Empty cipher key"));
        QByteArray out(Data.size(), '\0');
        for (qsizetype i = 0; i < Data.size(); ++i) {
            const auto in = static_cast<unsigned char>(Data.at(i));
            const auto k = static_cast<unsigned char>(Key.at(i % Key.size()));
            // Adding 256 keeps the difference positive. For example, data byte 0x10 with key byte
            // 0x20 gives (16 - 32 + 256) % 256 = 240.
            out[i] = static_cast<char>((in - k + 256) % 256);
        }
        return out;
    });
}

QByteArray Cipher::encodeStr(const QByteArray& Data, const QByteArray& Key) {
    QByteArray out(Data.size(), '\0');
    for (qsizetype i = 0; i < Data.size() && !Key.isEmpty(); ++i) {
        const auto in = static_cast<unsigned char>(Data.at(i));
        const auto k = static_cast<unsigned char>(Key.at(i % Key.size()));
        // This inverts decodeStr. Continuing the example, (240 + 32) % 256 = 16.
        out[i] = static_cast<char>((in + k) % 256);
    }
    return out;
}

int Cipher::ansiByte(QChar c) {
    const char16_t u = c.unicode();
    // Code points up to 0x7F and from 0xA0 to 0xFF are their own byte, so only the 0x80 to 0x9F
    // block needs the table.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i) {
        // A zero slot in the table maps the control character of the same number to its byte, so
        // U+0081 gives 0x81 and ansiChar(0x81) gives U+0081 back.
        if (kCp1252High[i] == u || (kCp1252High[i] == 0 && u == 0x80 + i))
            return 0x80 + i;
    }
    return -1;
}

QChar Cipher::ansiChar(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F && kCp1252High[b - 0x80] != 0)
        return QChar(kCp1252High[b - 0x80]);
    return QChar(b);
}

QByteArray Cipher::elementBytes(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        const int b = ansiByte(c);
        if (b < 0)
            throw Failure(QStringLiteral("Character U+%1 of an enciphered value has no ANSI byte")
                              .arg(c.unicode(), 4, 16, QLatin1Char('0')));
        bytes += static_cast<char>(b);
    }
    return bytes;
}

QString Cipher::elementText(const QByteArray& enciphered) {
    QString out;
    for (char ch : enciphered) {
        const auto b = static_cast<unsigned char>(ch);
        if (!xmlAllowed(b))
            throw Failure(QStringLiteral("The value cannot be written in the configuration file "
                                         "(its enciphered byte %1 is not allowed in XML)")
                              .arg(b));
        // Every allowed byte has a character through ansiChar, and ansiByte maps that character
        // back to the same byte, so elementBytes recovers exactly what this wrote.
        out += ansiChar(b);
    }
    return out;
}

namespace {

// Deciphered bytes as text: UTF-8 when they are valid UTF-8, otherwise Windows-1252.
QString textOf(const QByteArray& plain) {
    // The stateless decoder reports invalid or truncated UTF-8 through hasError instead of
    // carrying state over, so one call decides the whole value.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(plain);
    if (!utf8.hasError())
        return text;
    QString ansi;
    for (char b : plain)
        ansi += Cipher::ansiChar(static_cast<unsigned char>(b));
    return ansi;
}

} // namespace

QString Cipher::decipherConfigValue(const QString& elementText) {
    // The configuration key is never empty, so decodeStr cannot fail here. An unconvertible
    // character instead throws from elementBytes, out to the caller.
    return textOf(decodeStr(elementBytes(elementText), kConfigKey()));
}

void Cipher::writeElementText(QDomDocument& doc, QDomElement& element, const QString& text) {
    if (text.isEmpty())
        return;
    // XML holds no other control character, even as a reference, and no half surrogate pair:
    // written, they would leave a file that no longer reads.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Only a complete high-then-low pair is skipped. A lone surrogate of either kind reaches
        // the check below and is refused.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i; // a whole character beyond 16 bits
            continue;
        }
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || QChar::isSurrogate(c) ||
            c >= 0xFFFE)
            throw Failure(QStringLiteral("The value cannot be written in the configuration file "
                                         "(it holds a control character or half a character)"));
    }
    // A text that is only blanks, or that contains a no-break space (U+00A0), goes into a CDATA
    // section instead of a text node.
    if (!text.trimmed().isEmpty() &&
        std::none_of(text.begin(), text.end(), [](QChar c) { return c == QChar(0xA0); })) {
        element.appendChild(doc.createTextNode(text));
        return;
    }
    // XML readers turn carriage returns into line feeds even inside CDATA, so such a value would
    // read back changed.
    if (text.contains(QLatin1Char('\r')))
        throw Failure(QStringLiteral("The value cannot be written in the configuration file"));
    element.appendChild(doc.createCDATASection(text));
}

QString Cipher::encipherConfigValue(const QString& plain) {
    // Windows-1252 bytes when every character has one and the reader takes them back as the
    // same text (it tries UTF-8 first, and "Ã©" in Windows-1252 is "é" in UTF-8); else UTF-8.
    QByteArray bytes;
    for (QChar c : plain) {
        const int b = ansiByte(c);
        // The loop stops at the first character without a byte, which leaves bytes shorter than
        // plain and forces UTF-8.
        if (b < 0)
            break;
        bytes += static_cast<char>(b);
    }
    if (bytes.size() != plain.size() || textOf(bytes) != plain)
        bytes = plain.toUtf8();
    // After the UTF-8 conversion, a lone surrogate comes back as a different character, so the
    // round trip fails only for text that is not valid.
    if (textOf(bytes) != plain) // half a surrogate pair
        throw Failure(QStringLiteral("The value cannot be written in the configuration file "
                                     "(it is not valid text)"));
    return elementText(encodeStr(bytes, kConfigKey()));
}
