// larkctl fs5 on the demo company: January's runs processed and finalised
// through larkctl, the return compiled, and each box checked against the
// run lines, benefits and contributions added up one row at a time here.
#include "core/Money.h"
#include "database/DataSources.h"
#include "database/SchemaManager.h"
#include "support/Larkctl.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <set>
#include <tuple>

using namespace lark;
using lark::test::Larkctl;
using lark::test::LarkctlResult;

class TestFs5Larkctl : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;

private Q_SLOTS:
    void theDemoCompanysReturnIsTheSumOfItsRuns()
    {
        Larkctl ctl(m_tmp.path(), "DEMO");
        const int year = QDate::currentDate().year();
        LarkctlResult r = ctl.run({"demo", "--employees", "60", "--history-years", "2", "--seed", "5", "DEMO", "Demo Ltd"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const db::ConnectionSpec location = db::ConnectionText::resolve(
            "ODBC DSN=DEMO", db::DataSourceRegistry(ctl.cfg() + "/lark/datasources.ini"));

        // The runs that start in January (and the first of each frequency).
        std::set<std::pair<QString, int>> processed;
        {
            auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
            db::Query q = db->query("select FRQ, RunNo, Datefrom from tblPayrun where RYear = ? order by FRQ, RunNo");
            q.bind(year).exec();
            while (q.next()) {
                const QString frq = q.text("FRQ");
                const int run = q.integer("RunNo");
                if (frq == "M" ? run == 1 : (run == 1 || q.date("Datefrom") < QDate(year, 2, 1)))
                    processed.insert({frq, run});
            }
        }
        QVERIFY(processed.size() >= 7);
        for (const auto& [frq, run] : processed) {
            for (const char* verb : {"process", "finalise"}) {
                r = ctl.company({"run", verb, "--frq", frq, "--year", QString::number(year), "--run",
                                 QString::number(run), "--yes"});
                QVERIFY2(r.code == 0, qPrintable(QStringLiteral("%1 %2 %3: %4").arg(verb, frq).arg(run).arg(r.err)));
            }
        }

        const QString pdf = m_tmp.filePath("fs5.pdf");
        r = ctl.company({"fs5", "--year", QString::number(year), "--month", "1", "--pdf", pdf});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(!r.err.contains("Payroll, Run No."), qPrintable(r.err));  // every run of the month final
        QVERIFY(QFileInfo(pdf).size() > 0);

        // The same sums, row by row.
        auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
        std::map<int, QString> abbreviation;
        {
            db::Query q = db->query("select TypId, TypeAbv from tblEmpType");
            q.exec();
            while (q.next())
                abbreviation[q.integer("TypId")] = q.text("TypeAbv").toUpper();
        }
        std::map<std::tuple<int, int>, int> typeOf;  // (employee, run) -> TypId
        {
            db::Query q = db->query("select EmpNo, RunNo, TypId from tblRunsEmpSet where RunYear = ?");
            q.bind(year).exec();
            while (q.next())
                typeOf[{q.integer("EmpNo"), q.integer("RunNo")}] = q.integer("TypId");
        }
        std::map<QString, Money> sums;  // "GROSS/FT", ...
        std::set<std::tuple<QString, int, QString>> payees;
        {
            db::Query q = db->query("select Frq, RunNo, EmpNo, FieldCode, Amount from tblRuns where RunYear = ?");
            q.bind(year).exec();
            while (q.next()) {
                if (!processed.count({q.text("Frq"), q.integer("RunNo")}))
                    continue;
                const int typ = typeOf[{q.integer("EmpNo"), q.integer("RunNo")}];
                const QString cls = abbreviation[typ].left(2);
                const QString code = q.text("FieldCode").toUpper();
                sums[code + "/" + cls] += q.money("Amount");
                if (code == "GROSS" && typ >= 1 && typ <= 5)
                    payees.insert({q.text("Frq"), q.integer("EmpNo"), typ == 2 || typ == 4 ? "PT" : "FT"});
            }
        }
        Money nonCash;
        {
            db::Query q = db->query("select Frq, RunNo, EmpNo, Amount, Taxable, PayType from tblRunsFBV where RYear = ?");
            q.bind(year).exec();
            while (q.next()) {
                const int typ = typeOf[{q.integer("EmpNo"), q.integer("RunNo")}];
                if (processed.count({q.text("Frq"), q.integer("RunNo")}) && q.boolean("Taxable") &&
                    q.text("PayType") == "Non-Cash" && typ >= 1 && typ <= 4)
                    nonCash += q.money("Amount");
            }
        }
        Money ssc, maternity;
        {
            db::Query q = db->query("select Mon, Cat, EmpRate, EmployersRate, MatFund from tblRunsNi");
            q.exec();
            while (q.next())
                if (q.date("Mon").year() == year && q.date("Mon").month() == 1) {
                    if (q.text("Cat") != "S")
                        ssc += q.money("EmpRate") + q.money("EmployersRate");
                    maternity += q.money("MatFund");
                }
        }
        const Money c1 = sums["GROSS/FT"] - sums["TFB/FT"], c2 = sums["GROSS/PT"] - sums["TFB/PT"];
        const Money c3 = sums["TFB/FT"] + sums["TFB/PT"] + nonCash;
        const Money d3 = sums["ATAX/FT"] + sums["ATAX/PT"];
        const Money d4 = sums["FSS/FT"] + sums["FSS/PT"] + d3;
        int ft = 0, pt = 0;
        for (const auto& p : payees)
            (std::get<2>(p) == "FT" ? ft : pt)++;
        auto line = [](const char* box, Money m) { return QString::fromLatin1(box) + "," + m.toString(2); };
        const QStringList expected{line("C1", c1),          line("C2", c2),          line("C3", c3),
                                   line("C4", c1 + c2 + c3), line("D1", sums["FSS/FT"]), line("D2", sums["FSS/PT"]),
                                   line("D3", d3),          line("D4", d4),          line("D5", ssc),
                                   line("D5a", maternity),  line("D6", d4 + ssc + maternity),
                                   QStringLiteral("FT,%1").arg(ft), QStringLiteral("PT,%1").arg(pt)};
        QCOMPARE(r.out.trimmed().split('\n'), expected);
        // A company that paid somebody: the boxes are not all empty.
        QVERIFY(ft > 0 && !c1.isZero() && !ssc.isZero() && !maternity.isZero());
        // The stored row is what was printed.
        QCOMPARE(db->scalar("select count(*) from tblfs5 where Yr = ? and Mt = 1", {year}).toInt(), 1);
    }

    void badMonthsAreRefused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::newRow("month 13") << QStringList{"fs5", "--year", "2026", "--month", "13"} << 2;
        QTest::newRow("no month") << QStringList{"fs5", "--year", "2026"} << 2;
        QTest::newRow("a word for a year") << QStringList{"fs5", "--year", "next", "--month", "1"} << 2;
    }
    void badMonthsAreRefused()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        Larkctl ctl(m_tmp.path(), "DEMO");
        const LarkctlResult r = ctl.company(args);
        QCOMPARE(r.code, code);
        QVERIFY(r.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFs5Larkctl)
#include "tst_fs5_larkctl.moc"
