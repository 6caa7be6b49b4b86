// The hours table's contract with the payroll run: which tbleHrs column
// feeds each time-and-attendance field, built in or mapped in larkset.ini
// ([TA_FLD_MAP] usemap and the keys named by field code).
#include "database/SchemaManager.h"
#include "payroll/PayrollEngine.h"
#include "Backends.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lark;
using namespace lark::payroll;
using lark::test::TestDatabases;

// Each row writes its own larkset.ini, runs the payroll for one employee, and reads the hours of
// OT1 to OT5 from tblRuns.
class TestHoursMap : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;
    QTemporaryDir m_tmp;
    // Numbers the files larkset1.ini, larkset2.ini and so on, so no row reads another's settings.
    int m_files = 0;

private Q_SLOTS:
    // The employee's row holds Ot1 1, Ot15 2, Ot20 3, OtLm 4, Ot30 5 hours;
    // the hours of OT1..OT5 are what the run takes.
    void hoursOfEachField_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QList<double>>("hours");  // OT1..OT5
        struct Case {
            const char* name;
            const char* ini;
            QList<double> hours;
        };
        // Built in, OT1..OT5 read Ot1, Ot15, Ot20, OtLm and Ot30. With usemap=1 each code reads
        // the column its key names, so OT1=Ot30 gives 5. A code without a key gets 0, not the
        // built-in column, and section, keys and column names match in any case.
        const Case cases[] = {
            {"built in", "", {1, 2, 3, 4, 5}},
            {"usemap 0 ignores the keys", "[TA_FLD_MAP]\nusemap=0\nOT1=Ot30\nOT4=Ot1\n", {1, 2, 3, 4, 5}},
            {"usemap 1 maps every code", "[TA_FLD_MAP]\nusemap=1\nOT1=Ot30\nOT2=Ot1\nOT3=Ot15\nOT4=Ot20\nOT5=OtLm\n",
             {5, 1, 2, 3, 4}},
            {"usemap 1 without a key gives nothing", "[TA_FLD_MAP]\nusemap=1\nOT2=Ot15\n", {0, 2, 0, 0, 0}},
            {"usemap 1 keys without regard to case", "[ta_fld_map]\nUSEMAP=1\not4=otlm\n", {0, 0, 0, 4, 0}},
        };
        for (const auto& [name, backend] : test::backendsOfRun())
            for (const Case& c : cases)
                test::newRow(name + '/' + c.name) << backend << QByteArray(c.ini) << c.hours;
    }
    void hoursOfEachField()
    {
        QFETCH(db::Backend, backend);
        QFETCH(QByteArray, ini);
        QFETCH(QList<double>, hours);
        const QString path = m_tmp.filePath(QStringLiteral("larkset%1.ini").arg(++m_files));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini);
        f.close();
        // The settings are read from the file just written and closed.
        Settings settings(path);

        auto db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        // Monthly run 3 of 2026 covers March; the hours row and tblRuns are matched on it.
        db->exec("insert into tblPayrun (FRQ, RYear, RunNo, Datefrom, Dateto) values (?,?,?,?,?)",
                 {"M", 2026, 3, QDate(2026, 3, 1), QDate(2026, 3, 31)});
        // One employee, with 40 weekly hours and a salary from 2020, so the run has a full
        // employee to process.
        db->exec("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOE, TypId, weekhours, TaxStat) "
                 "values (1, '1M', 'Maria', 'Camilleri', 'Single', 'M', 'N', ?, 1, 40, 'Single')",
                 {QDate(2020, 1, 1)});
        db->exec("insert into tblSalaries (EmpNo, ASal, EDate) values (?,?,?)",
                 {1, db::moneyValue(*Money::parse(u"12000")), QDate(2020, 1, 1)});
        // The hours row for run 3, with distinct values 1 to 5, so each field's source column can
        // be told apart.
        db->exec("insert into tbleHrs (RunYear, RunNo, RunFrq, Empno, Ot1, Ot15, Ot20, OtLm, Ot30) "
                 "values (2026, 3, 'M', 1, 1, 2, 3, 4, 5)");
        // Every overtime field takes its hours from time and attendance.
        QCOMPARE(db->scalar("select count(*) from tblFields where FieldCode in ('OT1','OT2','OT3','OT4','OT5') "
                            "and getfromta = ?", {true}).toInt(), 5);

        PayrollEngine engine(*db, settings);
        // Processing writes a tblRuns row per field code, and Hrs is read back per code.
        engine.processEmployee(engine.loadRun(Frequency::Monthly, 2026, 3), 1);
        QList<double> got;
        for (const char* code : {"OT1", "OT2", "OT3", "OT4", "OT5"})
            got << db->scalar("select Hrs from tblRuns where EmpNo = 1 and RunNo = 3 and FieldCode = ?", {code})
                       .toDouble();
        QCOMPARE(got, hours);
    }
};

QTEST_GUILESS_MAIN(TestHoursMap)
#include "tst_hours_map.moc"
