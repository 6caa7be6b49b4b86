#pragma once
// The FS7 window of lkafs7: choose a year and "Print" shows the payer's
// annual payment advice of that year.
//
// Widgets by objectName: cbYear, btnPrint, btnCancel.

#include "addins/fs7/Fs7Reconciliation.h"
#include "reports/PageModel.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QPushButton;

namespace lark::fs7 {

class Fs7Window : public QDialog {
    Q_OBJECT
public:
    Fs7Window(db::Database& db, QWidget* parent = nullptr);

    // Shows a report; by default a modal print preview. Replaceable for tests.
    std::function<void(reports::PageModel)> showReport;

    void print();

private:
    db::Database& m_db;
    QComboBox* m_year;
    QPushButton* m_print;
};

}  // namespace lark::fs7
