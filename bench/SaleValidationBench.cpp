// Recording a sale: SaleCore::validate() on a cash sale of 10 lines holding 30 serial-numbered
// items (3 consecutive items of each of 10 products), paid in full at the paydesk, on SQLite and
// PostgreSQL. Against it, the floor of the same work: the rows that sale leaves written by hand
// in one transaction (the head row, its 10 detail rows, its 10 range rows and 20 tax rows in one
// statement per table, the payment and what it pays, the 10 ranges of items set to SOLD, the
// 20 stock quantities moved, the 10 sold ranges queued), nothing read, nothing checked.
//
// Every sale is opened and its lines entered untimed; only validate() is timed. validate()
// prints the receipt after its commit: the first recording writes it to a PDF file (checked),
// the timed ones print nothing (report output off, as a till without a printer), so that the
// figure is the recording's.
//
// Each recording is one repetition of one iteration, so Google Benchmark's median is the p50 of
// the recordings; the p99 is taken from the same samples, kept as they are measured.
#include "core/AppContext.h"
#include "core/ParamsFile.h"
#include "data/Db.h"
#include "printing/ReportTemplates.h"
#include "sale/SaleCore.h"
#include "support/BenchDatabase.h"
#include "support/BenchShop.h"
#include "support/RatioReporter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Recordings of each benchmark (each a repetition of one iteration, in random interleaved order
// with the others).
constexpr int kSamples = 200;
constexpr int kProducts = 10;
// Each recording and each hand-written sale takes this many items of every product. The 200
// repetitions of each benchmark plus the one sale each check writes use 3 × 402 = 1,206 of a
// product's 3 × 440 = 1,320 items.
constexpr int kPerLine = 3;
// Each product's run of items: enough for every recording and every hand-written sale, the
// checks and a margin.
constexpr qint64 kItemsPerProduct = kPerLine * (2 * kSamples + 40);
// These items go to three other products in W9/B9, so item numbers 1 to 30,000 belong to them and
// the counter's items start at 30,001. Every query on the counter filters by product, warehouse
// and bin, so it never sees them.
constexpr qint64 kOtherItems = 30'000; // other products' items elsewhere
// The hand-written sales' references, far above the identifiers the tills draw.
constexpr int kFirstHandRef = 1'500'000'000;
// The fixed clock's day, used at 10:30. It is also the SaleDate of every hand-written row, and the
// SubmitDateTime text written to TMP_MOVEDSN repeats the same day and time.
const QDate kDay(2025, 6, 11);

// Item n gets the base plus n, so a run of consecutive item numbers is also a run of consecutive
// serials. With at most 43,200 items, the sum stays well inside a 64-bit integer.
QString serialOf(qint64 itemNo) {
    return QString::number(8923701000000000000LL + itemNo);
}

// Zero-padded to two digits: p = 0 gives SIM01 and p = 9 gives SIM10.
QString productOf(int p) {
    return QStringLiteral("SIM%1").arg(p + 1, 2, 10, QLatin1Char('0'));
}

