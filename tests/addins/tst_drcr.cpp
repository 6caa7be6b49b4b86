// Direct credits: the fields of the bank records, the files of a small run
// against golden bytes, and the password-protected archive.
#include "addins/drcr/CreditArchive.h"
#include "addins/drcr/CreditReport.h"
#include "addins/drcr/DirectCredits.h"
#include "database/SchemaManager.h"
#include "support/Files.h"
#include "support/TestDatabases.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace lark;
using namespace lark::drcr;
using payroll::Frequency;
using lark::test::readFile;

namespace {

QByteArray golden(const QString& name)
{
    QFile f(QStringLiteral(LARK_SOURCE_TREE "/tests/fixtures/drcr/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing golden file %s", qPrintable(name));
    return f.readAll();
}

Employer employer()
{
    return {"22", "1234567890123456", "ABC123", "Lark Test Traders Limited", {}};
}

const QDate kPayDate(2008, 6, 30);

}  // namespace

class TestDirectCredits : public QObject {
    Q_OBJECT

    test::TestDatabases m_dbs;

    // Run M/2008/6: three employees paid, one without a bank, one with a
    // 15-character account, one with nothing to pay, one with a negative
    // net pay, and one with a name longer than the field.
    std::unique_ptr<db::Database> fixtureRun(db::Backend backend)
    {
        auto db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        db->exec("delete from tblCmp");
        db->exec("insert into tblCmp (CmpName) values (?)", {"Lark Test Traders Limited"});
        db->exec("insert into tblPayrun (RYear, RunNo, FRQ, Decoy, Final) values (2008, 6, 'M', ?, ?)", {true, false});
        struct E { int no; const char* name; const char* surname; const char* bank; const char* account; const char* net; };
        const E rows[] = {
            {1, "Joseph", "Borg", "22 BOV Valletta", "4001234567890123", "1234.56"},
            {2, "Maria", "Camilleri", "", "4001111111111111", "800.00"},
            {3, "Anne", "Zammit", "22", "400123456789012", "950.00"},
            {4, "René", "Farrugia", "08 APS", "2000000000000099", "0.50"},
            {5, "Paul", "Vella", "22", "4009999999999999", "0.00"},
            {6, "Carmen", "Grech", "22", "4008888888888888", "-10.00"},
            {7, "Christopher Alexander", "Montebello-Abela", "22", "4000000000000007", "2500.00"},
        };
        for (const E& e : rows) {
            db->exec("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, Bank, BankAcNo) "
                     "values (?, ?, ?, ?, 'Single', 'M', ?, ?, ?)",
                     {e.no, QStringLiteral("ID%1").arg(e.no), QString::fromUtf8(e.name), e.surname,
                      QStringLiteral("NI%1").arg(e.no), e.bank, e.account});
            db->exec("insert into tblRuns (Frq, RunYear, RunNo, EmpNo, FieldCode, Amount) values ('M', 2008, 6, ?, 'NET', ?)",
                     {e.no, db::moneyValue(*Money::parse(QString::fromLatin1(e.net)))});
            // Another run's pay must not count.
            db->exec("insert into tblRuns (Frq, RunYear, RunNo, EmpNo, FieldCode, Amount) values ('M', 2008, 5, ?, 'NET', ?)",
                     {e.no, db::moneyValue(Money::fromUnits(999))});
        }
        return db;
    }

    CreditBatch fixtureBatch(db::Backend backend, BankFormat format)
    {
        auto db = fixtureRun(backend);
        Employer e = employer();
        e.companyName = companyName(*db);
        return buildBatch(format, e, loadPayees(*db, Frequency::Monthly, 2008, 6), kPayDate, Frequency::Monthly, 2008, 6);
    }

private Q_SLOTS:
    void dayNumber_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("number");
        QTest::addColumn<QByteArray>("digits");
        QTest::newRow("30/06/2008") << QDate(2008, 6, 30) << 39627 << QByteArray("9627");
        QTest::newRow("1/1/1900 is day 0") << QDate(1900, 1, 1) << 0 << QByteArray("0000");
        QTest::newRow("1/3/1900") << QDate(1900, 3, 1) << 59 << QByteArray("0059");
        QTest::newRow("1/1/2030") << QDate(2030, 1, 1) << 47482 << QByteArray("7482");
    }
    void dayNumber()
    {
        QFETCH(QDate, date);
        QFETCH(int, number);
        QFETCH(QByteArray, digits);
        QCOMPARE(drcr::dayNumber(date), number);
        QCOMPARE(dayDigits(date), digits);
    }

