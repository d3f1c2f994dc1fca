#include "refdata/RefDataCache.h"
#include "pricing/Pricing.h"
#include "refdata/NavigationTrees.h"
#include "support/TestContext.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>
#include <QTreeWidget>

#include <functional>

namespace {

// A description that XML must escape, with a letter outside ASCII.
const QString kAwkward = QStringLiteral("Ets \"Kamga\" & Fils <Bonab\u00e9ri> l'\u00e9t\u00e9");

// A few rows of the tables a till downloads. Contract categories and product groups each have
// one member-less entry; one contract's category is not a category at all.
void fillReferenceData(Db& db) {
    db.exec("INSERT INTO ContractCateg (Code, Description) VALUES ('RETAIL', 'Retail'), "
            "('CORP', 'Corporate'), ('EMPTY', 'No contract yet')");
    const QVariantList contracts[] = {
        {"C100001", "RETAIL", "Jean Mbarga", "DEF", "CL1"},
        {"C100002", "RETAIL", "Awa: Diallo", "DEF", "CL2"},
        {"CRP001", "CORP", kAwkward, "YDE", "CL3"},
        {"ORPHAN1", "GONE", "Category unknown", "DEF", "CL4"},
    };
    for (const QVariantList& c : contracts)
        db.exec("INSERT INTO Contract (ContNo, ContCateg, Description, BranchCode, DefCltCode) "
                "VALUES (?, ?, ?, ?, ?)",
                c);
    db.exec("INSERT INTO ProdGroup (Code, Description) VALUES "
            "('HS', 'Handsets, smartphones and feature phones'), ('SIM', 'SIM cards'), "
            "('ACC', 'Accessories')");
    db.exec("INSERT INTO Products (ProdCode, Description, GroupCode, TariffCode, TaxGroup) VALUES "
            "('HS-01', 'Tecno: T301', 'HS', 'THS-T301', 'TVA-TL'), "
            "('SIM-01', 'Prepaid SIM', 'SIM', 'TSIM', 'TVA')");
    db.exec("INSERT INTO TaxGroup_Det (TaxGroup, TaxCode, Base, RateValue, TaxOrder) VALUES "
            "('TVA-TL', 'LTX', 'ORIGIN', 10, 1), ('TVA-TL', 'VAT', 'TAXED', 19.25, 2)");
    db.exec("INSERT INTO Tariff_Exception (TariffCode, CategCode, ProductCode, UnitCost_Pick, "
            "UnitCost_OffPick) VALUES ('THS-T301', 'CORP', 'HS-01', 8900, 8500)");
    db.exec("INSERT INTO TimeBand (DayCategCode, DayCateg, H9, H10) VALUES ('STD', 1, 0, 1)");
    db.exec("INSERT INTO PayMode (PayModeCode, Description) VALUES ('MM', 'Mobile money'), "
            "('CH', 'Cash')");
    db.exec("INSERT INTO Currency (CurCode, Description) VALUES ('XAF', 'Franc CFA')");
}

// A cache file read back: the columns it declares and its rows (column -> text; a null value
// has no entry).
struct Packet {
    bool ok = false;
    QStringList columns; // NAME:type
    QList<QMap<QString, QString>> rows;

    QStringList names() const {
        QStringList out;
        for (const QString& c : columns)
            out << c.section(':', 0, 0);
        return out;
    }
    // "v1|v2|..." of every row for the given columns.
    QStringList rowsOf(const QStringList& cols) const {
        QStringList out;
        for (const auto& row : rows) {
            QStringList values;
            for (const QString& c : cols)
                values << row.value(c);
            out << values.join('|');
        }
        return out;
    }
};

Packet readPacket(const QString& path) {
    Packet p;
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return p;
    QDomDocument doc;
    QString error;
    if (!doc.setContent(file.readAll(), &error))
        return p;
    const QDomNodeList fields = doc.elementsByTagName("FIELD");
    for (int i = 0; i < fields.size(); ++i) {
        const QDomElement f = fields.at(i).toElement();
        p.columns << f.attribute("attrname") + ':' + f.attribute("fieldtype");
    }
    const QDomNodeList rows = doc.elementsByTagName("ROW");
    for (int i = 0; i < rows.size(); ++i) {
        const QDomNamedNodeMap attrs = rows.at(i).attributes();
        QMap<QString, QString> row;
        for (int a = 0; a < attrs.size(); ++a)
            row.insert(attrs.item(a).nodeName(), attrs.item(a).nodeValue());
        p.rows << row;
    }
    p.ok = true;
    return p;
}

QString tableOf(const RefDataCache::Spec& spec) {
    const QRegularExpression from("FROM (\\w+)");
    return from.match(QLatin1String(spec.statement)).captured(1);
}

int rowsIn(Db& db, const QString& table) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
}

