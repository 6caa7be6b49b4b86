// The FS3 lodgement files: cleaning, check numbers, the lines byte for byte
// for a fixture year on each backend, the file names and the verifier.
#include "Fs3Fixture.h"
#include "addins/fs3el/Lodgement.h"
#include "database/SchemaManager.h"
#include "support/MoneyLiteral.h"
#include "support/TestDatabases.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lark;
using namespace lark::fs3el;
using lark::test::Fs3Fixture;
using lark::test::TestDatabases;
using lark::test::m;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

class TestFs3El : public QObject {
    Q_OBJECT

    TestDatabases m_dbs;

private Q_SLOTS:
    void textIsCleaned_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("brackets, signs, blanks") << " [12{3}(4)]-5+ 6 " << "123456";
        QTest::newRow("apostrophe kept") << "D'Amato" << "D'Amato";
        QTest::newRow("empty after cleaning") << "( - )" << "";
    }
    void textIsCleaned()
    {
        QFETCH(QString, raw);
        QFETCH(QString, cleaned);
        QCOMPARE(clean(raw), cleaned);
    }

    void checkNumberOverUnsignedBytes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("check");
        QTest::newRow("two characters") << QByteArray("AB") << QByteArray("197");  // 1*65 + 2*66
        QTest::newRow("a byte above 127") << QByteArray("a\xe9") << QByteArray("563");  // 97 + 2*233
        QTest::newRow("cut to seven characters") << QByteArray(4000, 'z') << QByteArray("9762440");  // 976244000
    }
    void checkNumberOverUnsignedBytes()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, check);
        QCOMPARE(checkNumber(text), check);
    }

    void weeklyWageText_data()
    {
        QTest::addColumn<QString>("wage");
        QTest::addColumn<QString>("text");
        QTest::newRow("trailing zero") << "142.40" << "142.4";
        QTest::newRow("whole") << "142.00" << "142";
        QTest::newRow("cents") << "142.39" << "142.39";
    }
    void weeklyWageText()
    {
        QFETCH(QString, wage);
        QFETCH(QString, text);
        QCOMPARE(shortestDecimal(*Money::parse(wage)), text);
    }

    void fileNamesFromThePeNumber_data()
    {
        QTest::addColumn<QString>("pe");
        QTest::addColumn<QString>("statements");
        QTest::newRow("first six characters") << "1234567" << "123456F3.26";
        QTest::newRow("not cleaned") << "(12)34" << "(12)34F3.26";
        QTest::newRow("a slash is refused") << "12/345" << "";
        QTest::newRow("a backslash is refused") << "..\\x" << "";
    }
    void fileNamesFromThePeNumber()
    {
        QFETCH(QString, pe);
        QFETCH(QString, statements);
        QString error;
        const auto names = fileNames(pe, 2026, &error);
        QCOMPARE(names ? names->statements : QString(), statements);
        QCOMPARE(error.isEmpty(), !statements.isEmpty());
    }

    void writesTheYearByteForByte_data() { TestDatabases::addBackendRows(); }
    void writesTheYearByteForByte()
    {
        QFETCH(db::Backend, backend);
        auto db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        db->exec("update tblCmp set PENo = ?", {QStringLiteral("(98)76")});
        if (db->scalar("select count(*) from tblCmp").toInt() == 0)
            db->exec("insert into tblCmp (CmpName, PENo) values ('Fixture Ltd', '(98)76')");
        db->exec("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, TypId, DOE, HID) values "
                 "(1, '123 456(M)', 'Joe', 'Borg-Żammit', 'Married', 'W', 'A 12-34-56', 1, '2020-01-01', '99 (L)'), "
                 "(2, '777G', 'Ann', 'Camilleri', 'Single', 'W', 'B1', 2, '2020-01-01', 'X1')");
        db->exec("insert into tblfs3 (EmpNo, RYear, Status, Pfrom, Pto, GrossFT, GrossPT, Fbva, Fbvb, Fbvc, Exfbv, "
                 "Totfbv, Totgrossfbv, Taxft, Taxpt, Atax, Tottax, wknopay) values "
                 "(1, 2026, 'MARRIED', '2026-01-01', '2026-12-31', ?, 0, ?, 0, 0, ?, 0, 0, ?, 0, ?, 0, '1'), "
                 "(2, 2026, 'Single', '2026-03-02', '2026-12-31', 0, ?, 0, 0, 0, 0, 0, 0, 0, ?, 0, 0, '')",
                 {db::moneyValue(m("15600")), db::moneyValue(m("120")), db::moneyValue(m("50")),
                  db::moneyValue(m("2500")), db::moneyValue(m("12.5")), db::moneyValue(m("4000")),
                  db::moneyValue(m("400"))});
        const int id1 = db->scalar("select Id from tblfs3 where EmpNo = 1").toInt();
        const int id2 = db->scalar("select Id from tblfs3 where EmpNo = 2").toInt();
        db->exec("insert into tblfs3ss (Fs3id, BasicPay, No, Cat, Empni, Employerni, Totni, NoPayrFrom, NoPayrTo, "
                 "nopaynr) values (?, ?, 51, 'C', ?, ?, ?, '2026-08-10', '2026-08-10', 1), "
                 "(?, 0, 0, '', 0, 0, 0, '2026-10-05', '2026-10-12', 2), "
                 "(?, ?, 40, 'A', ?, ?, ?, null, null, null)",
                 {id1, db::moneyValue(m("142.40")), db::moneyValue(m("734.40")), db::moneyValue(m("734.40")),
                  db::moneyValue(m("1468.80")), id1, id2, db::moneyValue(m("76.92")), db::moneyValue(m("307.60")),
                  db::moneyValue(m("307.60")), db::moneyValue(m("615.20"))});

        QTemporaryDir dir;
        LodgementOptions opts;
        opts.includeWithoutEmoluments = [](const QString&) { return true; };
        LodgementResult r = writeLodgement(*db, 2026, dir.path(), opts);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.statementsPath, dir.filePath("(98)76F3.26"));
        auto line = [](const QByteArray& text) { return text + '|' + checkNumber(text) + "\r\n"; };
        QCOMPARE(readAll(r.statementsPath),
                 line("2026|BorgZammit|123456M|A123456|99L|01012026|31122026|15600|0|120|0|0|50|2500|0|13|1468.80|"
                      "9876|31122026") +
                     line("2026|Camilleri|777G|B1||02032026|31122026|0|4000|0|0|0|0|0|400|0|615.20|9876|31122026"));
        QCOMPARE(readAll(r.contributionsPath),
                 line("2026|BorgZammit|123456M|142.4|51|C|734.40|734.40|10082026|10082026|1|9876") +
                     line("2026|Camilleri|777G|76.92|40|A|307.60|307.60||||9876"));
        QCOMPARE(verify(r.statementsPath, r.contributionsPath, r.memory), QStringList{"Verified OK - No Errors"});

        // Written again over them (the clerk agreed): the same bytes, no
        // temporary files left beside them.
        const QByteArray before = readAll(r.statementsPath);
        opts.replace = true;
        QVERIFY(writeLodgement(*db, 2026, dir.path(), opts).ok);
        QCOMPARE(readAll(r.statementsPath), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);

        // Declining the statement without main or part-time emoluments leaves it out.
        db->exec("update tblfs3 set GrossPT = 0 where EmpNo = 2");
        QStringList asked;
        opts.includeWithoutEmoluments = [&](const QString& q) { asked << q; return false; };
        r = writeLodgement(*db, 2026, dir.path(), opts);
        QVERIFY(r.ok);
        QCOMPARE(asked, QStringList{"Warning Employee 2 - Ann Camilleri has No Emoluments !\r\rInclude Employee in File?"});
        QCOMPARE(r.memory.statements, 1);
        QCOMPARE(readAll(r.contributionsPath).count('\n'), 1);

        // A statement without a surname stops the run.
        db->exec("update tblEmp set Surname = '( )' where EmpNo = 1");
        r = writeLodgement(*db, 2026, dir.path(), opts);
        QVERIFY(!r.ok);
        QCOMPARE(r.error, QStringLiteral("Error: 1 - Joe \r\rNo Surname Found !"));
        opts.ignoreSurname = true;
        QVERIFY(writeLodgement(*db, 2026, dir.path(), opts).ok);
    }

    void verifierCatchesEachError_data()
    {
        QTest::addColumn<int>("field");      // statement field changed (1-based), 0: contributions line
        QTest::addColumn<QString>("error");
        QTest::newRow("gross main") << 8 << "Error : Emoluments (Full-Time) does not Match Disk Data|"
                                            "Error : Total Emoluments does not Match Disk Data";
        QTest::newRow("gross part-time") << 9 << "Error : Emoluments (Part-Time) does not Match Disk Data|"
                                                 "Error : Total Emoluments does not Match Disk Data";
        QTest::newRow("FBV A") << 10 << "Error : FBV Category A does not Match Disk Data";
        QTest::newRow("FBV B") << 11 << "Error : FBV Category B does not Match Disk Data";
        QTest::newRow("FBV C") << 12 << "Error : FBV Category C does not Match Disk Data";
        QTest::newRow("car cash") << 13 << "Error : Car Cash FBV (No Tax) does not Match Disk Data";
        QTest::newRow("tax main") << 14 << "Error : FSS Tax (Full-Time) does not Match Disk Data|"
                                           "Error : Total Tax does not Match Disk Data";
        QTest::newRow("tax part-time") << 15 << "Error : FSS Tax (Part-Time) does not Match Disk Data|"
                                                "Error : Total Tax does not Match Disk Data";
        QTest::newRow("arrears") << 16 << "Error : Arrears Tax does not Match Disk Data|"
                                          "Error : Total Tax does not Match Disk Data";
        QTest::newRow("statement N.I.") << 17 << "Error : F3 N.I. does not Match Disk Data SS N.I";
        QTest::newRow("employee's N.I.") << -7 << "Error : F3 N.I. does not Match Disk Data SS N.I|"
                                                  "Error : Employees' N.I. does not Match Disk Data";
        QTest::newRow("employer's N.I.") << -8 << "Error : F3 N.I. does not Match Disk Data SS N.I|"
                                                  "Error : Employer's N.I. does not Match Disk Data";
        QTest::newRow("a line lost") << 0 << "Error : No. Of FS3s does not Match Disk Data";
    }
    void verifierCatchesEachError()
    {
        QFETCH(int, field);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QStringList f3{"2026", "Borg", "1M", "A1", "", "01012026", "31122026", "100", "20", "3", "4", "5",
                             "6",    "7",    "8",  "9",  "30.00", "9876", "31122026"};
        const QStringList ss{"2026", "Borg", "1M", "100", "52", "A", "10.00", "20.00", "", "", "", "9876"};
        Totals memory;
        memory.statements = 1;
        memory.grossFt = m("100");
        memory.grossPt = m("20");
        memory.grossTotal = m("120");
        memory.fbva = m("3");
        memory.fbvb = m("4");
        memory.fbvc = m("5");
        memory.carCash = m("6");
        memory.taxFt = m("7");
        memory.taxPt = m("8");
        memory.atax = m("9");
        memory.taxTotal = m("24");
        memory.niEmployees = m("10");
        memory.niEmployers = m("20");
        QStringList f3d = f3, ssd = ss;
        if (field > 0)
            f3d[field - 1] = QStringLiteral("1") + f3d[field - 1];
        else if (field < 0)
            ssd[-field - 1] = QStringLiteral("1") + ssd[-field - 1];
        const QString a = dir.filePath("a"), b = dir.filePath("b");
        writeAll(a, field == 0 ? QByteArray() : lineWithCheck(f3d));
        writeAll(b, field == 0 ? QByteArray() : lineWithCheck(ssd));
        if (field == 0)
            memory.statements = 1, memory.grossFt = memory.grossPt = memory.grossTotal = Money(),
            memory.fbva = memory.fbvb = memory.fbvc = memory.carCash = Money(),
            memory.taxFt = memory.taxPt = memory.atax = memory.taxTotal = Money(),
            memory.niEmployees = memory.niEmployers = Money();
        QCOMPARE(verify(a, b, memory).join(u'|'), error);
        // The untouched files verify clean.
        writeAll(a, lineWithCheck(f3));
        writeAll(b, lineWithCheck(ss));
        if (field != 0)
            QCOMPARE(verify(a, b, memory), QStringList{"Verified OK - No Errors"});
    }

    // What cannot be lodged as it stands is refused before anything is
    // written: the earlier files stay as they were, no new one appears.
    void refusedLeavesTheEarlierFiles_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("error");
        for (const auto& [name, backend] : TestDatabases::backends()) {
            const auto row = [&](const char* tag) -> QTestData& { return QTest::newRow(qPrintable(name + ' ' + tag)) << backend; };
            row("no P.E. number") << "pe=" << "Error: The company has no P.E. number";
            row("P.E. number too long") << "pe=ABCDEFGHIJKLMNOP" << "is longer than the 6 characters";
            row("P.E. number cut") << "pe=(98)7654" << "is longer than the 6 characters";
            row("no statements") << "year" << "Error: No FS3 statements are stored for 2025";
            row("bar in a surname") << "surname=Borg|Zammit" << "Error: 1 - Joe Borg|Zammit";
            row("line break in a surname") << "surname=Borg\r\nZammit" << "holds a \"|\" or a line break";
            row("files there, no replace") << "existing" << "already exists";
            row("a company's folder") << "company folder" << "is in the folder of the database";
        }
    }
    void refusedLeavesTheEarlierFiles()
    {
        QFETCH(db::Backend, backend);
        QFETCH(QString, fault);
        QFETCH(QString, error);
        auto db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        db->exec("update tblCmp set PENo = '9876'");
        db->exec("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, TypId, DOE) values "
                 "(1, '123M', 'Joe', 'Borg', 'Single', 'W', 'A1', 1, '2020-01-01')");
        db->exec("insert into tblfs3 (EmpNo, RYear, Status, Pfrom, Pto, GrossFT, GrossPT, Fbva, Fbvb, Fbvc, Exfbv, "
                 "Totfbv, Totgrossfbv, Taxft, Taxpt, Atax, Tottax, wknopay) values "
                 "(1, 2026, 'Single', '2026-01-01', '2026-12-31', ?, 0, 0, 0, 0, 0, 0, 0, ?, 0, 0, 0, '')",
                 {db::moneyValue(m("15600")), db::moneyValue(m("2500"))});
        QTemporaryDir dir;
        LodgementOptions opts;
        const LodgementResult first = writeLodgement(*db, 2026, dir.path(), opts);
        QVERIFY2(first.ok, qPrintable(first.error));
        const QByteArray f3 = readAll(first.statementsPath), ss = readAll(first.contributionsPath);

        int year = 2026;
        QString folder = dir.path();
        opts.replace = fault != u"existing";
        if (fault.startsWith(u"pe="))
            db->exec("update tblCmp set PENo = ?", {fault.mid(3)});
        else if (fault.startsWith(u"surname="))
            db->exec("update tblEmp set Surname = ?", {fault.mid(8)});
        else if (fault == u"year")
            year = 2025;
        else if (fault == u"company folder") {
            folder = dir.filePath("company");
            QDir().mkpath(folder);
            db::ConnectionSpec other;
            other.database = folder + "/lark.db";
            db::createDatabase(other, db::DatabaseKind::Payroll);
        }
        const LodgementResult r = writeLodgement(*db, year, folder, opts);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(error), qPrintable(r.error));
        QCOMPARE(r.existing, fault == u"existing");
        QCOMPARE(readAll(first.statementsPath), f3);
        QCOMPARE(readAll(first.contributionsPath), ss);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"9876F3.26", "9876SS.26"}));
        if (fault == u"company folder")
            QCOMPARE(QDir(folder).entryList(QDir::Files).filter("9876"), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestFs3El)
#include "tst_fs3el.moc"
