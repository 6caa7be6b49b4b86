#pragma once
// The FS3 electronic lodgement: the year's stored statements written as two
// "|"-separated Windows-1252 files, the statements file (<PE>F3.<yy>) and the
// contributions file (<PE>SS.<yy>), each line ending in CR LF with a check
// number; and the verifier that reads both back and compares their totals
// with those written.

#include "addins/fs3/Fs3Statement.h"
#include "core/Money.h"
#include "database/Database.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lark::fs3el {

// Removes "[{(]})-+" and blanks and trims.
QString clean(const QString& text);

// The check number of a line's text: the sum of (position from 1) x (byte
// value, unsigned) over its bytes, in decimal, cut to 7 characters.
QByteArray checkNumber(const QByteArray& text);

// The fields joined by "|" with the check number and CR LF, in Windows-1252.
QByteArray lineWithCheck(const QStringList& fields);

// A weekly wage's shortest decimal text (142.40 -> "142.4", 142.00 -> "142").
QString shortestDecimal(Money m);

// The file names; nullopt with a message when the P.E. number would name a
// path ("/", "\" or another character not allowed in a file name).
struct FileNames {
    QString statements;
    QString contributions;
};
std::optional<FileNames> fileNames(const QString& peNo, int year, QString* error);

struct LodgementOptions {
    bool ignoreSurname = false;
    bool ignoreIdCard = false;
    bool ignoreNiNo = false;
    // Asked for a statement without emoluments; false leaves it out.
    std::function<bool(const QString& question)> includeWithoutEmoluments;
    // Told each statement's status line ("123 - Name Surname").
    std::function<void(const QString&)> progress;
    // Files of the same names already in the folder are replaced (the user
    // agreed); otherwise they are left and the lodgement refused.
    bool replace = false;
};

// The totals the verifier compares.
struct Totals {
    int statements = 0;
    Money grossFt, grossPt, grossTotal, fbva, fbvb, fbvc, carCash, taxFt, taxPt, atax, taxTotal;
    Money niStatements;  // the statements' contribution fields
    Money niEmployees, niEmployers;
};

struct LodgementResult {
    bool ok = false;
    QString error;  // "Error: " + the reason when not ok
    bool existing = false;  // refused because the files are there and `replace` was not given
    QString statementsPath, contributionsPath;
    Totals memory;
};

// The P.E. number's problem for the lodgement, or empty: it names the files
// and every line, so it must be there and lose nothing when cut to its
// first six characters.
QString peNoProblem(const QString& peNo);

// Writes the year's files into `folder`: both whole, put in place together
// (core/FileSet.h), or neither, the earlier files left as they were. Refused
// without writing: no P.E. number or a longer one, a folder where nothing
// is written (core/OutputFile.h), files already there without `replace`, a
// year with no stored statements, a name or number holding "|" or a line
// break (the employee is named).
LodgementResult writeLodgement(db::Database& db, int year, const QString& folder, const LodgementOptions& options);

// Reads both files back and compares with `memory`: the verification lines
// (each error, or "Verified OK - No Errors"). On a read error, the single
// line "Error on Verification of Data !\r\r" + the reason.
QStringList verify(const QString& statementsPath, const QString& contributionsPath, const Totals& memory,
                   Totals* disk = nullptr);

}  // namespace lark::fs3el