QStringList columnsIn(Db& db, const QString& table) {
    QSqlQuery q = db.query(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table));
    QStringList out;
    for (int i = 0; i < q.record().count(); ++i)
        out << q.record().fieldName(i).toUpper();
    return out;
}

// "v1|v2|..." of every row of a cached table for the given columns.
QStringList rowsOf(const CachedTable& t, const QStringList& cols) {
    QStringList out;
    for (int r = 0; r < t.rowCount(); ++r) {
        QStringList values;
        for (const QString& c : cols)
            values << t.value(r, c).toString();
        out << values.join('|');
    }
    return out;
}

// Every node, depth first, indented by two blanks a level; "*" marks a collapsed parent.
QStringList render(const QTreeWidget* tree) {
    QStringList out;
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        out << QString(depth * 2, ' ') + item->text(0) +
                   (item->childCount() && !item->isExpanded() ? "*" : "");
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return out;
}

int specIndex(const char* dataset) {
    const auto& specs = RefDataCache::specs();
    for (int i = 0; i < int(specs.size()); ++i) {
        if (QLatin1String(specs[i].dataset) == QLatin1String(dataset))
            return i;
    }
    ADD_FAILURE() << "no cached table " << dataset;
    return -1;
}

// The till's context on the test database, with its reference-data cache. Its data folder does
// not exist yet.
class RefDataCacheTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        m_till = std::make_unique<TestContext>(Edition::Tillane);
        m_till->ctx().setDb(tc().database().connect());
        m_till->ctx().setPosCache(std::make_shared<RefDataCache>(m_till->ctx()));
        fillReferenceData(db());
    }
    void TearDown() override { m_till.reset(); }

    AppContext& till() { return m_till->ctx(); }
    RefDataCache& cache() { return *till().posCache(); }
    QString dataFolder() { return till().values().LocalDataFolder; }
    QString fileOf(const RefDataCache::Spec& spec) {
        return QDir(dataFolder()).filePath(QLatin1String(spec.file));
    }
    QStringList log() { return m_till->logLines(); }

private:
    std::unique_ptr<TestContext> m_till;
};

// ---------------------------------------------------------------------------------------------
// Download and cache files

TEST_P(RefDataCacheTest, FirstDownloadCreatesTheFolderAndWritesEveryTable) {
    ASSERT_FALSE(QFileInfo::exists(dataFolder()));
    ASSERT_TRUE(cache().GetSetupData());
    EXPECT_TRUE(cache().isLoaded());
    EXPECT_EQ(log(), QStringList());

    QStringList expectedFiles;
    for (const RefDataCache::Spec& spec : RefDataCache::specs()) {
        SCOPED_TRACE(spec.file);
        expectedFiles << QLatin1String(spec.file);
        const QString table = tableOf(spec);
        const Packet p = readPacket(fileOf(spec));
        ASSERT_TRUE(p.ok) << "not a readable XML document";
        EXPECT_EQ(p.names(), columnsIn(db(), table)) << "every column, named";
        EXPECT_EQ(p.rows.size(), rowsIn(db(), table)) << "every row";
        EXPECT_EQ(cache().table(spec.dataset).rowCount(), rowsIn(db(), table));
    }
    expectedFiles.sort();
    EXPECT_EQ(QDir(dataFolder()).entryList(QDir::Files, QDir::Name), expectedFiles)
        << "one file per table, nothing left over";

    // One table in full: its values come back as stored, XML specials and accents included.
    const Packet contracts = readPacket(QDir(dataFolder()).filePath("contract.xml"));
    EXPECT_TRUE(contracts.columns.contains("CONTNO:string"));
    EXPECT_EQ(
        contracts.rowsOf({"CONTNO", "CONTCATEG", "DESCRIPTION", "DEFCLTCODE"}),
        QStringList({"C100001|RETAIL|Jean Mbarga|CL1", "C100002|RETAIL|Awa: Diallo|CL2",
                     "CRP001|CORP|" + kAwkward + "|CL3", "ORPHAN1|GONE|Category unknown|CL4"}));
    // Numbers are typed as numbers and keep their decimals.
    const Packet taxes = readPacket(QDir(dataFolder()).filePath("taxgroup_det.xml"));
    EXPECT_TRUE(taxes.columns.contains("RATEVALUE:float")) << taxes.columns.join(' ').toStdString();
    EXPECT_TRUE(taxes.columns.contains("TAXORDER:integer"))
        << taxes.columns.join(' ').toStdString();
    EXPECT_EQ(taxes.rowsOf({"TAXGROUP", "TAXCODE", "BASE", "RATEVALUE", "TAXORDER"}),
              QStringList({"TVA-TL|LTX|ORIGIN|10|1", "TVA-TL|VAT|TAXED|19.25|2"}));
}

