#pragma once
// TaxInformationWindow, "FSS Tax Calculation Information": the tax calculation of an
// employee's "FSS" line in a run, as a read-only text (double-click on the
// "FSS" line of the run grid). The figures are worked out again from the
// run's parameters, its "GROSS" line, its fringe benefits and the year to
// date, with the same calculation as the line.

#include "database/Database.h"
#include "payroll/Frequency.h"
#include "payroll/TaxRules.h"

#include <QDialog>

class QPlainTextEdit;

namespace lark::payroll {

class TaxInformationWindow : public QDialog {
    Q_OBJECT
public:
    // Reads the calculation at once; a failure is shown ("Error Opening
    // Form !" and the reason) and the window opens empty.
    TaxInformationWindow(db::Database& db, Frequency f, int year, int runNo, int empNo, QWidget* parent = nullptr);

    QString text() const;
    const FssCalculation& calculation() const { return m_calc; }

private:
    FssCalculation m_calc;
    QPlainTextEdit* m_text;
};

}  // namespace lark::payroll
