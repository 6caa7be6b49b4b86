#pragma once
// larkleave's main window: the employee list, the period, and the editable
// leave statement between its "Balance b/f" and "Balance" rows, with the
// lock, delete and year-end reset commands. Rules and SQL live in the
// ledger (leave/Ledger.h, leave/Reset.h); questions go through the Prompter.

#include "leave/Ledger.h"

#include <QMainWindow>

class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QTableWidget;
class QTableWidgetItem;
class QAction;

namespace lark {
class Settings;
}

namespace lark::leave {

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

public Q_SLOTS:
    void refresh();
    void deleteRecord();
    void lockCurrent(bool locked);
    void lockAll(bool locked);
    void resetLeave();
    void setUnit(const QString& unit);

private:
    void buildMenus();
    void reloadEmployees();
    void fillStatement(const Statement& s);
    void fillBalanceRow(QTableWidget* row, const QString& caption, const Amounts& a);
    void rowEdited(QTableWidgetItem* item);
    void currentRowChanged();
    std::optional<Posting> rowPosting(int row) const;

    db::Database& m_db;
    Settings& m_settings;
    LeaveLedger m_ledger;
    int m_empNo = 0;
    bool m_filling = false;
    std::vector<Posting> m_rows;

    QListWidget* m_employees;
    QLineEdit* m_empNoBox;
    QLineEdit* m_nameBox;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QTableWidget* m_bf;
    QTableWidget* m_grid;
    QTableWidget* m_balance;
    QLabel* m_lock;
    QAction* m_lockOne;
    QAction* m_unlockOne;
    QAction* m_days;
    QAction* m_hours;
};

}  // namespace lark::leave