// A control character in a stored text (pasted into a description) cannot stop the download:
// XML cannot hold it, so the file has U+FFFD in its place; the memory keeps the text as stored.
TEST_P(RefDataCacheTest, ControlCharactersDoNotStopTheDownload) {
    const QString stored = QStringLiteral("Jean\x07 Mbarga\x1b");
    db().exec("UPDATE Contract SET Description = ? WHERE ContNo = 'C100001'", {stored});
    ASSERT_TRUE(cache().GetSetupData());
    EXPECT_EQ(log(), QStringList());
    const Packet contracts = readPacket(QDir(dataFolder()).filePath("contract.xml"));
    ASSERT_TRUE(contracts.ok) << "not a readable XML document";
    EXPECT_EQ(contracts.rowsOf({"CONTNO", "DESCRIPTION"}).value(0),
              QStringLiteral("C100001|Jean\uFFFD Mbarga\uFFFD"));
    const CachedTable& t = cache().table("ContractCDS");
    EXPECT_EQ(t.value(t.locate({"ContNo"}, {"c100001"}), "Description").toString(), stored);
}

// The next connection's download replaces what the first one left, in memory and on disk,
// and the lookups see the new rows.
TEST_P(RefDataCacheTest, SecondDownloadReplacesRowsAndFiles) {
    ASSERT_TRUE(cache().GetSetupData());
    const CachedTable& contracts = cache().table("ContractCDS");
    ASSERT_GE(contracts.locate({"ContNo"}, {"ORPHAN1"}), 0); // builds the lookup index

    db().exec("UPDATE Contract SET Description = 'Renamed' WHERE ContNo = 'C100001'");
    db().exec("DELETE FROM Contract WHERE ContNo = 'ORPHAN1'");
    db().exec("INSERT INTO Contract (ContNo, ContCateg, Description) "
              "VALUES ('C100003', 'RETAIL', 'New')");
    db().exec("DELETE FROM PayMode WHERE PayModeCode = 'MM'");
    db().exec("INSERT INTO PayMode (PayModeCode, Description) VALUES ('CQ', 'Cheque')");
    ASSERT_TRUE(cache().GetSetupData());
    EXPECT_EQ(log(), QStringList());

    const QStringList expected = {"C100001|Renamed", "C100002|Awa: Diallo", "C100003|New",
                                  "CRP001|" + kAwkward};
    EXPECT_EQ(rowsOf(contracts, {"ContNo", "Description"}), expected);
    EXPECT_EQ(
        readPacket(QDir(dataFolder()).filePath("contract.xml")).rowsOf({"CONTNO", "DESCRIPTION"}),
        expected);
    EXPECT_EQ(contracts.locate({"ContNo"}, {"ORPHAN1"}), -1);
    EXPECT_GE(contracts.locate({"ContNo"}, {"C100003"}), 0);

    EXPECT_EQ(rowsOf(cache().table("PaymodeCDS"), {"PayModeCode"}), QStringList({"CH", "CQ"}));
    EXPECT_EQ(readPacket(QDir(dataFolder()).filePath("paymode.xml")).rowsOf({"PAYMODECODE"}),
              QStringList({"CH", "CQ"}));
}