void fillShop(Db& db) {
    addCounterShop(db);
    // Paydesk PDK01 of branch DLA, with user QZK allowed on it. These match the context's
    // CurrentUserLogin and CurrentBranch and the paydesk that Counter::open sets.
    const char* rows[] = {
        "INSERT INTO Paydesk (PaydeskCode, BranchCode) VALUES ('PDK01', 'DLA')",
        "INSERT INTO PaydeskUser (PaydeskCode, UserLogin) VALUES ('PDK01', 'QZK')",
    };
    for (const char* sql : rows)
        db.exec(QString::fromLatin1(sql));
    // Per product there is one Products row and two Stock rows. The AVAILABLE row holds the
    // product's whole run, and the SOLD row starts at 0; the hand-written sale moves quantity
    // between the two.
    for (int p = 0; p < kProducts; ++p) {
        db.exec(QStringLiteral("INSERT INTO Products (ProdCode, TariffCode, TaxGroup, DayCateg, "
                               "Serialized) VALUES (?, 'T1', 'G1', 'DC1', 'Y')"),
                {productOf(p)});
        // The sold row exists already, as it does in a shop that has sold the product before.
        db.exec(QStringLiteral("INSERT INTO Stock VALUES (?, 'W1', 'B1', 'AVAILABLE', ?), "
                               "(?, 'W1', 'B1', 'SOLD', 0)"),
                {productOf(p), kItemsPerProduct, productOf(p)});
    }
    // Items: other products' first, then each product's run at the counter.
    db.transaction([&] {
        QVariantList binds;
        int rows = 0;
        // Writes the buffered rows as one multi-row INSERT, with one group of six placeholders per
        // row. It returns early when nothing is buffered, because an INSERT with an empty VALUES
        // list would be invalid.
        const auto flush = [&] {
            if (rows == 0)
                return;
            QStringList marks;
            for (int i = 0; i < rows; ++i)
                marks << QStringLiteral("(?, ?, ?, ?, ?, ?)");
            db.exec(QStringLiteral("INSERT INTO Stock_SN (ItemNo, ProdCode, WH_Code, Bin_Code, "
                                   "Status, SerialNo) VALUES %1")
                        .arg(marks.join(QLatin1Char(','))),
                    binds);
            binds.clear();
            rows = 0;
        };
        const auto add = [&](qint64 itemNo, const QString& product, const QString& wh,
                             const QString& bin) {
            // The binds go in the order of the column list, six per row, so that the placeholder
            // groups built by flush line up with them.
            binds << itemNo << product << wh << bin << QStringLiteral("AVAILABLE")
                  << serialOf(itemNo);
            // A full batch binds 3,000 values. The 43,200 items make 86 full batches, and the last
            // flush writes the remaining 200.
            if (++rows == 500)
                flush();
        };
        // One counter runs across both loops, so each product's run is consecutive. Product p
        // spans 30,001 + p × 1,320 to 30,000 + (p + 1) × 1,320; for example, SIM01 holds 30,001 to
        // 31,320. HandSale::prepare relies on this.
        qint64 itemNo = 1;
        const QString others[] = {QStringLiteral("SIM-A"), QStringLiteral("HS-X"),
                                  QStringLiteral("RC-1000")};
        // The three other products take turns, item by item.
        for (qint64 i = 0; i < kOtherItems; ++i, ++itemNo)
            add(itemNo, others[i % 3], QStringLiteral("W9"), QStringLiteral("B9"));
        for (int p = 0; p < kProducts; ++p) {
            for (qint64 i = 0; i < kItemsPerProduct; ++i, ++itemNo)
                add(itemNo, productOf(p), QStringLiteral("W1"), QStringLiteral("B1"));
        }
        // Writes the remainder that never reached 500 rows.
        flush();
    });
}

// The workstation's files the recording writes the last seller and customer to.
void writeWorkstationFiles(const QString& folder) {
    // Params.xml is named relative to this file's folder, which main also makes the current
    // directory.
    QFile path(QDir(folder).filePath(QStringLiteral("PathConfig.xml")));
    path.open(QIODevice::WriteOnly);
    path.write("<P><ParamsFile>Params.xml</ParamsFile></P>");
    path.close();
    QFile params(QDir(folder).filePath(QStringLiteral("Params.xml")));
    params.open(QIODevice::WriteOnly);
    params.write("<Params><LastSaler><ContractCode/><Login/><WHCode/><BINCode/><Paydesk/>"
                 "</LastSaler><LastClient><ContractCode/><Code/><SaleTransact/></LastClient>"
                 "</Params>");
}

