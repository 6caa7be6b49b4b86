#pragma once
// Salary cheques: one per employee of a final run, printed on a bank's
// pre-printed cheque form. Each cheque is a landscape A4 page with 12.7 mm
// margins; every item sits at its layout's position (1/96 inch from the top
// left of the printable area) moved by the clerk's X/Y offsets, so a
// printer that feeds a little off can be corrected from larkchq.ini.
//
// A net pay of 100,000.00 or more cannot be worded on the form, and a
// negative one is no cheque: either is refused for that employee and
// reported, never printed. A net pay of nothing prints no page but still
// counts in the cheques needed and in the sequence numbers.

#include "core/Money.h"
#include "database/Database.h"
#include "payroll/Frequency.h"
#include "reports/PageModel.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace lark::chq {

// In the order of the dialog's list (and of ChqType in larkchq.ini).
enum class ChequeLayout { Hsbc, BankOfValletta, Aps, Lombard };

QString layoutName(ChequeLayout l);  // "HSBC", "Bank Of Valletta", "APS", "Lombard Bank"
// "hsbc", "bov", "aps", "lombard" (any case), or the list index 0..3.
std::optional<ChequeLayout> layoutFromCode(const QString& code);

// larkchq.ini.
struct ChequeSettings {
    int x = 0;  // Offsets/X, added to every item's left edge
    int y = 0;  // Offsets/Y, added to every item's top edge
    ChequeLayout layout = ChequeLayout::Hsbc;  // Setup/ChqType

    static ChequeSettings load(const QString& path);
    bool save(const QString& path, QString* error = nullptr) const;
};

// One employee's cheque.
struct ChequePayee {
    int empNo = 0;
    QString name;
    QString surname;
    QString sex;
    Money net;

    // "Mr " / "Ms " by sex, then name and surname.
    QString payeeLine() const;
};

// The employees of the run with a "NET" line (all when empNo is -1), by
// employee number: the cheques needed.
std::vector<int> chequesNeeded(db::Database& db, payroll::Frequency f, int year, int runNo, int empNo = -1);
// The employee's cheque: his summed net pay; nullopt when he has none.
std::optional<ChequePayee> chequeFor(db::Database& db, payroll::Frequency f, int year, int runNo, int empNo);
// The final runs of the year and frequency, in run-number order.
std::vector<int> finalRuns(db::Database& db, payroll::Frequency f, int year);

// Why `net` cannot be a cheque ("... EmpNo: n"); empty when it can.
QString refusal(const ChequePayee& p);

// The two lines of the amount in words (split at the break mark).
std::pair<QString, QString> wordLines(Money amount);

// The cheque's page.
reports::Page chequePage(ChequeLayout layout, const ChequePayee& payee, const QDate& payDate, int x, int y);

// One cheque needed, in the order of the cheques needed: the page it prints
// as, or none when there is nothing to pay or it was refused.
struct ChequeEntry {
    int empNo = 0;
    std::optional<std::size_t> page;  // index into ChequeRun::model.pages
};

// The pages of a set of cheques and what was refused.
struct ChequeRun {
    reports::PageModel model;
    QStringList refused;  // one line per employee refused
    QStringList unpaid;   // one line per employee with no net pay (no cheque, no fault)
    int needed = 0;       // cheques needed (nothing-to-pay ones too)
    std::vector<ChequeEntry> entries;  // one per cheque needed
};

ChequeRun buildChequeRun(db::Database& db, payroll::Frequency f, int year, int runNo, const QDate& payDate,
                         const ChequeSettings& settings, int empNo = -1);

// The employee the clerk typed in the Employee No. box.
struct EmployeeChoice {
    std::optional<int> empNo;  // none when nothing valid was typed
    QString name;              // name and surname of the one found
    QString message;           // what to tell the clerk; empty when found
    bool clearBox = false;     // the typed number is unknown: the box is emptied
};
EmployeeChoice lookUpEmployee(db::Database& db, const QString& typed);

// Prints the run's cheques one page at a time, in the order of the cheques
// needed, counting n from 1 over every cheque needed (those with nothing to
// pay or refused too). With manual feed, `insert(n)` is asked first and a
// false answer ends the printing. `print` prints one page; a false return
// ends the printing too. Returns the number of cheques printed.
int printCheques(const ChequeRun& run, bool manualFeed, const std::function<bool(int n)>& insert,
                 const std::function<bool(const reports::Page&)>& print);

}  // namespace lark::chq
