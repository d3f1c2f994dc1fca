#include "SerialRanges.h"

#include "core/AppContext.h"
#include "core/Messages.h"
#include "core/StoredCodes.h"
#include "data/Db.h"
#include "data/Numbering.h"
#include "data/SessionLocks.h"

#include <limits>
#include <optional>

namespace {

// Thrown inside a reservation to undo it and tell the user why.
class Refusal : public Failure {
public:
    using Failure::Failure;
};

} // namespace

qint64 SerialRanges::serialValue(const QString& serial) {
    bool ok = false;
    const qint64 v = serial.trimmed().toLongLong(&ok);
    if (!ok)
        throw Failure(QStringLiteral("'%1' is not a valid serial number (a whole number of at "
                                     "most 19 digits)")
                          .arg(serial));
    return v;
}

QVector<SerialRanges::Range> SerialRanges::buildRanges(const QVector<Item>& items, bool strict) {
    QVector<Range> ranges;
    auto follows = [strict](const QString& next, const QString& last) {
        if (strict)
            return serialValue(next) == serialValue(last) + 1;
        bool okNext = false;
        bool okLast = false;
        const qint64 n = next.trimmed().toLongLong(&okNext);
        const qint64 l = last.trimmed().toLongLong(&okLast);
        return okNext && okLast && n == l + 1;
    };
    for (const Item& item : items) {
        if (!ranges.isEmpty()) {
            Range& r = ranges.last();
            // The serial numbers are compared only when the item numbers follow each other.
            if (item.ItemNo == r.LastItemNo + 1 && follows(item.SerialNo, r.LastSerialNo)) {
                r.LastItemNo = item.ItemNo;
                r.LastSerialNo = item.SerialNo;
                ++r.Quantity;
                continue;
            }
        }
        ranges.append({item.ItemNo, item.ItemNo, item.SerialNo, item.SerialNo, 1});
    }
    return ranges;
}

// The items are taken in the order of the index of available items (item order): a plan made
// for any values, as a statement kept prepared gets, cannot then walk every item of the shop in
// item-number order instead, filtering out the other products and places.
const QString& SerialRanges::firstAvailableSerialSql() {
    static const QString sql =
        QStringLiteral("SELECT SerialNo FROM Stock_SN WHERE ProdCode = ? AND Status = '%1' AND "
                       "WH_Code = ? AND Bin_Code = ? ORDER BY ItemNo + 0 LIMIT 1")
            .arg(Code::Available);
    return sql;
}

bool SerialRanges::IsSerializedProd(const QString& ProdCode) {
    return m_ctx.guarded(QStringLiteral("UUtils.IsSerializedProd"), 0, false, [&] {
        return m_ctx.db()
                   .scalar(QStringLiteral("SELECT Serialized FROM Products WHERE ProdCode = ?"),
                           {ProdCode})
                   .toString() == QLatin1String("Y");
    });
}

bool SerialRanges::ControlFirstSerialNo(const QString& ProdCode, const QString& Status,
                                        const QString& WH, const QString& Bin,
                                        const QString& SerialNo) {
    return m_ctx.guarded(QStringLiteral("UUtils.ControlFirstSerialNo"), 0, false, [&] {
        return m_ctx.db().exists(
            QStringLiteral("SELECT ItemNo FROM Stock_SN WHERE SerialNo = ? AND ProdCode = ? AND "
                           "WH_Code = ? AND Bin_Code = ? AND Status = ?"),
            {SerialNo, ProdCode, WH, Bin, Status});
    });
}

qint64 SerialRanges::GetItemNo(const QString& ProdCode, const QString& SerialNo) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetItemNo"), 1, qint64(-1), [&] {
        return m_ctx.db()
            .scalar(
                QStringLiteral("SELECT ItemNo FROM Stock_SN WHERE ProdCode = ? AND SerialNo = ? "
                               "ORDER BY ItemNo"),
                {ProdCode, SerialNo})
            .toLongLong();
    });
}

