#pragma once
// What the company lists share: their page header (company and report
// name), title band, column header, page footer (date printed, page
// numbers), the closing count, and reading dates and flags from either
// backend.

#include "reports/BandedReport.h"

#include <QDate>
#include <QVariant>

namespace lark::reports::lists {

struct ListColumn {
    QString title;
    qreal left = 0;
    qreal width = 0;
    Qt::Alignment align = Qt::AlignLeft;
    bool wrapTitle = false;  // a long title on two lines
};

// The width of the content area of one report page of `setup`.
qreal contentWidth(const PageSetup& setup);

// Sets the page header, the title band (the title and an optional line under
// it) and the page footer of a company list.
void frameList(BandedReport& report, const QString& companyName, const QString& reportName, const QString& title,
               const QString& subtitle, const QDate& printedOn);

// A column header band of these titles, with a rule under them.
Band columnHeaderBand(std::vector<ListColumn> columns);

// The summary band: a rule, then `label` and the report's row count.
Band countSummary(const QString& label);

// Date and flag values as either backend hands them back.
QDate dateValue(const QVariant& v);
bool flagValue(const QVariant& v);

// The text style of list rows and of their titles.
TextStyle rowStyle();
TextStyle titleStyle();

}  // namespace lark::reports::lists
