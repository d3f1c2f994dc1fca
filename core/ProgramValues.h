#pragma once

#include <QDate>
#include <QString>

// The program-wide values, set at start-up and by the operations that open work.
struct ProgramValues {
    QString CurrentUserLogin;
    QString CurrentUserGroup;
    QString CurrentBranch;
    QString CurrentSaleType;
    QString CurrentPaydesk;
    QDate SessionDate; // invalid until start-up sets it
    QString WorkingFolder;
    QString ReportFolder;
    QString LocalDataFolder;   // till build only
    int NextSaleTransNumb = 0; // the number a new sales transaction code would take

    // Settings of the PARAMETRES row.
    int DecimalDigits = 0;
    QString PhonePrefix;
    QString BaseCurr;
    int SubscripActivDelay = 0;
    double Variance = 0;
    int RevPay_Delay = 0;
};

// One entry of the database configuration file, deciphered.
struct DbEntry {
    QString Name;
    QString User;
    QString Password;
    QString TestTable;
    QString Driver; // optional element; empty means SQLite
};

struct ConnectionEntries {
    DbEntry mercanto;
    DbEntry keld;
};
