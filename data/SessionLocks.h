#pragma once

#include <QString>

class Db;

// A workstation's hold on one open sale (by its TransID): one holder at a time, and a hold that
// goes by itself with the process holding it, so that a till killed, crashed or switched off
// leaves no hold behind. What differs between the databases lives here only:
//
// - PostgreSQL: a session-level advisory lock pg_try_advisory_lock(space, TransID), released by
//   pg_advisory_unlock or when the database session ends. It outlives a rolled-back transaction,
//   and a reconnection loses it (isAlive tells).
// - SQLite (one file on one machine, possibly several processes): an exclusive flock on
//   "<database file>.sales/<TransID>.lock", held through the descriptor the lock owns. The system
//   drops it when the process ends. The file is removed by whoever releases the hold.
//
// A hold is exclusive even within one process: a second tryLock for a sale already held fails,
// whichever connection asks, so a clean-up never takes a sale its own process holds.
//
// The lock keeps no connection: the calls that need one take it, so a hold stays safe when the
// program replaces its connection (the old session, and its advisory locks, then go with it).
class SessionLock {
public:
    SessionLock() = default;
    // Closes the lock file (SQLite). A PostgreSQL hold stays with its session until unlock.
    ~SessionLock();
    SessionLock(SessionLock&& other) noexcept;
    SessionLock& operator=(SessionLock&& other) noexcept;
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;

    // Takes the hold of sale TransID; an empty lock (held() false) when someone holds it. Throws
    // a DbError or a Failure when the database or the lock folder cannot be reached.
    static SessionLock tryLock(Db& db, int TransID);
    // tryLock for a hold this process had and lost with its connection (PostgreSQL): a former
    // session of db that still holds the sale (the server has not yet noticed that the connection
    // was given up) is ended, and waited for within the call bound. A hold of anyone else is
    // left alone: an empty lock. Throws as tryLock.
    static SessionLock takeBack(Db& db, int TransID);
    // Whether a process (this one included) holds the sale now. Throws as tryLock.
    static bool isLocked(Db& db, int TransID);

    bool held() const { return m_transId > 0; }
    int transId() const { return m_transId; }
    // Whether the hold is still there: on PostgreSQL, whether the session of db holds it (a
    // reconnection drops it); on SQLite, held(). Throws a DbError when the database cannot say.
    bool isAlive(Db& db) const;
    // Releases the hold; nothing when none is held. Never throws (a PostgreSQL hold that cannot
    // be released goes with its session).
    void unlock(Db& db) noexcept;

    // The first key of the advisory locks of sales. Constant for a database used as it is
    // configured; a schema of its own (tests) gets a space of its own, as advisory locks are
    // shared by the whole database.
    static int saleLockSpace(const QString& schema);

private:
    void closeFile() noexcept;

    int m_transId = 0; // 0: nothing held
    bool m_postgres = false;
    int m_space = 0; // PostgreSQL: first key
    quint64 m_session = 0; // PostgreSQL: the connection that took it (Db::session)
    int m_fd = -1;   // SQLite: the locked file
    QString m_path;  // SQLite: its path
};
