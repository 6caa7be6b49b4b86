#pragma once
// larkleave's main window: the employee list, the period, and the editable
// leave statement between its "Balance b/f" and "Balance" rows, with the
// lock, delete and year-end reset commands, the public holidays, the
// employee search and navigator, and the "Reports" menu. Rules and SQL live
// in the ledger (leave/Ledger.h, leave/Reset.h) and the reports
// (reports/leave); questions go through the Prompter.

#include "attendance/TimeSpaceClient.h"
#include "leave/AttendanceExchange.h"
#include "leave/Ledger.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QCheckBox;
class QPushButton;
class QTimer;

class QLabel;
class QLayout;
class QLineEdit;
class QListWidget;
class QTableWidget;
class QTableWidgetItem;
class QAction;
class QMenu;

namespace lark {
class DateBox;
class Settings;
}
namespace lark::reports {
class PageModel;
}

namespace lark::leave {

class TimeSpaceLeaveWindow;

// larkleave's links with time-and-attendance, as the start-up found them.
struct AttendanceLinks {
    // The linked clockings database (larkset.ini Lve Link), or nullptr.
    db::Database* clockings = nullptr;
    // The attendance product ("spica"): opens its client, or empty.
    std::function<std::unique_ptr<attendance::TimeSpaceClient>()> openTimeSpace;
    QString appUser;
    QString appPassword;
    // "planbook.exe", the leave planner, is installed beside the program.
    bool plannerInstalled = false;
};

class LeaveWindow : public QMainWindow {
    Q_OBJECT
public:
    LeaveWindow(db::Database& db, Settings& settings, const QString& companyName, QWidget* parent = nullptr);

    // The period shown; setting it moves To into From's year when needed.
    void setPeriod(const QDate& from, const QDate& to);
    QDate from() const;
    QDate to() const;
    void selectEmployee(int empNo);
    int currentEmployee() const { return m_empNo; }

    // How the reports ask and show: the department chooser (DepId, -1 for
    // all, -99 when cancelled), the date prompt (nullopt when cancelled) and
    // the preview. The window's own dialogs unless replaced (tests).
    struct ReportHooks {
        std::function<int(const std::vector<std::pair<int, QString>>& departments)> chooseDepartment;
        std::function<std::optional<QDate>(const QString& question, const QDate& initial)> askDate;
        std::function<void(const reports::PageModel& model)> show;
    };
    void setReportHooks(ReportHooks hooks) { m_reportHooks = std::move(hooks); }
    // The employee search: (owner, select, key) -> the chosen number or -1.
    using EmployeeSearch = std::function<int(QWidget* owner, const QString& select, const QString& key)>;
    void setEmployeeSearch(EmployeeSearch search) { m_search = std::move(search); }

    // Turns on the links with time-and-attendance (after construction).
    void setAttendanceLinks(AttendanceLinks links);
    // The unseen break-down window that fetches (tests look at it).
    TimeSpaceLeaveWindow* timeSpaceWindow() const { return m_tsWindow; }
    // Called between the transactions of a fetch; by default lets pending
    // window events run so the grids repaint (tests replace it).
    void setFetchPump(std::function<void()> pump) { m_pump = std::move(pump); }
    // How many fetches have started (a Live tick during a fetch starts none).
    int fetchesStarted() const { return m_fetchesStarted; }

public Q_SLOTS:
    void refresh();
    // "Refresh": with the attendance product, fetch its leave for the
    // employee and period first; then the statement.
    void refreshFromTimeSpace();
    // A tick of the "Live" timer.
    void liveTick();
    // "&View" -> "Time && Space B/Down".
    void showTimeSpaceBreakDown();
    // "Copy Leave" and "Update from Planner".
    void copyLeave();
    void updateFromPlanner();
    void deleteRecord();
    void lockCurrent(bool locked);
    void lockAll(bool locked);
    void resetLeave();
    void setUnit(const QString& unit);
    void defineHolidays();
    void searchEmployee();
    // The navigator of the employee list.
    void firstEmployee();
    void priorEmployee();
    void nextEmployee();
    void lastEmployee();
    // The "Reports" menu.
    void printStatement();
    // The department a report is for (-1 all); kNoDepartmentChosen when
    // the list cannot be read or the clerk cancels.
    int chooseDepartment();
    void balancesReport();
    void takenReport();
    void negativeReport();
    void onLeaveReport(bool byEmployee);

private:
    QLayout* buildEmployeeList(QWidget* central);
    QLayout* buildSelection(QWidget* central);
    QWidget* buildStatement(QWidget* central);
    QLayout* buildButtons(QWidget* central);
    // The statement's menu: locking rows to the attendance product.
    void buildGridMenu();
    // The attendance product's leave window and the "Live" timer.
    void buildAttendanceLink();
    void buildMenus();
    void reloadEmployees();
    void fillStatement(const Statement& s);
    void fillBalanceRow(QTableWidget* row, const QString& caption, const Amounts& a);
    void rowEdited(QTableWidgetItem* item);
    void currentRowChanged();
    std::optional<Posting> rowPosting(int row) const;
    void moveEmployee(int row);
    void showReport(const std::function<reports::PageModel()>& build);
    // Fetches for the current employee; false when a fetch is already
    // running. `quiet` leaves out the notices that nothing was there.
    bool fetchFromTimeSpace(bool quiet);

    db::Database& m_db;
    Settings& m_settings;
    LeaveLedger m_ledger;
    QString m_companyName;
    ReportHooks m_reportHooks;
    EmployeeSearch m_search;
    int m_empNo = 0;
    bool m_filling = false;
    std::vector<Posting> m_rows;

    QListWidget* m_employees;
    QLineEdit* m_empNoBox;
    QLineEdit* m_nameBox;
    DateBox* m_from;
    DateBox* m_to;
    QTableWidget* m_bf;
    QTableWidget* m_grid;
    QTableWidget* m_balance;
    QLabel* m_lock;
    QAction* m_lockOne;
    QAction* m_unlockOne;
    QAction* m_days;
    QAction* m_hours;
    QAction* m_copyAction;
    QAction* m_viewBreakDown;
    QMenu* m_viewMenu = nullptr;
    QPushButton* m_copyButton;
    QPushButton* m_plannerButton;
    QCheckBox* m_nightShift;
    QCheckBox* m_live;
    QTimer* m_liveTimer;
    TimeSpaceLeaveWindow* m_tsWindow;

    AttendanceLinks m_links;
    std::unique_ptr<ClockingsWriter> m_writer;
    std::unique_ptr<attendance::TimeSpaceClient> m_timeSpace;
    std::function<void()> m_pump;
    bool m_fetching = false;
    int m_fetchesStarted = 0;
};

}  // namespace lark::leave
