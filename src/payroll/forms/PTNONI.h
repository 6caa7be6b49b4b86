#pragma once
// TfrmPTNONI, "Part-Timers Mondays with No N.I.": Mondays of under 8 hours
// of a reduced-hours full-timer (see NoPayMon.h).

#include "payroll/forms/NoPayMon.h"

namespace lark::payroll {

class TfrmPTNONI : public TfrmMondaysNoNi {
    Q_OBJECT
public:
    TfrmPTNONI(db::Database& db, Frequency f, int year, int runNo, int empNo, QWidget* parent = nullptr)
        : TfrmMondaysNoNi(db, Kind::Under8Hours, f, year, runNo, empNo, parent)
    {
    }
};

}  // namespace lark::payroll
