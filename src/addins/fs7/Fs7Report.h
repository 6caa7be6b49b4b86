#pragma once
// The printed FS7: the one-page payer's annual payment advice from the
// reconciled figures, as a page model of the report engine.

#include "addins/fs3/Fs3Report.h"
#include "addins/fs7/Fs7Reconciliation.h"
#include "reports/PageModel.h"

#include <QDate>

namespace lark::fs7 {

// A sum as the C and D boxes print it: the stored number without a fixed
// number of decimals ("12345", "123.5").
QString plainNumber(Money m);

reports::PageModel buildFs7Form(const Fs7Figures& figures, const fs3::PayerDetails& payer, const QDate& printedOn);

}  // namespace lark::fs7
