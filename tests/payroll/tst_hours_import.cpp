// "T&A Import": the hours spreadsheet read directly (.xls, .xlsx, .csv) and
// written into a run's overtime and PRTD lines, all or nothing. The reading of
// the files themselves is tested with the spreadsheet library.
#include "support/Files.h"
#include "payroll/HoursImport.h"
#include "payroll/PayrollEngine.h"
#include "sheets/SheetReader.h"
#include "support/TestDatabases.h"
#include "PayrollTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lark;
using namespace lark::payroll;
using lark::sheets::SheetReader;
using lark::test::m;
using lark::test::TestDatabases;

using lark::test::sourceFile;

namespace {

QString fixture(const QString& name)
{
    return sourceFile(QStringLiteral("tests/fixtures/hours/") + name);
}

const QStringList& hoursFiles()
{
    static const QStringList files = {QStringLiteral("hours.csv"), QStringLiteral("hours.xls"),
                                      QStringLiteral("hours.xlsx"), QStringLiteral("hours-inline.xlsx")};
    return files;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(bytes);
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

// The map of the fixtures: employee numbers in A, the hours in C to H.
const char* kStandardMap = "[TA_FLD_MAP]\nempmap=A\nOT1=C\nOT2=D\nOT3=E\nOT4=F\nOT5=G\nPYD=H\n";

std::map<QString, double> hoursOf(std::initializer_list<std::pair<const char*, double>> values)
{
    std::map<QString, double> out;
    for (const auto& [code, v] : values)
        out[QString::fromLatin1(code)] = v;
    return out;
}

// What every fixture holds for employees 1 and 2.
const std::map<QString, double> kEmp1 =
    hoursOf({{"OT1", 2.5}, {"OT2", 1}, {"OT3", 0}, {"OT4", 0}, {"OT5", 0}, {"PRTD", 1.5}});
const std::map<QString, double> kEmp2 =
    hoursOf({{"OT1", 3}, {"OT2", 0}, {"OT3", 0.25}, {"OT4", 0}, {"OT5", 4.13}, {"PRTD", 0}});

int countKind(const HoursImportResult& r, HoursImportProblem::Kind kind)
{
    int n = 0;
    for (const auto& p : r.problems)
        n += p.kind == kind;
    return n;
}

}  // namespace

class TestHoursImport : public QObject {
    Q_OBJECT

    TestDatabases m_dbs;
    QTemporaryDir m_tmp;
    int m_counter = 0;

    QString settingsFile(const QByteArray& text)
    {
        const QString path = m_tmp.filePath(QStringLiteral("larkset%1.ini").arg(++m_counter));
        writeFile(path, text);
        return path;
    }

    // A company with a processed monthly run 2026/3: employees 1 and 2 on
    // 12,000.00 a year (40 hours), 3 on 24,000.00 (not on any sheet).
    std::unique_ptr<db::Database> processedCompany(db::Backend backend, const Settings& settings)
    {
        auto db = test::freshCompany(m_dbs, backend);
        db->exec("insert into tblPayrun (FRQ, RYear, RunNo, Datefrom, Dateto) values (?,?,?,?,?)",
                 {"M", 2026, 3, QDate(2026, 3, 1), QDate(2026, 3, 31)});
        for (const auto& [no, salary] : {std::pair{1, "12000"}, std::pair{2, "12000"}, std::pair{3, "24000"}}) {
            db->exec("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOE, TypId, weekhours, "
                     "TaxStat) values (?,?,?,?,?,?,?,?,?,?,?)",
                     {no, QString("%1M").arg(no), "Name", QString("Surname%1").arg(no), "Single", "M", "N",
                      QDate(2020, 1, 1), 1, 40.0, "Single"});
            db->exec("insert into tblSalaries (EmpNo, ASal, EDate) values (?,?,?)",
                     {no, db::moneyValue(m(salary)), QDate(2020, 1, 1)});
        }
        PayrollEngine engine(*db, settings);
        const PassResult pass = engine.processRun(engine.loadRun(Frequency::Monthly, 2026, 3));
        if (pass.processed != 3 || !pass.failures.empty())
            qFatal("the fixture run did not process");
        return db;
    }

