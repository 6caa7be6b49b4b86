// The shipped rate sets against the published figures, written out here
// apart from the files: a year of monthly runs for every computation of
// 2025 and 2026, the Class 1 C/D set of each date of birth, the employer's
// maternity fund per Monday and per month, the layout of N.I. files with two
// sets, and an older company opened by this build.
#include "payroll/DefaultRateFiles.h"
#include "payroll/NiRules.h"
#include "payroll/PayrollEngine.h"
#include "payroll/RateSets.h"
#include "payroll/PayrollTestSupport.h"
#include "support/Files.h"

#include "database/SchemaManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lark;
using namespace lark::payroll;
using lark::test::d;
using lark::test::m;
using lark::test::addCalendar;
using lark::test::loadShipped;
using lark::test::sourceFile;
using lark::test::TestDatabases;

namespace {

// One band of a published table: incomes up to `to` (whole euro; 0: no top)
// pay income x rate - subtract.
struct Published {
    qint64 to;
    const char* rate;
    const char* subtract;
};
using Table = std::vector<Published>;

// The tables as published (see data/rates/README.md for the sources).
const std::map<QString, Table>& published()
{
    static const std::map<QString, Table> t{
        {"2025 Single", {{12000, "0", "0"}, {16000, "0.15", "1800"}, {60000, "0.25", "3400"}, {0, "0.35", "9400"}}},
        {"2025 Married", {{15000, "0", "0"}, {23000, "0.15", "2250"}, {60000, "0.25", "4550"}, {0, "0.35", "10550"}}},
        {"2025 Parent", {{13000, "0", "0"}, {17500, "0.15", "1950"}, {60000, "0.25", "3700"}, {0, "0.35", "9700"}}},
        {"2026 Single", {{12000, "0", "0"}, {16000, "0.15", "1800"}, {60000, "0.25", "3400"}, {0, "0.35", "9400"}}},
        {"2026 Married", {{15000, "0", "0"}, {23000, "0.15", "2250"}, {60000, "0.25", "4550"}, {0, "0.35", "10550"}}},
        {"2026 Parent", {{13000, "0", "0"}, {17500, "0.15", "1950"}, {60000, "0.25", "3700"}, {0, "0.35", "9700"}}},
        {"2026 Married1Child",
         {{17500, "0", "0"}, {26500, "0.15", "2625"}, {60000, "0.25", "5275"}, {0, "0.35", "11275"}}},
        {"2026 Married2Plus",
         {{22500, "0", "0"}, {32000, "0.15", "3375"}, {60000, "0.25", "6575"}, {0, "0.35", "12575"}}},
        {"2026 Parent1Child",
         {{14500, "0", "0"}, {21000, "0.15", "2175"}, {60000, "0.25", "4275"}, {0, "0.35", "10275"}}},
    };
    return t;
}

// The annual tax of `income` by a published table.
Money publishedTax(const Table& table, Money income)
{
    for (const Published& b : table)
        if (b.to == 0 || income < Money::fromUnits(b.to + 1))
            return income.mul(m(b.rate)) - m(b.subtract);
    qFatal("no band");
}

// The tax due up to run n of 12 for a steady monthly gross, rounded as the
// suite rounds: the projected year's tax shared out by runs, to whole euro,
// the actual year's tax in the last run.
Money dueToDate(Money annualTax, int n)
{
    return n == 12 ? annualTax.roundUnits() : annualTax.div(12).mul(n).roundUnits();
}

void addEmployee(db::Database& db, int no, const QString& taxStat, Money annual, const QDate& dob, bool payTax,
                 bool payNi)
{
    db.exec("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOB, DOE, TypId, weekhours, TaxStat, "
            "PayBon, PayNI, PayTax) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
            {no, QString("%1M").arg(no), "Name", QString("Surname%1").arg(no), "Single", "M", "N", dob,
             QDate(2020, 1, 1), 1, 40.0, taxStat, false, payNi, payTax});
    db.exec("insert into tblSalaries (EmpNo, ASal, EDate) values (?,?,?)",
            {no, db::moneyValue(annual), QDate(2020, 1, 1)});
}

Money lineAmount(db::Database& db, int emp, int year, int run, const char* code)
{
    return Money::fromRaw(db.scalar("select Amount from tblRuns where EmpNo = ? and RunYear = ? and RunNo = ? and "
                                    "FieldCode = ?",
                                    {emp, year, run, code})
                              .toLongLong());
}


}  // namespace

class TestRateSets : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;
    QTemporaryDir m_tmp;

