/*
 * Runs a list statement and then a totals statement on a connection opened in a thread of its own,
 * which the constructor starts, and hands the gathered Result to take(). The worker and the window
 * share m_stop, m_finished and m_rowsRead as atomics, and the server process id under m_mutex,
 * which cancel() reads to stop a running statement from another connection. A failure of the list
 * goes to m_failure and is rethrown by take(); a failure of the totals stays in the result, so the
 * list can still be shown.
 */
#include "SalesReportRun.h"

#include <QSqlError>
#include <QSqlRecord>

SalesReportRun::SalesReportRun(const ConnectionSpec& spec, Statement list, Statement totals)
    : m_spec(spec)
    , m_list(std::move(list))
    , m_totals(std::move(totals))
    , m_thread([this] { run(); }) {}

// m_stop ends the row loop at its next row, but a statement still executing on the server is not
// cancelled here, so the join waits for it unless cancel() was called.
SalesReportRun::~SalesReportRun() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void SalesReportRun::run() {
    try {
        ConnectionSpec spec = m_spec;
        // The call bound is 5000 ms above the statement bound: 300000 ms for the statement, 305000
        // ms for the call.
        spec.statementTimeoutMs = kStatementTimeoutMs;
        spec.callTimeoutMs = kStatementTimeoutMs + 5000;
        Db db(spec);
        // Forgets the server process before the connection closes (declared after db, so
        // destroyed first, on every path).
        struct Forget {
            SalesReportRun& run;
            ~Forget() {
                std::lock_guard lock(run.m_mutex);
                run.m_backend = 0;
            }
        } forget{*this};
        // Only a PostgreSQL connection records its process; on other kinds m_backend stays 0 and
        // cancel() only sets m_stop.
        if (db.kind() == DbKind::Postgres) {
            const qint64 backend =
                db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
            std::lock_guard lock(m_mutex);
            m_backend = backend;
        }
        readList(db);
        if (!m_result.cancelled)
            readTotals(db);
    } catch (...) {
        // A statement cancelled on request ends with an error of its own: that is the cancel.
        if (m_stop)
            m_result.cancelled = true;
        else
            m_failure = std::current_exception();
    }
    // Set after m_result and m_failure are written; once it is true, cancel() sends nothing more.
    m_finished = true;
}

void SalesReportRun::readList(Db& db) {
    if (m_list.isEmpty())
        throw Failure(QStringLiteral("No statement to run"));
    if (m_stop) {
        m_result.cancelled = true;
        return;
    }
    QSqlQuery q = db.query(m_list.sql, m_list.binds);
    const QSqlRecord record = q.record();
    const int columns = record.count();
    for (int i = 0; i < columns; ++i)
        m_result.fields << record.fieldName(i);
    while (!m_stop && q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << q.value(i);
        m_result.rows << row;
        ++m_rowsRead;
    }
    // A cancel during reading drops the rows already read, so no half list is shown.
    if (m_stop) {
        q.finish();
        m_result.cancelled = true;
        m_result.rows.clear();
        return;
    }
    const QSqlError error = q.lastError();
    q.finish();
    if (error.isValid())
        throw Failure(error.text().trimmed());
}

void SalesReportRun::readTotals(Db& db) {
    try {
        if (m_totals.isEmpty())
            throw Failure(QStringLiteral("No statement to run"));
        const QVariantList row = db.row(m_totals.sql, m_totals.binds);
        Totals sums{0, 0, 0};
        for (int i = 0; i < 3 && i < row.size(); ++i)
            sums[i] = row.at(i).isNull() ? 0.0 : row.at(i).toDouble();
        m_result.totals = sums;
    } catch (...) {
        // Under a cancel the error of the totals is the cancel itself, so it goes on to run(),
        // which marks the result cancelled.
        if (m_stop)
            throw;
        m_result.totalsFailure = std::current_exception();
    }
}

void SalesReportRun::cancel(Db& other) {
    m_stop = true;
    std::lock_guard lock(m_mutex);
    // The check and the cancel happen under the lock that Forget takes to clear m_backend. Before
    // the process is known nothing is sent; a later call sends it.
    if (m_backend > 0 && !m_finished)
        other.scalar(QStringLiteral("SELECT pg_cancel_backend(?)"), {m_backend});
}

SalesReportRun::Result SalesReportRun::take() {
    if (m_thread.joinable())
        m_thread.join();
    if (m_failure)
        std::rethrow_exception(m_failure);
    return std::move(m_result);
}
