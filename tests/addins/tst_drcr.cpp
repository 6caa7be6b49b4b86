// Direct credits: the fields of the bank records, the files of a small run
// against golden bytes, the password-protected archive, the SEPA file
// against the ISO 20022 schemas, the checks every format makes, and files
// that are whole or absent when the disk fills or the writer is killed.
#include "addins/drcr/BankFile.h"
#include "addins/drcr/CreditArchive.h"
#include "addins/drcr/CreditReport.h"
#include "addins/drcr/SepaFile.h"
#include "core/BankAccount.h"
#include "database/SchemaManager.h"
#include "support/Files.h"
#include "support/TestDatabases.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
    return {"22", "1234567890123456", "ABC123", "Lark Test Traders Limited", {}, {}, {}, {}};
}

const QDate kPayDate(2008, 6, 30);

// The company's account for credit transfers.
const char* const kCompanyIban = "MT31MALT01100000000000000000123";

// The problems libxml2 finds validating `xml` against the schema in
// tests/fixtures/sepa; empty when the document is valid.
QStringList schemaErrors(const QByteArray& xml, const QString& xsdName)
{
    const QByteArray xsd = QFile::encodeName(QStringLiteral(LARK_SOURCE_TREE "/tests/fixtures/sepa/") + xsdName);
    QStringList errors;
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(xsd.constData());
    xmlSchemaPtr schema = parser ? xmlSchemaParse(parser) : nullptr;
    if (!schema) {
        errors << "cannot read the schema " + QString::fromLocal8Bit(xsd);
    } else {
        xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema);
        xmlSchemaSetValidStructuredErrors(
            valid,
            [](void* list, xmlError* e) {
                static_cast<QStringList*>(list)->append(
                    QStringLiteral("line %1: %2").arg(e->line).arg(QString::fromUtf8(e->message).trimmed()));
            },
            &errors);
        xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), "sepa.xml", nullptr, XML_PARSE_NONET);
        if (!doc)
            errors << "not well-formed XML";
        else if (xmlSchemaValidateDoc(valid, doc) != 0 && errors.isEmpty())
            errors << "not valid";
        if (doc)
            xmlFreeDoc(doc);
        xmlSchemaFreeValidCtxt(valid);
        xmlSchemaFree(schema);
    }
    if (parser)
        xmlSchemaFreeParserCtxt(parser);
    return errors;
}

// The texts of the elements named `name`, in document order.
QStringList elementTexts(const QByteArray& xml, const QString& name)
{
    QStringList out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == name)
            out << r.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    return out;
}

// Lowers the largest file this process may write to `bytes` while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit low = m_saved;
        low.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &low);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }

private:
    rlimit m_saved{};
};

// A payee of the format: an IBAN for SEPA, the bank's 16 digits for the others.
Payee payee(const QString& code, int no, const QString& name, const QString& surname, const char* net)
{
    const bool sepa = code == u"sepa";
    return {no, name, surname, "22", sepa ? "MT22VALL22013000000040012345678" : "4001234567890123",
            *Money::parse(QString::fromLatin1(net)), sepa ? "VALLMTMT" : ""};
}

CreditJob job(const Employer& e = employer())
{
    CreditJob j;
    j.employer = e;
    j.payDate = kPayDate;
    j.frq = Frequency::Monthly;
    j.year = 2008;
    j.runNo = 6;
    j.created = QDateTime(QDate(2008, 6, 28), QTime(9, 30));
    j.archivePassword = QStringLiteral("s3cret pass");
    if (j.employer.debtorIban.isEmpty())
        j.employer.debtorIban = QString::fromLatin1(kCompanyIban);
    return j;
}

const BankFile& format(const QString& code)
{
    const BankFile* f = bankFileFor(code);
    if (!f)
        qFatal("no format %s", qPrintable(code));
    return *f;
}

