#pragma once

#include <QString>

class AppContext;

// The error log MsgLog.txt in the working folder: one line per reported error, seven fields
// joined by spaces, CRLF line ends, emptied when it reaches 20 KB. Line breaks and tabs inside
// the fields are written as spaces.
class ErrorLog {
public:
    static constexpr qint64 kMaxSize = 20 * 1024;
    static QString fileName() { return QStringLiteral("MsgLog.txt"); }

    explicit ErrorLog(AppContext& ctx)
        : m_ctx(ctx) {}

    // Appends one line, dated with the session date (today's date before start-up has set it).
    // Never fails: a line that cannot be written is lost silently.
    void WriteErrorLog(const QString& Location, const QString& Message, const QString& Version,
                       int Number, const QString& Edition);
    // True when the message points to a damaged table or index.
    bool IsDatabaseError(const QString& Message);
    // Tells the user that a document was taken twice into one payment.
    void CheckIndexDestruction(const QString& Message);

    QString path() const;

private:
    AppContext& m_ctx;
};
