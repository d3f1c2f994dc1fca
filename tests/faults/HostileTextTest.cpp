// Texts a shop may well type or receive: quotes, backslashes, pieces of statements, LIKE
// wildcards, control characters, markup, accents, a right-to-left script, CJK, emoji, and texts
// exactly as long as their columns. Every one goes into every text field of a sale (the
// customer's contract, names and address, the product's name, the shop's name and address, the
// seller, the transaction, the note); the sale is recorded from the sale tab, read back byte for
// byte, looked up and shown, and its receipt, ticket and invoice read back from the PDF. Texts
// longer than their field are cut where the field limits them, whole characters only; search
// boxes take wildcards as plain characters.
#include "app/MainForm.h"
#include "billing/Billing.h"
#include "core/Messages.h"
#include "core/ParamsFile.h"
#include "core/ValueFormats.h"
#include "printing/Documents.h"
#include "printing/ReportTemplates.h"
#include "refdata/RefDataCache.h"
#include "sale/SaleScreen.h"
#include "stock/StockReportsWindow.h"
#include "support/ShopFixture.h"
#include "support/TestContext.h"
#include "transcodes/SalesTransTab.h"
#include "transcodes/SalesTransactions.h"

#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QStandardItemModel>

#include <algorithm>
#include <span>

namespace {

struct Hostile {
    const char* name;
    QString text; // empty: every field filled to the size of its column
};

QVector<Hostile> hostileTexts() {
    return {
        {"Quotes", QStringLiteral("O'Brien \"Le Grand\" '' \"\"")},
        {"Backslashes", QStringLiteral("C:\\new\\table \\' \\\\ end\\")},
        {"Statement", QStringLiteral("x'); DELETE FROM Client; --")},
        {"Wildcards", QStringLiteral("100% _off_ %_ %")},
        {"ControlCharacters", QStringLiteral("tab\there bell\x07 esc\x1b del\x7f end")},
        {"Markup", QStringLiteral("<b>&amp;</b> {{ShopName}} <!-- &#65;")},
        {"Accents", QStringLiteral("Élodie Straße Œuvre ñ")},
        {"Arabic", QStringLiteral("متجر الهواتف ١٢٣")},
        {"Cjk", QStringLiteral("手机商店 東京")},
        {"Emoji", QStringLiteral("📱 shop 😀👍🏽")},
        {"FullColumns", QString()},
    };
}

// The text fields of a sale, each with the size of its column (characters).
enum class Field {
    ContractName,
    ClientFirstName,
    ClientSecondName,
    ClientLastName,
    ClientAddress,
    ProductName,
    ShopName,
    ShopAddress,
    Seller,
    Transaction,
    Note
};
struct FieldDef {
    Field field;
    const char* name;
    int size;      // characters of its column
    int units = 0; // what its input field takes, in UTF-16 units (0: no limit of its own)
};
constexpr int kNoteSize = 255;
const FieldDef kFields[] = {
    {Field::ContractName, "contract description", 60},
    {Field::ClientFirstName, "client first name", 40},
    {Field::ClientSecondName, "client second name", 40},
    {Field::ClientLastName, "client last name", 40},
    {Field::ClientAddress, "client address", 100},
    {Field::ProductName, "product name", 60},
    {Field::ShopName, "shop name", 60},
    {Field::ShopAddress, "shop address", 120},
    {Field::Seller, "seller login", 20},
    {Field::Transaction, "transaction description", SalesTransactions::kDescriptionLength,
     SalesTransactions::kDescriptionLength},
    {Field::Note, "sale note", kNoteSize, kNoteSize},
};

QString fromUcs4(const QList<uint>& points) {
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size());
}

// The first n characters (code points) of a text.
QString firstCharacters(const QString& text, int n) {
    return fromUcs4(text.toUcs4().mid(0, n));
}

// A text of n characters mixing one-, two-, three- and four-byte characters, quotes and
// wildcards, starting with a tag and ending with a character beyond 16 bits, so that a cut made
// in UTF-16 units or in bytes shows; shorter when a field takes fewer UTF-16 units.
QString filled(const QString& tag, int n, int units = 0) {
    QString text = tag;
    while (text.toUcs4().size() < n)
        text += QStringLiteral("é'ß\"—%中_😀 ");
    QList<uint> points = text.toUcs4().mid(0, n - 1);
    while (units > 0 && fromUcs4(points).size() + 2 > units)
        points.removeLast();
    return fromUcs4(points) + QStringLiteral("📱");
}