bool SerialRanges::UpdateItemStatus(const QString& ProdCode, const QString& SerialNo,
                                    const QString& Status) {
    return m_ctx.guardedVoid(QStringLiteral("UUTils.UpdateItemStatus"), 0, [&] {
        m_ctx.db().exec(
            QStringLiteral("UPDATE Stock_SN SET Status = ? WHERE ProdCode = ? AND SerialNo = ?"),
            {Status, ProdCode, SerialNo});
    });
}

int SerialRanges::GetSTKMoveSNRangeNo(int TransID, const QString& Kind, const QString& ProdCode) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetSTKMoveSNRangeNo"), 0, 0, [&] {
        QString table;
        if (Kind == QLatin1String("INVENTORY"))
            table = QStringLiteral("Tmp_Stock_Move_SN");
        else if (Kind == QLatin1String("SALE"))
            table = QStringLiteral("Tmp_Invoice_SN");
        else
            throw Failure(QStringLiteral("Unknown range kind \"%1\"").arg(Kind));
        return m_ctx.db()
                   .scalar(QStringLiteral("SELECT COALESCE(MAX(SNRangeCode), 0) FROM %1 "
                                          "WHERE TransID = ? AND ProductCode = ?")
                               .arg(table),
                           {TransID, ProdCode})
                   .toInt() +
               1;
    });
}

// Records one range of a line: it widens a recorded range of the same line (product and unit
// price) that it continues at either end (the first such range in range-code order), or becomes
// a range of its own with the product's next range code. A line's recorded serial numbers are
// whole numbers: its ranges were all taken here.
void SerialRanges::recordRange(int TransID, const QString& ProdCode, const QString& Status,
                               double UnitPrice, const Range& r) {
    Db& db = m_ctx.db();
    const qint64 first = serialValue(r.FstSerialNo);
    const qint64 last = serialValue(r.LastSerialNo);
    // IsCompatibleSerie: a recorded range of the line that ends right before this one or starts
    // right after it.
    const QString continued =
        QStringLiteral("TransID = ? AND ProductCode = ? AND UnitPrice = ? AND ((LastItemNo = ? AND "
                       "CAST(LastSerialNo AS BIGINT) = ?) OR (FstItemNo = ? AND CAST(FstSerialNo "
                       "AS BIGINT) = ?))");
    const QVariantList continuedBinds{TransID,   ProdCode,         UnitPrice, r.FstItemNo - 1,
                                      first - 1, r.LastItemNo + 1, last + 1};
    // Most ranges continue none: one statement writes them.
    const int written = db.exec(
        QStringLiteral("INSERT INTO Tmp_Invoice_SN (TransID, ProductCode, UnitPrice, SNRangeCode, "
                       "ProdStatus, FstItemNo, FstSerialNo, Quantity, LastItemNo, LastSerialNo) "
                       "SELECT ?, ?, ?, (SELECT COALESCE(MAX(SNRangeCode), 0) + 1 FROM "
                       "Tmp_Invoice_SN WHERE TransID = ? AND ProductCode = ?), ?, ?, ?, ?, ?, ? "
                       "WHERE NOT EXISTS (SELECT 1 FROM Tmp_Invoice_SN WHERE %1)")
            .arg(continued),
        QVariantList{TransID, ProdCode, UnitPrice, TransID, ProdCode, Status, r.FstItemNo,
                     r.FstSerialNo, r.Quantity, r.LastItemNo, r.LastSerialNo} +
            continuedBinds);
    if (written == 1)
        return;
    // A range that this one continues ends right before it (its end moves) or starts right after
    // it (its start moves); no range can do both.
    const int widened = db.exec(
        QStringLiteral("UPDATE Tmp_Invoice_SN SET Quantity = Quantity + ?, "
                       "FstItemNo = CASE WHEN LastItemNo = ? THEN FstItemNo ELSE ? END, "
                       "FstSerialNo = CASE WHEN LastItemNo = ? THEN FstSerialNo ELSE ? END, "
                       "LastItemNo = CASE WHEN LastItemNo = ? THEN ? ELSE LastItemNo END, "
                       "LastSerialNo = CASE WHEN LastItemNo = ? THEN ? ELSE LastSerialNo END "
                       "WHERE %1 AND SNRangeCode = (SELECT MIN(SNRangeCode) FROM Tmp_Invoice_SN "
                       "WHERE %1)")
            .arg(continued),
        QVariantList{r.Quantity, r.FstItemNo - 1, r.FstItemNo, r.FstItemNo - 1, r.FstSerialNo,
                     r.FstItemNo - 1, r.LastItemNo, r.FstItemNo - 1, r.LastSerialNo} +
            continuedBinds + continuedBinds);
    if (widened != 1)
        throw Failure(QStringLiteral("The range %1 to %2 of %3 could not be recorded")
                          .arg(r.FstSerialNo, r.LastSerialNo, ProdCode));
}

