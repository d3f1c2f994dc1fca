#pragma once

#include <QLatin1String>

// Values the database stores and compares. They are codes, not texts: a screen in another
// language shows translated words (core/Messages) but writes and looks for these same values.
namespace Code {

// Status of a serial-numbered item (Stock_SN.Status).
inline constexpr QLatin1String Available{"AVAILABLE"};
inline constexpr QLatin1String Selected{"SELECTED"};
inline constexpr QLatin1String Sold{"SOLD"};
inline constexpr QLatin1String Reserved{"RESERVED"};
inline constexpr QLatin1String Damaged{"DAMAGED"};
inline constexpr QLatin1String Expired{"EXPIRED"};
inline constexpr QLatin1String Stolen{"STOLEN"};
inline constexpr QLatin1String Pending{"PENDING"};

// Paid, Delivered and Billed flags; the Reserved flag of proformas.
inline constexpr QLatin1String Yes{"YES"};
inline constexpr QLatin1String No{"NO"};
inline constexpr QLatin1String ReservedYes{"Y"};
inline constexpr QLatin1String ReservedNo{"N"};

// Paymt_Status of documents; Valid_Status of operations (Closed or Pending).
inline constexpr QLatin1String Open{"OPEN"};
inline constexpr QLatin1String Closed{"CLOSED"};

// Window rights (Groups_Acces.Checked, Users_Extra_Acces.Checked).
inline constexpr QLatin1String Granted{"T"};
inline constexpr QLatin1String Refused{"F"};

// How a discount or a collection fee is given (DiscMode, CollFeesMode).
inline constexpr QLatin1String Rate{"Rate"};
inline constexpr QLatin1String Amount{"Amount"};

// The wildcard of tariffs and categories in price exceptions, and of tax exceptions.
inline constexpr QLatin1String All{"All"};
inline constexpr QLatin1String AllUpper{"ALL"};

// Sale types of the sale screen.
inline constexpr QLatin1String CashSale{"CSH"};
inline constexpr QLatin1String DayCashSale{"DCS"};
inline constexpr QLatin1String IndirectSale{"INV"};
inline constexpr QLatin1String Proforma{"PF"};
inline constexpr QLatin1String Deposit{"DP"};
inline constexpr QLatin1String DebitNote{"DN"};
inline constexpr QLatin1String CreditNote{"CN"};

// Invoice types (and the sale types of sales transaction codes).
inline constexpr QLatin1String InvCashSale{"CS"};
inline constexpr QLatin1String InvIndirectSale{"IS"};
inline constexpr QLatin1String InvAdvance{"AC"};
inline constexpr QLatin1String InvRefund{"RF"};
inline constexpr QLatin1String InvCollectionFees{"CF"};
inline constexpr QLatin1String InvProforma{"PF"};
inline constexpr QLatin1String InvDeposit{"DP"};
inline constexpr QLatin1String InvAdvanceTransfer{"AT"};
inline constexpr QLatin1String InvDebitNote{"DN"};

// Account types.
inline constexpr QLatin1String Receivable{"AR"};
inline constexpr QLatin1String Payable{"AP"};

// The note of the invoice that bills a day cash sale.
inline constexpr QLatin1String DayCashSalesNote{"Day Cash Sales Declaration"};

} // namespace Code