    static QStringList snapshot(db::Database& db)
    {
        QStringList out;
        db::Query q = db.query("select EmpNo, FieldCode, Hrs, Rate, Amount from tblRuns order by TrId");
        q.exec();
        while (q.next())
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(q.integer("EmpNo"))
                       .arg(q.text("FieldCode"))
                       .arg(q.real("Hrs"), 0, 'f', 4)
                       .arg(q.money("Rate").toString(4), q.money("Amount").toString(4));
        return out;
    }

    static double hrs(db::Database& db, int emp, const char* code)
    {
        return db.scalar("select Hrs from tblRuns where EmpNo = ? and RunYear = 2026 and RunNo = 3 and FieldCode = ?",
                         {emp, code})
            .toDouble();
    }
    static Money moneyOf(db::Database& db, const char* column, int emp, const char* code)
    {
        return Money::fromRaw(db.scalar(QStringLiteral("select %1 from tblRuns where EmpNo = ? and RunYear = 2026 and "
                                                       "RunNo = 3 and FieldCode = ?")
                                            .arg(column),
                                        {emp, code})
                                  .toLongLong());
    }

    static void addBackendFileRows(const QStringList& files)
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<QString>("file");
        for (const QString& f : files) {
            QTest::newRow(qPrintable("sqlite " + f)) << db::Backend::SQLite << f;
            if (TestDatabases::havePostgres())
                QTest::newRow(qPrintable("postgres " + f)) << db::Backend::PostgreSQL << f;
        }
    }

private Q_SLOTS:
    // The hours of each employee, from each format, without a database.
    void readHoursFromEachFormat_data()
    {
        QTest::addColumn<QString>("file");
        for (const QString& f : hoursFiles())
            QTest::newRow(qPrintable(f)) << f;
    }
    void readHoursFromEachFormat()
    {
        QFETCH(QString, file);
        const Settings settings(settingsFile(kStandardMap));
        std::vector<HoursImportProblem> problems;
        const HoursColumns columns = hoursColumns(settings, problems);
        QVERIFY(problems.empty());
        const auto got = readHours(SheetReader::readFile(fixture(file)), columns, {1, 2, 3}, problems);
        QCOMPARE(got.size(), std::size_t(2));
        QCOMPARE(got[0].empNo, 1);
        QCOMPARE(got[0].row, 2);
        QCOMPARE(got[0].hours, kEmp1);
        QCOMPARE(got[1].empNo, 2);
        QCOMPARE(got[1].row, 3);
        QCOMPARE(got[1].hours, kEmp2);
        QCOMPARE(problems.size(), std::size_t(1));
        QCOMPARE(problems[0].kind, HoursImportProblem::Kind::NotFound);
        QCOMPARE(problems[0].empNo, 3);
        QCOMPARE(problems[0].text, QStringLiteral("Employee No. 3 was not found in column A of the sheet."));
    }

    void onlyMappedColumnsAreRead()
    {
        // Employee numbers in B, only OT2 and PYD mapped.
        const QString sheet = m_tmp.filePath("mapped.csv");
        writeFile(sheet, "x,1,5,6\ny,2,7,8\n");
        const Settings settings(settingsFile("[TA_FLD_MAP]\nempmap=b\nOT2=C\nPYD=d\n"));
        std::vector<HoursImportProblem> problems;
        const auto got = readHours(SheetReader::readFile(sheet), hoursColumns(settings, problems), {2}, problems);
        QVERIFY(problems.empty());
        QCOMPARE(got.size(), std::size_t(1));
        QCOMPARE(got[0].hours, hoursOf({{"OT2", 7}, {"PRTD", 8}}));
    }

    void columnSettings()
    {
        std::vector<HoursImportProblem> problems;
        // Default: employee numbers in A, nothing else mapped.
        HoursColumns c = hoursColumns(Settings(settingsFile("")), problems);
        QVERIFY(problems.empty());
        QCOMPARE(c.employee, 0);
        QVERIFY(c.fields.empty());
        // A value that names no column stops the import...
        c = hoursColumns(Settings(settingsFile("[TA_FLD_MAP]\nempmap=1\nOT2=Ot15\n")), problems);
        QCOMPARE(problems.size(), std::size_t(2));
        QVERIFY(problems[0].stopsImport());
        QVERIFY(problems[0].text.contains("empmap = \"1\""));
        QVERIFY(problems[1].text.contains("OT2 = \"Ot15\""));
        // ...unless the section maps the columns of tbleHrs (usemap).
        problems.clear();
        c = hoursColumns(Settings(settingsFile("[TA_FLD_MAP]\nusemap=1\nOT1=Ot1\nOT2=Ot15\nOT3=E\n")), problems);
        QVERIFY(problems.empty());
        QCOMPARE(c.fields.size(), std::size_t(1));
        QCOMPARE(c.fields.at("OT3"), 4);
    }

