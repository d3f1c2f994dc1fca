#pragma once

#include "CachedTable.h"

#include <QString>

#include <functional>
#include <vector>

class AppContext;
class QComboBox;

// The till's reference data: the tables a sale needs, downloaded whole at each connection into
// memory, and saved as XML files in the local data folder. While a sale is entered, the till's
// price, discount and tax lookups, its pay-mode and currency lists and its navigation trees read
// these tables, never the database.
class RefDataCache {
public:
    struct Spec {
        const char* dataset; // ContractCDS, ...
        const char* statement;
        const char* file; // file name in the local data folder
    };
    // The cached tables, in download order.
    static const std::vector<Spec>& specs();
    // The per-user data folder of the platform followed by Darnwick/Mercanto/Data.
    static QString defaultLocalDataFolder();

    explicit RefDataCache(AppContext& ctx);

    // Downloads every table in order over the till's connection and saves it. A failure stops
    // the download at that table (logged); the tables before it are loaded and saved, the later
    // ones keep their previous content. Progress: tables done, tables in all, next table.
    bool GetSetupData(const std::function<void(int, int, const QString&)>& progress = {});

    // A cached table by its dataset name ("ContractCDS"); throws a Failure for an unknown name.
    const CachedTable& table(const QString& dataset) const;
    CachedTable& table(const QString& dataset);
    bool isLoaded() const { return m_loaded; }
    // Empties the combo box and adds the column of every row of a cached table.
    void fillCombo(const QString& dataset, const QString& column, QComboBox* combo) const;
    qint64 memoryBytes() const;

private:
    AppContext& m_ctx;
    std::vector<CachedTable> m_tables;
    bool m_loaded = false;
};
