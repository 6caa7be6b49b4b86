#pragma once
// Where each rate set came from, whether a year has the sets its payroll
// needs, and carrying the latest set forward to a year on purpose.
//
// A set is the N.I. rates of one date, the tax bands of one computation and
// date, or the government bonuses (the table holds one set). tblRateSets
// records the origin of a set: loaded from a shipped file ("official" or
// "secondary", with its source), or carried forward from an earlier year.
// A set with no record was entered by the clerk (typed in a rate window, or
// loaded from a file of his own); editing a set in a window makes it his.
//
// A run is never worked out on another year's rates without the clerk
// knowing it: rateGaps() names what a year lacks, the run screen and
// larkctl refuse a run while anything is missing, and carryForward() copies
// the latest set to the year, recorded as carried, so that the run screen,
// the payslip run list and the FS5 can say so (carriedNotes()).

#include "database/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lark::payroll {

enum class RateKind { Ni, Tax, Bonus };
// "ni", "tax", "bonus": the words of larkctl and of tblRateSets.Kind.
QString rateKindName(RateKind kind);
std::optional<RateKind> rateKindFromName(const QString& name);

enum class SetStatus { Official, Secondary, Clerk, Carried };
// "official", "secondary", "typed by the clerk", "carried".
QString statusWord(SetStatus status);

struct SetOrigin {
    SetStatus status = SetStatus::Clerk;
    QDate carriedFrom;  // carried: the date of the set it was copied from
    QString source;     // shipped: where the figures were published
};

// "official (cfr.gov.mt, Class 1 SSC 2023)", "secondary (...)", "typed by
// the clerk", "carried forward from 01/01/2025".
QString originText(const SetOrigin& origin);

// The records of tblRateSets. The bonus set has one record at most.
class RateSetRegistry {
public:
    explicit RateSetRegistry(db::Database& db) : m_db(db) {}

    // The origin of a set; typed by the clerk when there is no record.
    SetOrigin origin(RateKind kind, const QString& bandType, const QDate& eDate);
    // Records (replaces) the origin of a set.
    void record(RateKind kind, const QString& bandType, const QDate& eDate, const SetOrigin& origin);
    // The set is the clerk's now (edited by hand). For the bonuses every
    // record goes, whatever the date.
    void forget(RateKind kind, const QString& bandType, const QDate& eDate);
    // The date and origin of the bonus set; nullopt when it has no record.
    std::optional<std::pair<QDate, SetOrigin>> bonusSet();

private:
    db::Database& m_db;
};

// The origin of a shipped default-rate file: the entry of "Sources.lrk" in
// the folder above its year's folder (rates/<year>/<file>), nullopt when
// the file is not one of them (a clerk's own file). Sources.lrk: line 1
// "LarkRateSources", then year#file name#official|secondary#source.
std::optional<SetOrigin> shippedOrigin(const QString& path);

// After the set of a default-rate file was loaded into the company: it is
// recorded as shipped (official or secondary, with the source) when the
// file is one of the installation's (shippedOrigin), else as the clerk's.
// A bonus file without a date records nothing (the bonuses are the clerk's).
void recordLoadedOrigin(db::Database& db, const QString& path, RateKind kind, const QString& bandType,
                        const QDate& eDate);

// ------------------------------------------------------------ coverage

// What a run needs of the rate tables: N.I. rates (an employee pays N.I.)
// and the tax bands of each computation its employees are taxed by.
struct RateNeeds {
    bool ni = false;
    QStringList computations;
};
// The needs of the employees of a run (engaged by `to`, not gone before
// `from`, of frequency `frq`), from their master records.
RateNeeds runRateNeeds(db::Database& db, const QString& frq, const QDate& from, const QDate& to);

struct RateGap {
    RateKind kind;
    QString bandType;  // tax: the computation
    QString message;   // "No N.I. rates of 2026: the latest are those of 01/01/2023 (official ...)."
};
// What year `year` lacks for `needs`, looked up on `on` (a run's last day):
// N.I. rates dated in the year, and for each computation tax bands in
// force on `on` dated in the year.
std::vector<RateGap> rateGaps(db::Database& db, int year, const QDate& on, const RateNeeds& needs);
// The refusal of a run with gaps, for the clerk: what is missing and what
// to do.
QString rateGapRefusal(int year, const std::vector<RateGap>& gaps);

// ------------------------------------------------------------ carrying

// Copies the latest set of `kind` before `toYear` to 1 January of the year
// (tax: every computation the year lacks, to the year's date of tax bands
// when it has some), recorded as carried. Returns what was carried, for the
// clerk. Throws db::DbError, changing nothing, when the year has its own
// set already or there is nothing to carry.
QString carryForward(db::Database& db, RateKind kind, int toYear);

// The notes of the sets a year uses that were carried forward: "N.I.
// rates of 2025 carried forward", "Tax bands of 2025 carried forward
// (Single, Married)", "Government bonuses of 2019 carried forward".
QStringList carriedNotes(db::Database& db, int year);

// ------------------------------------------------------------ status

// One line of the status of a year: a kind (and computation), the set in
// force on 31 December of the year, its date and origin.
struct RateStatusLine {
    RateKind kind;
    QString computation;  // tax only
    QDate eDate;          // null: no set
    QString status;       // originText(), "none", with "not of <year>" where the set is older
};
// N.I., then each computation of the tax bands (the known ones first), then
// the bonuses.
std::vector<RateStatusLine> rateStatus(db::Database& db, int year);

}  // namespace lark::payroll
