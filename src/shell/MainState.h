#pragma once
// What the main window shows, worked out without widgets: the current-run
// panel, the version label, the layout of the centre panel, the screen font
// ratio, and the bonus-rate repair run when a company opens.

#include "database/Database.h"

#include <QDate>
#include <QPoint>
#include <QSize>
#include <QStringList>

#include <optional>

namespace lark::shell {

// One line per frequency (monthly, fortnightly, weekly, four-weekly) with its
// earliest run that is not final (years after 2007), or the single line
// "<< No Current Run >> ".
QStringList currentRunLines(db::Database& db);
// The help file and the release notes: looked for in the program folder
// first (a bureau may put its own there), then beside the programs, where
// the build puts the manual and the notes.
inline constexpr const char* kHelpFile = "lark_doc.pdf";
inline constexpr const char* kReleaseNotesFile = "lark_news.txt";
// The path of `name` in the first of `folders` holding it; empty when none does.
QString firstExisting(const QString& name, const QStringList& folders);

// The line shown under the run panel when no run is current: what a clerk
// does next (a new company, or one whose year is all final, needs its
// payroll year initialised). Empty while some run is current.
QString nextStepHint(const QStringList& runLines);

inline constexpr const char* kVersion = "4.1.3";
inline constexpr const char* kBuild = "2";
// The latest year whose law (rates, forms) this version carries.
inline constexpr int kLawYear = 2026;
// "LARK (<year>) Version 4.1.3 Build 2"; the year follows `today`, up to
// kLawYear.
QString versionText(const QDate& today);

// Old bonus rates of 2 and 58 become 4.66 and 135.1; running it again
// changes nothing.
void fixBonusRates(db::Database& db);

// The centre panel's top-left corner inside a window of `window` size.
QPoint centrePanelPosition(QSize window, QSize panel, int toolBarHeight);
// The least size of the main window for a centre panel of `panel` size.
QSize minimumMainWindowSize(QSize panel);

// Payslip fonts scale by this: 1.0 at 96 dots per inch, 1.25 at 120, in
// proportion elsewhere; 1.0 when the measurement fails (dpi <= 0).
double screenFontRatio(double logicalDpi);

// The company row the main window shows: its name and euro state (nullopt
// when the row or the state is missing). Throws DbError.
struct CompanyHeading {
    QString name;
    std::optional<int> eurState;
};
CompanyHeading readCompanyHeading(db::Database& db);

}  // namespace lark::shell