private Q_SLOTS:
    // A year of monthly runs in 2025 and in 2026 for every shipped
    // computation, four wages each (one in each band): every run withholds
    // the published tax due to date less what the earlier runs withheld,
    // and the year withholds income x rate - subtract.
    void aYearOfRunsPaysThePublishedTax_data() { TestDatabases::addBackendRows(); }
    void aYearOfRunsPaysThePublishedTax()
    {
        QFETCH(db::Backend, backend);
        auto db = lark::test::freshCompany(m_dbs, backend);
        for (const char* file : {"2025/Singletax.lrk", "2025/Marriedtax.lrk", "2025/Parenttax.lrk", "2026/Singletax.lrk",
                                 "2026/Marriedtax.lrk", "2026/Parenttax.lrk", "2026/Married1Childtax.lrk",
                                 "2026/Married2Plustax.lrk", "2026/Parent1Childtax.lrk"})
            loadShipped(*db, file);
        addCalendar(*db, 2025);
        addCalendar(*db, 2026);
        // Monthly gross pay (annual wage / 12) of 1,150, 1,900, 3,500 and
        // 6,000: incomes from the 0 % band to the 35 % band of the tables.
        const std::vector<const char*> wages{"13800", "22800", "42000", "72000"};
        struct Emp {
            int no;
            QString table;
            Money annual;
        };
        std::vector<Emp> emps;
        int no = 0;
        for (const auto& [name, table] : published()) {
            for (const char* w : wages) {
                emps.push_back({++no, name, m(w)});
                addEmployee(*db, no, name.mid(5), m(w), QDate(1980, 1, 1), true, false);
                // A computation of 2026 only has no bands in 2025: its
                // employees join in 2026 (a pass would stop on them).
                if (!published().count("2025 " + name.mid(5)))
                    db->exec("update tblEmp set DOE = ? where EmpNo = ?", {QDate(2026, 1, 1), no});
            }
        }
        Settings settings(m_tmp.filePath("larkset.ini"));
        PayrollEngine engine(*db, settings);
        for (int year : {2025, 2026})
            for (int run = 1; run <= 12; ++run) {
                const PassResult pass = engine.processRun(engine.loadRun(Frequency::Monthly, year, run));
                QVERIFY(pass.failures.empty());
            }
        int taxed = 0;
        for (const Emp& e : emps) {
            const int year = e.table.left(4).toInt();
            const Money annualTax = publishedTax(published().at(e.table), e.annual);
            Money yearTotal;
            for (int run = 1; run <= 12; ++run) {
                const Money want = dueToDate(annualTax, run) - dueToDate(annualTax, run - 1);
                const Money got = lineAmount(*db, e.no, year, run, "FSS");
                QVERIFY2(got == want,
                         qPrintable(QStringLiteral("%1 on %2, run %3: FSS %4, published %5")
                                        .arg(e.table, e.annual.toString(2))
                                        .arg(run)
                                        .arg(got.toString(2), want.toString(2))));
                yearTotal += got;
            }
            QCOMPARE(yearTotal, annualTax.roundUnits());
            taxed += yearTotal.isZero() ? 0 : 1;
        }
        // 13,800.00 is tax free as married (2025, 2026), married with a
        // child or two, and as a parent of one child; every other pays.
        QCOMPARE(taxed, int(emps.size()) - 5);
    }

    // The 2026 computations are distinct: on the same 30,000.00 each pays
    // its own published tax.
    void computationsOfOneWage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("tax");
        // 30,000 x rate - subtract, as published for 2026.
        QTest::newRow("single") << "Singletax.lrk" << "4100.00";         // x 0.25 - 3,400
        QTest::newRow("married") << "Marriedtax.lrk" << "2950.00";       // x 0.25 - 4,550
        QTest::newRow("parent") << "Parenttax.lrk" << "3800.00";         // x 0.25 - 3,700
        QTest::newRow("married, 1 child") << "Married1Childtax.lrk" << "2225.00";  // x 0.25 - 5,275
        QTest::newRow("married, 2+") << "Married2Plustax.lrk" << "1125.00";        // x 0.15 - 3,375
        QTest::newRow("parent, 1 child") << "Parent1Childtax.lrk" << "3225.00";    // x 0.25 - 4,275
    }
    void computationsOfOneWage()
    {
        QFETCH(QString, file);
        QFETCH(QString, tax);
        const auto content = readDefaultsFile(sourceFile("data/rates/2026/" + file));
        const auto& set = std::get<TaxDefaults>(content);
        QCOMPARE(set.eDate, d("01/01/2026"));
        const auto band = matchBand(set.bands, m("30000"));
        QVERIFY(band.has_value());
        QCOMPARE((m("30000").mul(band->rate) - band->rebate).toString(2), tax);
    }

    // Two employees on the same wage, born in 1960 and in 1970, pay the
    // C/D amounts of their own sets; the maternity fund is the published
    // figure of each category (2023: A 0.20, B 0.58, C 0.3 % of the wage,
    // D 1.18 / 1.55, E max 0.13, F max 0.24; 2016: D 1.03 / 1.28).
    void setsByDateOfBirth_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("weekly");
        QTest::addColumn<QDate>("dob");
        QTest::addColumn<int>("typId");
        QTest::addColumn<QString>("niRate");
        QTest::addColumn<QString>("cat");
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QString>("employer");
        QTest::addColumn<QString>("maternity");
        const QDate born1960(1960, 6, 1), born1970(1970, 6, 1), lastOf1961(1961, 12, 31), firstOf1962(1962, 1, 1);
        // 2023: ceilings 392.76 (born up to 1961) and 515.98 (from 1962).
        QTest::newRow("450, born 1960: D of his set") << 2023 << "450.00" << born1960 << 1 << "0" << "D" << "39.28" << "39.28" << "1.18";
        QTest::newRow("450, born 1970: C") << 2023 << "450.00" << born1970 << 1 << "0" << "C" << "45.00" << "45.00" << "1.35";
        QTest::newRow("600, born 1960") << 2023 << "600.00" << born1960 << 1 << "0" << "D" << "39.28" << "39.28" << "1.18";
        QTest::newRow("600, born 1970") << 2023 << "600.00" << born1970 << 1 << "0" << "D" << "51.60" << "51.60" << "1.55";
        QTest::newRow("400, 31/12/1961") << 2023 << "400.00" << lastOf1961 << 1 << "0" << "D" << "39.28" << "39.28" << "1.18";
        QTest::newRow("400, 01/01/1962") << 2023 << "400.00" << firstOf1962 << 1 << "0" << "C" << "40.00" << "40.00" << "1.20";
        QTest::newRow("300, both sets alike (1960)") << 2023 << "300.00" << born1960 << 1 << "0" << "C" << "30.00" << "30.00" << "0.90";
        QTest::newRow("300, both sets alike (1970)") << 2023 << "300.00" << born1970 << 1 << "0" << "C" << "30.00" << "30.00" << "0.90";
        // 0.3 % of 201.65 is 0.60495: 0.60, not 3 % of the rounded 20.17.
        QTest::newRow("201.65: one rounding") << 2023 << "201.65" << born1970 << 1 << "0" << "C" << "20.17" << "20.17" << "0.60";
        QTest::newRow("150: B") << 2023 << "150.00" << born1970 << 1 << "0" << "B" << "19.27" << "19.27" << "0.58";
        QTest::newRow("150, under 18: A") << 2023 << "150.00" << QDate(2007, 1, 1) << 1 << "0" << "A" << "6.62" << "6.62" << "0.20";
        QTest::newRow("student under 18: E") << 2023 << "100.00" << QDate(2007, 1, 1) << 3 << "0" << "E" << "4.38" << "4.38" << "0.13";
        QTest::newRow("student of 20: F") << 2023 << "100.00" << QDate(2003, 1, 1) << 3 << "0" << "F" << "7.94" << "7.94" << "0.24";
        QTest::newRow("fixed S: no employer part") << 2023 << "450.00" << born1970 << 1 << "5.00" << "S" << "5.00" << "0.00" << "0.00";
        QTest::newRow("2016, born 1960") << 2016 << "500.00" << born1960 << 1 << "0" << "D" << "34.49" << "34.49" << "1.03";
        QTest::newRow("2016, born 1970") << 2016 << "500.00" << born1970 << 1 << "0" << "D" << "42.57" << "42.57" << "1.28";
        // 2017's table gives no fund; 2012 has two sets and no fund.
        QTest::newRow("2017: no fund") << 2017 << "500.00" << born1970 << 1 << "0" << "D" << "43.85" << "43.85" << "0.00";
        QTest::newRow("2012, born 1960") << 2012 << "360.00" << born1960 << 1 << "0" << "D" << "33.50" << "33.50" << "0.00";
        QTest::newRow("2012, born 1970") << 2012 << "360.00" << born1970 << 1 << "0" << "C" << "36.00" << "36.00" << "0.00";
        // 2009: one set for everybody.
        QTest::newRow("2009, born 1960") << 2009 << "400.00" << born1960 << 1 << "0" << "D" << "32.33" << "32.33" << "0.00";
    }
    void setsByDateOfBirth()
    {
        QFETCH(int, year);
        QFETCH(QString, weekly);
        QFETCH(QDate, dob);
        QFETCH(int, typId);
        QFETCH(QString, niRate);
        QFETCH(QString, cat);
        QFETCH(QString, employee);
        QFETCH(QString, employer);
        QFETCH(QString, maternity);
        const auto content = readDefaultsFile(sourceFile(QStringLiteral("data/rates/%1/NIDef.lrk").arg(year)));
        const NiRate rates = std::get<NiDefaults>(content).rows.at(0);
        NiPerson p;
        p.empNo = 1;
        p.dob = dob;
        p.payNi = true;
        p.typId = typId;
        p.niRate = *Money::parse(niRate);
        const NiLine l = niOfMonday(rates, p, QDate(year, 3, 6), Money::parse(weekly)->mul(52), false);
        QCOMPARE(l.category, cat);
        QCOMPARE(l.employee.toString(2), employee);
        QCOMPARE(l.employer.toString(2), employer);
        QCOMPARE(l.maternity.toString(2), maternity);
    }

    // The Class 1 tables of every shipped year, as published: the minimum
    // wage (A and B up to it), B, the ceiling and category D of each birth
    // set, A, C, E and F, and the employer's fund of A, B and D. A wage one
    // cent over a ceiling is D; the ceiling itself is C at 10 % (which the
    // tables print as the D amount). "-" for a fund the table does not print.
    void publishedClass1Tables_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("minWage");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("ceiling62");
        QTest::addColumn<QString>("d62");
        QTest::addColumn<QString>("ceiling61");
        QTest::addColumn<QString>("d61");
        QTest::addColumn<QStringList>("fund");  // A, B, D from 1962, D up to 1961, E max, F max
        const QStringList none{"0.00", "0.00", "0.00", "0.00", "0.00", "0.00"};
        QTest::newRow("2011") << 2011 << "153.45" << "15.35" << "353.85" << "35.39" << "330.30" << "33.03" << none;
        QTest::newRow("2012") << 2012 << "158.11" << "15.81" << "378.50" << "37.85" << "334.96" << "33.50" << none;
        QTest::newRow("2013") << 2013 << "162.19" << "16.22" << "403.15" << "40.32" << "339.04" << "33.90" << none;
        QTest::newRow("2014") << 2014 << "165.68" << "16.57" << "412.14" << "41.21" << "342.53" << "34.25" << none;
        // The fund began in July 2015: the set of 1 January has none.
        QTest::newRow("2015") << 2015 << "166.26" << "16.63" << "418.25" << "41.83" << "343.11" << "34.31" << none;
        QTest::newRow("2016") << 2016 << "168.01" << "16.80" << "425.73" << "42.57" << "344.86" << "34.49"
                              << QStringList{"0.20", "0.50", "1.28", "1.03", "0.13", "0.24"};
        QTest::newRow("2017") << 2017 << "169.76" << "16.98" << "438.53" << "43.85" << "346.61" << "34.66" << none;
        // 2020's D up to 1961 prints the fund of the ceiling before its
        // revision (1.08 of 360.45): not checked.
        QTest::newRow("2020") << 2020 << "179.33" << "17.93" << "480.49" << "48.05" << "365.72" << "36.57"
                              << QStringList{"0.20", "0.54", "1.44", "-", "0.13", "0.24"};
        QTest::newRow("2021") << 2021 << "181.08" << "18.11" << "485.73" << "48.57" << "372.35" << "37.24"
                              << QStringList{"0.20", "0.54", "1.46", "1.12", "0.13", "0.24"};
        QTest::newRow("2022") << 2022 << "182.83" << "18.28" << "499.73" << "49.97" << "378.98" << "37.90"
                              << QStringList{"0.20", "0.55", "1.50", "1.14", "0.13", "0.24"};
        QTest::newRow("2023") << 2023 << "192.73" << "19.27" << "515.98" << "51.60" << "392.76" << "39.28"
                              << QStringList{"0.20", "0.58", "1.55", "1.18", "0.13", "0.24"};
        QTest::newRow("2024") << 2024 << "213.54" << "21.35" << "532.28" << "53.23" << "423.07" << "42.31"
                              << QStringList{"0.20", "0.64", "-", "1.27", "-", "-"};
        QTest::newRow("2025") << 2025 << "221.78" << "22.18" << "544.29" << "54.43" << "451.92" << "45.19"
                              << QStringList{"0.20", "0.67", "1.63", "1.36", "-", "-"};
        QTest::newRow("2026") << 2026 << "229.44" << "22.94" << "559.30" << "55.93" << "490.38" << "49.04"
                              << QStringList{"0.20", "0.69", "1.68", "1.47", "-", "-"};
    }
    void publishedClass1Tables()
    {
        QFETCH(int, year);
        QFETCH(QString, minWage);
        QFETCH(QString, b);
        QFETCH(QString, ceiling62);
        QFETCH(QString, d62);
        QFETCH(QString, ceiling61);
        QFETCH(QString, d61);
        QFETCH(QStringList, fund);
        const auto content = readDefaultsFile(sourceFile(QStringLiteral("data/rates/%1/NIDef.lrk").arg(year)));
        const NiDefaults& set = std::get<NiDefaults>(content);
        QCOMPARE(set.eDate, QDate(year, 1, 1));
        QCOMPARE(set.rows.size(), std::size_t(1));
        const NiRate& rates = set.rows.at(0);
        QDate monday(year, 3, 1);
        while (monday.dayOfWeek() != Qt::Monday)
            monday = monday.addDays(1);
        const QDate from1962(1970, 6, 1), to1961(1961, 12, 31);  // under 65 in every year here
        struct Case {
            const char* what;
            QDate dob;
            int typId;
            Money weekly;
            QString cat, amount, fund;
        };
        const Money min = *Money::parse(minWage);
        const std::vector<Case> cases{
            {"A", monday.addYears(-17), 1, min, "A", "6.62", fund.at(0)},
            {"B", from1962, 1, min, "B", b, fund.at(1)},
            {"C just over the minimum", from1962, 1, min + m("0.01"),  "C",
             (min + m("0.01")).mul(m("0.10")).roundCents().toString(2), "?"},
            {"C at the ceiling from 1962", from1962, 1, *Money::parse(ceiling62), "C", d62, "?"},
            {"D from 1962", from1962, 1, *Money::parse(ceiling62) + m("0.01"), "D", d62, fund.at(2)},
            {"C at the ceiling up to 1961", to1961, 1, *Money::parse(ceiling61), "C", d61, "?"},
            {"D up to 1961", to1961, 1, *Money::parse(ceiling61) + m("0.01"), "D", d61, fund.at(3)},
            {"E", monday.addYears(-17), 3, m("100"), "E", "4.38", fund.at(4)},
            {"F", from1962, 3, m("100"), "F", "7.94", fund.at(5)},
        };
        for (const Case& c : cases) {
            NiPerson p;
            p.empNo = 1;
            p.dob = c.dob;
            p.payNi = true;
            p.typId = c.typId;
            const NiLine l = niOfMonday(rates, p, monday, c.weekly.mul(52), false);
            const QString where = QStringLiteral("%1 %2").arg(year).arg(QString::fromLatin1(c.what));
            QVERIFY2(l.category == c.cat, qPrintable(where + ": category " + l.category));
            QVERIFY2(l.employee.toString(2) == c.amount, qPrintable(where + ": employee " + l.employee.toString(2)));
            QVERIFY2(l.employer.toString(2) == c.amount, qPrintable(where + ": employer " + l.employer.toString(2)));
            if (c.fund != u"?" && c.fund != u"-")
                QVERIFY2(l.maternity.toString(2) == c.fund, qPrintable(where + ": fund " + l.maternity.toString(2)));
        }
    }

    // Every file of every year's folder names its source and status in
    // Sources.lrk, and every entry names a file that is there: what the rate
    // windows and "rates status" show of a shipped set.
    void shippedSetsHaveTheirSources()
    {
        const QDir rates(sourceFile("data/rates"));
        QStringList files;
        for (const QString& year : rates.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString& f : QDir(rates.filePath(year)).entryList({"*.lrk"}, QDir::Files))
                files << year + "/" + f;
        QVERIFY(files.size() > 60);
        for (const QString& f : files) {
            const auto origin = shippedOrigin(rates.filePath(f));
            QVERIFY2(origin.has_value(), qPrintable(f + " has no entry in Sources.lrk"));
            QVERIFY2(origin->status == SetStatus::Official || origin->status == SetStatus::Secondary, qPrintable(f));
            QVERIFY2(!origin->source.isEmpty(), qPrintable(f));
        }
        QString error;
        const QStringList entries = readRateFile(rates.filePath("Sources.lrk"), &error)->split('\n', Qt::SkipEmptyParts);
        QCOMPARE(entries.size() - 1, files.size());  // the header, then one entry a file
        // A few whose status the sources decide.
        QCOMPARE(shippedOrigin(rates.filePath("2025/NIDef.lrk"))->status, SetStatus::Official);
        QCOMPARE(shippedOrigin(rates.filePath("2026/NIDef.lrk"))->status, SetStatus::Official);
        QCOMPARE(shippedOrigin(rates.filePath("2024/NIDef.lrk"))->status, SetStatus::Secondary);
        QCOMPARE(shippedOrigin(rates.filePath("2015/NIDef.lrk"))->status, SetStatus::Secondary);
        QCOMPARE(shippedOrigin(rates.filePath("2026/Singletax.lrk"))->status, SetStatus::Secondary);
        // A file of the clerk's, anywhere else, has none.
        QTemporaryDir own;
        QFile::copy(rates.filePath("2025/NIDef.lrk"), own.filePath("NIDef.lrk"));
        QVERIFY(!shippedOrigin(own.filePath("NIDef.lrk")).has_value());
    }

    // The bonus sets by year: the weekly allowance of March and September
    // is 121.13 up to 2015 and 121.16 (26 x 4.66) since 2016, its maximum
    // the same; the statutory bonus of June and December 135.10.
    void bonusSetsByYear_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("allowance");
        for (int y : {2008, 2009})
            QTest::newRow(qPrintable(QString::number(y))) << y << "121.13";
        for (int y : {2016, 2019, 2020, 2021, 2022, 2023, 2024, 2025, 2026})
            QTest::newRow(qPrintable(QString::number(y))) << y << "121.16";
    }
    void bonusSetsByYear()
    {
        QFETCH(int, year);
        QFETCH(QString, allowance);
        const auto content = readDefaultsFile(sourceFile(QStringLiteral("data/rates/%1/BonDef.lrk").arg(year)));
        const BonusDefaults& set = std::get<BonusDefaults>(content);
        QCOMPARE(set.eDate, QDate(year, 1, 1));
        QStringList got;
        for (const BonusDef& b : set.rows)
            got << QStringLiteral("%1 %2 %3").arg(b.code, b.rate.toString(2), b.max.toString(2));
        QCOMPARE(got, (QStringList{"MAR " + allowance + " " + allowance, "JUN 135.10 135.10",
                                   "SEP " + allowance + " " + allowance, "DEC 135.10 135.10"}));
    }

    // A full-time employee of the whole year is paid the whole September
    // allowance of his year's set: 121.16 in 2026, 121.13 in 2010 (the
    // 2009 set); a set of an older release (no maximum) pays its own rate.
    void weeklyAllowanceOfAYear_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("gbon");
        std::vector<std::pair<QString, db::Backend>> backends{{"sqlite", db::Backend::SQLite}};
        if (TestDatabases::havePostgres())
            backends.emplace_back("postgres", db::Backend::PostgreSQL);
        for (const auto& [name, backend] : backends) {
            QTest::newRow(qPrintable(name + " 2026")) << backend << 2026 << "2026/BonDef.lrk" << "121.16";
            QTest::newRow(qPrintable(name + " 2010")) << backend << 2010 << "2009/BonDef.lrk" << "121.13";
            QTest::newRow(qPrintable(name + " no maximum")) << backend << 2026 << "" << "121.16";
        }
    }
    void weeklyAllowanceOfAYear()
    {
        QFETCH(db::Backend, backend);
        QFETCH(int, year);
        QFETCH(QString, set);
        QFETCH(QString, gbon);
        auto db = lark::test::freshCompany(m_dbs, backend);
        if (set.isEmpty())
            db->exec("update tblBonuses set BonMax = 0");  // the template's 121.16, as an older release kept it
        else
            loadShipped(*db, set);
        addCalendar(*db, year);
        addEmployee(*db, 1, "Single", m("20800"), QDate(1980, 1, 1), false, false);
        db->exec("update tblEmp set PayBon = ?, DOE = ?", {true, QDate(year - 1, 1, 1)});
        Settings settings(m_tmp.filePath("larkset.ini"));
        PayrollEngine engine(*db, settings);
        const PassResult pass = engine.processRun(engine.loadRun(Frequency::Monthly, year, 9));
        QVERIFY(pass.failures.empty());
        QCOMPARE(lineAmount(*db, 1, year, 9, "GBON").toString(2), gbon);
    }

    // N.I. runs up to the 65th birthday by the calendar: a man born on
    // 31/12/1961 pays for every Monday of 2026 (the last is 28 December).
    void niUpToThe65thBirthday_data() { TestDatabases::addBackendRows(); }
    void niUpToThe65thBirthday()
    {
        QFETCH(db::Backend, backend);
        auto db = lark::test::freshCompany(m_dbs, backend);
        loadShipped(*db, "2026/NIDef.lrk");
        addCalendar(*db, 2026);
        addEmployee(*db, 1, "Single", m("26000"), QDate(1961, 12, 31), false, true);  // 500.00 a week
        Settings settings(m_tmp.filePath("larkset.ini"));
        PayrollEngine engine(*db, settings);
        for (int run = 1; run <= 12; ++run)
            QVERIFY(engine.processRun(engine.loadRun(Frequency::Monthly, 2026, run)).failures.empty());
        QList<QDate> mondays;
        Money paid;
        for (int run = 1; run <= 12; ++run)
            for (const NiLine& l : readNiBreakdown(*db, 1, 2026, run)) {
                QCOMPARE(l.category, QStringLiteral("D"));  // over 490.38, the ceiling up to 1961
                mondays << l.monday;
                paid += l.employee;
            }
        QCOMPARE(mondays.size(), 52);
        QCOMPARE(mondays.front(), d("05/01/2026"));
        QCOMPARE(mondays.back(), d("28/12/2026"));
        QCOMPARE(paid, m("2550.08"));  // 52 x 49.04
    }

    // A fixture month: March 2023 has four Mondays. Two employees on
    // 23,400.00 a year (450.00 a week), born in 1960 and 1970, and one of
    // 2,000.00 a month of Mondays without N.I.: the break-down stores the
    // published fund for each Monday, and the month's sum is its total.
    void maternityOfAMonth_data() { TestDatabases::addBackendRows(); }
    void maternityOfAMonth()
    {
        QFETCH(db::Backend, backend);
        auto db = lark::test::freshCompany(m_dbs, backend);
        loadShipped(*db, "2023/NIDef.lrk");
        loadShipped(*db, "2023/Singletax.lrk");
        addCalendar(*db, 2023);
        addEmployee(*db, 1, "Single", m("23400"), QDate(1960, 6, 1), true, true);
        addEmployee(*db, 2, "Single", m("23400"), QDate(1970, 6, 1), true, true);
        addEmployee(*db, 3, "Single", m("24000"), QDate(1970, 6, 1), true, false);
        Settings settings(m_tmp.filePath("larkset.ini"));
        PayrollEngine engine(*db, settings);
        for (int run = 2; run <= 3; ++run)
            QVERIFY(engine.processRun(engine.loadRun(Frequency::Monthly, 2023, run)).failures.empty());

        QStringList rows;
        for (int emp : {1, 2})
            for (const NiLine& l : readNiBreakdown(*db, emp, 2023, 3))
                rows << QStringLiteral("%1 %2 %3 %4 %5")
                            .arg(emp)
                            .arg(l.monday.toString(Qt::ISODate), l.category, l.employer.toString(2), l.maternity.toString(2));
        QCOMPARE(rows, (QStringList{"1 2023-03-06 D 39.28 1.18", "1 2023-03-13 D 39.28 1.18", "1 2023-03-20 D 39.28 1.18",
                                    "1 2023-03-27 D 39.28 1.18", "2 2023-03-06 C 45.00 1.35", "2 2023-03-13 C 45.00 1.35",
                                    "2 2023-03-20 C 45.00 1.35", "2 2023-03-27 C 45.00 1.35"}));
        QCOMPARE(lineAmount(*db, 1, 2023, 3, "NI"), m("157.12"));  // 4 x 39.28
        QCOMPARE(lineAmount(*db, 2, 2023, 3, "NI"), m("180.00"));  // 4 x 45.00
        // 4 x (1.18 + 1.35); February's four Mondays count in February.
        QCOMPARE(maternityFundOfMonth(*db, 2023, 3), m("10.12"));
        QCOMPARE(maternityFundOfMonth(*db, 2023, 2), m("10.12"));
        QCOMPARE(maternityFundOfMonth(*db, 2023, 4), Money());
    }

    // N.I. files: a line of 34 fields carries the set of persons born up to
    // 1961 and the fund; a row without them is written in the older 26
    // fields; a set without its ceiling is refused.
    void niFileWithTwoSets()
    {
        const auto p = parseNiDefaults("LarkNiDef\n01/01/2023\n"
                                       "MinWage#192.73#MaxWage#515.98#CatA#6.62#6.62#CatB#19.27#19.27#CatC#0.10#0.10#"
                                       "CatD#51.60#51.60#CatE#0.10#0.10#4.38#4.38#CatF#0.10#0.10#7.94#7.94#"
                                       "Born1961#392.76#0.11#0.12#39.28#39.29#MatFund#0.03\n");
        QVERIFY2(p.ok(), qPrintable(p.error));
        NiRate r = p.value->rows.at(0);
        QCOMPARE(r.maxWage61, m("392.76"));
        QCOMPARE(r.nic61, m("0.11"));
        QCOMPARE(r.nice61, m("0.12"));
        QCOMPARE(r.nid61, m("39.28"));
        QCOMPARE(r.nide61, m("39.29"));
        QCOMPARE(r.matRate, m("0.03"));
        const auto back = parseNiDefaults(writeNiDefaults(*p.value));
        QVERIFY(back.ok());
        QCOMPARE(back.value->rows, p.value->rows);
        QVERIFY(writeNiDefaults(*p.value).contains("#Born1961#392.76#0.11#0.12#39.28#39.29#MatFund#0.03\n"));
        r.maxWage61 = r.nic61 = r.nice61 = r.nid61 = r.nide61 = r.matRate = Money();
        QCOMPARE(writeNiDefaults({r.eDate, {r}}).split('\n').at(2).count('#'), 25);  // the older layout

        const QString noCeiling = QStringLiteral(
            "LarkNiDef\n01/01/2023\nMinWage#192.73#MaxWage#515.98#CatA#6.62#6.62#CatB#19.27#19.27#CatC#0.10#0.10#"
            "CatD#51.60#51.60#CatE#0.10#0.10#4.38#4.38#CatF#0.10#0.10#7.94#7.94#Born1961#0#0.10#0.10#39.28#39.28#"
            "MatFund#0.03\n");
        QVERIFY(parseNiDefaults(noCeiling).error.contains("have no ceiling wage (MaxWage61)"));
        const QString thirty = QStringLiteral("LarkNiDef\n01/01/2023\n") + QString("0#").repeated(29) + "0\n";
        QCOMPARE(parseNiDefaults(thirty).error, QString("Line 3: 30 fields, 26 or 34 expected."));
    }

    // Every computation of every shipped year: the file reads, its bands
    // are continuous but where the 2016-2024 tables step on purpose, and
    // its date is 1 January of its folder's year.
    void shippedTaxFiles()
    {
        const QDir rates(sourceFile("data/rates"));
        int files = 0;
        for (const QString& year : rates.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QDir folder(rates.filePath(year));
            for (const QString& f : folder.entryList({"*tax.lrk"}, QDir::Files)) {
                const auto content = readDefaultsFile(folder.filePath(f));
                const auto& set = std::get<TaxDefaults>(content);
                QCOMPARE(set.eDate, QDate(year.toInt(), 1, 1));
                QCOMPARE(taxDefaultsFileName(set.bandType), f);
                for (size_t i = 1; i < set.bands.size(); ++i) {
                    const TaxBand& a = set.bands[i - 1];
                    const TaxBand& b = set.bands[i];
                    QCOMPARE(b.fromAmt, a.toAmt + Money::fromUnits(1));
                    const Money edge = a.toAmt;  // the tax at the top of a band, by both bands
                    const bool step = year.toInt() >= 2022 && year.toInt() <= 2024 && i == 3;
                    QVERIFY2(step == (edge.mul(a.rate) - a.rebate != edge.mul(b.rate) - b.rebate),
                             qPrintable(f + " " + year + " band " + QString::number(i + 1)));
                }
                ++files;
            }
        }
        QVERIFY(files >= 30);
    }

    // A company of the previous layout: opening it adds the two sets'
    // columns and the fund, its rows read as one set without a fund, and
    // its stored N.I. lines as no fund.
    void previousLayoutIsUpgraded_data() { TestDatabases::addBackendRows(); }
    void previousLayoutIsUpgraded()
    {
        QFETCH(db::Backend, backend);
        const db::ConnectionSpec location = m_dbs.fresh(backend);
        {
            auto db = db::createDatabase(location, db::DatabaseKind::Payroll);
            for (const char* col : {"MaxWage61", "NIC61", "NICE61", "NID61", "NIDE61", "MatRate"})
                db->exec(QStringLiteral("ALTER TABLE tblNIRate DROP COLUMN %1").arg(col));
            db->exec("ALTER TABLE tblRunsNi DROP COLUMN MatFund");
            db->exec("update lark_meta set value = '3' where name = 'version'");
            db->exec("insert into tblNIRate (EDate, MinWage, MaxWage, NIB, NIBE, NIC, NICE, NID, NIDE) "
                     "values (?,?,?,?,?,?,?,?,?)",
                     {QDate(2009, 1, 1), db::moneyValue(m("146.47")), db::moneyValue(m("323.32")),
                      db::moneyValue(m("14.65")), db::moneyValue(m("14.65")), db::moneyValue(m("0.10")),
                      db::moneyValue(m("0.10")), db::moneyValue(m("32.33")), db::moneyValue(m("32.33"))});
            db->exec("insert into tblRunsNi (EmpNo, RYear, RunNo, Mon, EmpRate, EmployersRate, Cat) values (?,?,?,?,?,?,?)",
                     {7, 2009, 3, QDate(2009, 3, 2), db::moneyValue(m("32.33")), db::moneyValue(m("32.33")), "D"});
        }
        auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
        QCOMPARE(db::compareSchema(*db, db::DatabaseKind::Payroll), QStringList());
        const NiRate r = NiRateRepository(*db).inForce(QDate(2009, 6, 1));
        QVERIFY(!r.hasBornTo1961Set());
        QCOMPARE(r.matRate, Money());
        QCOMPARE(niSetFor(r, QDate(1950, 1, 1)).nid, m("32.33"));
        const auto rows = readNiBreakdown(*db, 7, 2009, 3);
        QCOMPARE(rows.size(), std::size_t(1));
        QCOMPARE(rows[0].maternity, Money());
        QCOMPARE(maternityFundOfMonth(*db, 2009, 3), Money());
    }

    // The "FSS Status" choices: the known computations, then the others
    // the company's tax bands hold.
    void fssStatusChoices_data() { TestDatabases::addBackendRows(); }
    void fssStatusChoices()
    {
        QFETCH(db::Backend, backend);
        auto db = lark::test::freshCompany(m_dbs, backend);
        TaxBandRepository(*db).replaceSet("Widowed", d("01/01/2026"), {{0, "Widowed", {}, m("0"), m("9999"), m("0"), m("0")}});
        TaxBandRepository(*db).replaceSet("Parent", d("01/01/2026"), {{0, "Parent", {}, m("0"), m("9999"), m("0"), m("0")}});
        QCOMPARE(payroll::fssStatusChoices(*db),
                 (QStringList{"", "Single", "Married", "Parent", "Married1Child", "Married2Plus", "Parent1Child",
                              "Parent2Plus", "Widowed"}));
        QVERIFY_THROWS_EXCEPTION(InvalidRate, TaxBandRepository(*db).replaceSet("Parent 2", d("01/01/2026"), {}));
    }
};

QTEST_GUILESS_MAIN(TestRateSets)
#include "tst_rate_sets.moc"