// A failure stops the download at the table it happens in: the tables before it are loaded and
// saved, the failing one is loaded but unsaved (file) or empty (query), the later ones keep
// what they held: nothing at first start, the previous connection's rows otherwise.
TEST_P(RefDataCacheTest, AFailureStopsTheDownloadAtThatTable) {
    enum class Break { Folder, File, Table };
    const struct {
        const char* name;
        Break what;
        int failing; // index of the failing table; -1: before the first one
    } cases[] = {
        {"data folder under a regular file", Break::Folder, -1},
        {"products.xml cannot be written", Break::File, specIndex("ProductsCDS")},
        {"table PRODGROUP missing", Break::Table, specIndex("ProdGroupCDS")},
    };
    const auto& specs = RefDataCache::specs();
    const int tables = int(specs.size());
    const QString goodFolder = dataFolder();
    int round = 0;
    for (const auto& c : cases) {
        for (const bool previous : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << c.name << (previous ? ", after a good download" : ", first start"));
            // A cache and a data folder of its own for every round.
            RefDataCache cache(till());
            const QString folder = goodFolder + QString::number(++round);
            till().values().LocalDataFolder = folder;
            std::vector<int> before(tables, 0);
            if (previous) {
                ASSERT_TRUE(cache.GetSetupData());
                for (int i = 0; i < tables; ++i)
                    before[i] = rowsIn(db(), tableOf(specs[i]));
                // New rows on both sides of every failing table.
                db().exec(
                    QStringLiteral("INSERT INTO ContractCateg (Code) VALUES ('N%1')").arg(round));
                db().exec(
                    QStringLiteral("INSERT INTO PayMode (PayModeCode) VALUES ('P%1')").arg(round));
            }
            std::vector<int> now(tables, 0);
            for (int i = 0; i < tables; ++i)
                now[i] = rowsIn(db(), tableOf(specs[i]));

            const QString blocker = goodFolder + "-blocker";
            switch (c.what) {
            case Break::Folder: {
                QFile file(blocker);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                till().values().LocalDataFolder = blocker + "/Data";
                break;
            }
            case Break::File:
                QFile::remove(QDir(folder).filePath("products.xml"));
                ASSERT_TRUE(QDir().mkpath(QDir(folder).filePath("products.xml")));
                break;
            case Break::Table:
                db().exec("ALTER TABLE ProdGroup RENAME TO ProdGroup_Off");
                break;
            }
            const int logged = log().size();

            EXPECT_FALSE(cache.GetSetupData());

            ASSERT_EQ(log().size(), logged + 1);
            EXPECT_TRUE(log().last().contains(" Uutils.GetSetupData 0 1.0 Standard"))
                << log().last().toStdString();
            for (int i = 0; i < tables; ++i) {
                SCOPED_TRACE(specs[i].dataset);
                const QString file = QDir(folder).filePath(QLatin1String(specs[i].file));
                const int inMemory = cache.table(specs[i].dataset).rowCount();
                if (i < c.failing) {
                    EXPECT_EQ(inMemory, now[i]);
                    EXPECT_EQ(readPacket(file).rows.size(), now[i]);
                } else if (i == c.failing && c.what == Break::File) {
                    EXPECT_EQ(inMemory, now[i]) << "loaded, but not saved";
                    EXPECT_FALSE(QFileInfo(file).isFile());
                } else if (i == c.failing) {
                    EXPECT_EQ(inMemory, 0) << "the query failed";
                    EXPECT_EQ(readPacket(file).ok, previous) << "the previous file stays";
                } else {
                    EXPECT_EQ(inMemory, before[i]);
                    if (previous)
                        EXPECT_EQ(readPacket(file).rows.size(), before[i]);
                    else
                        EXPECT_FALSE(QFileInfo::exists(file));
                }
            }
            EXPECT_FALSE(QFileInfo::exists(blocker + "/Data"));

            if (c.what == Break::Table)
                db().exec("ALTER TABLE ProdGroup_Off RENAME TO ProdGroup");
            QFile::remove(blocker);
        }
    }
}

// Lookups by key ignore letter case, whatever the type of the key columns.
TEST_P(RefDataCacheTest, LookupsIgnoreLetterCase) {
    ASSERT_TRUE(cache().GetSetupData());
    const struct {
        const char* dataset;
        QStringList keys;
        QStringList values;
        const char* column;
        const char* expected; // nullptr: no row
    } cases[] = {
        {"ContractCDS", {"ContNo"}, {"crp001"}, "ContCateg", "CORP"},
        {"ContractCDS", {"CONTNO"}, {"CrP001"}, "ContCateg", "CORP"},
        {"ContractCDS", {"ContNo"}, {"CRP001 "}, "ContCateg", nullptr},
        {"ContractCDS", {"ContNo"}, {"CRP00"}, "ContCateg", nullptr},
        {"TariffExceptCDS",
         {"TariffCode", "CategCode", "ProductCode"},
         {"ths-t301", "corp", "hs-01"},
         "UnitCost_OffPick",
         "8500"},
        {"TariffExceptCDS",
         {"TariffCode", "CategCode", "ProductCode"},
         {"ths-t301", "retail", "hs-01"},
         "UnitCost_OffPick",
         nullptr},
        {"TimeBandCDS", {"DayCategCode", "DayCateg"}, {"std", "1"}, "H10", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dataset << " " << c.values.join(';').toStdString());
        const CachedTable& t = cache().table(c.dataset);
        const int row = t.locate(c.keys, c.values);
        if (!c.expected) {
            EXPECT_EQ(row, -1);
            continue;
        }
        ASSERT_GE(row, 0);
        EXPECT_EQ(t.value(row, c.column).toString(), c.expected);
    }
    // The till's contract lookup goes through the cache the same way.
    Pricing pricing(till());
    EXPECT_EQ(pricing.GetContractCateg("crp001"), "CORP");
    EXPECT_EQ(pricing.GetContractCateg("CRP999"), "");
    EXPECT_EQ(log(), QStringList());
}