// A program's context on the database: a scripted cashier, a fixed clock, documents to PDF.
std::unique_ptr<AppContext> makeContext(const BenchDatabase& db, ScriptedPrompt*& prompt) {
    // The raw pointer is taken before the unique_ptr is moved into the options, because scripted
    // is empty after the move. Counter keeps this pointer to read what the cashier was told.
    AppContext::Options o;
    auto scripted = std::make_unique<ScriptedPrompt>();
    prompt = scripted.get();
    o.prompt = std::move(scripted);
    o.clock = std::make_unique<FixedClock>(QDateTime(kDay, QTime(10, 30)));
    o.lastOperationFile = QDir(db.folder()).filePath(QStringLiteral("last.ini"));
    auto ctx = std::make_unique<AppContext>(std::move(o));
    ctx->values().WorkingFolder = db.folder();
    // User QZK and branch DLA must match the Paydesk rows written by fillShop. XAF with two
    // decimal digits matches the currency and amounts that the hand-written payment uses.
    ctx->values().LocalDataFolder = QDir(db.folder()).filePath(QStringLiteral("Data"));
    ctx->values().CurrentUserLogin = QStringLiteral("QZK");
    ctx->values().CurrentBranch = QStringLiteral("DLA");
    ctx->values().DecimalDigits = 2;
    ctx->values().BaseCurr = QStringLiteral("XAF");
    const QString reports = QDir(db.folder()).filePath(QStringLiteral("Reports"));
    // The templates are installed into the folder before ReportFolder points at it, so the receipt
    // printed by the checked sale finds them.
    ReportTemplates::install(reports);
    ctx->values().ReportFolder = reports;
    // PDF output is only for the checked sale. main turns the output off before the timed
    // benchmarks are registered.
    ctx->reportOutput().mode = ReportOutput::Mode::Pdf;
    ctx->reportOutput().documentsFolder = QDir(db.folder()).filePath(QStringLiteral("Documents"));
    ctx->setDb(db.connect());
    return ctx;
}

// Counts SOLD items of every product, earlier sales included. Callers therefore compare the count
// before and after a recording.
int soldItems(Db& db) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Stock_SN WHERE Status = 'SOLD'")).toInt();
}

// The till: one SaleCore on its context, reused from one sale to the next.
struct Counter {
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<SaleCore> sale;
    // Not owned; makeContext sets it while the context holds the prompt itself.
    ScriptedPrompt* prompt = nullptr;

    explicit Counter(const BenchDatabase& db) {
        ctx = makeContext(db, prompt);
        // Built after ctx, because SaleCore is given the context. The same SaleCore is started
        // again for every sale.
        sale = std::make_unique<SaleCore>(*ctx, QStringLiteral("TMainForm"));
    }

    // Opens a sale and enters its 10 lines of 3 items, the amount handed over the net to pay.
    bool open() {
        // Each step stops the opening as soon as it fails. Because of the short-circuit, a failed
        // start skips the transaction, seller and customer steps.
        if (!sale->start() || !sale->setTransaction(QStringLiteral("Cash Sale")) ||
            !sale->setSeller(QStringLiteral("SLR001")))
            return false;
        sale->setWarehouse(QStringLiteral("W1"));
        sale->setBin(QStringLiteral("B1"));
        if (!sale->setCustomer(QStringLiteral("WALKIN")))
            return false;
        sale->setPaydesk(QStringLiteral("PDK01"));
        // showProduct gives the first available serial of the product. The line asks for three
        // items from that serial, passing the quantity as text.
        for (int p = 0; p < kProducts; ++p) {
            const SaleCore::Product shown = sale->showProduct(productOf(p));
            if (!sale->addLine(QString::number(kPerLine), shown.firstSerial))
                return false;
        }
        // The amount handed over equals the sale's net, so the sale is fully paid.
        sale->setPaidAmount(sale->SaleNet());
        // The opening counts as done only if the sale holds exactly one line per product.
        return sale->lines().size() == kProducts;
    }

    // Used after a failure in check. It prints every message the scripted prompt showed, then the
    // working folder's MsgLog.txt if that file can be opened.
    void tellWhy() const {
        for (const QString& m : prompt->shown())
            std::fprintf(stderr, "told: %s\n", qPrintable(m));
        QFile log(QDir(ctx->values().WorkingFolder).filePath(QStringLiteral("MsgLog.txt")));
        if (log.open(QIODevice::ReadOnly))
            std::fprintf(stderr, "%s\n", log.readAll().constData());
    }
};

// The same sale's rows written by hand. The items are taken (SELECTED, as the lines left them)
// and the numbers drawn before the transaction; the transaction only writes.
struct HandSale {
    Db& db;
    // Each prepare takes the next reference, so hand-written sales use 1,500,000,000 upwards and
    // never collide with the references the tills draw.
    int nextRef = kFirstHandRef;
    struct Range {
        QString product;
        qint64 first = 0;
        QString firstSerial;
        qint64 last = 0;
        QString lastSerial;
    };
    QVector<Range> ranges;
    // saleRef, receipt and seqNo are drawn by prepare and only read by record.
    int saleRef = 0;
    int receipt = 0;
    int seqNo = 0;