// A field's value in one case: the field's tag (so that a page tells which field printed it)
// and the text, as long as the column and the field allow.
QString valueOf(int field, const Hostile& h) {
    const FieldDef& f = kFields[field];
    const QString tag = QStringLiteral("%1:").arg(QChar(u'A' + field));
    return h.text.isEmpty() ? filled(tag, f.size, f.units)
                            : firstCharacters(tag + h.text, f.size).trimmed();
}

// Characters an XML 1.0 file cannot hold, even written as references.
bool xmlCanHold(const QString& text) {
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
    });
}

// What a page can show of a text: its glyphs, without control characters and white space (the
// page lays the spaces out, and a long text wraps), in compatibility form (a PDF names Arabic
// letters by the forms drawn). Characters that no font of this machine draws are left out: they
// are checked where a font has them. So are characters beyond 16 bits: Qt's PDF writer draws
// them but leaves them out of the text that pdftotext reads.
QString printable(const QString& text, const QList<QRawFont>& fonts) {
    QList<uint> kept;
    for (const uint c : text.toUcs4()) {
        const auto category = QChar::category(c);
        if (QChar::isSpace(c) || category == QChar::Other_Control ||
            category == QChar::Other_Format || QChar::requiresSurrogates(c))
            continue;
        if (std::any_of(fonts.begin(), fonts.end(),
                        [c](const QRawFont& f) { return f.supportsCharacter(c); }))
            kept << c;
    }
    return fromUcs4(kept).normalized(QString::NormalizationForm_KC);
}

QList<QRawFont> installedFonts() {
    QList<QRawFont> fonts;
    for (const QString& family : QFontDatabase::families())
        fonts << QRawFont::fromFont(QFont(family));
    return fonts;
}

// The text of a PDF as pdftotext reads it: in reading order, where right-to-left runs come in
// the order they are read, and in the order it was drawn, where a line ending in "-" is not
// joined with the next as a hyphenated word. A text printed whole is found in one of them.
QStringList pdfTexts(const QString& path) {
    QStringList texts;
    for (const QStringList& mode : {QStringList{}, QStringList{QStringLiteral("-raw")}}) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), mode + QStringList{path, QStringLiteral("-")});
        p.waitForFinished(30000);
        texts << QString::fromUtf8(p.readAllStandardOutput());
    }
    return texts;
}

QByteArray bytes(const QVariant& v) {
    return v.toString().toUtf8();
}

// The shop of the sale tests in both builds, its documents written as PDF files, and the tab.
class HostileTextTest : public ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        if (IsSkipped())
            return;
        db().exec("INSERT INTO Paydesk (PaydeskCode, BranchCode) VALUES ('PDK01', 'DLA')");
        const QString reports = QDir(tc->folder()).filePath("Reports");
        ReportTemplates::install(reports);
        ctx().values().ReportFolder = reports;
        ctx().reportOutput().mode =
            ctx().isTillane() ? ReportOutput::Mode::Off : ReportOutput::Mode::Pdf;
        form = std::make_unique<TMainForm>(ctx());
        screen = form->saleScreen();
        screen->showModal = [](QDialog&) {};
    }
    void TearDown() override {
        form.reset();
        ShopTest::TearDown();
    }

    template <class T = QLineEdit> T* w(const char* name) {
        T* widget = form->saleTab()->findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    std::string said() { return messages().join(QStringLiteral(" | ")).toStdString(); }

    // A seller who may sell and take payments under that login, and a cash sale transaction of
    // that description she may use.
    void addSellerAndTransaction(const QString& login, int number, const QString& description) {
        db().exec("INSERT INTO Groups_Members VALUES (?, 'CASHIERS')", {login});
        db().exec("INSERT INTO PaydeskUser (PaydeskCode, UserLogin) VALUES ('PDK01', ?)", {login});
        ctx().values().CurrentUserLogin = login;
        ASSERT_EQ(SalesTransactions(ctx()).SaveSaleTransact(number, "dsInsert", "H", "", "", "CH",
                                                            "CS", "AR", description),
                  SalesTransactions::SaveResult::Saved);
        db().exec("INSERT INTO GroupsAuth_Trans VALUES ('CASHIERS', 'SALE', ?)", {number});
        // The till build reads its reference data from its cache: downloaded again.
        if (ctx().isTillane()) {
            ASSERT_TRUE(ctx().posCache()->GetSetupData());
        }
    }

    // A new sale on the tab: the seller typed when the workstation does not remember her, the
    // transaction chosen, one SIM card.
    void startSaleWithALine(const QString& transaction) {
        form->DoToolButtonClick(0);
        ASSERT_TRUE(screen->sale().isOpen()) << said();
        if (screen->sellerField()->text().isEmpty()) {
            screen->sellerField()->setText("SLR001");
            screen->EdSalerContractExit(screen->sellerField());
            w("edSalerWH")->setText("W1");
            screen->edSalerWHExit();
            w<QComboBox>("CbSalerBin")->setCurrentText("B1");
            w("EdUserPdk")->setText("PDK01");
        }
        w<QComboBox>("CbSaleTrans")->setCurrentText(transaction);
        screen->CbSaleTransChange();
        EXPECT_EQ(w<QComboBox>("CbSaleTrans")->currentText(), transaction);
        EXPECT_EQ(screen->sale().saleTransaction(), transaction);
        w<QComboBox>("CbProduct")->setEditText("SIM");
        screen->CbProductExit();
        w("EdSaleQty")->setText("1");
        screen->EdSaleQtyExit();
        ASSERT_EQ(screen->lines()->rowCount(), 1) << said();
    }

    // Looks the recorded sale up on the tab.
    void lookUp(int ref) {
        screen->SaleQuery();
        w("EdSaleRef")->setText(QString::number(ref));
        screen->EdSaleRefExit();
        ASSERT_TRUE(screen->sale().saved().shown) << said();
    }

    std::unique_ptr<TMainForm> form;
    SaleScreen* screen = nullptr;
};

