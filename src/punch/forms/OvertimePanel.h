#pragma once
// The punch-card window's overtime panel (pnlAllocate, "Overtime"): the
// five overtime bands of the employee's row for the open run (edtOt1,
// edtOt15, edtOt20, edtOt30, edtOtLm), "Post" (btnPostOT) and "Cancel"
// (btnCancelOT). Once the payroll has taken the hours the bands cannot be
// edited; a row made for another period is edited only when the user
// agrees.

#include "database/Database.h"
#include "punch/PunchCard.h"

#include <QGroupBox>

#include <array>
#include <functional>
#include <optional>

class QLineEdit;

namespace lark::punch {

class OvertimePanel : public QGroupBox {
    Q_OBJECT
public:
    // `period` gives the card's From and To as they stand.
    OvertimePanel(db::Database& db, std::function<std::pair<QDate, QDate>()> period, QWidget* parent = nullptr);

    // Shows the employee's row of the run (added when missing); false, with
    // the user told, when it cannot be read.
    bool open(const OpenRun& run, int empNo);
    // Hides the panel, dropping any edit.
    void close();

Q_SIGNALS:
    void closed();

private:
    // The five bands as stored: O/T 1.0, 1.5, 2.0, 3.0 and "??".
    std::array<double, 5> storedBands() const;
    void showBands();
    void edited(QLineEdit* box);
    void post();
    void cancel();

    OvertimeAllocations m_allocations;
    std::function<std::pair<QDate, QDate>()> m_period;
    std::optional<Allocation> m_allocation;
    bool m_allowed = false;  // the first band edit was let through
    QLineEdit* m_ot[5] = {};
};

}  // namespace lark::punch