    explicit HandSale(Db& d)
        : db(d) {}

    // Untimed. For each product it takes the three lowest AVAILABLE items at W1/B1 by item number
    // and marks them SELECTED, as a till's lines leave them. It then draws the numbers that record
    // will write.
    bool prepare() {
        ranges.clear();
        for (int p = 0; p < kProducts; ++p) {
            QSqlQuery q = db.query(QStringLiteral("SELECT ItemNo, SerialNo FROM Stock_SN WHERE "
                                                  "ProdCode = ? AND WH_Code = 'W1' AND Bin_Code "
                                                  "= 'B1' AND Status = 'AVAILABLE' ORDER BY "
                                                  "ItemNo LIMIT ?"),
                                   {productOf(p), kPerLine});
            Range r{productOf(p), 0, {}, 0, {}};
            int n = 0;
            while (q.next()) {
                // The first row fills in the range's start. Every row overwrites the end, so after
                // the loop the end holds the highest item.
                if (n++ == 0) {
                    r.first = q.value(0).toLongLong();
                    r.firstSerial = q.value(1).toString();
                }
                r.last = q.value(0).toLongLong();
                r.lastSerial = q.value(1).toString();
            }
            // Releases the result set before the UPDATE runs on the same connection.
            q.finish();
            // The range rows store only a first and a last item, so a gap is refused. For example,
            // 30,001, 30,002 and 30,005 give a difference of 4, not 2. Fewer than three rows means
            // the product's run is used up.
            if (n != kPerLine || r.last - r.first != kPerLine - 1)
                return false;
            db.exec(QStringLiteral("UPDATE Stock_SN SET Status = 'SELECTED' WHERE ItemNo BETWEEN "
                                   "? AND ?"),
                    {r.first, r.last});
            ranges.append(r);
        }
        // Both numbers are one past the current maximum, read before the transaction. No other
        // sale may write Payments or TMP_MOVEDSN between prepare and record.
        saleRef = nextRef++;
        receipt = db.scalar(QStringLiteral("SELECT COALESCE(MAX(ReceiptNo), 0) + 1 FROM Payments"))
                      .toInt();
        seqNo = db.scalar(QStringLiteral("SELECT COALESCE(MAX(SeqNo), 0) + 1 FROM TMP_MOVEDSN"))
                    .toInt();
        return true;
    }

    // Values of a line of 3 items at 100: gross 300, VAT 19.25 % and 2 % on the taxed amount.
    static constexpr double kGross = 300;
    static constexpr double kVat = 57.75;
    // 2 % of 357.75 (gross plus VAT) is 7.155, kept as 7.16 at two decimals.
    static constexpr double kLoc = 7.16;
    // This gives 364.91 per line. record multiplies it by kProducts, giving a sale net of
    // 3,649.10, which it writes as both the net and the paid amount.
    static constexpr double kLineNet = kGross + kVat + kLoc;

    // Builds rows groups of columns placeholders; for example, marks(2, 3) gives "(?, ?, ?), (?,
    // ?, ?)". The matching bind list must hold the values row by row, in column order.
    QString marks(int rows, int columns) const {
        QStringList one;
        for (int c = 0; c < columns; ++c)
            one << QStringLiteral("?");
        const QString row = QLatin1Char('(') + one.join(QStringLiteral(", ")) + QLatin1Char(')');
        QStringList all;
        for (int r = 0; r < rows; ++r)
            all << row;
        return all.join(QStringLiteral(", "));
    }

