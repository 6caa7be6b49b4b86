#pragma once
// The direct credits report: every employee of the run with a bank and an
// account, grouped by bank with the group's total and count, the transfer
// total, and a summary line per bank naming it from the [banks] section of
// drs.ini.

#include "core/Money.h"
#include "database/Database.h"
#include "payroll/Frequency.h"
#include "reports/PageModel.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace lark::drcr {

struct ReportLine {
    int empNo = 0;
    QString name;
    QString surname;
    QString account;
    QString bank;
    Money amount;
};

// By bank, then employee number.
std::vector<ReportLine> loadReportLines(db::Database& db, payroll::Frequency f, int year, int runNo);

// One line per bank, in the report's order: "Bank Code " + (bank + ": " +
// its name, padded to 15) + "  € " + total (padded to 9) + "  [ " + count
// (padded to 4) + " transactions]". `bankNames` is keyed by the bank's
// text, or by its first two characters (the bank code).
QStringList bankSummary(const std::vector<ReportLine>& lines, const std::map<QString, QString>& bankNames);

reports::PageModel buildCreditReport(const std::vector<ReportLine>& lines, const QString& companyName,
                                     const QStringList& summary, const QDateTime& printed);

}  // namespace lark::drcr
