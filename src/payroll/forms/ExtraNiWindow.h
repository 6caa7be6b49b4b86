#pragma once
// ExtraNiWindow, "Insert Extra N.I. Contributions" (button "Extra NIs" of the
// run screen): the employee's extra NI Mondays of the run, weeks of earlier
// periods of the year whose NI this run pays. A grid "Monday", "Reason";
// a row is stored when the user leaves it or presses "Post", after the
// checks of ExtraNiRepository::refusal (a refused row stays to be put
// right, nothing is lost). Read only when the run is only viewed. The run
// screen processes the employee again when the window closes.

#include "database/Database.h"
#include "payroll/Frequency.h"
#include "payroll/NiMondays.h"
#include "payroll/PayrollCalendar.h"

#include <QDialog>

#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace lark::payroll {

class ExtraNiWindow : public QDialog {
    Q_OBJECT
public:
    ExtraNiWindow(db::Database& db, Frequency f, int year, int runNo, int empNo, bool viewing, QWidget* parent = nullptr);

    // A window that could not read its rows says so ("Error Opening Form !")
    // and closes at once.
    int exec() override;

    bool viewing() const { return m_viewing; }
    bool hasEmployee() const { return m_validEmployee; }
    std::vector<ExtraNiRow> shownRows() const;  // as the grid shows them

public Q_SLOTS:
    void insertRow();
    bool postRow();  // false when the row was refused
    void cancelRow();
    void deleteRow();
    void reject() override;

private:
    void reload(const std::optional<QDate>& keep = std::nullopt);
    void updateControls();
    bool mayEdit();

    db::Database& m_db;
    ExtraNiRepository m_repo;
    int m_empNo;
    bool m_viewing;
    bool m_validEmployee = false;
    std::optional<PayrunRow> m_run;
    QString m_openError;
    int m_dirtyRow = -1;
    bool m_filling = false;

    QLabel* m_empNoLabel;
    QLabel* m_empName;
    QLabel* m_runYear;
    QLabel* m_runNo;
    QTableWidget* m_grid;
    QPushButton* m_insert;
    QPushButton* m_delete;
    QPushButton* m_post;
    QPushButton* m_cancel;
    QPushButton* m_close;
};

}  // namespace lark::payroll
