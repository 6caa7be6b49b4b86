#pragma once
// The default-rate files: plain text, one record per line, fields separated
// by "#".
//
//   Tax bands, "<T>tax.lrk" (T the computation: "Single", "Married",
//   "Parent", ... any name validBandTypeName() accepts):
//     line 1  T followed by "Tax" ("SingleTax", "ParentTax")
//     line 2  the effective date, dd/mm/yyyy
//     then    one band per line: from amount#to amount#rate#rebate
//   NI rates, "NIDef.lrk" (euro companies) or "NIDefLM.lrk" (lira):
//     line 1  "LarkNiDef"
//     line 2  the effective date, dd/mm/yyyy
//     then    one row per line, 26 fields: positions 2 MinWage, 4 MaxWage,
//             6-7 NIA/NIAE, 9-10 NIB/NIBE, 12-13 NIC/NICE, 15-16 NID/NIDE,
//             18-21 NIE/NIEE/NIEmax/NIEEmax, 23-26 NIF/NIFE/NIFmax/NIFEmax;
//             positions 1, 3, 5, 8, 11, 14, 17 and 22 are labels.
//             A line of 34 fields goes on with the rates of persons born
//             up to 31/12/1961 and the maternity fund: 27 label
//             "Born1961", 28 MaxWage61, 29-30 NIC61/NICE61, 31-32
//             NID61/NIDE61, 33 label "MatFund", 34 MatRate. A line of 26
//             fields (the older layout) has one set and no fund; a row
//             with neither is written that way.
//   Bonus definitions, "BonDef.lrk":
//     line 1  "LarkBonDef"
//     line 2  the date of the year's set, dd/mm/yyyy (files of older
//             releases have none and start the codes here)
//     then    one code per line: code#description#rate#pay day#issue day
//             [#maximum] (code MAR, JUN, SEP or DEC; pay day 0 = not
//             applicable, 1 Sunday .. 7 Saturday; issue day 0 = the 12th;
//             maximum: the most a half-year pays, BonusTerms::max).
//
// Blank lines are skipped. A parser checks the whole file before anything
// is loaded: a wrong first line is a format error ("Invalid File Format !"),
// anything else wrong, a value out of range included (RateChecks.h), is
// reported with its line number.
//
// A default-rate file is a few KB: a file is read only when it is a regular
// file of at most kMaxRateFileBytes.

#include "payroll/RateChecks.h"
#include "payroll/RateTables.h"

#include <QDate>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace lark::payroll {

enum class RateFileKind { Unknown, TaxBands, NiRates, Bonuses };

struct TaxDefaults {
    QString bandType;  // the computation, from line 1
    QDate eDate;
    std::vector<TaxBand> bands;
};

struct NiDefaults {
    QDate eDate;
    std::vector<NiRate> rows;
};

struct BonusDefaults {
    QDate eDate;  // null when the file gives none
    std::vector<BonusDef> rows;
};

template <typename T>
struct Parsed {
    std::optional<T> value;
    bool badFormat = false;  // the first line is not this kind's
    QString error;           // what is wrong, with its line number
    bool ok() const { return value.has_value(); }
};

inline constexpr const char* kInvalidFileFormat = "Invalid File Format !";
inline constexpr const char* kAbortedByUser = "Aborted by User !";
inline constexpr const char* kDefaultsLoaded = "Defaults Loaded !";
inline constexpr const char* kCannotLocateDefaults = "Cannot Locate Defaults File !";

// What a file holds, from its first line.
RateFileKind rateFileKind(const QString& text);

// `bandType` empty accepts either type; otherwise line 1 must name it.
Parsed<TaxDefaults> parseTaxDefaults(const QString& text, const QString& bandType = {});
Parsed<NiDefaults> parseNiDefaults(const QString& text);
Parsed<BonusDefaults> parseBonusDefaults(const QString& text);

QString writeTaxDefaults(const TaxDefaults& d);
QString writeNiDefaults(const NiDefaults& d);
QString writeBonusDefaults(const BonusDefaults& d);

// File names: "Singletax.lrk" / "Marriedtax.lrk", "NIDef.lrk" or
// "NIDefLM.lrk", "BonDef.lrk".
QString taxDefaultsFileName(const QString& bandType);
QString niDefaultsFileName(bool lira);
inline constexpr const char* kBonusDefaultsFileName = "BonDef.lrk";

// Where a default file is: the program folder first, then the "rates"
// folder of the installation (beside the programs). Names match without
// regard to case, as on the desktops the files come from. Empty when none.
QString locateDefaultsFile(const QString& fileName);
// The file of the set of `year`: the program folder first (a clerk's own
// file), then the installation's rates/<year> folder. The set of another
// year is never offered in its place. `year` 0 is the call above.
QString locateDefaultsFile(const QString& fileName, int year);
// The installation's folder of the sets of `year` (rates/<year>); empty
// without an application.
QString installedYearFolder(int year);
// The computations whose tax bands the installation ships for `year`
// ("<T>tax.lrk" in rates/<year>), known ones first in their order.
QStringList installedTaxComputations(int year);
// The latest year, not after `upTo`, whose installed set has `fileName`:
// what the rate windows offer first (a year's set is shipped only once its
// figures are confirmed, so this year's may not be there yet). 0 when none.
int latestInstalledYear(const QString& fileName, int upTo);
// The installation's rates folder: <folder of the program>/rates.
QString installedRatesFolder();

// The largest rate file read: 1 MiB.
inline constexpr qint64 kMaxRateFileBytes = 1024 * 1024;

// Reads a rate file as text (UTF-8, or Windows-1252 when it is not valid
// UTF-8). nullopt with `error` set when it cannot be read, is not a regular
// file (a folder, a device, a pipe) or holds more than `maxBytes`; at most
// maxBytes + 1 bytes are read whatever the file is.
std::optional<QString> readRateFile(const QString& path, QString* error, qint64 maxBytes = kMaxRateFileBytes);

// A default-rate file of any kind, read and checked.
using DefaultsFile = std::variant<TaxDefaults, NiDefaults, BonusDefaults>;

// Reads and checks the file at `path`, its kind told by its first line.
// Throws db::DbError ("<path>: <reason>") when it cannot be read, is of no
// known kind ("Invalid File Format !") or has a bad line.
DefaultsFile readDefaultsFile(const QString& path);

// Loads a checked file into the company (in the caller's transaction): the
// tax bands of its type and date, the N.I. rates of its date, or the bonus
// definitions. Returns what was loaded, for the user, e.g.
// "Singletax.lrk: Single tax bands effective from 01/01/2025 (4 bands)".
QString loadDefaultsFile(db::Database& db, const QString& path, const DefaultsFile& content);

// The overwrite questions of a load whose date is already defined.
QString taxOverwriteQuestion(const QDate& d);
QString niOverwriteQuestion(const QDate& d);

}  // namespace lark::payroll
