#pragma once

#include <QString>

class AppContext;

// The settings row PARAMETRES and the document copy counts.
class Parameters {
public:
    explicit Parameters(AppContext& ctx)
        : m_ctx(ctx) {}

    // Reads the first row into the program-wide settings. An empty table gives zeros and empty
    // texts; a failure (no connection, wrong password) is logged and leaves them unchanged.
    bool getParameters();
    // "Invoice" gives the row's InvNb, "Receipt" its ReceiptNb, anything else 0; 0 on failure.
    int GetDocCopieNb(const QString& DocType);

private:
    AppContext& m_ctx;
};
