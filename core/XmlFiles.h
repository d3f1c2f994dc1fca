#pragma once

#include <QString>

class QDomDocument;

// Reads the program's XML files (the path file, the database configuration file, the parameters
// file). They hold a few hundred bytes and nest a few levels, so a file far beyond that is
// refused before a document is built from it: building a document of a deeply nested file takes
// time that grows faster than its depth.
class XmlFiles {
public:
    static constexpr qint64 kMaxSize = 1024 * 1024;
    static constexpr int kMaxDepth = 32;

    // Loads the file into doc. Throws a Failure naming the file and what is wrong with it: it
    // cannot be opened, it is larger than kMaxSize bytes, it nests elements more than kMaxDepth
    // deep, or it is not well-formed (with the parser's position).
    static void load(const QString& path, QDomDocument& doc);
};
