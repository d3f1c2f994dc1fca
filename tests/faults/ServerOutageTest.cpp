// The PostgreSQL server going away while the cashier works: stopped as a power cut stops it
// ("pg_ctl stop -m immediate") and started again, or frozen so that it still accepts connections
// and never answers. The cashier is told once, within seconds, that the database is not
// available; nothing of the sale is recorded and the sale stays on the screen; once the server is
// back the same Save records it exactly once, and the next sales go through without restarting
// the program. Runs on a cluster of its own, never on the shared one.
#include "app/MainForm.h"
#include "core/Messages.h"
#include "data/Schema.h"
#include "sale/SaleScreen.h"
#include "support/ShopFixture.h"
#include "support/TestContext.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <csignal>
#include <cstdlib>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Only to catch a hang: every wait is bounded by a few seconds, a hang is minutes.
constexpr qint64 kHangMs = 15000;

QString unavailable() {
    return Msg::text(Msg::DatabaseUnavailable);
}

// A throwaway cluster (scripts/pg-cluster.sh) that the test stops, starts and freezes.
class Cluster {
public:
    // Null, with the reason, when it cannot be started.
    static std::unique_ptr<Cluster> start(QString& error) {
        auto c = std::unique_ptr<Cluster>(new Cluster);
        if (!c->m_dir.isValid()) {
            error = QStringLiteral("no temporary folder");
            return nullptr;
        }
        // The server runs as its own user, which must reach the cluster's folder.
        QFile::setPermissions(c->folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::ExeOther);
        // A port the system calls free: several test processes may start a cluster at once.
        QString keywords;
        for (int attempt = 0; attempt < 3 && keywords.isEmpty(); ++attempt) {
            QProcess p;
            p.start(QStringLiteral(MERCANTO_PG_CLUSTER_SCRIPT),
                    {QStringLiteral("start"), c->folder() + QStringLiteral("/%1").arg(attempt),
                     QString::number(freePort())});
            p.waitForFinished(60000);
            if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
                keywords = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
            else
                error = QString::fromUtf8(p.readAllStandardError());
            c->m_cluster = c->folder() + QStringLiteral("/%1").arg(attempt);
        }
        if (keywords.isEmpty())
            return nullptr;
        c->m_spec = ConnectionSpec::fromKeywords(keywords);
        // Commits reach the disk before they are confirmed, as on a shop's server: the throwaway
        // cluster confirms them earlier, and a crash would then lose the last ones.
        try {
            Db admin(c->m_spec);
            admin.exec(QStringLiteral("ALTER SYSTEM SET synchronous_commit = on"));
            admin.scalar(QStringLiteral("SELECT pg_reload_conf()"));
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
            return nullptr;
        }
        return c;
    }
    ~Cluster() {
        thaw();
        if (!m_cluster.isEmpty())
            QProcess::execute(QStringLiteral(MERCANTO_PG_CLUSTER_SCRIPT),
                              {QStringLiteral("stop"), m_cluster});
    }
    const ConnectionSpec& spec() const { return m_spec; }

    // Stopped at once, as by a power cut: no checkpoint, every session gone.
    void crash() { ASSERT_EQ(pgCtl({"stop", "-m", "immediate"}), 0); }
    void restart() { ASSERT_EQ(pgCtl({"start", "-l", m_cluster + "/server.log"}), 0); }
    // Every process of the server stopped where it stands: connections are still accepted by the
    // system and nothing answers, as a server whose machine hangs.
    void freeze() { signalAll(SIGSTOP); }
    void thaw() {
        if (!m_frozen.isEmpty())
            signalAll(SIGCONT);
    }

private:
    Cluster() = default;
    QString folder() const { return m_dir.path(); }

    static quint16 freePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        quint16 port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
            port = ntohs(a.sin_port);
        ::close(fd);
        return port;
    }

    // pg_ctl of the newest PostgreSQL installed, as the user that owns the cluster.
    int pgCtl(const QStringList& args) {
        QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql"))
                                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(versions.begin(), versions.end(),
                  [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        if (versions.isEmpty())
            return -1;
        QStringList command{
            QStringLiteral("/usr/lib/postgresql/%1/bin/pg_ctl").arg(versions.last()),
            QStringLiteral("-D"), m_cluster + QStringLiteral("/data"), QStringLiteral("-w")};
        command << args;
        if (::geteuid() == 0)
            command = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                  QStringLiteral("--")} +
                      command;
        const QString program = ::geteuid() == 0 ? QStringLiteral("runuser") : command.takeFirst();
        QProcess p;
        p.start(program, command);
        p.waitForFinished(30000);
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // The server's processes: the postmaster of postmaster.pid and its children.
    QList<pid_t> processes() const {
        QFile pidFile(m_cluster + QStringLiteral("/data/postmaster.pid"));
        if (!pidFile.open(QIODevice::ReadOnly))
            return {};
        const pid_t postmaster = QString::fromLatin1(pidFile.readLine()).trimmed().toInt();
        QList<pid_t> pids{postmaster};
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
            if (!entry.toInt() || !stat.open(QIODevice::ReadOnly))
                continue;
            // pid (name) state ppid ...: the name may hold spaces, so read after its ")".
            const QString line = QString::fromLatin1(stat.readAll());
            const QStringList after = line.mid(line.lastIndexOf(u')') + 2).split(u' ');
            if (after.size() > 1 && after.at(1).toInt() == postmaster)
                pids << entry.toInt();
        }
        return pids;
    }
    void signalAll(int signal) {
        if (signal == SIGSTOP)
            m_frozen = processes();
        for (const pid_t pid : m_frozen)
            ::kill(pid, signal);
        if (signal == SIGCONT)
            m_frozen.clear();
    }

    QTemporaryDir m_dir;
    QString m_cluster; // the cluster's folder in it
    ConnectionSpec m_spec;
    QList<pid_t> m_frozen;
};

