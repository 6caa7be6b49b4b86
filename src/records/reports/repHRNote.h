#pragma once
// The note print report (TqrHRNote, "LARK - HR - Note Print"): one page per
// note with the human-resources heading, the company, the time printed and
// the note type, then the employee, the note's date and its four lines, and a
// footer naming the employee and the company.

#include "records/Personnel.h"
#include "reports/PageModel.h"

#include <QDateTime>

namespace lark::records {

inline constexpr const char* kNoteReportTitle = "LARK - HR - Note Print";

reports::PageModel buildNoteReport(const std::vector<NotePrintRow>& notes, const QString& companyName,
                                   const QDateTime& printedAt);

}  // namespace lark::records
