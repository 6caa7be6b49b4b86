// The record repositories on SQLite and, when a server is given, PostgreSQL.
#include "database/SchemaManager.h"
#include "records/Company.h"
#include "records/Employee.h"
#include "records/Personnel.h"
#include "support/MoneyLiteral.h"
#include "support/TestDatabases.h"

#include <QTest>

using namespace lark;
using namespace lark::records;
using lark::test::m;

namespace {

EmployeeRecord employee(int empNo, const QString& name = QStringLiteral("Maria"))
{
    EmployeeRecord r;
    r.empNo = empNo;
    r.idNo = QStringLiteral("%1456M").arg(empNo, 4, 10, QLatin1Char('0'));
    r.name = name;
    r.surname = QStringLiteral("Borg");
    r.status = QStringLiteral("Single");
    r.niNo = QStringLiteral("A%1").arg(empNo);
    r.frq = QStringLiteral("M");
    r.typId = 1;
    r.doe = QDate(2020, 1, 6);
    r.weekHours = 40;
    return r;
}

void addRunSetup(db::Database& db, int secId, int depId)
{
    db.exec(QStringLiteral("insert into tblRunsEmpSet (RunYear, RunNo, EmpNo, SecId, DepId) values (2024, 1, 7, ?, ?)"),
            {secId, depId});
}

void addRun(db::Database& db, const char* frq, int year, int run, bool final, const QDate& to)
{
    db.exec(QStringLiteral("insert into tblPayrun (RYear, RunNo, FRQ, Decoy, Final, Datefrom, Dateto) "
                           "values (?, ?, ?, ?, ?, ?, ?)"),
            {year, run, QString::fromLatin1(frq), true, final, to.addDays(-27), to});
}

int rowCount(db::Database& db, const QString& table)
{
    return db.scalar(QStringLiteral("select count(*) from ") + table).toInt();
}
}  // namespace

class TestRecordsDb : public QObject {
    Q_OBJECT
    test::TestDatabases m_dbs;

    std::unique_ptr<db::Database> company(db::Backend backend)
    {
        return db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
    }

private Q_SLOTS:
    void companyRowRoundTrip_data() { test::TestDatabases::addBackendRows(); }
    void companyRowRoundTrip()
    {
        QFETCH(db::Backend, backend);
        auto db = company(backend);
        CompanyRepository repo(*db);
        CompanyRecord r = repo.load();
        QVERIFY(r.cmpId != 0);
        QCOMPARE(r.eurState, 2);  // the template is a euro company
        r.cmpName = QStringLiteral("Ħal Qormi Traders Ltd");
        r.vatNo = QStringLiteral("MT1234");
        r.principleNam = QStringLiteral("Ġorġ O'Neill");
        r.eurState = 0;
        repo.save(r);
        QCOMPARE(repo.load(), r);
        QCOMPARE(rowCount(*db, QStringLiteral("tblCmp")), 1);

        CompanyRecord nameless = r;
        nameless.cmpName = QStringLiteral("  ");
        QVERIFY_THROWS_EXCEPTION(RecordError, repo.save(nameless));
        QCOMPARE(repo.load(), r);

        // A database without a company row gets one.
        db->exec(QStringLiteral("delete from tblCmp"));
        CompanyRecord fresh;
        fresh.cmpName = QStringLiteral("New Co");
        repo.save(fresh);
        QCOMPARE(repo.load().cmpName, QStringLiteral("New Co"));
    }