namespace {

// The items of a line are not one run from its first item on: they are taken range by range.
// Within a unit without savepoints (Db::wholeTransaction) the unit is then run again with them.
struct NotOneRun {};

} // namespace

void SerialRanges::SaveSaleSerialNo(int TransID, const QString& SaleType, const QString& ProdCode,
                                    const QString& FirstSerial, const QString& Status,
                                    const QString& WH, const QString& Bin, qint64 Quantity,
                                    double UnitPrice, bool& OK, QVector<Range>* Taken) {
    const bool done = m_ctx.guardedVoid(QStringLiteral("UUtils.SaveSaleSerialNo"), 0, [&] {
        if (SaleType != QLatin1String("CSH") && SaleType != QLatin1String("INV") &&
            SaleType != QLatin1String("PF"))
            throw Failure(QStringLiteral("No items are taken for sale type \"%1\"").arg(SaleType));
        if (Quantity <= 0)
            throw Failure(
                QStringLiteral("Quantity %1 of %2: nothing to take").arg(Quantity).arg(ProdCode));
        Db& db = m_ctx.db();
        // The first item: that serial number, in that place and status (ControlFirstSerialNo).
        // The items are found by product and serial number only, so that the database looks
        // them up by that key rather than walk every item of the place in item order.
        bool firstFound = false;
        const auto firstItem = [&] {
            const QVariant item =
                db.scalar(QStringLiteral(
                              "SELECT MIN(CASE WHEN WH_Code = ? AND Bin_Code = ? AND Status = ? "
                              "THEN ItemNo END) FROM Stock_SN WHERE ProdCode = ? AND SerialNo = ?"),
                          {WH, Bin, Status, ProdCode, FirstSerial});
            if (item.isNull() && !firstFound)
                throw Refusal(Msg::text(Msg::UnknownFirstSerialNo));
            firstFound = true;
            if (item.toLongLong() <= 0)
                throw Refusal(Msg::text(Msg::FirstSerialTakenMeanwhile).arg(FirstSerial));
            return item.toLongLong();
        };

        // Most lines are one run: the items numbered from the first one on, whose serial numbers
        // follow the first one's. One conditional update takes them all when all of them are
        // there, and changes nothing when they are not (the line is not one run: it is then taken
        // range by range, nothing to undo). Fewer rows than the line, another till having taken
        // some of them meanwhile, are undone with the line's unit. Its serial numbers are
        // matched as text: the first one must be written as a plain whole number.
        std::optional<qint64> knownStart; // the first item, when the run was not taken
        const auto takeOneRun = [&](qint64 firstValue) {
            try {
                const std::optional<Range> run = db.transaction([&]() -> std::optional<Range> {
                    const qint64 start = firstItem();
                    const Range r{start, start + Quantity - 1, FirstSerial,
                                  QString::number(firstValue + Quantity - 1), Quantity};
                    const QString items = QStringLiteral(
                        "ItemNo BETWEEN ? AND ? AND ProdCode = ? AND WH_Code = ? AND Bin_Code = ? "
                        "AND Status = ? AND SerialNo = CAST(CAST(? AS BIGINT) + (ItemNo - ?) AS "
                        "VARCHAR(30))");
                    const QVariantList itemBinds{r.FstItemNo, r.LastItemNo, ProdCode,   WH, Bin,
                                                 Status,      firstValue,   r.FstItemNo};
                    const int taken = db.exec(
                        QStringLiteral("UPDATE Stock_SN SET Status = ? WHERE %1 AND (SELECT "
                                       "COUNT(*) FROM Stock_SN WHERE %1) = ?")
                            .arg(items),
                        QVariantList{Code::Selected} + itemBinds + itemBinds +
                            QVariantList{Quantity});
                    if (taken == 0) {
                        knownStart = start;
                        return std::nullopt;
                    }
                    if (taken != Quantity)
                        throw NotOneRun{};
                    recordRange(TransID, ProdCode, Status, UnitPrice, r);
                    return r;
                });
                if (!run)
                    return false;
                if (Taken)
                    *Taken = {*run};
                return true;
            } catch (const NotOneRun&) {
                return false;
            }
        };
        // The items from the first one onward, read, cut into runs, and taken one conditional
        // update per run; an update that does not take its whole run undoes the line.
        // A line refused on what the reads show has changed nothing: only the updates are in a
        // transaction of their own (one that ends without commit has the unit run again).
        const auto takeRangeByRange = [&] {
            const qint64 start = knownStart ? *knownStart : firstItem();
            Db::RowSet q = db.rowSet(
                QStringLiteral("SELECT ItemNo, SerialNo FROM Stock_SN WHERE ProdCode = ? AND "
                               "Status = ? AND WH_Code = ? AND Bin_Code = ? AND ItemNo >= ? "
                               "ORDER BY ItemNo LIMIT ?"),
                {ProdCode, Status, WH, Bin, start, Quantity});
            QVector<Item> items;
            items.reserve(int(std::min<qint64>(Quantity, 1'000'000)));
            while (q.next())
                items.append({q.value(0).toLongLong(), q.value(1).toString()});
            if (items.isEmpty() || items.first().ItemNo != start)
                throw Refusal(Msg::text(Msg::FirstSerialTakenMeanwhile).arg(FirstSerial));
            if (items.size() < Quantity)
                throw Refusal(Msg::text(Msg::AvailableQtyNotEnough));
            const QVector<Range> ranges = buildRanges(items);
            db.transaction([&] {
                for (const Range& r : ranges) {
                    const int taken = db.exec(
                        QStringLiteral(
                            "UPDATE Stock_SN SET Status = ? WHERE ItemNo BETWEEN ? AND ? "
                            "AND ProdCode = ? AND WH_Code = ? AND Bin_Code = ? AND "
                            "Status = ?"),
                        {Code::Selected, r.FstItemNo, r.LastItemNo, ProdCode, WH, Bin, Status});
                    if (taken != r.Quantity)
                        throw Refusal(Msg::text(Msg::ItemsTakenMeanwhile));
                    recordRange(TransID, ProdCode, Status, UnitPrice, r);
                }
                if (Taken)
                    *Taken = ranges;
            });
        };

        try {
            bool number = false;
            const qint64 firstValue = FirstSerial.toLongLong(&number);
            const bool plain = number && QString::number(firstValue) == FirstSerial &&
                               firstValue <= std::numeric_limits<qint64>::max() - (Quantity - 1);
            if (!plain || !takeOneRun(firstValue))
                takeRangeByRange();
        } catch (const Refusal& refusal) {
            m_ctx.prompt().message(refusal.message());
            OK = false;
        }
    });
    if (!done)
        OK = false;
}