// The sale shop on the test's own cluster, a schema for each case, the sale tab over it. The
// bounds of every wait are lowered so that each case takes seconds.
class ServerOutageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A PostgreSQL run (or one that requires it) starts the cluster; SQLite-only runs skip.
        if (!std::getenv("MERCANTO_TEST_PG") && !std::getenv("MERCANTO_REQUIRE_PG"))
            return;
        QString error;
        s_cluster = Cluster::start(error).release();
        if (!s_cluster)
            s_error = error;
    }
    static void TearDownTestSuite() {
        delete s_cluster;
        s_cluster = nullptr;
    }

    void SetUp() override {
        if (!std::getenv("MERCANTO_TEST_PG") && !std::getenv("MERCANTO_REQUIRE_PG"))
            GTEST_SKIP() << "MERCANTO_TEST_PG not set: PostgreSQL outage cases skipped";
        ASSERT_NE(s_cluster, nullptr)
            << "the test cluster did not start: " << s_error.toStdString();
        m_previous = QDir::currentPath();
        m_tc = std::make_unique<TestContext>(Edition::Mercanto);
        QDir::setCurrent(m_tc->folder());
        ConnectionSpec spec = s_cluster->spec();
        spec.schema = QStringLiteral("t_%1").arg(QRandomGenerator::global()->generate64(), 0, 36);
        Db(s_cluster->spec()).exec(QStringLiteral("CREATE SCHEMA %1").arg(spec.schema));
        spec.connectTimeoutS = 2;
        spec.statementTimeoutMs = 1500;
        spec.callTimeoutMs = 2000;
        ctx().setDb(std::make_shared<Db>(spec));
        Schema::create(db(), Schema::mainStatements(DbKind::Postgres));
        addShop(*m_tc);
        rememberCounterAndWalkIn(*m_tc);
        db().exec("INSERT INTO Paydesk (PaydeskCode, BranchCode) VALUES ('PDK01', 'DLA')");
        db().exec("INSERT INTO PaydeskUser (PaydeskCode, UserLogin) VALUES ('PDK01', 'QZK')");
        ctx().reportOutput().mode = ReportOutput::Mode::Off;
        m_form = std::make_unique<TMainForm>(ctx());
        m_screen = m_form->saleScreen();
        m_screen->showModal = [](QDialog&) {};
    }
    void TearDown() override {
        if (s_cluster)
            s_cluster->thaw();
        m_form.reset();
        m_tc.reset();
        if (!m_previous.isEmpty())
            QDir::setCurrent(m_previous);
    }

    AppContext& ctx() { return m_tc->ctx(); }
    Db& db() { return m_tc->db(); }
    Cluster& cluster() { return *s_cluster; }
    SaleScreen& screen() { return *m_screen; }
    QStringList messages() { return m_tc->prompt().shown(); }
    std::string said() { return messages().join(QStringLiteral(" | ")).toStdString(); }
    std::string log() { return m_tc->logLines().join(QStringLiteral("\n")).toStdString(); }
    int count(const char* sql) { return db().scalar(QLatin1String(sql)).toInt(); }
    template <class T = QLineEdit> T* w(const char* name) {
        T* widget = m_form->saleTab()->findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // A line as the cashier enters it.
    void sell(const char* product, const char* quantity) {
        w<QComboBox>("CbProduct")->setEditText(QLatin1String(product));
        screen().CbProductExit();
        w("EdSaleQty")->setText(QLatin1String(quantity));
        screen().EdSaleQtyExit();
    }
    // A new sale of two SIM cards and a headset, paid: 330.
    void enterSale() {
        m_form->DoToolButtonClick(0);
        ASSERT_TRUE(screen().sale().isOpen()) << said();
        sell("SIM", "2");
        sell("HEADSET", "1");
        ASSERT_EQ(screen().lines()->rowCount(), 2) << said();
        w("EdPaidAmount")->setText("330");
        screen().EdPaidAmountExit();
    }
    // Save, as the cashier presses it; how long it took.
    qint64 save() {
        m_tc->prompt().clear();
        QElapsedTimer timer;
        timer.start();
        w<QPushButton>("BtnSaleValid")->click();
        return timer.elapsed();
    }
    // The sale of that reference recorded once, whole: its head, its two lines, its items sold,
    // its payment, and nothing of it left open.
    void expectRecordedOnce(int ref) {
        EXPECT_EQ(
            db().scalar("SELECT COUNT(*) FROM DayCshSale_Head WHERE SaleRef = ?", {ref}).toInt(),
            1);
        EXPECT_EQ(
            db().scalar("SELECT COUNT(*) FROM DayCshSale_Det WHERE SaleRef = ?", {ref}).toInt(), 2);
        EXPECT_EQ(
            db().scalar("SELECT COUNT(*) FROM InvoicePayment WHERE SaleRef = ?", {ref}).toInt(), 1);
        EXPECT_EQ(
            db().scalar("SELECT COUNT(*) FROM Tmp_Invoice_Det WHERE TransID = ?", {ref}).toInt(),
            0);
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Open_Sales WHERE TransID = ?", {ref}).toInt(),
                  0);
    }
    // While the server is away: told once, nothing recorded, the sale and its lines still there.
    void expectToldAndKept(qint64 took, int ref) {
        EXPECT_LT(took, kHangMs);
        EXPECT_EQ(messages(), QStringList{unavailable()});
        EXPECT_TRUE(screen().sale().isOpen());
        EXPECT_EQ(screen().sale().TransID(), ref);
        EXPECT_EQ(screen().lines()->rowCount(), 2);
        EXPECT_EQ(w("EdSaleRef")->text(), QString::number(ref));
    }

    static Cluster* s_cluster;
    static QString s_error;
    QString m_previous;
    std::unique_ptr<TestContext> m_tc;
    std::unique_ptr<TMainForm> m_form;
    SaleScreen* m_screen = nullptr;
};