TEST_P(HostileTextTest, EveryTextIsStoredShownAndPrintedIntact) {
    const QList<QRawFont> fonts = installedFonts();
    const QVector<Hostile> texts = hostileTexts();
    for (int k = 0; k < texts.size(); ++k) {
        const Hostile& h = texts.at(k);
        SCOPED_TRACE(h.name);
        QMap<Field, QString> v;
        for (int f = 0; f < int(std::size(kFields)); ++f)
            v[kFields[f].field] = valueOf(f, h);

        // The texts where the shop's reference data and settings keep them.
        db().exec("UPDATE Contract SET Description = ? WHERE ContNo = 'WALKIN'",
                  {v[Field::ContractName]});
        db().exec("UPDATE Client SET FirstName = ?, SecName = ?, LastName = ?, Address = ? "
                  "WHERE Code = 'CASH'",
                  {v[Field::ClientFirstName], v[Field::ClientSecondName], v[Field::ClientLastName],
                   v[Field::ClientAddress]});
        db().exec("UPDATE Products SET Description = ? WHERE ProdCode = 'SIM'",
                  {v[Field::ProductName]});
        db().exec("UPDATE Parametres SET ShopName = ?, ShopAddress = ?",
                  {v[Field::ShopName], v[Field::ShopAddress]});
        const int numb = 100 + k;
        ASSERT_NO_FATAL_FAILURE(
            addSellerAndTransaction(v[Field::Seller], numb, v[Field::Transaction]));
        const QString documents = QDir(tc->folder()).filePath(QStringLiteral("Documents%1").arg(k));
        ctx().reportOutput().documentsFolder = documents;
        tc->prompt().clear();
        ParamsFile params(ctx());
        LastSaler savedSaler;
        LastClient savedClient;
        ASSERT_TRUE(params.GetLastSalerContractInfos(savedSaler));
        ASSERT_TRUE(params.GetLastClientInfos(savedClient));

        // Shown as the sale is entered.
        ASSERT_NO_FATAL_FAILURE(startSaleWithALine(v[Field::Transaction]));
        EXPECT_EQ(w("EdContractDesc")->text(), v[Field::ContractName]);
        EXPECT_EQ(w("EdCltName")->text(), v[Field::ClientFirstName]);
        EXPECT_EQ(w("EdCltAddr")->text(), v[Field::ClientAddress]);
        EXPECT_EQ(w("EdProdName")->text(), v[Field::ProductName]);
        w("EdNote")->setText(v[Field::Note]);
        EXPECT_EQ(w("EdNote")->text(), v[Field::Note]);
        w("EdPaidAmount")->setText("110");
        screen->EdPaidAmountExit();
        w<QPushButton>("BtnSaleValid")->click();
        const int ref = screen->sale().recordedSaleRef();
        const int receipt = screen->sale().recordedReceiptNo();
        ASSERT_GT(receipt, 0) << said();
        EXPECT_TRUE(messages().isEmpty()) << said();

        // Stored byte for byte.
        const QVariantList head =
            db().row("SELECT Note, UserLogin FROM DayCshSale_Head WHERE SaleRef = ?", {ref});
        const QVariantList payment =
            db().row("SELECT Note, Cashier FROM Payments WHERE ReceiptNo = ?", {receipt});
        ASSERT_EQ(head.size(), 2);
        ASSERT_EQ(payment.size(), 2);
        EXPECT_EQ(bytes(head.at(0)), v[Field::Note].toUtf8());
        EXPECT_EQ(bytes(head.at(1)), v[Field::Seller].toUtf8());
        EXPECT_EQ(bytes(payment.at(0)), v[Field::Note].toUtf8());
        EXPECT_EQ(bytes(payment.at(1)), v[Field::Seller].toUtf8());
        EXPECT_EQ(
            bytes(db().scalar("SELECT Description FROM Sales_Transact WHERE Numb = ?", {numb})),
            v[Field::Transaction].toUtf8());
        // The workstation's file remembers the seller and the transaction, or, when a text
        // cannot be written in it, keeps what it held: it is never left unreadable.
        LastSaler saler;
        LastClient client;
        EXPECT_TRUE(params.GetLastSalerContractInfos(saler))
            << tc->logLines().join("\n").toStdString();
        EXPECT_TRUE(params.GetLastClientInfos(client));
        const bool writable = xmlCanHold(v[Field::Seller]) && xmlCanHold(v[Field::Transaction]);
        EXPECT_EQ(saler.Login, writable ? v[Field::Seller] : savedSaler.Login);
        EXPECT_EQ(client.SaleTransact, writable ? v[Field::Transaction] : savedClient.SaleTransact);

        // Printed: the receipt, the ticket, and the invoice once the sale is billed. The
        // documents do not depend on the build: they are read back in the full one.
        const bool read = !ctx().isTillane();
        if (read)
            Documents(ctx()).PrintSaleTicket("TMainForm", ref, 110, "2024/12/31", "XAF");
        int invoice = -1;
        bool billed = true;
        ASSERT_TRUE(Billing(ctx()).BilledCashSale(ref, invoice, billed)) << said();
        const QString clientName = v[Field::ClientFirstName] + ' ' + v[Field::ClientSecondName] +
                                   ' ' + v[Field::ClientLastName];
        const struct {
            const char* document;
            const char* file;
            QList<Field> fields;
        } printed[] = {
            {"receipt",
             "ReportReceipt*.pdf",
             {Field::ShopName, Field::ShopAddress, Field::ClientAddress, Field::Note,
              Field::Seller}},
            {"ticket",
             "ReportSaleTicket*.pdf",
             {Field::ShopName, Field::ShopAddress, Field::ProductName, Field::Seller}},
            {"invoice",
             "ReportCash-IS_Inv*.pdf",
             {Field::ShopName, Field::ShopAddress, Field::ContractName, Field::ClientAddress,
              Field::ProductName, Field::Seller}},
        };
        for (const auto& p : read ? printed : std::span(printed).first(0)) {
            const QStringList files = QDir(documents).entryList({QLatin1String(p.file)});
            ASSERT_EQ(files.size(), 1) << p.document;
            QStringList pages;
            for (const QString& text : pdfTexts(QDir(documents).filePath(files.first())))
                pages << printable(text, fonts);
            // Runs of a right-to-left script may come in another order than typed: each of
            // their words is looked for.
            const auto shows = [&](const QString& value) {
                const bool rightToLeft = std::any_of(value.begin(), value.end(), [](QChar c) {
                    return c.direction() == QChar::DirAL || c.direction() == QChar::DirR ||
                           c.direction() == QChar::DirAN;
                });
                const QStringList parts =
                    rightToLeft ? value.split(QRegularExpression(QStringLiteral("[\\s:]+")),
                                              Qt::SkipEmptyParts)
                                : QStringList{value};
                return std::all_of(parts.begin(), parts.end(), [&](const QString& part) {
                    return std::any_of(pages.begin(), pages.end(), [&](const QString& page) {
                        return page.contains(printable(part, fonts));
                    });
                });
            };
            for (const Field f : p.fields)
                EXPECT_TRUE(shows(v[f])) << p.document << ": " << kFields[int(f)].name << "\n"
                                         << pages.join("\n").toStdString();
            EXPECT_TRUE(shows(clientName)) << p.document << ": client name\n"
                                           << pages.join("\n").toStdString();
        }

        // Shown again when the sale is looked up.
        ASSERT_NO_FATAL_FAILURE(lookUp(ref));
        EXPECT_EQ(w("EdNote")->text(), v[Field::Note]);
        EXPECT_EQ(w("EdContractDesc")->text(), v[Field::ContractName]);
        EXPECT_EQ(w("EdCltName")->text(), v[Field::ClientFirstName]);
        EXPECT_EQ(w("EdCltAddr")->text(), v[Field::ClientAddress]);
        EXPECT_TRUE(messages().isEmpty()) << said();
    }
    // What could not be written in the workstation's file is logged, nothing else.
    for (const QString& line : tc->logLines())
        EXPECT_TRUE(line.contains("cannot be written")) << line.toStdString();
}

