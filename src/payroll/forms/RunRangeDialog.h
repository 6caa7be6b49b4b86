#pragma once
// The run range of a report over several payroll runs: a frequency, a year
// and the first and last of that year's processed runs. The employee
// window's "Payslips" and the pay analysis reports choose their runs here.
//
// OK with a list left empty says which (runChoiceProblem) and keeps the
// dialog open; a first run after the last one is refused the same way. The caption
// is the caller's, "Payroll Period" by default.

#include "database/Database.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QVBoxLayout;

namespace lark::payroll {

struct RunRange {
    QString frq;
    int year = 0;
    int firstRun = 0;  // 0: cancelled
    int lastRun = 0;
    bool cancelled() const { return firstRun == 0; }
};

class RunRangeDialog : public QDialog {
    Q_OBJECT
public:
    // `frq` (a frequency code) and `year` are chosen first when given; the
    // range then runs from the year's first processed run to its last.
    explicit RunRangeDialog(db::Database& db, QWidget* parent = nullptr, const QString& caption = {},
                            const QString& frq = {}, int year = 0);

    RunRange selection() const;
    // A caller's own choices (a department, "Start New Page for each
    // Group"), placed below the run lists, above OK and Cancel.
    void addPanel(QWidget* panel);
    static RunRange choose(db::Database& db, QWidget* parent = nullptr, const QString& caption = {},
                           const QString& frq = {}, int year = 0);

public Q_SLOTS:
    void accept() override;

private Q_SLOTS:
    void fillRuns();

private:
    db::Database& m_db;
    QComboBox* m_frq;
    QComboBox* m_year;
    QComboBox* m_from;
    QComboBox* m_to;
    QVBoxLayout* m_layout;
};

}  // namespace lark::payroll
