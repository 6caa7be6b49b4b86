#pragma once
// The FS3 window of lkafs3: choose a year and all employees, one employee
// (typed, or found with "...") or a range "nnn-nnn", then "Print" compiles
// the statements of the selection and shows them printed.
//
// Widgets by objectName: cbYear, edtEmpNo, btnSearch, lblEmpName, chkAll,
// chkRange, chkIgnorePT, lblWorking, btnPrint, btnCancel.

#include "addins/fs3/Fs3Statement.h"
#include "reports/PageModel.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lark::fs3 {

class Fs3Window : public QDialog {
    Q_OBJECT
public:
    // `wildcard`: the add-in's pattern wildcard for the employee types.
    Fs3Window(db::Database& db, const QString& wildcard, QWidget* parent = nullptr);

    // Finds an employee: his number, or -1 when none was chosen. By default
    // the employee search window. Replaceable for tests.
    std::function<int()> findEmployee;
    // Shows a report; by default a modal print preview. Replaceable for tests.
    std::function<void(reports::PageModel)> showReport;

    // Looks up the typed employee (leaving the box); false when not found.
    bool lookUpEmployee();
    void print();

private:
    void allToggled(bool on);
    void rangeToggled(bool on);

    db::Database& m_db;
    QString m_wildcard;
    QComboBox* m_year;
    QLineEdit* m_empNo;
    QPushButton* m_search;
    QLabel* m_name;
    QCheckBox* m_all;
    QCheckBox* m_range;
    QCheckBox* m_ignorePt;
    QLabel* m_working;
    QPushButton* m_print;
};

}  // namespace lark::fs3
