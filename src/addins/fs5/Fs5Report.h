#pragma once
// The printed FS5: the one-page facsimile of the form from the stored row,
// and the social security and tax breakdown by department and employee.
// Both are page models of the report engine (preview, printer, PDF).

#include "addins/fs5/Fs5Return.h"
#include "reports/PageModel.h"

#include <QDateTime>

namespace lark::fs5 {

// The payer's details printed in part A and E (tblCmp).
struct Payer {
    QString name, address, street, locality, postcode, tel, fax, peNo;
    QString bankName, bankBranch, bankAccount;
    QString principal;
    int eurState = 2;

    static Payer load(db::Database& db);  // the company row; empty when none
};

// The amounts as the form prints them: part C and D3 in whole units
// ("12,346"), the rest of part D with two decimals ("12,345.68").
QString wholeUnits(Money m);
QString twoDecimals(Money m);
// "MM/YYYY".
QString paymentMonth(int year, int month);

// The form: `draft` puts "*** DRAFT ***" on it.
// `rateNotes`: the rate sets of the year carried forward ("N.I. rates of
// 2025 carried forward"), printed under the form.
reports::PageModel buildFs5Form(const Fs5Stored& stored, const Payer& payer, bool draft,
                                const QStringList& rateNotes = {});

// The breakdown, titled with the year and the month's name and `printedAt`.
reports::PageModel buildBreakdownReport(const std::vector<BreakdownLine>& lines, int year, int month,
                                        const QDateTime& printedAt);

}  // namespace lark::fs5