Cluster* ServerOutageTest::s_cluster = nullptr;
QString ServerOutageTest::s_error;

TEST_F(ServerOutageTest, ASaleSavedWhileTheServerIsDownIsRecordedOnceWhenItIsBack) {
    ASSERT_NO_FATAL_FAILURE(enterSale());
    const int ref = screen().sale().TransID();

    cluster().crash();
    expectToldAndKept(save(), ref);
    // Saved again while still down: nothing more to tell, nothing recorded.
    EXPECT_LT(save(), kHangMs);
    EXPECT_TRUE(screen().sale().isOpen());

    cluster().restart();
    EXPECT_EQ(count("SELECT COUNT(*) FROM DayCshSale_Head"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Payments"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Stock_SN WHERE Status = 'SOLD'"), 0);
    save();
    EXPECT_TRUE(messages().isEmpty()) << said() << "\n" << log();
    EXPECT_EQ(screen().sale().recordedSaleRef(), ref);
    expectRecordedOnce(ref);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DayCshSale_Head"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Payments"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Stock_SN WHERE Status = 'SOLD'"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Stock_SN WHERE Status = 'SELECTED'"), 0);
    EXPECT_EQ(count("SELECT Quantity FROM Stock WHERE ProdCode = 'HEADSET' AND Status = "
                    "'AVAILABLE'"),
              4);
    // The next sale is open.
    EXPECT_TRUE(screen().sale().isOpen());
    EXPECT_NE(screen().sale().TransID(), ref);
}

TEST_F(ServerOutageTest, TheServerGoneBetweenTwoSalesDoesNotStopTheNextOnes) {
    QList<int> recorded;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        if (i == 1) {
            // Down and back between two sales: the sale opened meanwhile goes on.
            cluster().crash();
            cluster().restart();
        }
        if (i == 2) {
            // Down when the cashier asks for a new sale: told once, the open sale stays; back:
            // the new sale starts.
            const int open = screen().sale().TransID();
            cluster().crash();
            m_tc->prompt().clear();
            QElapsedTimer timer;
            timer.start();
            m_form->DoToolButtonClick(0);
            EXPECT_LT(timer.elapsed(), kHangMs);
            EXPECT_EQ(messages(), QStringList{unavailable()});
            EXPECT_EQ(screen().sale().TransID(), open);
            cluster().restart();
        }
        ASSERT_NO_FATAL_FAILURE(enterSale());
        const int ref = screen().sale().TransID();
        save();
        EXPECT_TRUE(messages().isEmpty()) << said();
        EXPECT_EQ(screen().sale().recordedSaleRef(), ref);
        recorded << ref;
    }
    for (const int ref : recorded)
        expectRecordedOnce(ref);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DayCshSale_Head"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Stock_SN WHERE Status = 'SOLD'"), 6);
}

TEST_F(ServerOutageTest, AServerThatNeverAnswersWhileSavingIsToldWithinSeconds) {
    ASSERT_NO_FATAL_FAILURE(enterSale());
    const int ref = screen().sale().TransID();

    cluster().freeze();
    expectToldAndKept(save(), ref);
    cluster().thaw();

    save();
    EXPECT_TRUE(messages().isEmpty()) << said() << "\n" << log();
    EXPECT_EQ(screen().sale().recordedSaleRef(), ref);
    expectRecordedOnce(ref);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Payments"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Stock_SN WHERE Status = 'SOLD'"), 2);
}

} // namespace
