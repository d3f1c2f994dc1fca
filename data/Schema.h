#pragma once

#include "Db.h"

#include <QStringList>

// The tables of the main database and of the operator's stock database, written once and turned
// into DDL for SQLite and PostgreSQL. The programs never create tables; the setup tool does.
namespace Schema {

// CREATE TABLE and CREATE INDEX statements of the main database, in dependency order.
QStringList mainStatements(DbKind kind);
// The operator stock database (table STOCKS).
QStringList operatorStockStatements(DbKind kind);
// The names of every table of the main database, in creation order.
QStringList mainTables();

// Runs the statements in one transaction.
void create(Db& db, const QStringList& statements);

} // namespace Schema