    void rowsAfter400AndDuplicates()
    {
        QByteArray text;
        for (int row = 1; row <= 405; ++row) {
            if (row == 2 || row == 10)
                text += "2,,1.25\n";
            else if (row == 9)
                text += "2,,99\n";  // a second row of employee 2, after the first: not used
            else if (row == 401)
                text += "1,,3\n";  // beyond the rows searched
            else
                text += "\n";
        }
        const QString path = m_tmp.filePath("long.csv");
        writeFile(path, text);
        const Settings settings(settingsFile("[TA_FLD_MAP]\nOT1=C\n"));
        std::vector<HoursImportProblem> problems;
        const auto got = readHours(SheetReader::readFile(path), hoursColumns(settings, problems), {1, 2}, problems);
        QCOMPARE(got.size(), std::size_t(1));
        QCOMPARE(got[0].empNo, 2);
        QCOMPARE(got[0].row, 2);
        QCOMPARE(got[0].hours, hoursOf({{"OT1", 1.25}}));
        QCOMPARE(problems.size(), std::size_t(3));
        QCOMPARE(problems[0].kind, HoursImportProblem::Kind::AfterLastRow);
        QCOMPARE(problems[0].text, QStringLiteral("Employee No. 1 is on row 401; only rows 1 to 400 are read."));
        QCOMPARE(problems[1].kind, HoursImportProblem::Kind::Duplicate);
        QCOMPARE(problems[1].cell, QStringLiteral("A9"));
        QCOMPARE(problems[2].cell, QStringLiteral("A10"));
        for (const auto& p : problems)
            QVERIFY(!p.stopsImport());
    }

    // Against a company database.
    void importWritesTheRunLines_data() { addBackendFileRows(hoursFiles()); }
    void importWritesTheRunLines()
    {
        QFETCH(db::Backend, backend);
        QFETCH(QString, file);
        const Settings settings(settingsFile(kStandardMap));
        auto db = processedCompany(backend, settings);
        // The run's OT1 rate of employee 1, as the user may have typed it.
        db->exec("update tblRuns set Rate = ? where EmpNo = 1 and FieldCode = 'OT1'", {db::moneyValue(m("7.25"))});
        const Money emp2Ot1 = moneyOf(*db, "Rate", 2, "OT1");
        QCOMPARE(emp2Ot1, m("5.77"));  // 12,000 / 52 / 40
        const QStringList emp3Before = snapshot(*db).filter(QRegularExpression("^3 "));

        const HoursImportResult r = importHours(*db, settings, fixture(file), 2026, 3, {1, 2, 3});
        QVERIFY(r.readable);
        QVERIFY(r.written);
        QVERIFY(!r.stopped());
        QCOMPARE(r.changedEmployees(), (std::vector<int>{1, 2}));
        QCOMPARE(r.problemTexts(), QStringList{"Employee No. 3 was not found in column A of the sheet."});
        QCOMPARE(r.employees.size(), std::size_t(2));
        QCOMPARE(r.employees[0].hours, kEmp1);
        QCOMPARE(r.employees[0].written.size(), 6);
        QCOMPARE(r.employees[0].prtdRate.value_or(Money()), m("7.25"));
        QCOMPARE(r.employees[1].prtdRate.value_or(Money()), emp2Ot1);

        for (const auto& [code, v] : kEmp1)
            QCOMPARE(hrs(*db, 1, code.toLatin1().constData()), v);
        for (const auto& [code, v] : kEmp2)
            QCOMPARE(hrs(*db, 2, code.toLatin1().constData()), v);
        // PYD goes to PRTD at the employee's OT1 rate of the run.
        QCOMPARE(moneyOf(*db, "Rate", 1, "PRTD"), m("7.25"));
        QCOMPARE(moneyOf(*db, "Rate", 2, "PRTD"), m("5.77"));
        QCOMPARE(hrs(*db, 1, "PYD"), 0.0);  // the paid-days line itself is not touched
        QCOMPARE(snapshot(*db).filter(QRegularExpression("^3 ")), emp3Before);
        QVERIFY(r.summary().startsWith("Hours imported for 2 employees from " + QFileInfo(file).fileName() + "."));

        // The caller processes the employees changed: the lines follow.
        PayrollEngine engine(*db, settings);
        const RunContext run = engine.loadRun(Frequency::Monthly, 2026, 3);
        const Money netBefore = moneyOf(*db, "Amount", 2, "NET");
        for (int e : r.changedEmployees())
            engine.processEmployee(run, e);
        QCOMPARE(moneyOf(*db, "Amount", 2, "OT1"), m("17.31"));    // 3 x 5.77
        QCOMPARE(moneyOf(*db, "Amount", 2, "OT3"), m("2.89"));     // 0.25 x 11.54
        QCOMPARE(moneyOf(*db, "Amount", 2, "OT5"), m("71.49"));    // 4.13 x 17.31 = 71.4903 (4.125 hours would give 71.40)
        QCOMPARE(moneyOf(*db, "Amount", 1, "PRTD"), m("10.88"));   // 1.5 x 7.25 = 10.875
        QVERIFY(moneyOf(*db, "Amount", 2, "NET") > netBefore);
    }

