#pragma once
// The FS7, the payer's annual payment advice: the year's stored FS3 totals
// set against the twelve stored FS5 returns, with what was under- or
// overpaid. Reads only; stores nothing.

#include "core/Money.h"
#include "database/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>

namespace lark::fs7 {

// A unit floor (the largest whole number not above), as the C boxes take of
// each statement's figures.
Money floorUnits(Money m);

struct MonthPaid {
    bool stored = false;
    QString receiptNo;
    QDate receiptDate;
    Money tax;  // the return's total tax (D4)
    Money ni;   // the return's contributions (D5)
};

struct Fs7Figures {
    int year = 0;
    int b1 = 0;
    Money c1, c2, c3, c4;
    Money d1, d2, d3, d4;
    Money e1;
    std::array<MonthPaid, 12> months;
    Money paidTax, paidNi;  // F2
    // A positive difference is an overpayment.
    Money taxDifference() const { return paidTax - d4; }
    Money niDifference() const { return paidNi - e1; }

    // "Box,Value": B1, C1..C4, D1..D4, E1, then Paid (tax and contributions
    // paid), Due (D4 + E1) and Difference (paid less due), two decimals.
    QStringList csvLines() const;
};

Fs7Figures reconcile(db::Database& db, int year);

}  // namespace lark::fs7