CreditBatch build(const QString& code, const std::vector<Payee>& payees, const CreditJob& j = job())
{
    return format(code).build(j, payees);
}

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

    CreditBatch fixtureBatch(db::Backend backend, const QString& code)
    {
        auto db = fixtureRun(backend);
        Employer e = employer();
        e.companyName = companyName(*db);
        return build(code, loadPayees(*db, Frequency::Monthly, 2008, 6), job(e));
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
        QTest::newRow("one-letter sub id") << "08" << "1234567890123456" << "X" << true;
        QTest::newRow("bank code of three") << "223" << "1234567890123456" << "ABC123" << false;
        QTest::newRow("bank code of letters") << "ZZ" << "1234567890123456" << "ABC123" << false;
        QTest::newRow("account of letters") << "22" << "ABCDEFGHIJKLMNOP" << "ABC123" << false;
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
        QCOMPARE(checkEmployer({bankCode, account, subId, "X", {}, {}, {}, {}}).isEmpty(), good);
    }

    void fixtureRunMatchesGoldenFiles_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("detailName");
        for (const auto& [name, format, file] : {std::tuple{"BOV", "bov", "22ABC123.D01"},
                                                 std::tuple{"APS", "aps", "22ABC123.D01"},
                                                 std::tuple{"HSBC", "hsbc", "ABC123"}}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 SQLite").arg(name)))
                << db::Backend::SQLite << QString::fromLatin1(format) << QString::fromLatin1(file);
            if (test::TestDatabases::havePostgres())
                QTest::newRow(qPrintable(QStringLiteral("%1 PostgreSQL").arg(name)))
                    << db::Backend::PostgreSQL << QString::fromLatin1(format) << QString::fromLatin1(file);
        }
    }
    void fixtureRunMatchesGoldenFiles()
    {
        QFETCH(db::Backend, backend);
        QFETCH(QString, format);
        QFETCH(QString, detailName);
        const CreditBatch batch = fixtureBatch(backend, format);
        QCOMPARE(batch.errors,
                 QStringList({"A/c No.Error: 400123456789012 EmpNo: 3", "Net Pay Error: -10.00 EmpNo: 6"}));
        QCOMPARE(batch.count, 3);
        QCOMPARE(batch.total, *Money::parse(u"3735.06"));
        QCOMPARE(batch.resultLines().mid(2),
                 QStringList({"", "Number Of Successful Transactions = 3", "Number Of Errors = 2",
                              "Total VALID Amount = 3735.06", "SCAN Complete."}));

        QVERIFY(!batch.writable());  // error lines: nothing is written
        QCOMPARE(batch.detail, golden(detailName));
        if (format == u"hsbc")
            QVERIFY(batch.header.isEmpty());
        else
            QCOMPARE(batch.header, golden("22ABC123.H01"));
    }

    // Without the refused employees the run is written: the HSBC file
    // itself, the Bank Of Valletta and APS records inside their archive.
    void cleanRunIsWrittenWhole_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("BOV") << "bov";
        QTest::newRow("APS") << "aps";
        QTest::newRow("HSBC") << "hsbc";
    }
    void cleanRunIsWrittenWhole()
    {
        QFETCH(QString, format);
        auto db = fixtureRun(db::Backend::SQLite);
        db->exec("update tblEmp set BankAcNo = '4001234567890124' where EmpNo = 3");
        db->exec("update tblRuns set Amount = 0 where EmpNo = 6");
        const CreditBatch batch = build(format, loadPayees(*db, Frequency::Monthly, 2008, 6));
        QVERIFY(batch.writable());
        QTemporaryDir dir;
        QString error;
        FileJob files = batch.format->files(batch, job(), dir.path());
        QVERIFY2(files.commit(&error), qPrintable(error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({format == u"hsbc" ? "ABC123" : "22ABC123.Z01"}));
        if (format == u"hsbc") {
            QCOMPARE(readFile(dir.filePath("ABC123")), batch.detail);
            QCOMPARE(batch.detail.size(), 4 * 59);
        } else {
            const auto entries = readArchive(dir.filePath("22ABC123.Z01"), "s3cret pass", &error);
            QVERIFY2(entries, qPrintable(error));
            QCOMPARE(entries->at("22ABC123.D01"), batch.detail);
            QCOMPARE(entries->at("22ABC123.H01"), batch.header);
            QCOMPARE(batch.detail.size(), 4 * 130);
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

    void noValidEmployeeMakesNoRecord()
    {
        const std::vector<Payee> payees{{3, "Anne", "Zammit", "22", "400123456789012", Money::fromUnits(950), {}}};
        const CreditBatch batch = build("bov", payees);
        QCOMPARE(batch.count, 0);
        QVERIFY(batch.header.isEmpty());
        QVERIFY(batch.detail.isEmpty());
        QVERIFY(!batch.writable());
    }

    void givenTransactionTextIsUsed()
    {
        Employer e = employer();
        e.transactionText = QStringLiteral("June salaries and overtime");  // cut to 20
        const std::vector<Payee> payees{{1, "Joseph", "Borg", "22", "4001234567890123", Money::fromUnits(5), {}}};
        const CreditBatch batch = build("aps", payees, job(e));
        QCOMPARE(batch.detail.size(), 130);
        QCOMPARE(batch.detail.mid(39, 20), QByteArray("June salaries and ov"));
    }

    void archiveRoundTrips()
    {
        // A folder with a dot in its name: the archive is named from the file.
        QTemporaryDir tmp;
        const QString folder = tmp.filePath("pay.2008");
        QVERIFY(QDir().mkpath(folder));
        const std::vector<Payee> payees{{1, "Joseph", "Borg", "22", "4001234567890123", *Money::parse(u"1234.56"), {}}};
        const CreditBatch batch = build("bov", payees);
        FileJob files = batch.format->files(batch, job(), folder);
        QCOMPARE(files.paths(), QStringList({folder + "/22ABC123.Z01"}));
        // The unpacked files of an earlier job go once the archive is in place.
        for (const char* stale : {"22ABC123.D01", "22ABC123.H01"}) {
            QFile f(folder + "/" + stale);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(files.existing().size(), 2);
        QString error;
        QVERIFY2(files.commit(&error), qPrintable(error));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"22ABC123.Z01"}));
        const QString archive = folder + "/22ABC123.Z01";
        const auto entries = readArchive(archive, "s3cret pass", &error);
        QVERIFY2(entries, qPrintable(error));
        QCOMPARE(entries->size(), std::size_t(2));
        QCOMPARE(entries->at("22ABC123.D01"), batch.detail);
        QCOMPARE(entries->at("22ABC123.H01"), batch.header);
        QVERIFY(!readArchive(archive, "wrong", &error));

        const QString unzip = QStandardPaths::findExecutable("unzip");
        if (unzip.isEmpty()) {
            qInfo("unzip is not installed: the check with an outside unzip tool is skipped");
            return;
        }
        QProcess p;
        p.start(unzip, {"-P", "s3cret pass", "-p", archive, "22ABC123.D01"});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(p.readAllStandardOutput(), batch.detail);
        p.start(unzip, {"-P", "wrong", "-p", archive, "22ABC123.D01"});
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

    // A line break or control character in a name is an error line naming
    // the employee in every format (the file is not made); "|" is an
    // ordinary character of the fixed-width records and a space in SEPA.
    void namesAreChecked_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<bool>("refused");
        for (const char* f : {"bov", "aps", "hsbc", "sepa"}) {
            const QString code = QString::fromLatin1(f);
            QTest::newRow(qPrintable(code + " CR LF")) << code << "Bo\r\nrg" << true;
            QTest::newRow(qPrintable(code + " LF")) << code << "Borg\n" << true;
            QTest::newRow(qPrintable(code + " tab")) << code << "Bo\trg" << true;
            QTest::newRow(qPrintable(code + " line separator")) << code << QString("Bo") + QChar(0x2028) + "rg" << true;
            QTest::newRow(qPrintable(code + " bar")) << code << "Borg|Vella" << false;
        }
    }
    void namesAreChecked()
    {
        QFETCH(QString, format);
        QFETCH(QString, surname);
        QFETCH(bool, refused);
        const CreditBatch batch = build(format, {payee(format, 1, "Joseph", surname, "100.00"),
                                                 payee(format, 2, "Maria", "Camilleri", "200.00")});
        QCOMPARE(batch.count, refused ? 1 : 2);
        QCOMPARE(batch.writable(), !refused);
        if (refused) {
            QCOMPARE(batch.errors, QStringList({"Name Error: a line break or control character in the name of EmpNo: 1"}));
            return;
        }
        if (format == u"sepa") {
            QVERIFY(!batch.detail.contains('|'));
            QVERIFY(batch.detail.contains("<Nm>Joseph Borg Vella</Nm>"));
        } else {
            QVERIFY(batch.detail.contains("Joseph Borg|Vella"));
            QCOMPARE(batch.detail.size(), (format == u"hsbc" ? 59 : 130) * 2);
            QCOMPARE(batch.detail.count("\r\n"), 2);
        }
    }

    // A transaction text with a line break refuses the whole job.
    void transactionTextIsChecked()
    {
        for (const BankFile* f : bankFiles()) {
            CreditJob j = job();
            j.employer.transactionText = "June\r\npay";
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, f->build(j, {payee(f->code(), 1, "Jo", "Borg", "1.00")}));
        }
    }

    // Account numbers and bank codes have the digits and lengths of the format.
    void accountsAndBankCodesAreChecked_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("error");
        QTest::newRow("bov letters") << "bov" << "22" << "ABCDEFGHIJKLMNOP" << "A/c No.Error: ABCDEFGHIJKLMNOP EmpNo: 1";
        QTest::newRow("bov bank ZZ") << "bov" << "ZZ" << "4001234567890123" << "Bank Code Error: ZZ EmpNo: 1";
        QTest::newRow("aps one-digit bank") << "aps" << "2" << "4001234567890123" << "Bank Code Error: 2 EmpNo: 1";
        QTest::newRow("hsbc IBAN") << "hsbc" << "22" << "MT22VALL22013000000040012345678"
                                   << "A/c No.Error: MT22VALL22013000000040012345678 EmpNo: 1";
        QTest::newRow("sepa digits") << "sepa" << "" << "4001234567890123"
                                     << "IBAN Error: 4001234567890123 EmpNo: 1 (it must start with the two letters of a country)";
        QTest::newRow("sepa check digits") << "sepa" << "" << "MT23VALL22013000000040012345678"
                                           << "IBAN Error: MT23VALL22013000000040012345678 EmpNo: 1 (its check digits are wrong)";
        QTest::newRow("sepa letters") << "sepa" << "" << "ABCDEFGHIJKLMNOP"
                                      << "IBAN Error: ABCDEFGHIJKLMNOP EmpNo: 1 (AB is not a country with IBANs)";
    }
    void accountsAndBankCodesAreChecked()
    {
        QFETCH(QString, format);
        QFETCH(QString, bank);
        QFETCH(QString, account);
        QFETCH(QString, error);
        const Payee p{1, "Joseph", "Borg", bank, account, Money::fromUnits(100), {}};
        const CreditBatch batch = build(format, {p, payee(format, 2, "Maria", "Camilleri", "200.00")});
        QCOMPARE(batch.errors, QStringList({error}));
        QCOMPARE(batch.count, 1);
        QVERIFY(!batch.writable());
    }

    void sepaTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("folded");
        QTest::newRow("Maltese") << QString::fromUtf8("Ġużeppi Ħabela Ċaqnu") << 70 << "Guzeppi Habela Caqnu";
        QTest::newRow("German") << QString::fromUtf8("Müller & Söhne, Straße 5") << 70 << "Muller + Sohne, Strasse 5";
        QTest::newRow("French") << QString::fromUtf8("Cœur Élodie d'Arc") << 70 << "Coeur Elodie d'Arc";
        QTest::newRow("signs") << "Borg|Vella; 50% <ok> \"x\"" << 70 << "Borg Vella 50 ok x";
        QTest::newRow("cut") << QString(75, 'a') << 70 << QString(70, 'a');
        QTest::newRow("cut at a space") << QString(69, 'a') + " bc" << 70 << QString(69, 'a');
        QTest::newRow("nothing readable") << QString::fromUtf8("日本") << 70 << "";
    }
    void sepaTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(QString, folded);
        QCOMPARE(sepaText(text, length), folded);
    }

    // The SEPA file of a run, in both versions, is valid by the ISO 20022
    // schemas; its totals are the run's net pay of those paid by bank.
    void sepaFileValidatesAgainstTheSchemas_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<QString>("pain");
        for (const char* v : {"03", "09"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 SQLite").arg(v))) << db::Backend::SQLite << QString(v);
            if (test::TestDatabases::havePostgres())
                QTest::newRow(qPrintable(QStringLiteral("%1 PostgreSQL").arg(v))) << db::Backend::PostgreSQL << QString(v);
        }
    }
    void sepaFileValidatesAgainstTheSchemas()
    {
        QFETCH(db::Backend, backend);
        QFETCH(QString, pain);
        auto db = fixtureRun(backend);
        // Everyone with an account paid by IBAN; employee 2 has no bank code,
        // which a SEPA transfer does not need, and a Maltese name.
        const std::tuple<int, const char*, const char*> accounts[] = {
            {1, "MT22VALL22013000000040012345678", "VALLMTMT"},
            {2, "DE44500105175407324931", nullptr},
            {3, "IE92BOFI90001710027952", "BOFIIE2DXXX"},
            {4, "MT53APSB77013000000000000000042", nullptr},
            {6, "MT22VALL22013000000040012345678", nullptr},
            {7, "MT84MALT011000012345MTLCAST001S", "MALTMTMT"},
        };
        for (const auto& [no, iban, bic] : accounts)
            db->exec("update tblEmp set BankAcNo = ?, BIC = ? where EmpNo = ?",
                     {iban, bic ? QVariant(bic) : QVariant(), no});
        db->exec(QString::fromUtf8("update tblEmp set Name = 'Ġużeppi', Surname = 'Ħabela' where EmpNo = 2"));
        db->exec("update tblRuns set Amount = ? where EmpNo = 6 and RunNo = 6",
                 {db::moneyValue(*Money::parse(u"10.05"))});
        db->exec("update tblCmp set DebtorIBAN = ?, DebtorBIC = ?, DebtorName = ?",
                 {kCompanyIban, "MALTMTMT", QString::fromUtf8("Lark Test Traders Ħal Qormi")});

        CreditJob j = job();
        j.employer.debtorIban.clear();
        readCompany(*db, j.employer);
        j.pain = *painFromCode(pain);
        j.payDate = QDate(2008, 7, 1);
        const CreditBatch batch = build("sepa", loadPayees(*db, Frequency::Monthly, 2008, 6), j);
        QCOMPARE(batch.errors, QStringList());
        QCOMPARE(batch.count, 6);
        const QByteArray xml = batch.header + batch.detail + batch.trailer;
        const QString xsd = QStringLiteral("pain.001.001.%1.xsd").arg(pain);
        const QStringList problems = schemaErrors(xml, xsd);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n') + "\n" + QString::fromUtf8(xml)));
        QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        QVERIFY(xml.contains(painNamespace(j.pain).toUtf8()));

        // The net pay of the run's employees who have an account.
        db::Query q(*db, "select sum(r.Amount) as total from tblRuns r join tblEmp e on e.EmpNo = r.EmpNo "
                         "where r.Frq = 'M' and r.RunYear = 2008 and r.RunNo = 6 "
                         "and r.FieldCode = 'NET' and e.BankAcNo <> ''");
        q.exec();
        QVERIFY(q.next());
        const Money byBank = q.money("total");
        QCOMPARE(batch.total, byBank);
        QCOMPARE(elementTexts(xml, "CtrlSum"), QStringList({byBank.toString(2), byBank.toString(2)}));
        QCOMPARE(elementTexts(xml, "NbOfTxs"), QStringList({"6", "6"}));
        Money sum;
        for (const QString& amount : elementTexts(xml, "InstdAmt"))
            sum += *Money::parse(amount);
        QCOMPARE(sum, byBank);
        QCOMPARE(elementTexts(xml, "EndToEndId"),
                 QStringList({"SAL-M-2008-06-000001", "SAL-M-2008-06-000002", "SAL-M-2008-06-000003",
                              "SAL-M-2008-06-000004", "SAL-M-2008-06-000006", "SAL-M-2008-06-000007"}));
        QCOMPARE(elementTexts(xml, "Cd").count("SALA"), 1 + 6);  // the block's category purpose, each purpose
        QCOMPARE(elementTexts(xml, "PmtInf").size(), 1);
        QVERIFY(elementTexts(xml, "Nm").contains("Guzeppi Habela"));
        QVERIFY(elementTexts(xml, "Nm").contains("Lark Test Traders Hal Qormi"));
        QVERIFY(elementTexts(xml, "Nm").contains("Christopher Alexander Montebello-Abela"));
        QCOMPARE(elementTexts(xml, "Ustrd").first(), QString("Payroll (M/2008/6)"));
        QCOMPARE(sepaFileName(j), QString("SCT-M2008-06-20080701.xml"));
    }

    // A SEPA file needs the company's account; a wrong one is named.
    void sepaNeedsTheCompanyAccount()
    {
        CreditJob j = job();
        j.employer.debtorIban = "";
        try {
            build("sepa", {payee("sepa", 1, "Jo", "Borg", "1.00")}, j);
            QFAIL("no company IBAN");
        } catch (const std::invalid_argument& e) {
            QVERIFY2(QString(e.what()).contains("Credit Transfers"), e.what());
        }
        j.employer.debtorIban = "MT31MALT01100000000000000000124";
        try {
            build("sepa", {payee("sepa", 1, "Jo", "Borg", "1.00")}, j);
            QFAIL("a wrong company IBAN");
        } catch (const std::invalid_argument& e) {
            QVERIFY2(QString(e.what()).startsWith("Company IBAN: MT31 MALT"), e.what());
        }
    }

    // A full disk (here: a file size limit, which fails the write as a
    // full disk does) while a job is written: the previous files stay as
    // they were and nothing new is left in the folder.
    void failedWriteLeavesThePreviousFiles_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("BOV archive") << "bov";
        QTest::newRow("HSBC") << "hsbc";
        QTest::newRow("SEPA") << "sepa";
    }
    void failedWriteLeavesThePreviousFiles()
    {
        QFETCH(QString, format);
        std::vector<Payee> payees;
        for (int i = 1; i <= 40; ++i)
            payees.push_back(payee(format, i, "Employee", QStringLiteral("Number %1").arg(i), "1234.56"));
        const CreditBatch batch = build(format, payees);
        QVERIFY(batch.writable());
        QTemporaryDir dir;
        FileJob files = batch.format->files(batch, job(), dir.path());
        const QString target = files.paths().first();
        QFile previous(target);
        QVERIFY(previous.open(QIODevice::WriteOnly));
        previous.write("the previous run's file\r\n");
        previous.close();
        const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);

        std::signal(SIGXFSZ, SIG_IGN);
        QString error;
        bool written = true;
        {
            FileSizeLimit limit(1024);
            written = files.commit(&error);
        }
        std::signal(SIGXFSZ, SIG_DFL);
        QVERIFY(!written);
        QVERIFY2(error.contains(QFileInfo(target).fileName()), qPrintable(error));
        QCOMPARE(readFile(target), QByteArray("the previous run's file\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);

        QVERIFY2(files.commit(&error), qPrintable(error));  // room again: written whole
        QVERIFY(readFile(target).size() > 1024);  // larger than the limit that stopped it
    }

    // A writer killed while it writes (here by the file size signal, in a
    // child process) leaves the previous file under the real name; what it
    // wrote is only under a hidden temporary name.
    void killedWriterLeavesThePreviousFiles()
    {
        std::vector<Payee> payees;
        for (int i = 1; i <= 40; ++i)
            payees.push_back(payee("sepa", i, "Employee", QStringLiteral("Number %1").arg(i), "1234.56"));
        const CreditBatch batch = build("sepa", payees);
        QTemporaryDir dir;
        FileJob files = batch.format->files(batch, job(), dir.path());
        const QString target = files.paths().first();
        QFile previous(target);
        QVERIFY(previous.open(QIODevice::WriteOnly));
        previous.write("the previous run's file\n");
        previous.close();

        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit low{2048, 2048};
            setrlimit(RLIMIT_FSIZE, &low);
            QString error;
            files.commit(&error);
            _exit(0);  // not reached: the write past the limit kills it
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGXFSZ);
        QCOMPARE(readFile(target), QByteArray("the previous run's file\n"));
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(name == QFileInfo(target).fileName() || name.startsWith("." + QFileInfo(target).fileName() + ".lark-"),
                     qPrintable(name));
    }

    // The window's list and larkctl's codes come from one list.
    void formatsAreListedOnce()
    {
        QStringList names;
        for (const BankFile* f : bankFiles()) {
            names << f->name();
            QCOMPARE(bankFileFor(f->code()), f);
            QCOMPARE(bankFileFor(f->code().toUpper()), f);
        }
        QCOMPARE(names, QStringList({"Bank Of Valletta", "HSBC", "APS", "SEPA Credit Transfer"}));
        QCOMPARE(bankFileFor("cheque"), nullptr);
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
