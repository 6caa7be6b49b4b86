#pragma once
// The birthdays report window, BirthdaysWindow ("Birthdays Report"): a month
// ("January" ... "December") and a year (2001 to next year), preset to
// today's; "Print" previews the employees born in that month with their age
// in that year (see reports/lists/Birthdays.h).
//
// Widgets by objectName: cmbMonth, cmbYear, btnPrint, btnClose; the window
// is frmbdayrep.

#include "database/Database.h"
#include "reports/forms/ReportPreview.h"
#include "reports/lists/Birthdays.h"

#include <QDialog>
#include <QPointer>

class QComboBox;

namespace lark::reports::lists {

class BirthdaysWindow : public QDialog {
    Q_OBJECT
public:
    // `today` presets the lists (today's date unless given).
    explicit BirthdaysWindow(db::Database& db, QWidget* parent = nullptr, const QDate& today = {});

    ReportPreview* preview() const { return m_preview; }
    void setPrintedOn(const QDate& d) { m_printedOn = d; }

public Q_SLOTS:
    // False when nothing was shown.
    bool btnPrintClick();

private:
    db::Database& m_db;
    QDate m_printedOn;
    QPointer<ReportPreview> m_preview;
    QComboBox* m_month;
    QComboBox* m_year;
};

}  // namespace lark::reports::lists