// A note longer than its column, typed or pasted, is cut where the field stops it: whole
// characters, the same on both databases, in the head and in the payment.
TEST_P(HostileTextTest, ANoteLongerThanItsColumnIsCutToWholeCharacters) {
    ASSERT_NO_FATAL_FAILURE(addSellerAndTransaction("NOTE01", 100, "Counter sale"));
    ASSERT_NO_FATAL_FAILURE(startSaleWithALine("Counter sale"));
    // 255 characters end with a character of two UTF-16 units, which the field's limit splits.
    const QString typed = filled("N:", kNoteSize) + QStringLiteral("and more beyond the column");
    w("EdNote")->setText(typed);
    const QString kept = firstCharacters(typed, kNoteSize);
    EXPECT_LE(w("EdNote")->text().size(), kNoteSize) << "the field takes no more than the column";
    w("EdPaidAmount")->setText("110");
    screen->EdPaidAmountExit();
    w<QPushButton>("BtnSaleValid")->click();
    const int ref = screen->sale().recordedSaleRef();
    ASSERT_GT(screen->sale().recordedReceiptNo(), 0) << said();
    const QString stored =
        db().scalar("SELECT Note FROM DayCshSale_Head WHERE SaleRef = ?", {ref}).toString();
    EXPECT_TRUE(kept.startsWith(stored)) << stored.toStdString();
    EXPECT_GE(stored.size(), kNoteSize - 1);
    EXPECT_FALSE(stored.contains(QChar::ReplacementCharacter));
    EXPECT_EQ(db().scalar("SELECT Note FROM Payments WHERE ReceiptNo = ?",
                          {screen->sale().recordedReceiptNo()})
                  .toString(),
              stored);
    EXPECT_TRUE(tc->logLines().isEmpty()) << tc->logLines().join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Db, HostileTextTest,
                         ::testing::Combine(::testing::ValuesIn(allBackends()),
                                            ::testing::Values(Edition::Mercanto, Edition::Tillane)),
                         shopParamName);

