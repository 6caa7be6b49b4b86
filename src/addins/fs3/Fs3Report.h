#pragma once
// The printed FS3: one page per stored statement (more when its
// social-security lines do not fit), with the payee's and the payer's
// details, as a page model of the report engine (preview, printer, PDF).

#include "addins/fs3/Fs3Statement.h"
#include "reports/PageModel.h"

namespace lark::fs3 {

// The payer's details printed on the year-end forms (tblCmp).
struct PayerDetails {
    QString name, address, street, location, postcode, tel, peNo;
    QString principal, position;
    int eurState = 2;

    static PayerDetails load(db::Database& db);  // the company row; empty when none
    // "Lm", or the euro sign in a euro company.
    QString currency() const;
};

// The payee's address as the statement prints it (tblEmp).
struct PayeeAddress {
    QString address, street, locality, country, postcode, tel;
};

struct PrintedStatement {
    StoredStatement statement;
    PayeeAddress payee;
};

// The stored statements of `year` for the employee numbers `from`..`to`
// (-1: all), ordered by the payee's surname and first name.
std::vector<PrintedStatement> printedStatements(db::Database& db, int year, int from = -1, int to = -1);

// A figure in the pound of before the euro: `m` x 0.4293, whole units,
// halves up.
Money liriValue(Money m);

reports::PageModel buildFs3Forms(const std::vector<PrintedStatement>& statements, const PayerDetails& payer);

}  // namespace lark::fs3
