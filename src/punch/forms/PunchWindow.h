#pragma once
// clockcard's window, "Punch Card Processor (v3.2.5)": the employee bar, the
// four steps (the card's period and its creation, processing, inserting rows,
// confirming), the card's grid, the logged-hours summary with the overtime
// allocation (OvertimePanel), and the menu (printing, public holidays, the attendance
// database copy). Everything it reads and writes goes through PunchCards and
// OvertimeAllocations; questions through the Prompter.
//
// Widgets by objectName: edtEmpNo, lblName, lblSurname, btnFirst, btnPrior,
// btnNext, btnLast, btnSearch; dtFrom, dtTo, btnApply, edtTransPerDay,
// btnCreate; cmbRoundIn, edtRoundInMin, cmbRoundOut, edtRoundOutMin,
// cmbRoundHrs, edtRoundHrsMin, chkNights, btnProcess; lblRowDate,
// btnInsAway, btnInsBreak, btnInsWork; btnConfirmAll; grdPunch; lblSunHrs,
// lblSatHrs, lblPubHrs, lblNormalHrs, lblGrossHrs, lblExpected, lblDiff,
// btnAllocate; pnlAllocate with edtOt1, edtOt15, edtOt20, edtOt30, edtOtLm,
// btnPostOT, btnCancelOT.

#include "core/IniFile.h"
#include "database/Database.h"
#include "punch/PunchCard.h"
#include "punch/PunchSettings.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QTableWidget;
class QWidget;

namespace lark {
class DateBox;
}

namespace lark::punch {

class OvertimePanel;

class PunchWindow : public QMainWindow {
    Q_OBJECT
public:
    // Opens the clockings database for the clock link; throws DbError.
    using ClockingsOpener = std::function<std::unique_ptr<db::Database>()>;
    // (owner) -> the chosen employee number, or -1.
    using EmployeeSearch = std::function<int(QWidget*)>;

    PunchWindow(db::Database& db, IniFile& ini, ClockingsOpener clocks, QWidget* parent = nullptr);

    void setEmployeeSearch(EmployeeSearch s) { m_search = std::move(s); }
    // The date the window starts the week from (tests); today otherwise.
    void setToday(const QDate& today);

    int currentEmployee() const { return m_empNo; }
    void selectEmployee(int empNo);
    const std::vector<PunchRow>& rows() const { return m_rows; }
    std::optional<OpenRun> run() const { return m_run; }

    // The commands, as the buttons and menu call them.
    void refresh();
    void apply();
    void createCard();
    void processCard();
    void insertRow(const QString& type);
    void confirmAll();
    void deleteCurrentRow();
    void setCurrentType(const QString& type);
    void markCurrent(bool confirmed);
    void toggleAllocation();
    void printCard(bool all);
    void printScreen();
    // The window as it stands, on one landscape page of `printer`, as large
    // as the page allows ("Print Screen" after its print dialog).
    void printScreenTo(QPrinter& printer);
    void publicHolidays();
    void pullDatabase();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void buildMenu();
    QWidget* buildEmployeeBar();
    QWidget* buildSteps();
    QWidget* buildSummary();
    void fillGrid();
    void showSummary();
    void moveEmployee(int index);
    void cellChanged(int row, int column);
    void rowsPerDayEdited();
    Rounding rounding();
    int currentRowIndex() const;
    std::optional<PunchRow> currentRow() const;
    bool periodSet() const;

    db::Database& m_db;
    IniFile& m_ini;
    ClockingsOpener m_openClocks;
    EmployeeSearch m_search;
    PunchCards m_cards;
    PunchSettings m_settings;

    std::vector<int> m_employees;
    int m_empNo = -1;
    std::optional<PunchEmployee> m_employee;
    std::optional<OpenRun> m_run;
    std::vector<PunchRow> m_rows;
    QSet<QDate> m_holidays;
    bool m_userDates = false;  // From and To are the user's from now on
    bool m_refreshPending = false;  // saved from an editor; shown again once editing ends
    bool m_filling = false;

    QLineEdit* m_empNoBox = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_surname = nullptr;
    DateBox* m_from = nullptr;
    DateBox* m_to = nullptr;
    QPushButton* m_apply = nullptr;
    QLineEdit* m_perDay = nullptr;
    QPushButton* m_create = nullptr;
    QComboBox* m_inMode = nullptr;
    QLineEdit* m_inStep = nullptr;
    QComboBox* m_outMode = nullptr;
    QLineEdit* m_outStep = nullptr;
    QComboBox* m_hrsMode = nullptr;
    QLineEdit* m_hrsStep = nullptr;
    QCheckBox* m_nights = nullptr;
    QLabel* m_rowDate = nullptr;
    QPushButton* m_insAway = nullptr;
    QPushButton* m_insBreak = nullptr;
    QPushButton* m_insWork = nullptr;
    QTableWidget* m_grid = nullptr;
    QLabel* m_sun = nullptr;
    QLabel* m_sat = nullptr;
    QLabel* m_pub = nullptr;
    QLabel* m_week = nullptr;
    QLabel* m_gross = nullptr;
    QLabel* m_expected = nullptr;
    QLabel* m_diff = nullptr;
    QPushButton* m_allocate = nullptr;
    OvertimePanel* m_allocPanel = nullptr;
};

inline const QString kPunchWindowTitle = QStringLiteral("Punch Card Processor (v3.2.5)");

}  // namespace lark::punch