    // The timed part: one transaction of bare writes.
    bool record() {
        const double net = kLineNet * kProducts;
        return db.transaction([&] {
            // A head with a gross of 3,000 and tax of (57.75 + 7.16) × 10 = 649.10, with all 16
            // values bound in column order.
            db.exec(QStringLiteral("INSERT INTO DayCshSale_Head (SaleDate, SaleRef, ContNo, "
                                   "ClientCode, UserLogin, PayModCode, GrossAmount, TaxAmount, "
                                   "DiscAmount, NetAmount, PaidAmount, Valid_Status, Paid, "
                                   "Delivered, Billed, Note) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                   "?, ?, ?, ?, ?, ?, ?)"),
                    {kDay, saleRef, QStringLiteral("WALKIN"), QString(), QStringLiteral("QZK"),
                     QStringLiteral("CH"), kGross * kProducts, (kVat + kLoc) * kProducts, 0.0,
                     net, net, QStringLiteral("VALID"), QStringLiteral("YES"), QString(),
                     QStringLiteral("NO"), QString()});
            // One pass over the ranges fills four bind lists. Each list is then written in a
            // single multi-row statement, so the statement count stays the same whatever the
            // number of lines.
            QVariantList det, sn, tax, moved;
            for (const Range& r : ranges) {
                // Sixteen values per detail row, matching marks(kProducts, 16).
                det << kDay << saleRef << r.product << 100.0 << QStringLiteral("AVAILABLE")
                    << kPerLine << r.firstSerial << kGross << QStringLiteral("G1")
                    << (kVat + kLoc) << QString() << QString() << 0.0 << 0.0 << kLineNet
                    << QString();
                // Eleven values per range row, matching marks(kProducts, 11).
                sn << kDay << saleRef << r.product << 100.0 << 1 << QStringLiteral("AVAILABLE")
                   << r.first << r.firstSerial << kPerLine << r.last << r.lastSerial;
                // Two tax rows per line, VAT on the ORIGIN base and LOC on the TAXED base. The ten
                // lines give the 20 rows that marks(2 * kProducts, 7) expects.
                tax << saleRef << r.product << QStringLiteral("VAT") << QStringLiteral("G1")
                    << 19.25 << QStringLiteral("ORIGIN") << kVat;
                tax << saleRef << r.product << QStringLiteral("LOC") << QStringLiteral("G1")
                    << 2.0 << QStringLiteral("TAXED") << kLoc;
            }
            db.exec(QStringLiteral("INSERT INTO DayCshSale_Det (SaleDate, SaleRef, ProductCode, "
                                   "UnitPrice, ProdStatus, Quantity, FstSerialNo, GrossAmount, "
                                   "TaxGroup, TaxAmount, DiscCode, DiscMode, Discount, "
                                   "DiscAmount, NetAmount, BillCode) VALUES %1")
                        .arg(marks(kProducts, 16)),
                    det);
            db.exec(QStringLiteral("INSERT INTO DayCshSale_SN (SaleDate, SaleRef, ProductCode, "
                                   "UnitPrice, SNRangeCode, ProdStatus, FstItemNo, FstSerialNo, "
                                   "Quantity, LastItemNo, LastSerialNo) VALUES %1")
                        .arg(marks(kProducts, 11)),
                    sn);
            db.exec(QStringLiteral("INSERT INTO SalesTax_Det (SaleRef, ProductCode, TaxCode, "
                                   "TaxGroup, TaxRate, Base, TaxAmount) VALUES %1")
                        .arg(marks(2 * kProducts, 7)),
                    tax);
            db.exec(QStringLiteral("INSERT INTO Payments (ReceiptNo, ContNo, ClientCode, "
                                   "ServNumber, PaymodCode, PaymType, PayDate, CurrencyCode, "
                                   "Paym_DocNo, PdkCode, PdkBranch, Cashier, HandedAmt, "
                                   "PaidAmount, Change, Note) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                   "?, ?, ?, ?, ?, ?, ?)"),
                    {receipt, QStringLiteral("WALKIN"), QString(), QString(), QStringLiteral("CH"),
                     QStringLiteral("SALE"), kDay, QStringLiteral("XAF"), QString(),
                     QStringLiteral("PDK01"), QStringLiteral("DLA"), QStringLiteral("QZK"), net,
                     net, 0.0, QString()});
            db.exec(QStringLiteral("INSERT INTO InvoicePayment (InvoiceNo, SaleRef, ReceiptNo, "
                                   "PaidAmount, InvoiceType) VALUES (?, ?, ?, ?, ?)"),
                    {-1, saleRef, receipt, net, QStringLiteral("CSH")});
            // Works on a copy, so the member keeps the drawn start. The ten ranges get seqNo,
            // seqNo + 1, … seqNo + 9.
            int seq = seqNo;
            for (const Range& r : ranges) {
                // Only items of this product still SELECTED are counted. If anything other than
                // exactly three rows changes, the body returns false.
                if (db.exec(QStringLiteral("UPDATE Stock_SN SET Status = 'SOLD' WHERE ItemNo "
                                           "BETWEEN ? AND ? AND ProdCode = ? AND Status = "
                                           "'SELECTED'"),
                            {r.first, r.last, r.product}) != kPerLine)
                    return false;
                // Together with the next UPDATE, this moves three units from the AVAILABLE Stock
                // row to the SOLD one that fillShop created. Over ten products these are the 20
                // quantity moves.
                db.exec(QStringLiteral("UPDATE Stock SET Quantity = Quantity + ? WHERE ProdCode "
                                       "= ? AND WH_Code = 'W1' AND Bin_Code = 'B1' AND Status = "
                                       "'AVAILABLE'"),
                        {-kPerLine, r.product});
                db.exec(QStringLiteral("UPDATE Stock SET Quantity = Quantity + ? WHERE ProdCode "
                                       "= ? AND WH_Code = 'W1' AND Bin_Code = 'B1' AND Status = "
                                       "'SOLD'"),
                        {kPerLine, r.product});
                // Nine values per queued range, matching marks(kProducts, 9). The submit time is
                // fixed text equal to the clock.
                moved << seq++ << r.product << r.first << r.firstSerial << r.last << r.lastSerial
                      << QStringLiteral("SOLD") << QStringLiteral("2025-06-11 10:30:00")
                      << QStringLiteral("NEW");
            }
            db.exec(QStringLiteral("INSERT INTO TMP_MOVEDSN (SeqNo, ProdCode, FstItemNo, "
                                   "FstSerialNo, LastItemNo, LastSerialNo, Status, "
                                   "SubmitDateTime, UpdStatus) VALUES %1")
                        .arg(marks(kProducts, 9)),
                    moved);
            return true;
        });
    }
};

