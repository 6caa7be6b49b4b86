#pragma once
// PartTimeNoNiWindow, "Part-Timers Mondays with No N.I.": Mondays of under 8 hours
// of a reduced-hours full-timer (see NoPayMon.h).

#include "payroll/forms/NoPayMondaysWindow.h"

namespace lark::payroll {

class PartTimeNoNiWindow : public MondaysWithoutNiWindow {
    Q_OBJECT
public:
    PartTimeNoNiWindow(db::Database& db, Frequency f, int year, int runNo, int empNo, QWidget* parent = nullptr)
        : MondaysWithoutNiWindow(db, Kind::Under8Hours, f, year, runNo, empNo, parent)
    {
    }
};

}  // namespace lark::payroll