// The sales transaction codes: descriptions saved whole up to their size and cut to whole
// characters beyond it, found by any part of them whatever the letter case, wildcards taken as
// typed; and the stock reports' search boxes, which compare whole values.
class SearchBoxTest : public DbTest {};

TEST_P(SearchBoxTest, TransactionDescriptionsAreSavedWholeAndFoundByWhatIsTyped) {
    SalesTransactions codes(ctx());
    const int size = SalesTransactions::kDescriptionLength;
    QVector<Hostile> texts = hostileTexts();
    texts.append({"Capitals", QStringLiteral("ÉCOLE ÇA ÜBER ΣΟΦΊΑ")});
    QStringList descriptions;
    for (int k = 0; k < texts.size(); ++k) {
        const QString description = texts.at(k).text.isEmpty()
                                        ? filled(QStringLiteral("#"), size)
                                        : firstCharacters(texts.at(k).text, size).trimmed();
        descriptions << description;
        ASSERT_EQ(
            codes.SaveSaleTransact(k + 1, "dsInsert", "T", "", "", "CH", "CS", "AR", description),
            SalesTransactions::SaveResult::Saved)
            << texts.at(k).name;
        EXPECT_EQ(
            bytes(db().scalar("SELECT Description FROM Sales_Transact WHERE Numb = ?", {k + 1})),
            description.toUtf8())
            << texts.at(k).name;
    }
    // Longer than the column: cut after whole characters, never half of one.
    for (const QString& tail : {QStringLiteral("📱📱"), QStringLiteral("é📱x")}) {
        const QString typed = QString(size - 1, u'x') + tail;
        ASSERT_EQ(codes.SaveSaleTransact(90, "dsInsert", "T", "", "", "CH", "CS", "AR", typed),
                  SalesTransactions::SaveResult::Saved);
        EXPECT_EQ(bytes(db().scalar("SELECT Description FROM Sales_Transact WHERE Numb = 90")),
                  firstCharacters(typed, size).toUtf8())
            << typed.toStdString();
        db().exec("DELETE FROM Sales_Transact WHERE Numb = 90");
    }

    // Found by the whole text or a part of it, in its own case or another; a wildcard is a
    // character like any other.
    const QString byDescription = Msg::text(Msg::Description);
    const auto search = [&](const QString& value) {
        QList<int> found;
        for (const SaleTransRow& r : codes.list("SEARCH", byDescription, value))
            found << r.Numb;
        return found;
    };
    const auto expected = [&](const QString& value) {
        QList<int> numbers;
        for (int k = 0; k < descriptions.size(); ++k) {
            if (descriptions.at(k).contains(value.trimmed(), Qt::CaseInsensitive))
                numbers << k + 1;
        }
        return numbers;
    };
    QStringList values = descriptions;
    for (const QString& d : descriptions)
        values << d.toUpper() << d.toLower() << firstCharacters(d, 5).mid(2);
    values << "%"
           << "_"
           << "\\"
           << "'"
           << "%_"
           << "\\%";
    for (const QString& value : values) {
        if (value.trimmed().isEmpty())
            continue;
        EXPECT_EQ(search(value), expected(value)) << value.toStdString();
    }
    // A description typed exactly.
    for (int k = 0; k < descriptions.size(); ++k)
        EXPECT_EQ(codes.list("SEARCH", Msg::text(Msg::Date), descriptions.at(k)).value(0).Numb,
                  k + 1);
    EXPECT_TRUE(tc().logLines().isEmpty()) << tc().logLines().join("\n").toStdString();
}

