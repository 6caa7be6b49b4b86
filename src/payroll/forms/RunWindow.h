#pragma once
// The payroll run screen: processes the current run of a frequency, then
// shows it employee by employee with every pay line; editing a line
// processes that employee again at once, and the Gross, Tax, NI and Net
// above the grid follow. Opened read-only it views a processed run.

#include "payroll/RunSession.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

namespace lark::payroll {

// The windows the run screen opens for an employee, supplied by the parts
// of the program that own them. A button whose window is not supplied is
// disabled. Each gets the employee number; after it the employee is
// processed again (not in view mode).
struct RunScreenWindows {
    std::function<bool(int empNo)> employeeSetup;  // true when the master was changed
    std::function<void(int empNo)> extraNi;
    std::function<void(int empNo)> noPayMondays;
    std::function<void(int empNo)> lessThan8Hours;
    std::function<void(int empNo)> niBreakdown;    // the "NI" line
    std::function<void(int empNo)> taxInformation;  // the "FSS" line
    std::function<void(int empNo)> fringeBenefits;  // "TFB" / "NTFB"
    std::function<void(const RunContext& run, int empNo)> printPayslip;
    std::function<void()> printAnalysis;
    // The find button: the employee number chosen in the employee search,
    // -1 when cancelled.
    std::function<int(QWidget* owner)> findEmployee;
};

class RunWindow : public QDialog {
    Q_OBJECT
public:
    RunWindow(db::Database& db, const Settings& settings, RunMode mode, const PayrunRow& run,
            RunScreenWindows windows = {}, QWidget* parent = nullptr);
    ~RunWindow() override;

    // "Process Payroll": the current run of the frequency, the questions of
    // opening it, the pass, then the screen. Returns after the screen closes.
    static void processPayroll(db::Database& db, const Settings& settings, Frequency f, RunScreenWindows windows,
                               QWidget* parent);
    // "View Payroll Data" on a processed run.
    static void viewPayroll(db::Database& db, const Settings& settings, const PayrunRow& run,
                            RunScreenWindows windows, QWidget* parent);

    RunSession& session() { return *m_session; }
    // The whole pass with its questions (the currency check, the leave
    // notice); false when it did not complete.
    bool processRun(bool editingOnly);
    void showEmployee(int index);
    int currentEmployee() const;
    QStringList gridRow(const QString& fieldCode) const;  // desc, units, rate, amount, remarks
    int gridRowOf(const QString& fieldCode) const;        // -1 when the employee has no such line
    // Compares the run's stored state with what this screen last saw; when
    // another clerk changed it, tells the clerk and shows it again (closes
    // when the run was finalised). Called every few seconds.
    void checkForChanges();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void completeWindows(RunMode mode, const PayrunRow& run);
    QWidget* buildRunPanel(bool view);
    QLayout* buildFacts();
    QLayout* buildTotals();
    QLayout* buildButtons(bool view);
    void buildGrid(bool view);
    void fillGrid();
    void showTotals();
    void lineEdited(int row, int column);
    void lineActivated(int row);
    void afterWindow(const std::function<void(int)>& window);
    void setBusy(const QString& text);
    void importHours();
    void ownChange();  // this screen changed the run: the stamp moves on

    db::Database& m_db;
    const Settings& m_settings;
    std::unique_ptr<RunSession> m_session;
    RunScreenWindows m_windows;
    std::vector<GridLine> m_lines;
    QString m_fieldCode = QStringLiteral("BASIC");
    bool m_filling = false;
    QString m_stamp;

    QLabel* m_runType;
    QLabel* m_runHeader;
    QLabel* m_rateNotes;  // the sets carried forward to the run's year
    QCheckBox* m_retain;
    QCheckBox* m_forceTA;
    QTableWidget* m_employees;
    QWidget* m_right;
    QLabel* m_status;
    QLabel* m_employee;
    QLabel* m_type;
    QLabel* m_civil;
    QLabel* m_band;
    QLabel* m_paysTax;
    QLabel* m_paysNi;
    QLabel* m_bonuses;
    QLabel* m_enforceNic;
    QLabel* m_remark;
    QLabel* m_totGross = nullptr;
    QLabel* m_totTax = nullptr;
    QLabel* m_totNi = nullptr;
    QLabel* m_totNet = nullptr;
    QTableWidget* m_grid;
};

}  // namespace lark::payroll