// ---------------------------------------------------------------------------------------------
// Navigation trees

TEST_P(RefDataCacheTest, TreesShowCategoriesThenTheirMembers) {
    ASSERT_TRUE(cache().GetSetupData());
    QTreeWidget customers;
    QTreeWidget products;
    NavigationTrees trees(till());
    ASSERT_TRUE(trees.DrawCustomerTree(&customers));
    ASSERT_TRUE(trees.DrawProductTree(&products));

    // Categories by code, contracts by number; an empty category keeps its node, a contract of
    // an unknown category shows nowhere.
    EXPECT_EQ(render(&customers),
              QStringList({"CORP", "  CRP001 : " + kAwkward, "EMPTY", "RETAIL",
                           "  C100001 : Jean Mbarga", "  C100002 : Awa: Diallo"}));
    // Groups by code, captioned with their description cut to 30 characters.
    EXPECT_EQ(render(&products),
              QStringList({"Accessories", "Handsets, smartphones and feat", "  HS-01 : Tecno: T301",
                           "SIM cards", "  SIM-01 : Prepaid SIM"}));
    EXPECT_EQ(customers.currentItem(), customers.topLevelItem(0));
    EXPECT_EQ(products.currentItem(), products.topLevelItem(0));

    // The code of the selected node: the caption before the first ":", trimmed.
    const struct {
        QTreeWidget* tree;
        QString caption;
        const char* code;
    } nodes[] = {
        {&customers, "C100002 : Awa: Diallo", "C100002"},
        {&customers, "CRP001 : " + kAwkward, "CRP001"},
        {&customers, "RETAIL", ""},
        {&products, "HS-01 : Tecno: T301", "HS-01"},
        {&products, "Handsets, smartphones and feat", ""},
    };
    for (const auto& n : nodes) {
        SCOPED_TRACE(n.caption.toStdString());
        const auto found = n.tree->findItems(n.caption, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1);
        n.tree->setCurrentItem(found.first());
        EXPECT_EQ(trees.GetSelectedNodeInfos(n.tree), n.code);
    }
    EXPECT_EQ(log(), QStringList());

    // Drawn again from the same cache, the trees are rebuilt, not added to.
    ASSERT_TRUE(trees.DrawCustomerTree(&customers));
    EXPECT_EQ(customers.topLevelItemCount(), 3);
}

// No category at all: the tree is emptied, and selecting its first node fails and is logged;
// a click then reads an empty code, also logged.
TEST_P(RefDataCacheTest, AnEmptyCategoryTableLeavesTheTreeEmpty) {
    ASSERT_TRUE(cache().GetSetupData());
    QTreeWidget customers;
    NavigationTrees trees(till());
    ASSERT_TRUE(trees.DrawCustomerTree(&customers));
    ASSERT_GT(customers.topLevelItemCount(), 0);

    db().exec("DELETE FROM ContractCateg");
    ASSERT_TRUE(cache().GetSetupData());
    EXPECT_FALSE(trees.DrawCustomerTree(&customers));
    EXPECT_EQ(customers.topLevelItemCount(), 0);
    ASSERT_EQ(log().size(), 1);
    EXPECT_TRUE(log().last().contains(" UUtils.DrawCustomerTree 0 1.0 Standard"))
        << log().last().toStdString();

    EXPECT_EQ(trees.GetSelectedNodeInfos(&customers), "");
    ASSERT_EQ(log().size(), 2);
    EXPECT_TRUE(log().last().contains(" UUtils.GetSelectedNodeInfos 0 1.0 Standard"))
        << log().last().toStdString();
}

MERCANTO_BACKENDS(RefDataCacheTest);

} // namespace