TEST_P(SearchBoxTest, TheStockReportsCompareWholeValues) {
    const QString odd = QStringLiteral("S%_'\\;--é📱");
    db().exec("INSERT INTO Products (ProdCode, Description) VALUES ('SIM', 'SIM'), ('SIMX', "
              "'Other'), (?, 'Odd')",
              {odd});
    db().exec("INSERT INTO Warehouse VALUES ('W1', 'Counter'), ('W_', 'Odd')");
    db().exec("INSERT INTO ItemStatus VALUES ('AVAILABLE'), ('SOLD')");
    db().exec("INSERT INTO Stock VALUES ('SIM', 'W1', 'B1', 'AVAILABLE', 30), "
              "('SIMX', 'W1', 'B1', 'SOLD', 4), (?, 'W_', 'B1', 'AVAILABLE', 2)",
              {odd});
    TFStockReports window(ctx());
    window.show();
    const auto query = [&](const QString& product, const QString& status,
                           const QString& warehouse) {
        const QPair<const char*, QString> boxes[] = {
            {"CbProduct", product}, {"CbStatus", status}, {"CbWarehouse", warehouse}};
        for (const auto& b : boxes) {
            auto* box = window.findChild<QComboBox*>(QLatin1String(b.first));
            const int index = b.second.isEmpty() ? -1 : box->findText(b.second);
            box->setCurrentIndex(index);
            if (index < 0)
                box->setEditText(b.second);
            EXPECT_EQ(box->currentText(), b.second);
        }
        window.findChild<QPushButton*>("BtnQuery")->click();
        QStringList rows;
        for (int r = 0; r < window.model()->rowCount(); ++r)
            rows << window.model()->item(r, 0)->text() + "/" + window.model()->item(r, 1)->text();
        return rows;
    };
    const struct {
        QString product, status, warehouse;
        QStringList rows;
    } cases[] = {
        {"", "", "", {odd + "/W_", "SIM/W1", "SIMX/W1"}},
        {"%", "", "", {}},
        {"_", "", "", {}},
        {"SIM%", "", "", {}},
        {"SIM_", "", "", {}},
        {odd, "", "", {odd + "/W_"}},
        {"", "%", "", {}},
        {"", "", "W_", {odd + "/W_"}},
        {"", "", "_1", {}},
        {"x'); DELETE FROM Stock; --", "", "", {}},
        {"", "AVAILABLE' OR '1'='1", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(query(c.product, c.status, c.warehouse), c.rows)
            << c.product.toStdString() << " / " << c.status.toStdString() << " / "
            << c.warehouse.toStdString();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Stock").toInt(), 3);
    EXPECT_TRUE(tc().logLines().isEmpty()) << tc().logLines().join("\n").toStdString();
}

MERCANTO_BACKENDS(SearchBoxTest);

} // namespace
