/*
 * Describes the application's tables and indexes as compact TableDef entries and turns them into
 * CREATE TABLE and CREATE INDEX statements for SQLite or PostgreSQL. statementsOf walks a list,
 * translating each column through columnSql and splitting each index string into name, columns and
 * optional WHERE. upgrade first counts how many of kMain's tables and indexes exist and stops when
 * all do. Otherwise it adds IF NOT EXISTS, creates the tables in one transaction through create,
 * then builds the indexes one statement at a time, on PostgreSQL over a separate connection with
 * ten-minute limits. upgrade never touches kOperatorStock.
 */
#include "Schema.h"

#include <QRegularExpression>

#include <memory>

namespace Schema {
namespace {

// The bounds of the upgrade's own server connection: long enough to build an index over the
// largest table.
constexpr int kIndexBuildMs = 10 * 60 * 1000;

// Column types: int, bigint, text(n), memo, money (a double), date. Constraints follow the
// column list as written. Where a table is filled by an insert that names no columns, the
// column order is binding.
struct TableDef {
    // Table name as written, in upper case. upgrade lower-cases it for the existence probe, and
    // PostgreSQL folds the unquoted name to lower case when creating it.
    const char* name;
    // Column definitions split on every comma, so no single definition may contain one. Each piece
    // reads "name type[(n)] rest", for example "Code text(20) not null".
    const char* columns;
    // Table-level clause appended after the columns, or nullptr for none. Every entry in both
    // lists is a primary key or nullptr, so no table refers to another and creation order does not
    // matter.
    const char* constraints;
    // "name: col, col" or "unique name: col, col", then " WHERE condition" for a partial index
    std::initializer_list<const char*> indexes;
};

// The main schema, probed and created by upgrade. Because upgrade uses CREATE TABLE IF NOT EXISTS
// and its probe checks only names, a column added here to a table that already exists is not added
// to that table. A new table or index, by contrast, makes the probe come up short and gets
// created.
const TableDef kMain[] = {
    // Settings, numbering and the transaction log
    {"PARAMETRES",
     "DecimalDigits int, PhonePrefix text(10), BaseCurr text(5), SubscripActivDelay int, "
     "Variance money, RevPay_Delay int, ReceiptNb int, InvNb int, "
     // The shop as its documents name it.
     "ShopName text(60), ShopAddress text(120), ShopTaxNo text(30)",
     nullptr,
     {}},
    {"MOVESEQUENCE",
     "Code text(20) not null, SeqNo int not null default 0",
     "primary key (Code)",
     {}},
    {"TRANSACTIONS",
     "TransID int not null, UserLogin text(20), Contract text(20), MvmtCode text(20), "
     "StartDate text(10), StartTime text(8)",
     "primary key (TransID)",
     {}},
    // The sales open on the workstations: what a clean-up needs to give a sale back when its
    // till is gone (the sale's type, and the stock issue of an indirect sale). StartedAt is
    // "yyyy/MM/dd hh:mm:ss".
    {"OPEN_SALES",
     "TransID int not null, SaleType text(5), StockIssue text(20), Workstation text(60), "
     "Login text(20), StartedAt text(19)",
     "primary key (TransID)",
     {}},

    // Products, prices, taxes and other reference data
    {"PRODGROUP", "Code text(10) not null, Description text(60)", "primary key (Code)", {}},
    {"BILLCODE", "BillCode text(10) not null, Description text(60)", "primary key (BillCode)", {}},
    {"CURRENCY", "CurCode text(5) not null, Description text(60)", "primary key (CurCode)", {}},
    {"PAYMODE",
     "PayModeCode text(5) not null, Description text(60)",
     "primary key (PayModeCode)",
     {}},
    {"DISCOUNT",
     "DiscCode text(10) not null, DiscMode text(10), Discount money",
     "primary key (DiscCode)",
     {}},
    {"TAX",
     "TaxCode text(10) not null, Description text(60), RateValue money",
     "primary key (TaxCode)",
     {}},
    {"TAXGROUP",
     "TaxGroup text(10) not null, Description text(60), GroupType text(10)",
     "primary key (TaxGroup)",
     {}},
    // TaxOrder orders the taxes of a group: a "TAXED" tax includes the taxes before it.
    {"TAXGROUP_DET",
     "TaxGroup text(10) not null, TaxCode text(10) not null, Base text(10), RateValue money, "
     "TaxOrder int",
     "primary key (TaxGroup, TaxCode)",
     {}},
    {"TAX_EXCEPTION",
     "TaxCode text(10) not null, CategCode text(10), ProductCode text(20), "
     "Nationality_Group text(10), RateValue money",
     nullptr,
     {"tax_exception_tax: TaxCode, CategCode"}},
    {"TARIFF_HEAD",
     "TariffCode text(10) not null, Description text(60), TariffType text(10)",
     "primary key (TariffCode)",
     {}},
    {"TARIFF_DETAILS",
     "TariffCode text(10) not null, FromQty int not null, ToQty int, UnitCost_Pick money, "
     "UnitCost_OffPick money",
     "primary key (TariffCode, FromQty)",
     {}},
    {"TARIFF_EXCEPTION",
     "TariffCode text(10) not null, CategCode text(10), ProductCode text(20), "
     "UnitCost_Pick money, UnitCost_OffPick money",
     nullptr,
     {"tariff_exception_product: ProductCode, TariffCode"}},
    {"DAYCATEG",
     "Code text(10) not null, Description text(60), DAY1 int, DAY2 int, DAY3 int, DAY4 int, "
     "DAY5 int, DAY6 int, DAY7 int",
     "primary key (Code)",
     {}},
    {"TIMEBAND",
     "DayCategCode text(10) not null, DayCateg int not null, H0 int, H1 int, H2 int, H3 int, "
     "H4 int, H5 int, H6 int, H7 int, H8 int, H9 int, H10 int, H11 int, H12 int, H13 int, "
     "H14 int, H15 int, H16 int, H17 int, H18 int, H19 int, H20 int, H21 int, H22 int, H23 int",
     "primary key (DayCategCode, DayCateg)",
     {}},
    {"HOLIDAYS",
     "HolidayDate date not null, Description text(60)",
     "primary key (HolidayDate)",
     {}},
    {"NATGROUPS_DET",
     "NatCode text(10) not null, NatGrp_Code text(10) not null",
     "primary key (NatCode, NatGrp_Code)",
     {}},
    {"PRODUCTS",
     "ProdCode text(20) not null, Description text(60), GroupCode text(10), TariffCode text(10), "
     "TaxGroup text(10), BillCode text(10), DayCateg text(10), Serialized text(1)",
     "primary key (ProdCode)",
     {"products_group: GroupCode"}},
    {"COLLECTION_FEES",
     "CollFeesCode text(10) not null, CollFeesMode text(10), PayModCode text(5)",
     "primary key (CollFeesCode)",
     {"collection_fees_paymode: PayModCode"}},
    {"COLLFEES_DETAILS",
     "CollFeesCode text(10) not null, FromAmount money not null, ToAmount money, "
     "CollectFees money",
     "primary key (CollFeesCode, FromAmount)",
     {}},
    {"SALES_TRANSACT",
     "Numb int not null, TransCode text(10), Description text(24), AcctType text(5), "
     "SaleType text(5), PayModCode text(5), BillCode text(10), AmountRange text(30)",
     "primary key (Numb)",
     {"sales_transact_description: Description"}},
    {"PAYMENT_TRANSACT",
     "Numb int not null, Description text(24)",
     "primary key (Numb)",
     {"payment_transact_description: Description"}},
    {"WAREHOUSE", "WH_Code text(10) not null, Description text(60)", "primary key (WH_Code)", {}},
    {"BIN",
     "WH_Code text(10) not null, Bin_Code text(10) not null, Description text(60)",
     "primary key (WH_Code, Bin_Code)",
     {}},
    {"ITEMSTATUS", "Status text(10) not null", "primary key (Status)", {}},
    {"USERS", "Login text(20) not null, UserName text(60)", "primary key (Login)", {}},

    // Customers and contracts
    {"CONTRACTCATEG", "Code text(10) not null, Description text(60)", "primary key (Code)", {}},
    {"CONTRACTCLASS", "Code text(10) not null, Description text(60)", "primary key (Code)", {}},
    {"CLIENTCLASS", "Code text(10) not null, Description text(60)", "primary key (Code)", {}},
    {"CONTRACT",
     "ContNo text(20) not null, ContCateg text(10), Description text(60), BranchCode text(10), "
     "DefCltCode text(20)",
     "primary key (ContNo)",
     {"contract_categ: ContCateg"}},
    {"CLIENT",
     "Code text(20) not null, ContNo text(20) not null, FirstName text(40), SecName text(40), "
     "LastName text(40), Address text(100), Nationality text(10), BranchCode text(10)",
     // A client code may be a customer under several contracts.
     "primary key (Code, ContNo)",
     {"client_contract: ContNo"}},
    {"CONTRACT_WAREHOUSE",
     "ContNo text(20) not null, WH_Code text(10) not null",
     "primary key (ContNo, WH_Code)",
     {}},
    {"SUBSCRIPTIONS",
     "ServNumber text(20) not null, ContNo text(20), ClientCode text(20)",
     "primary key (ServNumber)",
     {"subscriptions_contract: ContNo, ClientCode"}},

    // Users, rights and pay desks
    {"GROUPS_MEMBERS",
     "Login text(20) not null, GroupCode text(20) not null",
     "primary key (Login, GroupCode)",
     {}},
    {"GROUPS_ACCES",
     "GroupCode text(20) not null, SpecCode text(20) not null, Checked text(1)",
     "primary key (GroupCode, SpecCode)",
     {}},
    {"USERS_EXTRA_ACCES",
     "Login text(20) not null, SpecCode text(20) not null, Checked text(1)",
     "primary key (Login, SpecCode)",
     {}},
    {"TMP_USERS_ACCES",
     "SpecCode text(20) not null, Group_Acces text(1), Extra_Acces text(1), Login text(20)",
     nullptr,
     {"tmp_users_acces_login: Login, SpecCode"}},
    {"ACCESENTRY",
     "EntryCode text(20) not null, SpecCode text(20), FormName text(40), ObjectName text(60)",
     "primary key (EntryCode)",
     {"accesentry_form: FormName, SpecCode"}},
    {"GROUPAMT_LIMIT",
     "GroupCode text(20) not null, DocCode text(10) not null, DayAmt_Limit money, "
     "WeekAmt_Limit money, MonthAmt_Limit money",
     "primary key (GroupCode, DocCode)",
     {}},
    {"GROUPSAUTH_TRANS",
     "GroupCode text(20) not null, TransType text(10) not null, TransNo int not null",
     "primary key (GroupCode, TransType, TransNo)",
     {}},
    {"PAYDESK",
     "PaydeskCode text(10) not null, BranchCode text(10), Description text(60)",
     "primary key (PaydeskCode)",
     {}},
    {"PAYDESKUSER",
     "PaydeskCode text(10) not null, UserLogin text(20) not null",
     "primary key (PaydeskCode, UserLogin)",
     {"paydeskuser_login: UserLogin"}},

    // Stock and serial numbers
    {"STOCK",
     "ProdCode text(20) not null, WH_Code text(10) not null, Bin_Code text(10) not null, "
     "Status text(10) not null, Quantity int not null default 0",
     "primary key (ProdCode, WH_Code, Bin_Code, Status)",
     {}},
    {"STOCK_SN",
     "ItemNo int not null, ProdCode text(20) not null, WH_Code text(10), Bin_Code text(10), "
     "Status text(10), SerialNo text(30)",
     "primary key (ItemNo)",
     // The available items of a place, alone, in item order: the first one is found at once
     // however many items the place has sold. A statement uses it by naming the status as a
     // constant and ordering by "ItemNo + 0", an order no other index gives.
     {"stock_sn_place: ProdCode, WH_Code, Bin_Code, ItemNo",
      "stock_sn_product_serial: ProdCode, SerialNo",
      "stock_sn_available: ProdCode, WH_Code, Bin_Code, (ItemNo + 0) WHERE Status = 'AVAILABLE'"}},
    {"STOCK_MOVE_HEAD",
     "OperNo int not null, MoveType text(5), MoveDate date, MoveTime text(8), ContNo text(20), "
     "OldStatus text(10), Status text(10), From_WH text(10), From_Bin text(10), To_WH text(10), "
     "To_Bin text(10)",
     "primary key (OperNo)",
     {"stock_move_head_contract: ContNo, MoveType"}},
    {"STOCK_MOVE_DET",
     "OperNo int not null, ProductCode text(20) not null, Status text(10), UnitPrice money, "
     "Quantity int default 0, QtySelected int default 0, QtyDeclared int default 0, "
     "QtyReturned int default 0, TariffCode text(10), TaxGroup text(10), DiscCode text(10), "
     "DiscMode text(10), Discount money",
     nullptr,
     {"stock_move_det_oper: OperNo, ProductCode"}},
    {"STOCK_MOVE_SN",
     "OperNo int not null, ProductCode text(20), FstSerialNo text(30), LastSerialNo text(30), "
     "FstItemNo int, LastItemNo int",
     nullptr,
     {"stock_move_sn_oper: OperNo, ProductCode", "stock_move_sn_items: FstItemNo, LastItemNo"}},
    {"STOCK_MOVETAX_DET",
     "OperNo int not null, ProductCode text(20), TaxCode text(10), TaxGroup text(10), "
     "TaxRate money, TaxAmount money",
     nullptr,
     {"stock_movetax_det_oper: OperNo"}},
    {"TMP_MOVEDSN",
     "SeqNo int not null, ProdCode text(20), FstItemNo int, FstSerialNo text(30), "
     "LastItemNo int, LastSerialNo text(30), Status text(10), SubmitDateTime text(19), "
     "UpdStatus text(10)",
     "primary key (SeqNo)",
     {}},
    {"TMP_KELD_NEWSN",
     "ItemNo int not null, ProdCode text(20), WH_Code text(10), Bin_Code text(10), "
     "Status text(10), SerialNo text(30)",
     nullptr,
     {"unique tmp_keld_newsn_item: ItemNo"}},

    // Sales: invoiced sales
    {"INVOICE_HEAD",
     "InvoiceNo int not null, SaleRef int, AcctType text(5), ContNo text(20), "
     "ClientCode text(20), ServNumber text(20), InvoiceType text(5), Assign_Lvl text(5), "
     "UserLogin text(20), InvoiceDate date, InvoiceTime text(8), GrossAmount money, "
     "TaxAmount money, DiscAmount money, NetAmount money, PaidAmount money, Reserved text(1), "
     "Valid_Status text(10), Paymt_Status text(10), DueDate date, Note text(255), "
     "PUserLogin text(20)",
     "primary key (InvoiceNo)",
     // The sales reports ask for a period, alone or with a contract or a sales agent (whose
     // period figures the amount limits read as well).
     {"invoice_head_saleref: SaleRef", "invoice_head_customer: ContNo, ClientCode",
      "invoice_head_date: InvoiceDate", "invoice_head_contract_date: ContNo, InvoiceDate",
      "invoice_head_login_date: UserLogin, InvoiceDate",
      // The open advances of a customer, asked after every sale.
      "invoice_head_open_advances: ContNo WHERE InvoiceType = 'AC' AND Paymt_Status = 'OPEN'"}},
    {"INVOICE_DET",
     "SaleRef int not null, ProductCode text(20), UnitPrice money, ProdStatus text(10), "
     "Quantity int, FstSerialNo text(30), GrossAmount money, TaxGroup text(10), "
     "TaxAmount money, DiscCode text(10), DiscMode text(10), Discount money, DiscAmount money, "
     "NetAmount money, BillCode text(10)",
     nullptr,
     // The sales statement of one product.
     {"invoice_det_saleref: SaleRef", "invoice_det_product: ProductCode, SaleRef"}},
    {"INVOICE_SN",
     "SaleRef int not null, ProductCode text(20), UnitPrice money, SNRangeCode int, "
     "ProdStatus text(10), FstItemNo int, FstSerialNo text(30), Quantity int, LastItemNo int, "
     "LastSerialNo text(30)",
     nullptr,
     {"invoice_sn_saleref: SaleRef"}},
    {"SALESTAX_DET",
     "SaleRef int not null, ProductCode text(20), TaxCode text(10), TaxGroup text(10), "
     "TaxRate money, Base text(10), TaxAmount money",
     nullptr,
     {"salestax_det_saleref: SaleRef"}},

    // Sales: day cash sales
    {"DAYCSHSALE_HEAD",
     "SaleDate date, SaleRef int not null, ContNo text(20), ClientCode text(20), "
     "UserLogin text(20), PayModCode text(5), GrossAmount money, TaxAmount money, "
     "DiscAmount money, NetAmount money, PaidAmount money, Valid_Status text(10), Paid text(3), "
     "Delivered text(3), Billed text(3), Note text(255), InvoiceNo int",
     "primary key (SaleRef)",
     // The sales not billed yet, of a period: the cash sale list, the billing, the amount limits.
     {"daycshsale_head_customer: ContNo, ClientCode", "daycshsale_head_date: SaleDate",
      "daycshsale_head_billed_date: Billed, SaleDate"}},
    {"DAYCSHSALE_DET",
     "SaleDate date, SaleRef int not null, ProductCode text(20), UnitPrice money, "
     "ProdStatus text(10), Quantity int, FstSerialNo text(30), GrossAmount money, "
     "TaxGroup text(10), TaxAmount money, DiscCode text(10), DiscMode text(10), Discount money, "
     "DiscAmount money, NetAmount money, BillCode text(10)",
     nullptr,
     {"daycshsale_det_saleref: SaleRef"}},
    {"DAYCSHSALE_SN",
     "SaleDate date, SaleRef int not null, ProductCode text(20), UnitPrice money, "
     "SNRangeCode int, ProdStatus text(10), FstItemNo int, FstSerialNo text(30), Quantity int, "
     "LastItemNo int, LastSerialNo text(30)",
     nullptr,
     {"daycshsale_sn_saleref: SaleRef"}},

    // Sales: billed cash sales
    {"CASHSALES_HEAD",
     "SaleRef int not null, InvoiceNo int, ContNo text(20), ClientCode text(20), "
     "UserLogin text(20), PayModCode text(5), SaleDate date, GrossAmount money, "
     "TaxAmount money, DiscAmount money, NetAmount money, PaidAmount money, "
     "Valid_Status text(10), Paid text(3), Delivered text(3), Billed text(3), Note text(255)",
     "primary key (SaleRef)",
     // The billed cash sale list: a period, alone or with a contract.
     {"cashsales_head_invoice: InvoiceNo", "cashsales_head_date: SaleDate",
      "cashsales_head_contract_date: ContNo, SaleDate"}},
    {"CASHSALES_DET",
     "SaleRef int not null, ProductCode text(20), UnitPrice money, ProdStatus text(10), "
     "Quantity int, FstSerialNo text(30), GrossAmount money, TaxGroup text(10), "
     "TaxAmount money, DiscCode text(10), DiscMode text(10), Discount money, DiscAmount money, "
     "NetAmount money, BillCode text(10)",
     nullptr,
     {"cashsales_det_saleref: SaleRef"}},
    {"CASHSALES_SN",
     "SaleRef int not null, ProductCode text(20), UnitPrice money, SNRangeCode int, "
     "ProdStatus text(10), FstItemNo int, FstSerialNo text(30), Quantity int, LastItemNo int, "
     "LastSerialNo text(30)",
     nullptr,
     {"cashsales_sn_saleref: SaleRef"}},

    // Payments
    {"PAYMENTS",
     "ReceiptNo int not null, ContNo text(20), ClientCode text(20), ServNumber text(20), "
     "PaymodCode text(5), PaymType text(5), AllocType text(10), PayDate date, "
     "CurrencyCode text(5), Paym_DocNo text(30), PdkCode text(10), PdkBranch text(10), "
     "Cashier text(20), HandedAmt money, PaidAmount money, Change money, Note text(255)",
     "primary key (ReceiptNo)",
     {"payments_customer: ContNo, ClientCode"}},
    {"INVOICEPAYMENT",
     "InvoiceNo int, SaleRef int, ReceiptNo int, PaidAmount money, InvoiceType text(5)",
     nullptr,
     {"invoicepayment_invoice: InvoiceNo", "invoicepayment_saleref: SaleRef",
      "invoicepayment_receipt: ReceiptNo"}},

    // Per-transaction temporary tables
    {"TMP_INVOICE_DET",
     "TransID int not null, ProductCode text(20), UnitPrice money, ProdStatus text(10), "
     "Quantity int, FstSerialNo text(30), GrossAmount money, TaxGroup text(10), "
     "TaxAmount money, DiscCode text(10), DiscMode text(10), Discount money, DiscAmount money, "
     "NetAmount money, BillCode text(10)",
     nullptr,
     {"tmp_invoice_det_trans: TransID, ProductCode"}},
    {"TMP_INVOICE_SN",
     "TransID int not null, ProductCode text(20), UnitPrice money, SNRangeCode int, "
     "ProdStatus text(10), FstItemNo int, FstSerialNo text(30), Quantity int, LastItemNo int, "
     "LastSerialNo text(30)",
     nullptr,
     {"tmp_invoice_sn_trans: TransID, ProductCode"}},
    {"TMP_OPERTAX_DET",
     "TransID int not null, ProductCode text(20), TaxGroup text(10), TaxCode text(10), "
     "Base text(10), TaxRate money, TaxAmount money",
     nullptr,
     {"tmp_opertax_det_trans: TransID, ProductCode"}},
    {"TMP_STOCK_MOVE_DET",
     "TransID int not null, ProductCode text(20)",
     nullptr,
     {"tmp_stock_move_det_trans: TransID"}},
    {"TMP_STOCK_MOVE_SN",
     "TransID int not null, ProductCode text(20), SNRangeCode int, Status text(10), "
     "FstItemNo int, FstSerialNo text(30), Quantity int, LastItemNo int, LastSerialNo text(30)",
     nullptr,
     {"tmp_stock_move_sn_trans: TransID, ProductCode"}},
    {"TMP_CASHSALES_TRANSFER",
     "SaleRef int not null, TransferNo int, ProductCode text(20), Quantity int",
     nullptr,
     {"tmp_cashsales_transfer_sale: SaleRef"}},
    {"TMPPAYMENTALLOC",
     "TransID int not null, SaleRef int not null, InvoiceNo int not null, NetAmount money, "
     "PaidAmount money, AssignedAmt money, InvBalance money, InvoiceType text(5), "
     "DueDate text(10)",
     // A document goes into one distribution at most once.
     "primary key (TransID, SaleRef, InvoiceNo)",
     {}},
    {"TMPSTOCK",
     "TransID int, ProdCode text(20), WH_Code text(10), Status text(10), Quantity int",
     nullptr,
     {}},
};

// A separate list that upgrade neither probes nor creates; it is only reachable through
// operatorStockStatements.
const TableDef kOperatorStock[] = {
    {"STOCKS",
     "Item_ID int not null, Item_Code text(20), WH_Code text(10), Bin_ID text(10), "
     "Item_No text(30), Flex_Fld3 text(10)",
     "primary key (Item_ID)",
     {"stocks_flag: Flex_Fld3"}},
};

// Examples: "Code text(20) not null" gives "Code VARCHAR(20) NOT NULL". "Variance money" gives
// "Variance REAL" on SQLite and "Variance DOUBLE PRECISION" on PostgreSQL.
QString columnSql(const QString& column, DbKind kind) {
    // Captures the name, the type word, an optional size in parentheses, and everything else
    // (nullability, default), which is kept as is apart from case.
    static const QRegularExpression re(QStringLiteral(R"(^(\w+)\s+(\w+)(?:\((\d+)\))?(.*)$)"));
    const auto m = re.match(column.trimmed());
    // Q_ASSERT is compiled out in release builds, where a malformed definition yields empty
    // captures instead of stopping.
    Q_ASSERT(m.hasMatch());
    const QString name = m.captured(1);
    const QString type = m.captured(2);
    const QString size = m.captured(3);
    QString sqlType;
    // int is INTEGER on both databases. bigint differs because SQLite's INTEGER is already 64-bit.
    if (type == QLatin1String("int"))
        sqlType = QStringLiteral("INTEGER");
    else if (type == QLatin1String("bigint"))
        sqlType = kind == DbKind::Sqlite ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT");
    else if (type == QLatin1String("text"))
        sqlType = QStringLiteral("VARCHAR(%1)").arg(size);
    else if (type == QLatin1String("memo"))
        sqlType = QStringLiteral("TEXT");
    else if (type == QLatin1String("money"))
        sqlType =
            kind == DbKind::Sqlite ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION");
    else if (type == QLatin1String("date"))
        // SQLite keeps a bound date as 'yyyy-MM-dd' text, which sorts and compares as a date.
        sqlType = kind == DbKind::Sqlite ? QStringLiteral("TEXT") : QStringLiteral("DATE");
    // An unknown type word leaves sqlType empty, which only debug builds catch. A text column must
    // carry its size, or the result would read VARCHAR().
    Q_ASSERT(!sqlType.isEmpty());
    // The rest is upper-cased, so " not null default 0" becomes " NOT NULL DEFAULT 0". A quoted
    // text default would be upper-cased too.
    return name + QLatin1Char(' ') + sqlType + m.captured(4).toUpper();
}

// The name of an index written "name: col, col" or "unique name: col, col".
QString indexName(const char* index) {
    // Example: "unique tmp_keld_newsn_item: ItemNo" gives "tmp_keld_newsn_item". The 7 skipped
    // characters are "unique ".
    QString def = QString::fromLatin1(index);
    if (def.startsWith(QLatin1String("unique ")))
        def = def.mid(7);
    // section(':', 0, 0) keeps the text before the first colon.
    return def.section(QLatin1Char(':'), 0, 0).trimmed();
}

QStringList statementsOf(const TableDef* begin, const TableDef* end, DbKind kind) {
    QStringList out;
    // Tables are emitted in list order, each followed directly by its own indexes.
    for (const TableDef* t = begin; t != end; ++t) {
        QStringList parts;
        // Each piece keeps its leading space; columnSql trims it.
        for (const QString& c : QString::fromLatin1(t->columns).split(QLatin1Char(',')))
            parts << QStringLiteral("    ") + columnSql(c, kind);
        // The constraint, if any, becomes one more comma-separated element after the last column.
        if (t->constraints)
            parts << QStringLiteral("    ") + QString::fromLatin1(t->constraints);
        // For MOVESEQUENCE this gives "CREATE TABLE MOVESEQUENCE (" followed by "    Code
        // VARCHAR(20) NOT NULL,", "    SeqNo INTEGER NOT NULL DEFAULT 0,", "    primary key
        // (Code)" and ")", each on its own line.
        out << QStringLiteral("CREATE TABLE %1 (\n%2\n)")
                   .arg(QString::fromLatin1(t->name), parts.join(QStringLiteral(",\n")));
        for (const char* index : t->indexes) {
            QString def = QString::fromLatin1(index);
            const bool unique = def.startsWith(QLatin1String("unique "));
            if (unique)
                def = def.mid(7);
            // "name: col, col WHERE condition" is a partial index.
            const QString body = def.section(QLatin1Char(':'), 1).trimmed();
            // Without a WHERE, indexOf gives -1. left(-1) then returns the whole body, and the
            // suffix below is empty.
            const qsizetype where = body.indexOf(QLatin1String(" WHERE "));
            // "stock_sn_available: ProdCode, WH_Code, Bin_Code, (ItemNo + 0) WHERE Status =
            // 'AVAILABLE'" becomes "CREATE INDEX stock_sn_available ON STOCK_SN (ProdCode,
            // WH_Code, Bin_Code, (ItemNo + 0)) WHERE Status = 'AVAILABLE'", a partial expression
            // index that both databases accept.
            out << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)%5")
                       .arg(unique ? QStringLiteral("UNIQUE ") : QString(), indexName(index),
                            QString::fromLatin1(t->name), body.left(where).trimmed(),
                            where < 0 ? QString() : body.mid(where));
        }
    }
    return out;
}

// How many of the named tables and indexes (lower case) the database has where it creates them.
int existingObjects(Db& db, const QStringList& names) {
    // One placeholder per name, so the IN list has exactly as many ? as there are names bound
    // after the two type values.
    QStringList marks;
    QVariantList binds;
    for (const QString& name : names) {
        marks << QStringLiteral("?");
        binds << name;
    }
    const QString in = marks.join(QStringLiteral(", "));
    // SQLite: counts sqlite_master rows of type table or index whose lower-cased name is in the
    // list. The two type values are bound ahead of the names, matching the placeholder order.
    if (db.kind() == DbKind::Sqlite)
        return db
            .scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type IN (?, ?) AND "
                                   "lower(name) IN (") +
                        in + QLatin1Char(')'),
                    QVariantList{QStringLiteral("table"), QStringLiteral("index")} + binds)
            .toInt();
    // PostgreSQL: counts relations of kind r (table) or i (index) in the current schema only.
    // relname is compared as stored, which matches the lower-cased names because unquoted
    // identifiers are folded to lower case.
    return db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON n.oid = "
                               "c.relnamespace WHERE n.nspname = current_schema() AND c.relkind "
                               "IN (?, ?) AND c.relname IN (") +
                    in + QLatin1Char(')'),
                QVariantList{QStringLiteral("r"), QStringLiteral("i")} + binds)
        .toInt();
}

} // namespace

