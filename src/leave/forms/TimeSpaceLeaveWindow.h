#pragma once
// "Time & Space Leave": the break-down of the leave fetched from the
// attendance product for one employee, day by day, with a "TOTALS" row, and
// the rounding of the fetched minutes ("Round Leave" every n "mins", "Next"
// or "Previous"). The leave window opens it from its View menu (shown, not
// fetched) and uses it unseen for "Refresh" and "Live" (fetched, not shown).

#include "leave/AttendanceExchange.h"

#include <QWidget>

class QLabel;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace lark {
class Settings;
}

namespace lark::leave {

class TimeSpaceLeaveWindow : public QWidget {
    Q_OBJECT
public:
    TimeSpaceLeaveWindow(Settings& settings, QWidget* parent = nullptr);

    // The employee and his name for the caption line.
    void setEmployee(int empNo, const QString& name);
    int roundStep() const;
    RoundType roundType() const;
    // Shows what a fetch found: the day rows, a spacer and the totals.
    void showResult(const FetchResult& r);

Q_SIGNALS:
    void fetchRequested();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    Settings& m_settings;
    QLabel* m_caption;
    QSpinBox* m_round;
    QRadioButton* m_next;
    QRadioButton* m_previous;
    QTableWidget* m_grid;
};

}  // namespace lark::leave