struct Target {
    std::string name;  // sqlite, postgres
    std::string label; // SQLite, PostgreSQL
    std::unique_ptr<BenchDatabase> db;
    std::unique_ptr<Counter> counter;
    // This is built on the counter's own connection, so both benchmarks of a target write through
    // the same Db and their statement counts are comparable.
    std::unique_ptr<HandSale> hand;
};

// Every recording's time, by benchmark, in milliseconds.
std::map<std::string, std::vector<double>> g_samples;

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The nearest-rank percentile of the samples.
double percentile(std::vector<double> samples, double p) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    // Uses a 1-based rank, clamped to between 1 and the sample count. With 200 samples, p99 gives
    // rank 198 (index 197) and p50 gives rank 100; p = 0 would give the smallest sample. The
    // vector is taken by value, so sorting leaves g_samples in measurement order.
    const auto rank = static_cast<size_t>(std::ceil(p / 100.0 * double(samples.size())));
    return samples[std::clamp<size_t>(rank, 1, samples.size()) - 1];
}

// Matches the run names that Google Benchmark gives with Iterations(1) and Repetitions(200). main
// appends "/real_time" because of UseRealTime.
const std::string kRunSuffix = "/iterations:1/repeats:" + std::to_string(kSamples);

// t is captured by reference. The targets vector must not grow after registration, or the
// reference would dangle.
void registerRecording(Target& t) {
    const std::string name = "Validate/" + t.name;
    benchmark::RegisterBenchmark(name.c_str(),
                                 [&t, name](benchmark::State& state) {
                                     Counter& c = *t.counter;
                                     for (auto _ : state) {
                                         state.PauseTiming();
                                         const bool opened = c.open();
                                         state.ResumeTiming();
                                         if (!opened) {
                                             state.SkipWithError("the sale could not be opened");
                                             break;
                                         }
                                         // A separate clock covers only validate(), apart from the
                                         // benchmark's timer, so that each recording gives one
                                         // sample for the percentiles.
                                         const auto start = std::chrono::steady_clock::now();
                                         const bool recorded = c.sale->validate();
                                         const double ms = millisecondsSince(start);
                                         if (!recorded) {
                                             state.SkipWithError("the sale was not recorded");
                                             break;
                                         }
                                         // A sample is kept only when the sale was recorded. A
                                         // failure stops the repetition before anything is stored.
                                         g_samples[name].push_back(ms);
                                     }
                                 })
        ->Iterations(1)
        ->Repetitions(kSamples)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

void registerHandSale(Target& t) {
    const std::string name = "ByHand/" + t.name;
    benchmark::RegisterBenchmark(name.c_str(),
                                 [&t, name](benchmark::State& state) {
                                     HandSale& h = *t.hand;
                                     for (auto _ : state) {
                                         state.PauseTiming();
                                         const bool prepared = h.prepare();
                                         state.ResumeTiming();
                                         // prepare fails once a product has no run of three
                                         // consecutive available items left.
                                         if (!prepared) {
                                             state.SkipWithError("no items left to take");
                                             break;
                                         }
                                         const auto start = std::chrono::steady_clock::now();
                                         const bool written = h.record();
                                         const double ms = millisecondsSince(start);
                                         if (!written) {
                                             state.SkipWithError("the rows were not written");
                                             break;
                                         }
                                         g_samples[name].push_back(ms);
                                     }
                                 })
        ->Iterations(1)
        ->Repetitions(kSamples)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

// One sale through validate() and one written by hand, before anything is timed: each records
// one head and sells its 30 items. Also the statements each sends (a round trip each on a
// server).
bool check(Target& t) {
    Counter& c = *t.counter;
    Db& db = c.ctx->db();
    if (!c.open()) {
        std::fprintf(stderr, "%s: the sale could not be opened\n", t.label.c_str());
        c.tellWhy();
        return false;
    }
    // Measured after open, when the sale's items are SELECTED and not yet SOLD. The difference is
    // therefore exactly what validate sold, which should be 30.
    const int soldBefore = soldItems(db);
    const int ref = c.sale->TransID();
    const quint64 sentBefore = db.statementsSent();
    const bool recorded = c.sale->validate();
    const quint64 validateSent = db.statementsSent() - sentBefore;
    const int sold = soldItems(db) - soldBefore;
    const int heads = db.scalar(QStringLiteral("SELECT COUNT(*) FROM DayCshSale_Head WHERE "
                                               "SaleRef = ?"),
                                {ref})
                          .toInt();
    const int lines = db.scalar(QStringLiteral("SELECT COUNT(*) FROM DayCshSale_Det WHERE "
                                               "SaleRef = ?"),
                                {ref})
                          .toInt();
    const QString paid =
        db.scalar(QStringLiteral("SELECT Paid FROM DayCshSale_Head WHERE SaleRef = ?"), {ref})
            .toString();
    // Counts every PDF in the documents folder. The count is printed but is not part of the
    // condition below.
    const int documents = QDir(c.ctx->reportOutput().documentsFolder)
                              .entryList({QStringLiteral("*.pdf")}, QDir::Files)
                              .size();
    std::printf("%s: validate() of a sale of %d lines, %d items: %s, %d head(s), %d line(s), "
                "paid %s, %d item(s) now SOLD, %d PDF document(s) written; %llu statements\n",
                t.label.c_str(), kProducts, kProducts * kPerLine,
                recorded ? "recorded" : "NOT recorded", heads, lines, qPrintable(paid), sold,
                documents, static_cast<unsigned long long>(validateSent));
    if (!recorded || heads != 1 || lines != kProducts || sold != kProducts * kPerLine) {
        c.tellWhy();
        return false;
    }

    HandSale& h = *t.hand;
    Db& hdb = h.db;
    // Counted before prepare. Since prepare only marks items SELECTED, handSold counts what record
    // sold.
    const int handBefore = soldItems(hdb);
    if (!h.prepare())
        return false;
    const int handRef = h.saleRef;
    const quint64 handSentBefore = hdb.statementsSent();
    const bool written = h.record();
    const quint64 handSent = hdb.statementsSent() - handSentBefore;
    const int handSold = soldItems(hdb) - handBefore;
    const int handHeads = hdb.scalar(QStringLiteral("SELECT COUNT(*) FROM DayCshSale_Head WHERE "
                                                    "SaleRef = ?"),
                                     {handRef})
                              .toInt();
    std::printf("%s: the same sale by hand: %s, %d head(s), %d item(s) now SOLD; %llu "
                "statements\n",
                t.label.c_str(), written ? "written" : "NOT written", handHeads, handSold,
                static_cast<unsigned long long>(handSent));
    // A false result makes main exit with 1 before any benchmark is registered.
    return written && handHeads == 1 && handSold == kProducts * kPerLine;
}

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication is constructed, which is when Qt picks its platform, so no display
    // is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The folder is removed when main returns.
    QTemporaryDir workstation;
    writeWorkstationFiles(workstation.path());
    QDir::setCurrent(workstation.path());

    std::vector<Target> targets;
    targets.push_back({"sqlite", "SQLite", {}, {}, {}});
    if (BenchDatabase::postgresAvailable())
        targets.push_back({"postgres", "PostgreSQL", {}, {}, {}});
    for (Target& t : targets) {
        t.db =
            std::make_unique<BenchDatabase>(t.name == "sqlite" ? DbKind::Sqlite : DbKind::Postgres);
        // The shop is filled through a connection of its own, before the counter's context
        // connects.
        fillShop(*t.db->connect());
        t.counter = std::make_unique<Counter>(*t.db);
        t.hand = std::make_unique<HandSale>(t.counter->ctx->db());
        if (!check(t))
            return 1;
        // Turned off only after check, so the timed validations render no receipt.
        t.counter->ctx->reportOutput().mode = ReportOutput::Mode::Off;
        registerRecording(t);
        registerHandSale(t);
    }
    std::printf("validate() is timed with the report output off: the receipt is not rendered.\n");
    std::fflush(stdout);

    RatioReporter::Arguments arguments(argc, argv, kSamples);
    benchmark::Initialize(&arguments.argc(), arguments.argv());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // p50: the median of the repetitions, each one recording.
    std::vector<RatioReporter::Ratio> ratios;
    for (const Target& t : targets) {
        ratios.push_back({t.label + ", sale of 10 lines / 30 items: validate / by hand (p50)",
                          "Validate/" + t.name + kRunSuffix + "/real_time",
                          "ByHand/" + t.name + kRunSuffix + "/real_time", false});
    }
    // The PostgreSQL / SQLite ratio is added only when both targets ran.
    if (targets.size() > 1)
        ratios.push_back({"validate: PostgreSQL / SQLite (p50)",
                          "Validate/postgres" + kRunSuffix + "/real_time",
                          "Validate/sqlite" + kRunSuffix + "/real_time", false});
    reporter.printRatios(ratios);

    // p50 and p99 of the same recordings.
    std::printf("\nPercentiles of the recordings (ms):\n");
    for (const Target& t : targets) {
        // operator[] creates an empty vector if a benchmark left no samples, for example when it
        // was filtered out or failed. percentile then returns 0, and the guards below print 0.0
        // instead of dividing by zero.
        const auto& v = g_samples["Validate/" + t.name];
        const auto& b = g_samples["ByHand/" + t.name];
        const double v50 = percentile(v, 50), v99 = percentile(v, 99);
        const double b50 = percentile(b, 50), b99 = percentile(b, 99);
        std::printf("  %-12s validate: %zu samples, p50 %.3f, p99 %.3f; by hand: %zu samples, "
                    "p50 %.3f, p99 %.3f\n",
                    t.label.c_str(), v.size(), v50, v99, b.size(), b50, b99);
        std::printf("  %-72s %.3f\n",
                    (t.label + ", validate / by hand (p50)").c_str(), b50 > 0 ? v50 / b50 : 0.0);
        std::printf("  %-72s %.3f\n",
                    (t.label + ", validate / by hand (p99)").c_str(), b99 > 0 ? v99 / b99 : 0.0);
    }
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