// upgrade sorts these statements by their "CREATE TABLE ", "CREATE INDEX " and "CREATE UNIQUE
// INDEX " prefixes, so statementsOf must keep producing exactly those.
QStringList mainStatements(DbKind kind) {
    return statementsOf(std::begin(kMain), std::end(kMain), kind);
}

QStringList operatorStockStatements(DbKind kind) {
    return statementsOf(std::begin(kOperatorStock), std::end(kOperatorStock), kind);
}

// Names as written in kMain, in upper case, without the indexes.
QStringList mainTables() {
    QStringList names;
    for (const TableDef& t : kMain)
        names << QString::fromLatin1(t.name);
    return names;
}

void upgrade(Db& db) {
    // One probe: a database that has every table and index of the schema is left as it is.
    QStringList names;
    // The probe list holds every table name and every index name of kMain, lower-cased to match
    // both catalogs.
    for (const TableDef& t : kMain) {
        names << QString::fromLatin1(t.name).toLower();
        for (const char* index : t.indexes)
            names << indexName(index).toLower();
    }
    // Equal counts mean nothing is missing. Any shortfall, even one index, leads to the full pass
    // below, where IF NOT EXISTS skips whatever is already there.
    if (existingObjects(db, names) == names.size())
        return;
    QStringList tables;
    QStringList indexes;
    // sql is taken by value so that insert changes a copy.
    for (QString sql : mainStatements(db.kind())) {
        if (sql.startsWith(QLatin1String("CREATE TABLE "))) {
            // 13 is the length of "CREATE TABLE ", so the result reads "CREATE TABLE IF NOT EXISTS
            // MOVESEQUENCE (…". "CREATE INDEX " is also 13 characters long, and "CREATE UNIQUE
            // INDEX " is 20.
            tables << sql.insert(13, QLatin1String("IF NOT EXISTS "));
        } else if (sql.startsWith(QLatin1String("CREATE INDEX "))) {
            indexes << sql.insert(13, QLatin1String("IF NOT EXISTS "));
        } else if (sql.startsWith(QLatin1String("CREATE UNIQUE INDEX "))) {
            indexes << sql.insert(20, QLatin1String("IF NOT EXISTS "));
        }
    }
    // Building an index over a large table takes longer than the bounds of an ordinary statement
    // allow on a server: there the upgrade has a connection of its own with wider bounds.
    std::unique_ptr<Db> own;
    if (db.kind() == DbKind::Postgres) {
        // The copy keeps db's connection settings and only widens the three timeout fields to
        // 600,000 ms (10 × 60 × 1000).
        ConnectionSpec spec = db.spec();
        spec.statementTimeoutMs = spec.callTimeoutMs = spec.unitTimeoutMs = kIndexBuildMs;
        // The extra connection lives until own goes out of scope at the end of upgrade. On SQLite,
        // db itself is used.
        own = std::make_unique<Db>(spec);
    }
    // Every statement below goes to target.
    Db& target = own ? *own : db;
    // All missing tables are created in one transaction before any index, since an index needs its
    // table.
    create(target, tables);
    // Each index is committed on its own, so that a table is closed to writes only while its own
    // index is built. Another workstation upgrading at the same moment may make one first.
    for (const QString& sql : indexes) {
        try {
            // Runs outside any explicit transaction, one index at a time.
            target.exec(sql);
        } catch (const DbError& e) {
            // Two workstations issuing the same CREATE INDEX IF NOT EXISTS at once can make the
            // slower one fail with a unique violation in PostgreSQL's catalog. That case counts as
            // already done; any other error propagates and stops the remaining indexes.
            if (!e.isUniqueViolation())
                throw;
        }
    }
}

void create(Db& db, const QStringList& statements) {
    // The statements run in the given order, all inside a single db.transaction call.
    db.transaction([&] {
        for (const QString& sql : statements)
            db.exec(sql);
    });
}

} // namespace Schema
