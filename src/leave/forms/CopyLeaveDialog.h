#pragma once
// "Function - Copy Leave To Other Dates (Bulk Posting)": the selected
// statement row, read-only, and the copy's parameters (period, employee or
// all employees, the skips, overwrite). "Copy" asks, copies through
// BulkLeave, writes "APP" rows back to attendance when a link is given, tells
// the count and closes.

#include "leave/BulkLeave.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;

namespace lark {
class DateBox;
}

namespace lark::leave {

class ClockingsWriter;

class CopyLeaveDialog : public QDialog {
    Q_OBJECT
public:
    using EmployeeSearch = std::function<int(QWidget* owner)>;
    // `writer` is the attendance link, or nullptr without one.
    CopyLeaveDialog(db::Database& db, const Posting& source, int empNo, ClockingsWriter* writer,
                    EmployeeSearch search, QWidget* parent = nullptr);

    // The rows the last copy wrote.
    int posted() const { return m_posted; }

public Q_SLOTS:
    void copy();

private:
    db::Database& m_db;
    Posting m_source;
    ClockingsWriter* m_writer;
    EmployeeSearch m_search;
    int m_posted = 0;
    DateBox* m_from;
    DateBox* m_to;
    QLineEdit* m_emp;
    QCheckBox* m_all;
    QCheckBox* m_saturdays;
    QCheckBox* m_sundays;
    QCheckBox* m_holidays;
    QCheckBox* m_overwrite;
};

}  // namespace lark::leave