void SerialRanges::SaveInventorySerialNo(int TransID, const QString& Kind, const QString& ProdCode,
                                         const QString& Status, const QString& WH, bool& OK) {
    const bool done = m_ctx.guardedVoid(QStringLiteral("UUtils.SaveInventorySerialNo"), 0, [&] {
        if (Kind != QLatin1String("INVENTORY"))
            throw Failure(QStringLiteral("Unknown listing kind \"%1\"").arg(Kind));
        Db& db = m_ctx.db();
        QSqlQuery q = db.query(QStringLiteral("SELECT ItemNo, SerialNo FROM Stock_SN WHERE "
                                              "ProdCode = ? AND Status = ? AND WH_Code = ? "
                                              "ORDER BY ItemNo"),
                               {ProdCode, Status, WH});
        QVector<Item> items;
        while (q.next())
            items.append({q.value(0).toLongLong(), q.value(1).toString()});
        if (items.isEmpty()) {
            OK = false;
            return;
        }
        // A listing starts afresh: its ranges are numbered in order and written in batches. An
        // item whose serial number is not a number stands in a range of its own.
        const QVector<Range> ranges = buildRanges(items, false);
        items.clear();
        db.transaction([&] {
            int code = GetSTKMoveSNRangeNo(TransID, QStringLiteral("INVENTORY"), ProdCode);
            if (code <= 0)
                throw Failure(QStringLiteral("No range number for %1").arg(ProdCode));
            constexpr int kBatch = 100;
            for (int i = 0; i < ranges.size(); i += kBatch) {
                QStringList marks;
                QVariantList binds;
                for (int j = i; j < std::min<int>(i + kBatch, ranges.size()); ++j) {
                    const Range& r = ranges.at(j);
                    marks << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?)");
                    binds << TransID << ProdCode << code++ << Status << r.FstItemNo << r.FstSerialNo
                          << r.Quantity << r.LastItemNo << r.LastSerialNo;
                }
                db.exec(QStringLiteral("INSERT INTO Tmp_Stock_Move_SN (TransID, ProductCode, "
                                       "SNRangeCode, Status, FstItemNo, FstSerialNo, Quantity, "
                                       "LastItemNo, LastSerialNo) VALUES ") +
                            marks.join(QStringLiteral(", ")),
                        binds);
            }
        });
    });
    if (!done)
        OK = false;
}

