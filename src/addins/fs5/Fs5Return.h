#pragma once
// The FS5, the employer's monthly payment advice: for one calendar month,
// the payees counted and their emoluments, fringe benefits, tax and social
// security totalled from the payroll runs of the month, stored as the
// month's row of tblfs5.
//
// Which runs make the month (runMonths): a monthly run is the month of its
// number; a fortnightly or weekly run belongs to the month in which its week
// starts on a Monday (the month of its first day when that is a Monday, of
// the next day when it is a Sunday, else the month of the run before it;
// the first run of a year starting Tuesday to Saturday has no run before it
// and takes the month of its next Monday); a four-weekly run belongs to the
// month of the Monday among its first seven days. The month's range is its
// first to last run (0 to 0 when none); in January it starts at run 1.
//
// Compiling computes everything first and then replaces the month's row in
// one transaction, keeping the receipt and payment details typed on the row
// it replaces; a failure leaves the stored row as it was.

#include "core/Money.h"
#include "database/Database.h"
#include "payroll/Frequency.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace lark::fs5 {

using payroll::Frequency;

struct RunStart {
    int runNo = 0;
    QDate dateFrom;
};

struct YearMonth {
    int year = 0;
    int month = 0;
    friend bool operator==(const YearMonth&, const YearMonth&) = default;
};

// The month each run counts for, runs given in run-number order (Monthly:
// the month of the run's number in its first day's year).
std::vector<YearMonth> runMonths(Frequency f, const std::vector<RunStart>& runs);

struct RunRange {
    int from = 0;
    int to = 0;
    friend bool operator==(const RunRange&, const RunRange&) = default;
};

// The range of `year`/`month` among the runs of `year` of frequency `f`.
RunRange monthRange(Frequency f, const std::vector<RunStart>& runs, int year, int month);

// The four ranges, in the order of payroll::kFrequencies (M, F, W, K).
struct Fs5Ranges {
    std::array<RunRange, 4> range;
    RunRange& of(Frequency f) { return range[std::size_t(f)]; }
    const RunRange& of(Frequency f) const { return range[std::size_t(f)]; }
    friend bool operator==(const Fs5Ranges&, const Fs5Ranges&) = default;
};

// The eight "from"/"to" boxes of the run-range dialog (M from, M to, F
// from, ...) as ranges; nullopt with "Invalid Period Selected !", two line
// breaks and the reason in *error when a box is not a whole number.
std::optional<Fs5Ranges> parseRanges(const QStringList& boxes, QString* error);

// The return's boxes.
struct Fs5Figures {
    int year = 0;
    int month = 0;
    int payeesFullTime = 0;  // B1 (Noeft)
    int payeesPartTime = 0;  // B2 (Noept)
    Money c1, c2, c3, c4;    // Emolft, Emolpt, TaxFbv, Totalemol
    Money d1, d2, d3, d4;    // Taxft, Taxpt, Atax, TotalTax
    Money d5, d6;            // NI, TotNiTax
    Money d5a;               // MatFund: the employer's maternity fund contributions (in D6)

    // "Box,Value" lines: C1..C4 and D1..D6 with two decimals, then FT and PT.
    QStringList csvLines() const;
};

// What the clerk types on the stored row.
struct Fs5Payment {
    QString receiptNo;  // Recno
    QDate receiptDate;  // Recdate
    QString chequeNo;   // cno
    QDate paymentDate;  // PayDate
};

struct Fs5Stored {
    Fs5Figures figures;
    Fs5Payment payment;
};

// One line of the social security and tax breakdown.
struct BreakdownLine {
    QString department;  // the department's name; empty for none
    int empNo = 0;
    QString name;        // name and surname joined by a blank
    Money ssc;
    Money tax;
};

class Fs5Compiler {
public:
    // `wildcard`: appended to the employee-type prefixes "FT" and "PT".
    explicit Fs5Compiler(db::Database& db, QString wildcard = QStringLiteral("%"));

    static QDate firstDay(int year, int month) { return QDate(year, month, 1); }
    static QDate lastDay(int year, int month) { return firstDay(year, month).addMonths(1).addDays(-1); }

    // The recommended ranges of the month, from the year's runs.
    Fs5Ranges recommendedRanges(int year, int month);

    // The warnings of the run checks, frequency by frequency (M, F, W, K): for
    // a frequency with employees employed in the month, each run number of
    // its range that does not exist or is not final.
    QStringList checkRuns(int year, int month, const Fs5Ranges& ranges);

    // The boxes of the month over `ranges`. Reads only.
    Fs5Figures compute(int year, int month, const Fs5Ranges& ranges);

    // Replaces the month's row by `figures` in one transaction, carrying the
    // typed receipt and payment details over from the row replaced.
    void store(const Fs5Figures& figures);

    std::optional<Fs5Stored> stored(int year, int month);
    // Writes the typed details of the month's row; false when it has none.
    bool savePayment(int year, int month, const Fs5Payment& payment);

    // The breakdown lines of the month, by department then employee number,
    // lines whose contribution and tax are both nothing left out.
    std::vector<BreakdownLine> breakdown(int year, int month, const Fs5Ranges& ranges);

private:
    db::Database& m_db;
    QString m_wildcard;
};

// The run checks' warning texts and whether the month compiled clean.
struct Fs5Compilation {
    Fs5Ranges ranges;
    QStringList warnings;
    QStringList rateNotes;  // the rate sets of the year carried forward (payroll's RateSets.h)
    Fs5Figures figures;
};

// Compiles and stores the month with the recommended ranges (or `ranges`).
Fs5Compilation compileMonth(db::Database& db, int year, int month, const std::optional<Fs5Ranges>& ranges = {});

// The frequency's name in the warnings: "Monthly", "F/Nightly", "Weekly", "4-Weekly".
QString warningName(Frequency f);

}  // namespace lark::fs5
