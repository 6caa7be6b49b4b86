#pragma once
// The demonstration report: a list of synthetic employees grouped by
// department, with each department's count and total and a grand total.
// Tests and the benchmark use it; it also shows how a list report is put
// together from the engine's pieces.

#include "core/Money.h"
#include "reports/BandedReport.h"

#include <QDate>

#include <memory>
#include <vector>

namespace lark::reports {

struct DemoRow {
    QString employeeNumber;
    QString name;
    QString department;
    Money amount;
};

// `count` rows, the same every time, sorted by department then number.
// Names carry Maltese letters and a quoted nickname, a department a comma,
// and every 37th amount is a negative adjustment.
std::vector<DemoRow> demoRows(int count);

// The report over `rows` (kept alive by the builder) on pages of `setup`,
// its columns sized to the page's width; ready to build().
BandedReport demoReport(std::shared_ptr<const std::vector<DemoRow>> rows, const QDate& printedOn,
                        const PageSetup& setup = {});

// demoReport(demoRows(count), printedOn).build()
PageModel buildDemoReport(int count, const QDate& printedOn = QDate(2025, 1, 31));

}  // namespace lark::reports