void SerialRanges::SoldItems(int TransID, bool& OK) {
    const bool done = m_ctx.guardedVoid(QStringLiteral("UUtils.SoldItems"), 1, [&] {
        Db& db = m_ctx.db();
        db.transaction([&] {
            Db::RowSet q =
                db.rowSet(QStringLiteral("SELECT ProductCode, FstItemNo, LastItemNo, "
                                         "Quantity FROM Tmp_Invoice_SN WHERE TransID = ?"),
                          {TransID});
            struct Row {
                QString product;
                qint64 first, last, quantity;
            };
            QVector<Row> rows;
            while (q.next())
                rows.append({q.value(0).toString(), q.value(1).toLongLong(),
                             q.value(2).toLongLong(), q.value(3).toLongLong()});
            // Several ranges to a statement: one round trip for most sales. A range is a run of
            // consecutive items of its line's product (each of its item numbers was taken with
            // that product): its item numbers alone name them, and the key is walked over the
            // range only. A condition on the product would have the product's items walked.
            constexpr qsizetype kRangesAtOnce = 8;
            for (qsizetype from = 0; from < rows.size(); from += kRangesAtOnce) {
                const qsizetype to = std::min(rows.size(), from + kRangesAtOnce);
                QStringList terms;
                QStringList named;
                QVariantList binds{Code::Sold, Code::Selected};
                qint64 expected = 0;
                for (qsizetype i = from; i < to; ++i) {
                    const Row& r = rows.at(i);
                    terms << QStringLiteral("ItemNo BETWEEN ? AND ?");
                    binds << r.first << r.last;
                    expected += r.quantity;
                    named
                        << QStringLiteral("%1 to %2 of %3").arg(r.first).arg(r.last).arg(r.product);
                }
                const int sold = db.exec(
                    QStringLiteral("UPDATE Stock_SN SET Status = ? WHERE Status = ? AND (") +
                        terms.join(QLatin1String(" OR ")) + QLatin1Char(')'),
                    binds);
                if (sold != expected)
                    throw Failure(QStringLiteral("%1 of the %2 items %3 are no longer reserved "
                                                 "for this sale")
                                      .arg(expected - sold)
                                      .arg(expected)
                                      .arg(named.join(QLatin1String(", "))));
            }
        });
    });
    if (!done)
        OK = false;
}

