#pragma once

#include <QString>

class AppContext;

// The workstation's parameters file: the last seller and the last customer, so that every new
// sale starts pre-filled with them.
struct LastSaler {
    QString Login;
    QString ContractCode;
    QString WHCode;
    QString Paydesk;
    QString BINCode;
};

struct LastClient {
    QString ContractCode;
    QString Code;
    QString SaleTransact;
};

class ParamsFile {
public:
    static constexpr int kAttempts = 3;
    static constexpr int kRetryDelayMs = 1000;

    explicit ParamsFile(AppContext& ctx)
        : m_ctx(ctx) {}

    // Fill only the fields whose elements exist; leave the others as they were. False when the
    // record could not be read (the file missing or locked, or its record element absent).
    bool GetLastSalerContractInfos(LastSaler& out);
    bool SaveLastSalerInfos(const LastSaler& in);
    bool GetLastClientInfos(LastClient& out);
    bool SaveLastClientInfos(const LastClient& in);

private:
    template <class Fn> bool withFile(const QString& location, bool write, Fn&& fn);
    AppContext& m_ctx;
};
