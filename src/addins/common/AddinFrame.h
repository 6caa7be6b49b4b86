#pragma once
// The add-in side of the contract (AddinContract.h): the start-up every
// add-in makes and the boundary no exception crosses.
//
// runAddin, in order: installs the host's prompter for the call; works out
// the connection ("ODBC DSN=" + name as passed, or "DATABASE NAME=" + the
// path with its double quotes removed); opens the company's payroll
// database on a connection of its own; hands both to the add-in's work,
// which shows its one modal window; and, however the work ends, closes and
// removes that connection before it returns. Amounts and dates need no
// start-up here: lark::Format writes "0.00" without a currency symbol and
// dates as dd/mm/yyyy in every program of the suite.
//
// A failure is shown through the prompter as an error whose text never holds
// a password (withoutSecrets); nothing is thrown to the host.

#include "addins/common/AddinContract.h"
#include "database/Database.h"

#include <QString>

#include <functional>

namespace lark::addins {

enum class AddinPath {
    Connection,    // callAddin: a connection text
    DatabaseFile,  // callAddinDAO: a database file path in double quotes
};

struct AddinCall {
    db::Database& db;
    void* ownerWindow = nullptr;  // QWidget* the add-in's window is modal over; may be null
    QString connectionText;       // the connection worked out from what was passed
    // The pattern wildcard appended to the employee-type prefixes of the
    // returns' filters: "%" on both paths (every backend matches with "%").
    QString wildcard = QStringLiteral("%");
};

using AddinWork = std::function<void(const AddinCall&)>;

// The connection text of a call: the text itself on the Connection path,
// "DATABASE NAME=" + the path without its double quotes on the other.
QString connectionTextFor(AddinPath path, const QString& passed);

// The text with every password written in it replaced by "***": the values
// of password=, pwd= and pass= (any case, up to the next blank, ";" or
// quote) and the password of a URL's user information (user:secret@).
QString withoutSecrets(QString text);

// The entry frame described above. Never throws.
void runAddin(const LarkAddinOwner* owner, AddinPath path, const char* passed, const AddinWork& work) noexcept;

}  // namespace lark::addins