    void malformedFileChangesNothing_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray xlsx = readBytes(fixture("hours.xlsx"));
        const QByteArray xls = readBytes(fixture("hours.xls"));
        const QByteArray csv = readBytes(fixture("hours.csv"));
        for (const db::Backend b : {db::Backend::SQLite, db::Backend::PostgreSQL}) {
            if (b == db::Backend::PostgreSQL && !TestDatabases::havePostgres())
                continue;
            const char* tag = b == db::Backend::SQLite ? "sqlite" : "postgres";
            QTest::addRow("%s truncated xlsx", tag) << b << "cut.xlsx" << xlsx.left(xlsx.size() - 200);
            QTest::addRow("%s truncated xls", tag) << b << "cut.xls" << xls.left(2000);
            QTest::addRow("%s cut-off sheet xlsx", tag) << b << "broken.xlsx" << readBytes(fixture("hours-broken.xlsx"));
            QTest::addRow("%s csv with an open quote", tag) << b << "open.csv" << csv + "\"8,1,2\n";
            QTest::addRow("%s empty xls", tag) << b << "empty.xls" << QByteArray();
        }
    }
    void malformedFileChangesNothing()
    {
        QFETCH(db::Backend, backend);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const Settings settings(settingsFile(kStandardMap));
        auto db = processedCompany(backend, settings);
        const QString path = m_tmp.filePath(QString::number(++m_counter) + name);
        writeFile(path, bytes);
        const QStringList before = snapshot(*db);

        const HoursImportResult r = importHours(*db, settings, path, 2026, 3, {1, 2, 3});
        QVERIFY(!r.readable);
        QVERIFY(!r.written);
        QVERIFY(r.stopped());
        QVERIFY(r.changedEmployees().empty());
        QCOMPARE(countKind(r, HoursImportProblem::Kind::Unreadable), 1);
        QVERIFY2(r.problems[0].text.startsWith("Cannot read"), qPrintable(r.problems[0].text));
        QVERIFY(r.summary().startsWith("Nothing was imported from "));
        QCOMPARE(snapshot(*db), before);
    }

    // A cell of a run employee's row that is no number: every such cell is
    // named and nothing is written, not even the readable rows.
    void unreadableCellsWriteNothing_data()
    {
        addBackendFileRows({"hours-time.csv", "hours-time.xls", "hours-time.xlsx", "two-bad-cells.csv"});
    }
    void unreadableCellsWriteNothing()
    {
        QFETCH(db::Backend, backend);
        QFETCH(QString, file);
        const Settings settings(settingsFile(kStandardMap));
        auto db = processedCompany(backend, settings);
        QString path = fixture(file);
        if (file == u"two-bad-cells.csv") {
            path = m_tmp.filePath(QString::number(++m_counter) + file);
            writeFile(path, "1,,abc,1,0,0,0,1\n2,,3,,#N/A,0,0,0\n3,,1,1,1,1,1,1\n");
        }
        const QStringList before = snapshot(*db);
        const HoursImportResult r = importHours(*db, settings, path, 2026, 3, {1, 2, 3});
        QVERIFY(r.readable);
        QVERIFY(!r.written);
        QVERIFY(r.stopped());
        QVERIFY(r.changedEmployees().empty());
        QCOMPARE(snapshot(*db), before);
        QVERIFY(r.summary().startsWith("Nothing was imported"));
        if (file == u"two-bad-cells.csv") {
            QCOMPARE(countKind(r, HoursImportProblem::Kind::UnreadableCell), 2);
            QStringList cells;
            for (const auto& p : r.problems)
                cells << QStringLiteral("%1 %2").arg(p.empNo).arg(p.cell);
            QCOMPARE(cells, (QStringList{"1 C1", "2 E2"}));
            QCOMPARE(r.problems[0].text,
                     QStringLiteral("Employee No. 1, OT1: cell C1 holds the text \"abc\", not a number."));
        } else {
            QCOMPARE(countKind(r, HoursImportProblem::Kind::UnreadableCell), 1);
            QCOMPARE(r.problems[0].cell, QStringLiteral("C2"));
            QCOMPARE(r.problems[0].empNo, 1);
            QVERIFY(r.summary().contains("Employee No. 1, OT1: cell C2 holds "));
            QCOMPARE(countKind(r, HoursImportProblem::Kind::NotFound), 1);  // 3 is still named
        }
    }

    void badSettingWritesNothing_data() { TestDatabases::addBackendRows(); }
    void badSettingWritesNothing()
    {
        QFETCH(db::Backend, backend);
        const Settings good(settingsFile(kStandardMap));
        auto db = processedCompany(backend, good);
        const QStringList before = snapshot(*db);
        const Settings bad(settingsFile("[TA_FLD_MAP]\nempmap=A\nOT1=C\nOT2=3\n"));
        const HoursImportResult r = importHours(*db, bad, fixture("hours.csv"), 2026, 3, {1, 2});
        QVERIFY(!r.written);
        QCOMPARE(countKind(r, HoursImportProblem::Kind::BadSetting), 1);
        QCOMPARE(snapshot(*db), before);
    }

    // A value whose line the run lacks is named; the rest is written.
    void missingLineIsNamed_data() { TestDatabases::addBackendRows(); }
    void missingLineIsNamed()
    {
        QFETCH(db::Backend, backend);
        const Settings settings(settingsFile(kStandardMap));
        auto db = processedCompany(backend, settings);
        db->exec("delete from tblRuns where EmpNo = 2 and FieldCode = 'OT3'");
        db->exec("delete from tblRuns where EmpNo = 1 and FieldCode = 'OT1'");
        const HoursImportResult r = importHours(*db, settings, fixture("hours.xlsx"), 2026, 3, {1, 2});
        QVERIFY(r.written);
        QCOMPARE(r.problemTexts(),
                 (QStringList{"Employee No. 1 has no OT1 line in this run: its 2.50 hours were not written.",
                              "Employee No. 1 has no OT1 line in this run: PRTD takes a rate of 0.00.",
                              "Employee No. 2 has no OT3 line in this run: its 0.25 hours were not written."}));
        QCOMPARE(r.employees[0].written, (QStringList{"OT2", "OT3", "OT4", "OT5", "PRTD"}));
        QCOMPARE(moneyOf(*db, "Rate", 1, "PRTD"), Money());
        QCOMPARE(hrs(*db, 1, "PRTD"), 1.5);
        QCOMPARE(hrs(*db, 2, "OT5"), 4.13);
        QCOMPARE(r.changedEmployees(), (std::vector<int>{1, 2}));
    }

    // A write that fails part-way takes back the rows written before it.
    void failedWriteIsUndone()
    {
        const Settings settings(settingsFile(kStandardMap));
        auto db = processedCompany(db::Backend::SQLite, settings);
        db->exec("create trigger refuse_two before update on tblRuns when new.EmpNo = 2 "
                 "begin select raise(abort, 'employee 2 is locked'); end");
        const QStringList before = snapshot(*db);
        const HoursImportResult r = importHours(*db, settings, fixture("hours.csv"), 2026, 3, {1, 2});
        QVERIFY(r.readable);
        QVERIFY(!r.written);
        QCOMPARE(countKind(r, HoursImportProblem::Kind::Database), 1);
        QVERIFY(r.problems.back().text.contains("employee 2 is locked"));
        QVERIFY(r.changedEmployees().empty());
        QVERIFY(r.employees[0].written.isEmpty());
        QCOMPARE(snapshot(*db), before);
    }
};

QTEST_GUILESS_MAIN(TestHoursImport)
#include "tst_hours_import.moc"
