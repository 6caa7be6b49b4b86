#pragma once
// "Define Public Holidays": a year list and the editable grid of that
// year's holidays (date and description). A row is stored as soon as it has
// a date of the chosen year; a date outside the year is refused with
// "Invalid Date Entry" and the row stays as typed. The list feeds bulk
// posting (which skips holidays) and the attendance report.
//
// Widgets: cboYear, grdPub (Date, Description; a last empty row for a new
// holiday), btnDelete, btnClose; the window is frmPubHol.

#include "leave/PublicHolidays.h"

#include <QDialog>

class QComboBox;
class QTableWidget;
class QTableWidgetItem;

namespace lark::leave {

class PublicHolidaysDialog : public QDialog {
    Q_OBJECT
public:
    PublicHolidaysDialog(db::Database& db, QWidget* parent = nullptr);

    int year() const;
    void setYear(int year);
    // The years the list offers: 1998 to the later of 2020 and next year.
    static QStringList years(int currentYear);

public Q_SLOTS:
    void reload();
    void deleteCurrent();

private:
    void cellEdited(QTableWidgetItem* item);

    PublicHolidays m_holidays;
    bool m_filling = false;
    QComboBox* m_year;
    QTableWidget* m_grid;
};

}  // namespace lark::leave