    void centsField_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QByteArray>("field");  // empty: refused
        QTest::newRow("1,234.56") << "1234.56" << QByteArray("00000123456");
        QTest::newRow("0.50") << "0.50" << QByteArray("00000000050");
        QTest::newRow("fraction of a cent") << "10.0050" << QByteArray("00000001001");
        QTest::newRow("largest") << "999999999.99" << QByteArray("99999999999");
        QTest::newRow("too large") << "1000000000.00" << QByteArray();
        QTest::newRow("negative") << "-0.01" << QByteArray();
    }
    void centsField()
    {
        QFETCH(QString, amount);
        QFETCH(QByteArray, field);
        const std::optional<QByteArray> got = drcr::centsField(*Money::parse(amount));
        QCOMPARE(got.value_or(QByteArray()), field);
    }

    void textFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("run text padded to 20")
            << defaultTransactionText(Frequency::Monthly, 2008, 12) << 20 << QByteArray("Payroll (M/2008/12) ");
        QTest::newRow("weekly run") << defaultTransactionText(Frequency::Weekly, 2009, 3) << 20
                                    << QByteArray("Payroll (W/2009/3)  ");
        QTest::newRow("accent is one byte") << "René Farrugia" << 15 << QByteArray("Ren\xe9 Farrugia  ");
        QTest::newRow("cut to the width") << "abcdefghij" << 4 << QByteArray("abcd");
        QTest::newRow("Maltese letters") << "Ħaż-Żebbuġ" << 10 << QByteArray("Haz-Zebbug");
    }
    void textFields()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QByteArray, bytes);
        QCOMPARE(field(text, width), bytes);
    }

    void employerChecks_data()
    {
        QTest::addColumn<QString>("bankCode");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("subId");
        QTest::addColumn<bool>("good");
        QTest::newRow("good") << "22" << "1234567890123456" << "ABC123" << true;
        QTest::newRow("one-letter sub id") << "0A" << "1234567890123456" << "X" << true;
        QTest::newRow("bank code of three") << "223" << "1234567890123456" << "ABC123" << false;
        QTest::newRow("bank code with a slash") << "2/" << "1234567890123456" << "ABC123" << false;
        QTest::newRow("account of 15") << "22" << "123456789012345" << "ABC123" << false;
        QTest::newRow("sub id with a path") << "22" << "1234567890123456" << "../x" << false;
        QTest::newRow("sub id of seven") << "22" << "1234567890123456" << "ABCD123" << false;
        QTest::newRow("empty sub id") << "22" << "1234567890123456" << "" << false;
    }
    void employerChecks()
    {
        QFETCH(QString, bankCode);
        QFETCH(QString, account);
        QFETCH(QString, subId);
        QFETCH(bool, good);
        QCOMPARE(checkEmployer({bankCode, account, subId, "X", {}}).isEmpty(), good);
    }

    void fixtureRunMatchesGoldenFiles_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("detailName");
        for (const auto& [name, format, file] : {std::tuple{"BOV", BankFormat::BankOfValletta, "22ABC123.D01"},
                                                 std::tuple{"APS", BankFormat::Aps, "22ABC123.D01"},
                                                 std::tuple{"HSBC", BankFormat::Hsbc, "ABC123"}}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 SQLite").arg(name)))
                << db::Backend::SQLite << int(format) << QString::fromLatin1(file);
            if (test::TestDatabases::havePostgres())
                QTest::newRow(qPrintable(QStringLiteral("%1 PostgreSQL").arg(name)))
                    << db::Backend::PostgreSQL << int(format) << QString::fromLatin1(file);
        }
    }
    void fixtureRunMatchesGoldenFiles()
    {
        QFETCH(db::Backend, backend);
        QFETCH(int, format);
        QFETCH(QString, detailName);
        const CreditBatch batch = fixtureBatch(backend, BankFormat(format));
        QCOMPARE(batch.errors,
                 QStringList({"A/c No.Error: 400123456789012 EmpNo: 3", "Net Pay Error: -10.00 EmpNo: 6"}));
        QCOMPARE(batch.count, 3);
        QCOMPARE(batch.total, *Money::parse(u"3735.06"));
        QCOMPARE(batch.resultLines().mid(2),
                 QStringList({"", "Number Of Successfull Transactions = 3", "Number Of Errors = 2",
                              "Total VALID Amount = 3735.06", "SCAN Complete."}));

        QTemporaryDir dir;
        const CreditFiles files = creditFiles(BankFormat(format), dir.path(), employer());
        QCOMPARE(QFileInfo(files.detail).fileName(), detailName);
        QString error;
        QVERIFY2(writeBatch(batch, files, &error), qPrintable(error));
        QCOMPARE(readFile(files.detail), golden(detailName));
        if (BankFormat(format) == BankFormat::Hsbc) {
            QVERIFY(files.header.isEmpty());
        } else {
            QCOMPARE(readFile(files.header), golden("22ABC123.H01"));
        }
    }

    void reportByBank()
    {
        auto db = fixtureRun(db::Backend::SQLite);
        const std::vector<ReportLine> lines = loadReportLines(*db, Frequency::Monthly, 2008, 6);
        QStringList seen;
        for (const ReportLine& l : lines)
            seen << QStringLiteral("%1/%2").arg(l.bank).arg(l.empNo);
        // Employee 2 has no bank; the others by bank text, then number.
        QCOMPARE(seen, QStringList({"08 APS/4", "22/3", "22/5", "22/6", "22/7", "22 BOV Valletta/1"}));
        const QStringList summary = bankSummary(lines, {{"22", "BOV"}, {"08", "APS Bank"}});
        QCOMPARE(summary, QStringList({"Bank Code 08 APS: APS Bank  \u20ac      0.50  [    1 transactions]",
                                       "Bank Code 22: BOV          \u20ac   3440.00  [    4 transactions]",
                                       "Bank Code 22 BOV Valletta: BOV  \u20ac   1234.56  [    1 transactions]"}));
        const reports::PageModel model = buildCreditReport(lines, "Lark Test Traders Limited", summary, {});
        QVERIFY(model.findText("Total for Bank Code 22"));
        QVERIFY(model.findText("( 4 Employees )"));
        QVERIFY(model.findText("4675.06"));  // the transfer total
        QVERIFY(model.findText(summary[1]));
    }

    void noValidEmployeeWritesNoHeader()
    {
        const std::vector<Payee> payees{{3, "Anne", "Zammit", "22", "400123456789012", Money::fromUnits(950)}};
        const CreditBatch batch = buildBatch(BankFormat::BankOfValletta, employer(), payees, kPayDate,
                                             Frequency::Monthly, 2008, 6);
        QCOMPARE(batch.count, 0);
        QVERIFY(batch.header.isEmpty());
        QTemporaryDir dir;
        const CreditFiles files = creditFiles(BankFormat::BankOfValletta, dir.path(), employer());
        QFile stale(files.header);  // an earlier run's header goes
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        QVERIFY(writeBatch(batch, files, nullptr));
        QVERIFY(!QFile::exists(files.header));
        QCOMPARE(QFileInfo(files.detail).size(), 0);
    }

    void givenTransactionTextIsUsed()
    {
        Employer e = employer();
        e.transactionText = QStringLiteral("June salaries and overtime");  // cut to 20
        const std::vector<Payee> payees{{1, "Joseph", "Borg", "22", "4001234567890123", Money::fromUnits(5)}};
        const CreditBatch batch = buildBatch(BankFormat::Aps, e, payees, kPayDate, Frequency::Monthly, 2008, 6);
        QCOMPARE(batch.detail.size(), 130);
        QCOMPARE(batch.detail.mid(39, 20), QByteArray("June salaries and ov"));
    }

    void archiveRoundTrips()
    {
        // A folder with a dot in its name: the archive is named from the file.
        QTemporaryDir tmp;
        const QString folder = tmp.filePath("pay.2008");
        QVERIFY(QDir().mkpath(folder));
        const CreditFiles files = creditFiles(BankFormat::BankOfValletta, folder, employer());
        QCOMPARE(files.archive, folder + "/22ABC123.Z01");
        const std::vector<Payee> payees{{1, "Joseph", "Borg", "22", "4001234567890123", *Money::parse(u"1234.56")}};
        const CreditBatch batch = buildBatch(BankFormat::BankOfValletta, employer(), payees, kPayDate,
                                             Frequency::Monthly, 2008, 6);
        QString error;
        QVERIFY(writeBatch(batch, files, &error));
        QVERIFY2(packArchive(files.archive, {files.detail, files.header}, "s3cret pass", &error), qPrintable(error));
        QVERIFY(!QFile::exists(files.detail));  // moved into the archive
        QVERIFY(!QFile::exists(files.header));
        QVERIFY(!QFile::exists(files.archive + ".part"));

        const auto entries = readArchive(files.archive, "s3cret pass", &error);
        QVERIFY2(entries, qPrintable(error));
        QCOMPARE(entries->size(), std::size_t(2));
        QCOMPARE(entries->at("22ABC123.D01"), batch.detail);
        QCOMPARE(entries->at("22ABC123.H01"), batch.header);
        QVERIFY(!readArchive(files.archive, "wrong", &error));

        const QString unzip = QStandardPaths::findExecutable("unzip");
        if (unzip.isEmpty()) {
            qInfo("unzip is not installed: the check with an outside unzip tool is skipped");
            return;
        }
        QProcess p;
        p.start(unzip, {"-P", "s3cret pass", "-p", files.archive, "22ABC123.D01"});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(p.readAllStandardOutput(), batch.detail);
        p.start(unzip, {"-P", "wrong", "-p", files.archive, "22ABC123.D01"});
        QVERIFY(p.waitForFinished());
        QVERIFY(p.exitCode() != 0);
        QVERIFY(p.readAllStandardOutput() != batch.detail);
    }

    void archiveFailureKeepsTheFiles()
    {
        QTemporaryDir tmp;
        const QString detail = tmp.filePath("22ABC123.D01");
        QFile f(detail);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x\r\n");
        f.close();
        QString error;
        QVERIFY(!packArchive(tmp.filePath("22ABC123.Z01"), {detail, tmp.filePath("missing.H01")}, "pw", &error));
        QVERIFY(error.contains("missing.H01"));
        QVERIFY(QFile::exists(detail));
        QVERIFY(!QFile::exists(tmp.filePath("22ABC123.Z01")));
    }

    void settingsKeepNoPassword()
    {
        QTemporaryDir tmp;
        const QString path = tmp.filePath("drs.ini");
        QCOMPARE(CreditSettings::load(path).subscriptionId, QString("XXX000"));  // defaults
        CreditSettings s;
        s.bankCode = "22";
        s.account = "1234567890123456";
        s.subscriptionId = "ABC123";
        s.folder = tmp.filePath("out.bank");
        s.transactionText = "June pay";
        QVERIFY(s.save(path));
        const CreditSettings back = CreditSettings::load(path);
        QCOMPARE(back.bankCode, s.bankCode);
        QCOMPARE(back.account, s.account);
        QCOMPARE(back.subscriptionId, s.subscriptionId);
        QCOMPARE(back.folder, s.folder);
        QCOMPARE(back.transactionText, s.transactionText);
        QVERIFY(!readFile(path).toLower().contains("pass"));
    }

    void passwordIsKeptInTheSecretStore()
    {
        QTemporaryDir tmp;
        SecretStore secrets(tmp.filePath("secrets.ini"));
        const QString fallback = archivePassword(secrets);
        QCOMPARE(fallback.size(), 8);
        QString error;
        QVERIFY2(setArchivePassword(secrets, "Tr1cky pw", &error), qPrintable(error));
        QCOMPARE(archivePassword(SecretStore(tmp.filePath("secrets.ini"))), QString("Tr1cky pw"));
        QVERIFY(!readFile(tmp.filePath("secrets.ini")).contains("Tr1cky pw"));  // not in clear in the file
        QVERIFY(setArchivePassword(secrets, "", &error));
        QCOMPARE(archivePassword(secrets), fallback);
    }
};

QTEST_GUILESS_MAIN(TestDirectCredits)
#include "tst_drcr.moc"
