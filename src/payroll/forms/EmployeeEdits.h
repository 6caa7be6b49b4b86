#pragma once
// What the windows that edit one employee's rows at a time share (fixed
// data, fringe benefits, the runs' settings): the employee number box, edits
// held until "Save", and "Save Edits ?" before held edits would be lost.

#include "database/Database.h"

#include <QDialog>

#include <optional>
#include <vector>

class QHBoxLayout;
class QLineEdit;

namespace lark::payroll {

inline constexpr const char* kEmployeeNotOnFile = "Employee not on File !";
inline constexpr const char* kSaveEdits = "Save Edits ?";

class EmployeeEditsDialog : public QDialog {
public:
    int employee() const { return m_empNo; }
    bool dirty() const { return m_dirty; }

    // Shows the employee's rows; an unknown number is refused with
    // "Employee not on File !" and the window keeps what it showed.
    virtual bool openEmployee(int empNo) = 0;
    // Writes the held edits in one transaction; false (and the error shown)
    // when they could not be written.
    virtual bool save() = 0;

protected:
    using QDialog::QDialog;

    // The row "Employee No." [edtEmpNo] [btnFind] `shown` (his name or a
    // heading): the box opens the employee typed, the button ("?" or the
    // caption given) the one picked from the list.
    QHBoxLayout* employeeRow(db::Database& db, const QString& findCaption, QWidget* shown);
    // The name of the employee about to be opened, once he is found on file
    // and the held edits are settled; nullopt after telling the user why not.
    std::optional<QString> employeeToOpen(db::Database& db, int empNo);
    // Before held edits would be lost: "Save Edits ?"; Yes saves, No drops
    // them. False when the save failed and the user stays where he is.
    bool settleEdits();

    int m_empNo = 0;
    bool m_dirty = false;
    QLineEdit* m_empNoEdit = nullptr;
};

// Removes held row `r`, remembering a saved row's ID for the next "Save".
// False when there is no such row.
template <class Row>
bool eraseHeldRow(std::vector<Row>& rows, std::vector<qint64>& deleted, int r)
{
    if (r < 0 || size_t(r) >= rows.size())
        return false;
    if (rows[size_t(r)].id > 0)
        deleted.push_back(rows[size_t(r)].id);
    rows.erase(rows.begin() + r);
    return true;
}

}  // namespace lark::payroll
