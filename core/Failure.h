#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <exception>
#include <memory>

// What a database connection records of its own health: how many of its calls succeeded. The
// failures that mean "the database cannot be reached" carry it, so that whoever reports them can
// tell an outage already told to the user (nothing succeeded since) from a new one.
class ConnectionHealth {
public:
    void noteSuccess() { m_successes.fetch_add(1, std::memory_order_relaxed); }
    quint64 successes() const { return m_successes.load(std::memory_order_relaxed); }

private:
    std::atomic<quint64> m_successes{0};
};

// An error of the ordinary kind: what the business functions catch, log and turn into their
// failure value. Carries the message exactly as it goes into the error log.
class Failure : public std::exception {
public:
    explicit Failure(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

    // An outage: the database could not be reached or did not answer in time, as opposed to a
    // statement it refused. The context tells the user once per outage (see
    // AppContext::reportFailure); the source is the health record of the connection that failed.
    bool isOutage() const { return m_outage != nullptr; }
    const std::shared_ptr<const ConnectionHealth>& outageSource() const { return m_outage; }

    // Not an error: the unit of work it ends is run again at once (see Db::wholeTransaction).
    // Nothing is logged or told for it.
    bool isRerun() const { return m_rerun; }

protected:
    void setRerun() { m_rerun = true; }
    void setOutage(std::shared_ptr<const ConnectionHealth> source) {
        m_outage = source ? std::move(source) : std::make_shared<const ConnectionHealth>();
    }

private:
    QString m_message;
    QByteArray m_utf8;
    std::shared_ptr<const ConnectionHealth> m_outage;
    bool m_rerun = false;
};

// The text of any caught error, for the log.
inline QString failureMessage(const std::exception& e) {
    if (auto* f = dynamic_cast<const Failure*>(&e))
        return f->message();
    return QString::fromUtf8(e.what());
}
