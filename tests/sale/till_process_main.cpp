// A till in a process of its own, for the tests that kill one: it opens the database it is given,
// starts a sale as a till does (a TransID, the sale's hold, one serialized line reserved, stored
// and counted against its stock issue), prints "READY <TransID>" and waits until its standard
// input closes. A test kills it while it waits.
//
//   till_process (--sqlite FILE | --pg KEYWORDS --schema NAME) --folder DIR --type CSH|INV
//                --product CODE --first SERIAL --quantity N --wh WH --bin BIN [--issue N]
#include "core/AppContext.h"
#include "core/StoredCodes.h"
#include "data/Db.h"
#include "data/Numbering.h"
#include "sale/SaleClaim.h"
#include "stock/SerialRanges.h"
#include "stock/StockMovements.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

int fail(const char* step, const QString& folder) {
    QFile log(QDir(folder).filePath(QStringLiteral("MsgLog.txt")));
    const QByteArray logged = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    std::fprintf(stderr, "FAILED %s\n%s\n", step, logged.constData());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const auto value = [&](const char* name) {
        return QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("VALUE"));
    };
    const QCommandLineOption sqlite = value("sqlite"), pg = value("pg"), schema = value("schema"),
                             folder = value("folder"), type = value("type"),
                             product = value("product"), first = value("first"),
                             quantity = value("quantity"), wh = value("wh"), bin = value("bin"),
                             issue = value("issue");
    parser.addOptions({sqlite, pg, schema, folder, type, product, first, quantity, wh, bin, issue});
    parser.process(app);

    ConnectionSpec spec;
    if (parser.isSet(pg)) {
        spec = ConnectionSpec::fromKeywords(parser.value(pg));
        spec.schema = parser.value(schema);
    } else {
        spec.kind = DbKind::Sqlite;
        spec.path = parser.value(sqlite);
    }
    const QString dir = parser.value(folder);
    AppContext::Options options;
    options.prompt = std::make_unique<ScriptedPrompt>();
    options.lastOperationFile = QDir(dir).filePath(QStringLiteral("TillProcess.ini"));
    AppContext ctx(std::move(options));
    ctx.values().WorkingFolder = dir;
    ctx.values().CurrentUserLogin = QStringLiteral("TILL2");
    ctx.setDb(std::make_shared<Db>(spec));
    Db& db = ctx.db();

    const QString saleType = parser.value(type);
    const QString code = parser.value(product);
    const QString stockIssue = parser.value(issue);
    const int count = parser.value(quantity).toInt();
    const int TransID = Numbering(ctx).GetOperationID(saleType, QStringLiteral("TILL2"), QString());
    if (TransID <= 0)
        return fail("GetOperationID", dir);
    const auto claim = SaleClaim::take(ctx, TransID, saleType);
    if (!claim)
        return fail("SaleClaim::take", dir);
    if (saleType == Code::IndirectSale && !claim->update(saleType, stockIssue))
        return fail("SaleClaim::update", dir);

    // The line, as the sale tab stores it: in one transaction that first checks the hold.
    bool ok = true;
    const bool stored = ctx.guardedVoid(QStringLiteral("till_process"), 0, [&] {
        db.transaction([&] {
            if (!claim->stillHeld())
                throw Failure(QStringLiteral("the sale is no longer held"));
            QVector<SerialRanges::Range> taken;
            SerialRanges(ctx).SaveSaleSerialNo(TransID, saleType, code, parser.value(first),
                                               Code::Available, parser.value(wh), parser.value(bin),
                                               count, 10.0, ok, &taken);
            StockMovements moves(ctx);
            StockMovements::SaleLine line;
            line.ProductCode = code;
            line.ProdStatus = Code::Available;
            line.FstSerialNo = parser.value(first);
            line.Quantity = count;
            line.UnitPrice = 10.0;
            line.NetAmount = 10.0 * count;
            ok = ok && moves.SaveSaleDetToTmptable(TransID, line);
            if (saleType == Code::CashSale)
                ok = ok && moves.SaveCashSaleTransfer(TransID, code, taken);
            else if (ok)
                moves.UpdateStockTransferQty(stockIssue, code, QStringLiteral("QtySelected"),
                                             QStringLiteral("ADD"), count, ok);
            if (!ok)
                throw Failure(QStringLiteral("the line was not stored"));
        });
    });
    if (!stored)
        return fail("the sale line", dir);

    std::printf("READY %d\n", TransID);
    std::fflush(stdout);
    // Waits, holding the sale, until killed (or until the test's end closes standard input).
    while (std::getchar() != EOF) {
    }
    return 0;
}
