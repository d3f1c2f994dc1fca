#include "XmlFiles.h"

#include "Failure.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

Failure tooLarge(const QString& path, qint64 size) {
    return Failure(QStringLiteral("\"%1\" is %2 bytes long; at most %3 are read")
                       .arg(QDir::toNativeSeparators(path))
                       .arg(size)
                       .arg(XmlFiles::kMaxSize));
}

// The deepest nesting of elements in the data, read as a stream (time linear in the size). A
// file that is not well-formed is measured up to where the reader stops.
int elementDepth(const QByteArray& data) {
    QXmlStreamReader xml(data);
    int depth = 0;
    int deepest = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            deepest = std::max(deepest, ++depth);
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return deepest;
}

} // namespace

void XmlFiles::load(const QString& path, QDomDocument& doc) {
    if (path.isEmpty())
        throw Failure(QStringLiteral("Cannot open file \"\". No file name given"));
    const QFileInfo info(path);
    if (info.size() > kMaxSize)
        throw tooLarge(path, info.size());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    // Read no more than the limit allows, whatever size was reported (a file growing meanwhile,
    // a device), in pieces: a buffer of the limit's size for a file of a few hundred bytes
    // would cost more than the reading.
    QByteArray data;
    char piece[16 * 1024];
    while (data.size() <= kMaxSize) {
        const qint64 n = file.read(piece, sizeof piece);
        if (n <= 0)
            break;
        data.append(piece, n);
    }
    file.close();
    if (data.size() > kMaxSize)
        throw tooLarge(path, std::max(info.size(), qint64(data.size())));

    const int depth = elementDepth(data);
    if (depth > kMaxDepth)
        throw Failure(QStringLiteral("\"%1\" is %2 elements deep; at most %3 are read")
                          .arg(QDir::toNativeSeparators(path))
                          .arg(depth)
                          .arg(kMaxDepth));

    QString error;
    int line = 0;
    int column = 0;
    if (!doc.setContent(data, &error, &line, &column))
        throw Failure(QStringLiteral("%1: %2 (line %3, column %4)")
                          .arg(QDir::toNativeSeparators(path), error)
                          .arg(line)
                          .arg(column));
}