void SerialRanges::SaveSoldSNRange(int TransID, bool& OK, const QVector<Db::Change>& alongside) {
    const bool done = m_ctx.guardedVoid(QStringLiteral("UUtils.SaveSoldSNRange"), 1, [&] {
        const QDateTime now = m_ctx.clock().now();
        const QString submitted = m_ctx.formats().DateToISOStr(now.date()) + QLatin1Char(' ') +
                                  m_ctx.formats().GetStoreTimeStr(now.time());
        Db& db = m_ctx.db();
        // All the sale's ranges in one statement, numbered after the last sequence number; when
        // another till took the same numbers at the same moment, the key refuses them and the
        // statement is run again. On a server the tills queue one at a time (a lock that goes
        // with the transaction): a till that records meanwhile waits for this one's commit and
        // then numbers after it, rather than fail on the key and record its whole sale again.
        for (int attempt = 1;; ++attempt) {
            try {
                db.transaction([&] {
                    if (db.kind() == DbKind::Postgres)
                        db.scalar(QStringLiteral("SELECT pg_advisory_xact_lock(?, 0)"),
                                  {SessionLock::saleLockSpace(db.spec().schema)});
                    QVector<Db::Change> changes{
                        {QStringLiteral(
                             "INSERT INTO TMP_MOVEDSN (SeqNo, ProdCode, FstItemNo, FstSerialNo, "
                             "LastItemNo, LastSerialNo, Status, SubmitDateTime, UpdStatus) "
                             "SELECT (SELECT COALESCE(MAX(SeqNo), 0) FROM TMP_MOVEDSN) + "
                             "ROW_NUMBER() OVER (ORDER BY ProductCode, SNRangeCode), "
                             "ProductCode, FstItemNo, FstSerialNo, LastItemNo, LastSerialNo, "
                             "?, ?, 'NEW' FROM Tmp_Invoice_SN WHERE TransID = ?"),
                         {Code::Sold, submitted, TransID}}};
                    changes += alongside;
                    db.execTogether(changes);
                });
                break;
            } catch (const DbError& e) {
                if (!e.isUniqueViolation() || attempt >= 20)
                    throw;
            }
        }
    });
    if (!done)
        OK = false;
}

bool SerialRanges::CancelSaleReservation(int TransID) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.CancelSaleReservation"), 0,
                             [&] { giveBackItems(QStringLiteral("TransID = ?"), {TransID}); });
}

bool SerialRanges::CancelSaleLineReservation(int TransID, const QString& ProdCode,
                                             double UnitPrice) {
    return m_ctx.guardedVoid(QStringLiteral("TFCashSale.CancelSaleLineReservation"), 0, [&] {
        giveBackItems(QStringLiteral("TransID = ? AND ProductCode = ? AND UnitPrice = ?"),
                      {TransID, ProdCode, UnitPrice});
    });
}

void SerialRanges::giveBackItems(const QString& rangeFilter, const QVariantList& binds) {
    Db& db = m_ctx.db();
    db.transaction([&] {
        Db::RowSet q =
            db.rowSet(QStringLiteral("SELECT FstItemNo, LastItemNo FROM Tmp_Invoice_SN WHERE %1")
                          .arg(rangeFilter),
                      binds);
        QVector<std::pair<qint64, qint64>> ranges;
        while (q.next())
            ranges.append({q.value(0).toLongLong(), q.value(1).toLongLong()});
        // A range is a run of consecutive items of its line's product: its item numbers alone
        // name them, and the key is walked over the range only (a condition on the product
        // would have the product's whole history walked). Only items still reserved go back:
        // an item already sold stays sold.
        for (const auto& [first, last] : ranges)
            db.exec(QStringLiteral("UPDATE Stock_SN SET Status = ? WHERE ItemNo BETWEEN ? AND ? "
                                   "AND Status = ?"),
                    {Code::Available, first, last, Code::Selected});
    });
}

bool SerialRanges::DeleteSalesItemsSerie(int TransID, const QString& ProdCode, double UnitPrice) {
    return m_ctx.guarded(QStringLiteral("UUTils.DeleteSalesItemsSerie"), 0, false, [&] {
        Db& db = m_ctx.db();
        db.transaction([&] {
            if (!CancelSaleLineReservation(TransID, ProdCode, UnitPrice))
                throw Failure(
                    QStringLiteral("The items of %1 could not be given back").arg(ProdCode));
            db.exec(
                QStringLiteral("DELETE FROM Tmp_Invoice_SN WHERE TransID = ? AND ProductCode = ? "
                               "AND UnitPrice = ?"),
                {TransID, ProdCode, UnitPrice});
        });
        return true;
    });
}
