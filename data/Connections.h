#pragma once

#include <QString>

class AppContext;

// Opening the databases: both configuration entries are read, the connections are configured
// from them (they connect on first use) and the settings row is read.
class Connections {
public:
    enum class Target { SQLConnect, KELDConnect, SQLPOSConnect };

    explicit Connections(AppContext& ctx)
        : m_ctx(ctx) {}

    // Entries "Mercanto" and "KELD"; the main connection from "Mercanto"; the full build's
    // operator stock connection from "KELD", the till build's second main connection from
    // "Mercanto"; then getParameters. True when the settings were read.
    bool Connect();
    // Configures a connection from the entry "Mercanto" or "KELD" (read before); any other
    // entry name changes nothing.
    bool TQueryConnectParamProc(Target Connection, const QString& Entry);

private:
    AppContext& m_ctx;
};
