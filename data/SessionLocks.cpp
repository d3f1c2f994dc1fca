#include "SessionLocks.h"

#include "Db.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "SALE" in ASCII: the advisory lock space of open sales.
constexpr int kSaleSpace = 0x53414C45;

// A sale's advisory lock as pg_locks shows a two-key lock held (values: space, TransID).
const QString kSaleLockRow = QStringLiteral(
    "l.locktype = 'advisory' AND l.classid = CAST(? AS OID) AND l.objid = CAST(? AS OID) AND "
    "l.objsubid = 2 AND l.granted");

// The advisory lock of the sale held by this very session.
const QString kOwnLock = QStringLiteral("SELECT 1 FROM pg_locks l WHERE ") + kSaleLockRow +
                         QStringLiteral(" AND l.pid = pg_backend_pid()");

// Ends the session of this login (values: space, TransID, "{pid,...}") that holds the sale among
// the given server processes; a row when there was one.
const QString kEndFormerHolder =
    QStringLiteral("SELECT pg_terminate_backend(l.pid) FROM pg_locks l JOIN pg_stat_activity a "
                   "ON a.pid = l.pid WHERE ") +
    kSaleLockRow +
    QStringLiteral(" AND l.pid = ANY(CAST(? AS INTEGER[])) AND a.usename = current_user");

qint64 holdKey(int space, int TransID) {
    return (qint64(space) << 32) | quint32(TransID);
}

QString lockFolder(const Db& db) {
    const QString database = db.spec().path;
    if (database.isEmpty())
        throw Failure(QStringLiteral("No database file: sales cannot be held"));
    return QFileInfo(database).absoluteFilePath() + QStringLiteral(".sales");
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

int SessionLock::saleLockSpace(const QString& schema) {
    if (schema.isEmpty())
        return kSaleSpace;
    // FNV-1a of the schema name, folded into a positive key other than the default one.
    quint32 hash = 2166136261u;
    for (const char c : schema.toUtf8()) {
        hash ^= quint8(c);
        hash *= 16777619u;
    }
    const int space = int(hash & 0x7FFFFFFF);
    return space == kSaleSpace || space == 0 ? space ^ 1 : space;
}

SessionLock::~SessionLock() {
    closeFile();
}

SessionLock::SessionLock(SessionLock&& other) noexcept
    : m_transId(std::exchange(other.m_transId, 0))
    , m_postgres(other.m_postgres)
    , m_space(other.m_space)
    , m_session(other.m_session)
    , m_fd(std::exchange(other.m_fd, -1))
    , m_path(std::move(other.m_path)) {}

SessionLock& SessionLock::operator=(SessionLock&& other) noexcept {
    if (this != &other) {
        closeFile();
        m_transId = std::exchange(other.m_transId, 0);
        m_postgres = other.m_postgres;
        m_space = other.m_space;
        m_session = other.m_session;
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

SessionLock SessionLock::tryLock(Db& db, int TransID) {
    if (TransID <= 0)
        throw Failure(QStringLiteral("Sale %1 cannot be held").arg(TransID));
    SessionLock lock;
    if (db.kind() == DbKind::Postgres) {
        const int space = saleLockSpace(db.spec().schema);
        // A hold of this session counts as taken: advisory locks would otherwise nest. The
        // session knows its own holds; pg_locks would be read by the server for each sale.
        db.open();
        const qint64 key = holdKey(space, TransID);
        const bool taken =
            !db.sessionHolds(key) &&
            db.scalar(QStringLiteral("SELECT pg_try_advisory_lock(CAST(? AS INTEGER), "
                                     "CAST(? AS INTEGER))"),
                      {space, TransID})
                .toBool();
        if (taken) {
            db.noteSessionHold(key, true);
            lock.m_transId = TransID;
            lock.m_postgres = true;
            lock.m_space = space;
            lock.m_session = db.session();
        }
        return lock;
    }
    const QString folder = lockFolder(db);
    if (!QDir().mkpath(folder))
        throw Failure(
            QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
    const QString path = QDir(folder).filePath(QStringLiteral("%1.lock").arg(TransID));
    const QByteArray name = QFile::encodeName(path);
    // The file is removed by whoever releases the hold: a hold taken on a file that has just been
    // removed would hold nothing, so the file locked must still be the one of that name.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            throw Failure(QStringLiteral("Cannot open the lock file %1: %2")
                              .arg(QDir::toNativeSeparators(path), systemError(errno)));
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return lock; // held by a running process
            if (error == EINTR)
                continue;
            throw Failure(QStringLiteral("Cannot lock the file %1: %2")
                              .arg(QDir::toNativeSeparators(path), systemError(error)));
        }
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && ::stat(name.constData(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            lock.m_transId = TransID;
            lock.m_fd = fd;
            lock.m_path = path;
            return lock;
        }
        ::close(fd); // removed meanwhile: take the new file
    }
    throw Failure(
        QStringLiteral("The lock file %1 keeps changing").arg(QDir::toNativeSeparators(path)));
}

SessionLock SessionLock::takeBack(Db& db, int TransID) {
    SessionLock lock = tryLock(db, TransID);
    if (lock.held() || db.kind() != DbKind::Postgres || db.formerServerProcesses().isEmpty())
        return lock;
    QStringList former;
    for (const int pid : db.formerServerProcesses())
        former << QString::number(pid);
    // Only a session of the same login is ended, which the server always allows: the statement
    // cannot fail, and may run within a transaction.
    const bool ended = db.exists(kEndFormerHolder,
                                 {saleLockSpace(db.spec().schema), TransID,
                                  QStringLiteral("{%1}").arg(former.join(QLatin1Char(',')))});
    if (!ended)
        return lock;
    // The session's locks go once its process has ended, a moment later.
    const QDeadlineTimer deadline(db.spec().callTimeoutMs);
    while (!lock.held() && !deadline.hasExpired()) {
        QThread::msleep(10);
        lock = tryLock(db, TransID);
    }
    return lock;
}

bool SessionLock::isLocked(Db& db, int TransID) {
    SessionLock probe = tryLock(db, TransID);
    if (!probe.held())
        return true;
    probe.unlock(db);
    return false;
}

bool SessionLock::isAlive(Db& db) const {
    if (!held())
        return false;
    if (!m_postgres)
        return m_fd >= 0;
    // A session's advisory lock lasts until it is released or the session ends: on the session
    // that took it, within a transaction whose first statement has just run, it is held.
    if (db.transactionDepth() > 0 && db.isOpen() && db.session() == m_session)
        return true;
    return db.exists(kOwnLock, {m_space, m_transId});
}

void SessionLock::unlock(Db& db) noexcept {
    if (!held())
        return;
    if (m_postgres) {
        try {
            // Only a lock of this session is released: one lost with a reconnection is gone.
            const qint64 key = holdKey(m_space, m_transId);
            if (db.isOpen() && db.session() == m_session && db.sessionHolds(key)) {
                db.scalar(QStringLiteral("SELECT pg_advisory_unlock(CAST(? AS INTEGER), CAST(? "
                                         "AS INTEGER))"),
                          {m_space, m_transId});
                // Only once released: a hold still there is not taken a second time.
                db.noteSessionHold(key, false);
            }
        } catch (const std::exception&) {
            // A hold that cannot be released now goes with its session.
        }
        m_transId = 0;
        return;
    }
    // Removed while still held: see tryLock.
    ::unlink(QFile::encodeName(m_path).constData());
    closeFile();
}

void SessionLock::closeFile() noexcept {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_postgres)
        m_transId = 0;
}