    void deleteGuard_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<bool>("sections");
        QTest::addColumn<QString>("usedBy");
        QTest::addColumn<QString>("refusal");
        struct Row {
            const char* name;
            bool sections;
            const char* usedBy;
            const char* refusal;
        };
        const Row rows[] = {
            {"unused section", true, "", ""},
            {"section on the employee master only", true, "employee", ""},
            {"section in a run's set-up", true, "run", "Section Already used. Cannot Delete !"},
            {"section id used as a department in runs", true, "otherKind", ""},
            {"unused department", false, "", ""},
            {"department on the employee master only", false, "employee", ""},
            {"department in a run's set-up", false, "run", "Department Already used. Cannot Delete !"},
            {"department id used as a section in runs", false, "otherKind", ""},
        };
        QList<db::Backend> backends{db::Backend::SQLite};
        if (test::TestDatabases::havePostgres())
            backends << db::Backend::PostgreSQL;
        for (db::Backend b : backends)
            for (const Row& r : rows)
                QTest::newRow(QStringLiteral("%1: %2").arg(b == db::Backend::SQLite ? "sqlite" : "postgres",
                                                           QLatin1String(r.name)).toUtf8())
                    << b << r.sections << QString::fromLatin1(r.usedBy) << QString::fromLatin1(r.refusal);
    }
    void deleteGuard()
    {
        QFETCH(db::Backend, backend);
        QFETCH(bool, sections);
        QFETCH(QString, usedBy);
        QFETCH(QString, refusal);
        auto db = company(backend);
        const auto kind = sections ? OrgCodeRepository::Kind::Section : OrgCodeRepository::Kind::Department;
        OrgCodeRepository repo(*db, kind);
        const int id = repo.save({0, QStringLiteral("ADM"), QStringLiteral("Administration")});
        const int other = repo.save({0, QStringLiteral("PRD"), QStringLiteral("Production")});
        if (usedBy == u"employee") {
            EmployeeRecord e = employee(7);
            (sections ? e.secId : e.depId) = id;
            EmployeeRepository(*db).insert(e, {});
        } else if (usedBy == u"run") {
            sections ? addRunSetup(*db, id, 0) : addRunSetup(*db, 0, id);
        } else if (usedBy == u"otherKind") {
            sections ? addRunSetup(*db, 0, id) : addRunSetup(*db, id, 0);
        }
        if (refusal.isEmpty()) {
            repo.remove(id);
            QCOMPARE(repo.list().size(), size_t(1));
        } else {
            try {
                repo.remove(id);
                QFAIL("the delete went through");
            } catch (const RecordError& e) {
                QCOMPARE(e.message(), refusal);
            }
            QCOMPARE(repo.list().size(), size_t(2));
        }
        QCOMPARE(repo.list().back().id, other);
    }

    void codesAreChecked_data() { test::TestDatabases::addBackendRows(); }
    void codesAreChecked()
    {
        QFETCH(db::Backend, backend);
        auto db = company(backend);
        OrgCodeRepository repo(*db, OrgCodeRepository::Kind::Department);
        QVERIFY_THROWS_EXCEPTION(RecordError, repo.save({0, QStringLiteral("TOOLONG"), QStringLiteral("x")}));
        QVERIFY_THROWS_EXCEPTION(RecordError, repo.save({0, QStringLiteral("AB"), QString()}));
        QVERIFY_THROWS_EXCEPTION(RecordError, repo.save({0, QString(), QStringLiteral("Desc")}));
        QVERIFY(repo.list().empty());
        const int id = repo.save({0, QStringLiteral("AB"), QStringLiteral("Accounts")});
        repo.save({id, QStringLiteral("ACC"), QStringLiteral("Accounts Dept")});
        QCOMPARE(repo.list(), (std::vector<OrgCode>{{id, QStringLiteral("ACC"), QStringLiteral("Accounts Dept")}}));
    }

    void ledgerAccountsFollowFieldOrder_data() { test::TestDatabases::addBackendRows(); }
    void ledgerAccountsFollowFieldOrder()
    {
        QFETCH(db::Backend, backend);
        auto db = company(backend);
        FieldLedgerRepository repo(*db);
        const auto fields = repo.list();
        QVERIFY(fields.size() > 3);
        const int expectedFirst =
            db->scalar(QStringLiteral("select FieldId from tblFields order by Fieldorder, FieldId limit 1")).toInt();
        QCOMPARE(fields.front().fieldId, expectedFirst);
        repo.setGlac(fields[1].fieldId, QStringLiteral("4000-01"));
        QCOMPARE(repo.list()[1].glac, QStringLiteral("4000-01"));
        QVERIFY_THROWS_EXCEPTION(RecordError, repo.setGlac(fields[1].fieldId, QString(21, u'9')));
        QCOMPARE(repo.list()[1].glac, QStringLiteral("4000-01"));
        QCOMPARE(repo.list().size(), fields.size());
    }

    void insertWritesEmployeeAndFirstSalary_data() { test::TestDatabases::addBackendRows(); }
    void insertWritesEmployeeAndFirstSalary()
    {
        QFETCH(db::Backend, backend);
        auto db = company(backend);
        EmployeeRepository repo(*db);
        EmployeeRecord r = employee(42);
        r.idNo = QStringLiteral("123-456 (m)");
        r.badgeNo = QStringLiteral("42");
        r.aSal = m("15600.60");
        r.prevEmol = m("1000");
        r.prevTax = m("99.50");
        r.bank = QStringLiteral("BOV");
        r.bankAcNo = QStringLiteral("4001234");
        r.dob = QDate(1956, 3, 4);
        r.paySat = true;
        r.enforceNIC = true;
        r.weekHours = 37.5;
        r.niRate = m("3.25");
        repo.insert(r, {});

        const auto loaded = repo.load(42, {});
        QVERIFY(loaded);
        QCOMPARE(loaded->idNo, QStringLiteral("123456M"));
        QCOMPARE(loaded->badgeNo, QStringLiteral("000042"));
        QCOMPARE(loaded->prevTax, m("100"));
        QCOMPARE(loaded->aSal, m("15600.60"));
        QCOMPARE(loaded->bankAcNo, QStringLiteral("4001234"));
        QCOMPARE(loaded->weekHours, 37.5);
        QVERIFY(loaded->paySat && loaded->enforceNIC && loaded->doNotPayLve && !loaded->payBon);
        QCOMPARE(loaded->niRate, m("3.25"));
        QCOMPARE(loaded->dob, QDate(1956, 3, 4));
        QVERIFY(!loaded->dot.isValid());
        QCOMPARE(repo.salaryHistory(42),
                 (std::vector<SalaryRow>{{repo.salaryHistory(42).front().id, QDate(2020, 1, 6), m("15600.60")}}));
        QCOMPARE(repo.salaryInForce(42, QDate(2020, 1, 6)), m("15600.60"));
        QCOMPARE(repo.salaryInForce(42, QDate(2020, 1, 5)), Money());
    }

    void badInsertsWriteNothing_data() { test::TestDatabases::addBackendRows(); }
    void badInsertsWriteNothing()
    {
        QFETCH(db::Backend, backend);
        auto db = company(backend);
        EmployeeRepository repo(*db);
        repo.insert(employee(5, QStringLiteral("Joe")), {});

        try {
            repo.insert(employee(5, QStringLiteral("Ann")), {});
            QFAIL("a second employee 5 was written");
        } catch (const RecordError& e) {
            QCOMPARE(e.message(), QStringLiteral("Employee No. 5 is used by Joe Borg !"));
        }
        EmployeeRecord noDoe = employee(6);
        noDoe.doe = QDate();
        QVERIFY_THROWS_EXCEPTION(RecordError, repo.insert(noDoe, {}));
        EmployeeRecord early = employee(8);
        early.dot = early.doe.addDays(-1);
        QVERIFY_THROWS_EXCEPTION(EInvalidDOTs, repo.insert(early, {}));
        QVERIFY_THROWS_EXCEPTION(RecordError, repo.insert(employee(31001), {}));
        QCOMPARE(repo.count(), 1);
        QCOMPARE(rowCount(*db, QStringLiteral("tblSalaries")), 1);
    }

    // The bank details as typed: an IBAN with spaces and in lower case is
    // stored compact and in capitals; a wrong IBAN or BIC is refused with the
    // box named, on insert and on update, and nothing is written.
    void bankDetailsAreCheckedAndStoredCompact_data() { test::TestDatabases::addBackendRows(); }
    void bankDetailsAreCheckedAndStoredCompact()
    {
        QFETCH(db::Backend, backend);
        auto db = company(backend);
        EmployeeRepository repo(*db);
        const AccessRights all;
        EmployeeRecord r = employee(7);
        r.bankAcNo = QStringLiteral("mt84 malt 0110 0001 2345 mtlc ast0 01s");
        r.bic = QStringLiteral("maltmtmt");
        repo.insert(r, all);
        EmployeeRecord stored = *repo.load(7, all);
        QCOMPARE(stored.bankAcNo, QStringLiteral("MT84MALT011000012345MTLCAST001S"));
        QCOMPARE(stored.bic, QStringLiteral("MALTMTMT"));

        const std::pair<QString, QString> wrong[] = {
            {QStringLiteral("MT84MALT011000012345MTLCAST001T"), QStringLiteral("Bank Account No.: ")},  // check digits
            {QStringLiteral("ABCDEFGHIJKLMNOP"), QStringLiteral("Bank Account No.: ")},
            {QStringLiteral("4001234567890123"), QString()},  // a bank's own number of digits is kept
        };
        for (const auto& [account, field] : wrong) {
            EmployeeRecord u = stored;
            u.bankAcNo = account;
            u.name = QStringLiteral("Changed");
            if (field.isEmpty()) {
                repo.update(u, all);
                QCOMPARE(repo.load(7, all)->bankAcNo, account);
                repo.update(stored, all);
                continue;
            }
            try {
                repo.update(u, all);
                QFAIL("a wrong account was stored");
            } catch (const RecordError& e) {
                QVERIFY2(e.message().startsWith(field), qPrintable(e.message()));
            }
            QCOMPARE(*repo.load(7, all), stored);
        }
        EmployeeRecord badBic = employee(8);
        badBic.bankAcNo = QStringLiteral("DE89370400440532013000");
        badBic.bic = QStringLiteral("DEUTDEF");
        try {
            repo.insert(badBic, all);
            QFAIL("a wrong BIC was stored");
        } catch (const RecordError& e) {
            QVERIFY2(e.message().startsWith("BIC: DEUTDEF is not a valid BIC"), qPrintable(e.message()));
        }
        QVERIFY(!repo.load(8, all));
        QCOMPARE(rowCount(*db, QStringLiteral("tblSalaries")), 1);

        // The company's own account for credit transfers.
        CompanyRepository companies(*db);
        CompanyRecord c = companies.load();
        c.debtorName = QStringLiteral("Lark Traders Ltd");
        c.debtorIban = QStringLiteral("ie29 aibk 9311 5212 3456 78");
        c.debtorBic = QStringLiteral("AIBKIE2D");
        companies.save(c);
        QCOMPARE(companies.load().debtorIban, QStringLiteral("IE29AIBK93115212345678"));
        CompanyRecord wrongIban = companies.load();
        wrongIban.debtorIban = QStringLiteral("IE29AIBK9311521234567");  // one digit short
        try {
            companies.save(wrongIban);
            QFAIL("a wrong company IBAN was stored");
        } catch (const RecordError& e) {
            QVERIFY2(e.message().startsWith("Company IBAN: IE29 AIBK"), qPrintable(e.message()));
            QVERIFY2(e.message().contains("22 characters, not 21"), qPrintable(e.message()));
        }
        QCOMPARE(companies.load().debtorIban, QStringLiteral("IE29AIBK93115212345678"));
    }

    void restrictedUsersCannotWriteWhatTheyMayNotSee_data() { test::TestDatabases::addBackendRows(); }
    void restrictedUsersCannotWriteWhatTheyMayNotSee()
    {
        QFETCH(db::Backend, backend);
        auto db = company(backend);
        EmployeeRepository repo(*db);
        EmployeeRecord r = employee(10);
        r.aSal = m("20000");
        r.prevEmol = m("5000");
        r.prevTax = m("700");
        r.bank = QStringLiteral("HSBC");
        r.bankAcNo = QStringLiteral("111");
        repo.insert(r, {});

        const AccessRights restricted{true, true};
        EmployeeRecord seen = *repo.load(10, restricted);
        QCOMPARE(seen.aSal, Money());
        QCOMPARE(seen.prevEmol, Money());
        QCOMPARE(seen.prevTax, Money());
        QCOMPARE(seen.bank, QStringLiteral("HSBC"));  // visible, not changeable

        seen.name = QStringLiteral("Marija");
        seen.bank = QStringLiteral("APS");
        seen.bankAcNo = QStringLiteral("999");
        repo.update(seen, restricted);
        const EmployeeRecord after = *repo.load(10, {});
        QCOMPARE(after.name, QStringLiteral("Marija"));
        QCOMPARE(after.prevEmol, m("5000"));
        QCOMPARE(after.prevTax, m("700"));
        QCOMPARE(after.bank, QStringLiteral("HSBC"));
        QCOMPARE(after.bankAcNo, QStringLiteral("111"));

        // A salary change from a restricted user is refused whole.
        seen.name = QStringLiteral("Other");
        QVERIFY_THROWS_EXCEPTION(RecordError, repo.update(seen, restricted, {{0, QDate(2024, 1, 1), m("1")}}));
        QCOMPARE(repo.load(10, {})->name, QStringLiteral("Marija"));
        QCOMPARE(repo.salaryHistory(10).size(), size_t(1));

        // A restricted insert stores no salary figures and no bank details.
        EmployeeRecord r2 = employee(11);
        r2.aSal = m("30000");
        r2.bank = QStringLiteral("BOV");
        repo.insert(r2, restricted);
        QCOMPARE(repo.load(11, {})->aSal, Money());
        QVERIFY(repo.load(11, {})->bank.isEmpty());
    }

    void updateKeepsFrequencyAndWritesSalaryChanges_data() { test::TestDatabases::addBackendRows(); }
    void updateKeepsFrequencyAndWritesSalaryChanges()
    {
        QFETCH(db::Backend, backend);
        auto db = company(backend);
        EmployeeRepository repo(*db);
        EmployeeRecord r = employee(20);
        r.aSal = m("12000");
        repo.insert(r, {});
        EmployeeRecord e = *repo.load(20, {});
        e.frq = QStringLiteral("W");
        e.surname = QStringLiteral("Camilleri");
        const qint64 firstId = repo.salaryHistory(20).front().id;
        repo.update(e, {}, {{0, QDate(2024, 7, 1), m("13000")}, {firstId, QDate(2020, 1, 6), m("12500")}});
        const EmployeeRecord after = *repo.load(20, {});
        QCOMPARE(after.frq, QStringLiteral("M"));
        QCOMPARE(after.surname, QStringLiteral("Camilleri"));
        QCOMPARE(repo.salaryInForce(20, QDate(2024, 6, 30)), m("12500"));
        QCOMPARE(repo.salaryInForce(20, QDate(2024, 7, 1)), m("13000"));

        // Undated or amountless rows are refused, and the whole save with them.
        e.surname = QStringLiteral("Zammit");
        QVERIFY_THROWS_EXCEPTION(RecordError, repo.update(e, {}, {{0, QDate(), m("14000")}}));
        QVERIFY_THROWS_EXCEPTION(RecordError, repo.update(e, {}, {{0, QDate(2025, 1, 1), std::nullopt}}));
        QCOMPARE(repo.load(20, {})->surname, QStringLiteral("Camilleri"));
        QCOMPARE(repo.salaryHistory(20).size(), size_t(2));

        // A termination before engagement is refused.
        e.dot = e.doe.addDays(-1);
        QVERIFY_THROWS_EXCEPTION(EInvalidDOTs, repo.update(e, {}));
        e.dot = e.doe;
        repo.update(e, {});
        QCOMPARE(repo.load(20, {})->dot, e.doe);
    }

    void undatedSalariesArePurged_data() { test::TestDatabases::addBackendRows(); }
    void undatedSalariesArePurged()
    {
        QFETCH(db::Backend, backend);
        auto db = company(backend);
        EmployeeRepository repo(*db);
        repo.insert(employee(3), {});
        db->exec(QStringLiteral("insert into tblSalaries (EmpNo, ASal) values (3, 0)"));
        QCOMPARE(repo.salaryHistory(3).front().eDate, QDate());  // undated rows sort first
        QCOMPARE(repo.purgeUndatedSalaries(), 1);
        QCOMPARE(repo.salaryHistory(3).size(), size_t(1));
        QCOMPARE(repo.purgeUndatedSalaries(), 0);
    }

    void finalisedUpToReadsTheLastFinalRun_data() { test::TestDatabases::addBackendRows(); }
    void finalisedUpToReadsTheLastFinalRun()
    {
        QFETCH(db::Backend, backend);
        auto db = company(backend);
        EmployeeRepository repo(*db);
        QCOMPARE(repo.finalisedUpTo(QStringLiteral("M")), QDate());
        // Stored out of order: the year and run number decide, not the row order.
        addRun(*db, "M", 2024, 2, true, QDate(2024, 2, 29));
        addRun(*db, "M", 2023, 12, true, QDate(2023, 12, 31));
        addRun(*db, "M", 2024, 3, false, QDate(2024, 3, 31));
        addRun(*db, "M", 2024, 1, true, QDate(2024, 1, 31));
        addRun(*db, "W", 2024, 9, true, QDate(2024, 3, 3));
        QCOMPARE(repo.finalisedUpTo(QStringLiteral("M")), QDate(2024, 2, 29));
        QCOMPARE(repo.finalisedUpTo(QStringLiteral("W")), QDate(2024, 3, 3));
        QCOMPARE(repo.finalisedUpTo(QStringLiteral("K")), QDate());
    }

    void navigationAndOwners_data() { test::TestDatabases::addBackendRows(); }
    void navigationAndOwners()
    {
        QFETCH(db::Backend, backend);
        auto db = company(backend);
        EmployeeRepository repo(*db);
        for (int n : {30, 4, 17})
            repo.insert(employee(n, QStringLiteral("E%1").arg(n)), {});
        QCOMPARE(repo.first(), std::optional<int>(4));
        QCOMPARE(repo.next(4), std::optional<int>(17));
        QCOMPARE(repo.next(17), std::optional<int>(30));
        QCOMPARE(repo.next(30), std::optional<int>());
        QCOMPARE(repo.prior(17), std::optional<int>(4));
        QCOMPARE(repo.last(), std::optional<int>(30));
        QCOMPARE(repo.empNoOwner(17)->name, QStringLiteral("E17"));
        QVERIFY(!repo.empNoOwner(18));
        const QString card = repo.load(17, {})->idNo;
        QVERIFY(!repo.idCardOwner(card, 17));
        QCOMPARE(repo.idCardOwner(card.toLower(), 4)->empNo, 17);  // cards compare without case
    }

    void personnelPages_data() { test::TestDatabases::addBackendRows(); }
    void personnelPages()
    {
        QFETCH(db::Backend, backend);
        auto db = company(backend);
        EmployeeRepository(*db).insert(employee(9, QStringLiteral("Ġanni")), {});
        PersonnelRepository hr(*db);

        QVERIFY(!hr.additionalInfo(9));
        AdditionalInfo info;
        info.empNo = 9;
        info.bloodGroup = QStringLiteral("O+");
        hr.saveAdditionalInfo(info);
        info.hobbies = QStringLiteral("Sailing");
        hr.saveAdditionalInfo(info);
        QCOMPARE(*hr.additionalInfo(9), info);
        QCOMPARE(rowCount(*db, QStringLiteral("tblHREmp")), 1);

        Note n;
        n.empNo = 9;
        n.type = QStringLiteral("Warnings");
        n.nDate = QDate(2024, 5, 2);
        n.lines[0] = QStringLiteral("Late three times");
        const int w1 = hr.saveNote(n);
        n.nDate = QDate(2024, 5, 1);
        const int w0 = hr.saveNote(n);
        n.type = QStringLiteral("Appraisals");
        const int a0 = hr.saveNote(n);
        const int a1 = hr.saveNote(n);
        Note untyped = n;
        untyped.type.clear();
        QVERIFY_THROWS_EXCEPTION(RecordError, hr.saveNote(untyped));
        const auto tree = buildNoteTree(hr.notes(9));
        QCOMPARE(tree.size(), size_t(2));
        QCOMPARE(tree[0].type, QStringLiteral("Appraisals"));
        QCOMPARE(tree[0].dates.size(), size_t(1));
        QCOMPARE(tree[0].dates[0].ids, (std::vector<int>{a0, a1}));
        QCOMPARE(tree[1].dates.size(), size_t(2));
        QCOMPARE(tree[1].dates[0].ids, std::vector<int>{w0});
        QCOMPARE(tree[1].dates[1].ids, std::vector<int>{w1});
        const auto printed = hr.notesForPrint({w1});
        QCOMPARE(printed.size(), size_t(1));
        QCOMPARE(printed[0].name, QStringLiteral("Ġanni"));
        QCOMPARE(printed[0].note.lines[0], QStringLiteral("Late three times"));
        hr.deleteNote(a1);
        QCOMPARE(hr.notes(9).size(), size_t(3));

        hr.saveCourse({QStringLiteral("FA1"), QStringLiteral("First Aid"), QStringLiteral("Basic first aid"), {}});
        QVERIFY_THROWS_EXCEPTION(RecordError, hr.saveCourse({QStringLiteral("fa1"), QStringLiteral("Dup"), {}, {}}));
        TrainingEntry t;
        t.empNo = 9;
        t.trnCode = QStringLiteral("FA1");
        t.dateFrom = QDate(2024, 2, 1);
        t.dateTo = QDate(2024, 2, 3);
        t.results = QStringLiteral("Pass");
        const int tid = hr.saveTraining(t);
        TrainingEntry bad = t;
        bad.trnCode = QStringLiteral("ZZZ");
        QVERIFY_THROWS_EXCEPTION(RecordError, hr.saveTraining(bad));
        bad = t;
        bad.dateTo = QDate(2024, 1, 1);
        QVERIFY_THROWS_EXCEPTION(RecordError, hr.saveTraining(bad));
        QCOMPARE(hr.training(9).size(), size_t(1));
        QCOMPARE(hr.training(9)[0].trnTitle, QStringLiteral("First Aid"));
        // Renaming a course takes its entries along.
        hr.saveCourse({QStringLiteral("FA2"), QStringLiteral("First Aid"), QStringLiteral("Basic first aid"), {}},
                      QStringLiteral("FA1"));
        QCOMPARE(hr.trainingEntry(tid)->trnCode, QStringLiteral("FA2"));
        QCOMPARE(hr.trainingEntry(tid)->trnTitle, QStringLiteral("First Aid"));
        hr.deleteTraining(tid);
        QVERIFY(!hr.trainingEntry(tid));
        TrainingEntry gone = t;
        gone.id = tid;
        gone.trnCode = QStringLiteral("FA2");
        try {
            hr.saveTraining(gone);
            QFAIL("a deleted entry was saved");
        } catch (const RecordError& e) {
            QCOMPARE(e.message(), QStringLiteral("Cannot Locate Record !"));
        }

        const int c = hr.saveCertification({0, 9, QDate(2019, 6, 1), QStringLiteral("ECDL"), QStringLiteral("L-1")});
        hr.saveCertification({c, 9, QDate(2019, 6, 2), QStringLiteral("ECDL Advanced"), QString()});
        QCOMPARE(hr.certifications(9),
                 (std::vector<Certification>{{c, 9, QDate(2019, 6, 2), QStringLiteral("ECDL Advanced"), QString()}}));
        const int s = hr.saveSkill({0, 9, QStringLiteral("Welding"), QStringLiteral("TIG")});
        QCOMPARE(hr.skills(9).size(), size_t(1));
        hr.deleteSkill(s);
        hr.deleteCertification(c);
        QVERIFY(hr.skills(9).empty() && hr.certifications(9).empty());
    }
};

QTEST_GUILESS_MAIN(TestRecordsDb)
#include "tst_records_db.moc"
