#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// An error of the ordinary kind: what the business functions catch, log and turn into their
// failure value. Carries the message exactly as it goes into the error log.
class Failure : public std::exception {
public:
    explicit Failure(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The text of any caught error, for the log.
inline QString failureMessage(const std::exception& e) {
    if (auto* f = dynamic_cast<const Failure*>(&e))
        return f->message();
    return QString::fromUtf8(e.what());
}
