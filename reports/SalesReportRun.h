#pragma once

#include "SalesReportQueries.h"
#include "data/Db.h"

#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

// A list of the sales reports and its totals, read on a connection of their own in a thread of
// their own, so that the window stays responsive however long the list is and can stop it.
// Starts at once; the owner watches finished() and takes the result.
//
// A list may take longer than the bound of an ordinary statement: the window waits without
// freezing and offers to cancel, so the run's connection allows kStatementTimeoutMs.
class SalesReportRun {
public:
    using Statement = SalesReportQueries::Statement;
    using Totals = SalesReportQueries::Totals;

    static constexpr int kStatementTimeoutMs = 5 * 60 * 1000;

    struct Result {
        QStringList fields; // the list's column names, as the database gives them
        QVector<QVariantList> rows;
        std::optional<Totals> totals; // none when the totals failed
        std::exception_ptr totalsFailure;
        // Cancelled before the list was read whole: rows and totals are to be set aside.
        bool cancelled = false;
    };

    // Runs list, then totals, on a new connection to the database of spec.
    SalesReportRun(const ConnectionSpec& spec, Statement list, Statement totals);
    // Asks the run to stop, and waits for its thread.
    ~SalesReportRun();
    SalesReportRun(const SalesReportRun&) = delete;
    SalesReportRun& operator=(const SalesReportRun&) = delete;

    bool finished() const { return m_finished.load(); }
    // Rows read so far.
    int rowsRead() const { return m_rowsRead.load(); }

    // Asks the run to stop: no further row is read, and a statement running on a server is
    // cancelled there, through the connection other (any other connection to the same
    // database). May be called again: a statement that had not started yet is cancelled then.
    // Throws a DbError when other fails.
    void cancel(Db& other);

    // Waits for the end. The result; rethrows the failure of the list.
    Result take();

private:
    void run();
    void readList(Db& db);
    void readTotals(Db& db);

    ConnectionSpec m_spec;
    Statement m_list;
    Statement m_totals;
    Result m_result;
    std::exception_ptr m_failure;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::atomic<int> m_rowsRead{0};
    // The server process of the run's connection while it is open (PostgreSQL); 0 otherwise.
    // Held under m_mutex, so that a cancel never reaches a process the connection has left.
    std::mutex m_mutex;
    qint64 m_backend = 0;
    std::thread m_thread; // last: it starts once the members above exist
};
