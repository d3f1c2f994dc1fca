#pragma once

#include "Db.h"

#include <QStringList>

// The tables of the main database and of the operator's stock database, written once and turned
// into DDL for SQLite and PostgreSQL. The setup tool creates them; the programs only add to an
// older database the tables and indexes it lacks (never changing or dropping anything).
namespace Schema {

// CREATE TABLE and CREATE INDEX statements of the main database, in dependency order.
QStringList mainStatements(DbKind kind);
// The operator stock database (table STOCKS).
QStringList operatorStockStatements(DbKind kind);
// The names of every table of the main database, in creation order.
QStringList mainTables();

// Brings a database made by an earlier version up to date: creates the tables of the main
// database that it lacks, in one transaction, then each index it lacks, committed one by one (on
// PostgreSQL over a connection of its own, whose bounds allow building an index over a large
// table). A database already up to date is left as it is (one probe of the catalog). Runs
// outside any transaction of db. Throws on failure (a login without the right to create tables).
void upgrade(Db& db);

// Runs the statements in one transaction.
void create(Db& db, const QStringList& statements);

} // namespace Schema
