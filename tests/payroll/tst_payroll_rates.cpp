// Rate tables: band selection at the edges, the set in force over the whole
// table, NI rows by date, bonus terms; the default-rate file formats, the
// files shipped with the programs and where they are found; the ranges every
// rate keeps, refused alike from a file and from a repository write; rate
// files read only when regular and small.
#include "support/Files.h"
#include "core/ProgramFolder.h"
#include "payroll/DefaultRateFiles.h"
#include "payroll/RateChecks.h"
#include "payroll/RateTables.h"
#include "payroll/PayrollTestSupport.h"
#include "support/Larkctl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace lark;
using namespace lark::payroll;
using lark::test::d;
using lark::test::m;
using lark::test::Larkctl;
using lark::test::LarkctlResult;
using lark::test::TestDatabases;

using lark::test::sourceFile;

namespace {

// The 2009 single bands, as shipped.
std::vector<TaxBand> single2009()
{
    std::vector<TaxBand> b;
    int id = 10;
    auto add = [&](const char* from, const char* to, const char* rate, const char* rebate) {
        b.push_back({id++, "Single", d("01/01/2009"), m(from), m(to), m(rate), m(rebate)});
    };
    add("0", "8500", "0", "0");
    add("8501", "14500", "0.15", "1275");
    add("14501", "19500", "0.25", "2725");
    add("19501", "99999999", "0.35", "4675");
    return b;
}

void addSet(TaxBandRepository& repo, const char* type, const char* date, const std::vector<TaxBand>& bands)
{
    repo.replaceSet(QString::fromLatin1(type), d(date), bands);
}

std::vector<TaxBand> oneBand(const char* to, const char* rate, const char* rebate)
{
    return {{0, {}, {}, Money(), m(to), m(rate), m(rebate)}};
}

NiRate niRow(const char* minWage, const char* nib)
{
    NiRate r;
    r.minWage = m(minWage);
    r.nib = m(nib);
    r.maxWage = m("323.32");
    return r;
}

QString readAll(const QString& path)
{
    QString error;
    const auto text = readRateFile(path, &error);
    if (!text)
        qWarning("%s", qPrintable(error));
    return text.value_or(QString());
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// ---- one value of a shipped default-rate file changed

// "<row> <Column> <value>" changes one value: the row is a band number (tax
// bands), 1 (N.I. rates) or a bonus code; "EDate <dd/mm/yyyy>" changes the
// effective date. The value runs to the end of the text.
struct Change {
    QString row;
    QString column;
    QString value;
};

Change change(const QString& text)
{
    if (text.startsWith(u"EDate "))
        return {{}, "EDate", text.mid(6)};
    const QStringList w = text.split(u' ');
    return {w.value(0), w.value(1), w.mid(2).join(u' ')};
}

Money amount(const Change& c)
{
    const auto v = Money::parse(c.value);
    if (!v)
        qFatal("bad amount in a test: %s", qPrintable(c.value));
    return *v;
}

void applyChange(TaxBand& b, const Change& c)
{
    if (c.column == u"FromAmt")
        b.fromAmt = amount(c);
    else if (c.column == u"ToAmt")
        b.toAmt = amount(c);
    else if (c.column == u"Rate")
        b.rate = amount(c);
    else
        qFatal("no tax band column %s", qPrintable(c.column));
}

void applyChange(NiRate& r, const Change& c)
{
    for (const NiColumn& col : kNiColumns)
        if (c.column == QLatin1String(col.column)) {
            r.*col.member = amount(c);
            return;
        }
    qFatal("no N.I. column %s", qPrintable(c.column));
}

void applyChange(std::vector<BonusDef>& rows, const Change& c)
{
    auto b = std::find_if(rows.begin(), rows.end(), [&](const BonusDef& x) { return x.code == c.row; });
    if (b == rows.end())
        qFatal("no bonus %s", qPrintable(c.row));
    if (c.column == u"BonRate")
        b->rate = amount(c);
    else if (c.column == u"BonPayDay")
        b->payDay = c.value.toInt();
    else if (c.column == u"IssueDay")
        b->issueDay = c.value.toInt();
    else if (c.column == u"BonDesc")
        b->desc = c.value;
    else if (c.column == u"BonCode")
        b->code = c.value;
    else
        qFatal("no bonus column %s", qPrintable(c.column));
}

void applyChange(DefaultsFile& file, const Change& c)
{
    const auto date = [&] { return *Format::parseDate(c.value); };
    if (auto* t = std::get_if<TaxDefaults>(&file)) {
        if (c.column == u"EDate") {
            t->eDate = date();
            for (TaxBand& b : t->bands)
                b.eDate = t->eDate;
        } else {
            applyChange(t->bands.at(size_t(c.row.toInt() - 1)), c);
        }
    } else if (auto* n = std::get_if<NiDefaults>(&file)) {
        if (c.column == u"EDate") {
            n->eDate = date();
            for (NiRate& r : n->rows)
                r.eDate = n->eDate;
        } else {
            applyChange(n->rows.at(size_t(c.row.toInt() - 1)), c);
        }
    } else {
        applyChange(std::get<BonusDefaults>(file).rows, c);
    }
}

QString writeDefaults(const DefaultsFile& file)
{
    if (const auto* t = std::get_if<TaxDefaults>(&file))
        return writeTaxDefaults(*t);
    if (const auto* n = std::get_if<NiDefaults>(&file))
        return writeNiDefaults(*n);
    return writeBonusDefaults(std::get<BonusDefaults>(file));
}

// Every row of the three rate tables, as text, in a fixed order.
QStringList rateTables(db::Database& db)
{
    QStringList out;
    for (const char* sql : {"select * from tblTaxBands order by ID", "select * from tblNIRate order by Id",
                            "select * from tblBonuses order by ID"}) {
        db::Query q(db, QString::fromLatin1(sql));
        q.exec();
        const int columns = int(q.columnNames().size());
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < columns; ++i)
                values << q.value(i).toString();
            out << values.join(u'|');
        }
    }
    return out;
}

// The rows of a file's contents as text, without IDs.
QString bandText(const TaxBand& b)
{
    return QStringList{plainDecimal(b.fromAmt), plainDecimal(b.toAmt), plainDecimal(b.rate), plainDecimal(b.rebate)}
        .join(u'#');
}
QString niText(const NiRate& r)
{
    QStringList f{Format::date(r.eDate)};
    for (const NiColumn& c : kNiColumns)
        f << plainDecimal(r.*c.member);
    return f.join(u'#');
}
QString bonusText(const BonusDef& b)
{
    return QStringList{b.code, b.desc, plainDecimal(b.rate), QString::number(b.payDay), QString::number(b.issueDay)}
        .join(u'#');
}

QStringList rowsOf(const DefaultsFile& content)
{
    QStringList out;
    if (const auto* t = std::get_if<TaxDefaults>(&content))
        for (const TaxBand& b : t->bands)
            out << bandText(b);
    else if (const auto* n = std::get_if<NiDefaults>(&content))
        for (const NiRate& r : n->rows)
            out << niText(r);
    else
        for (const BonusDef& b : std::get<BonusDefaults>(content).rows)
            out << bonusText(b);
    return out;
}

// What the company holds where `content` was loaded, in the same form.
QStringList storedRows(db::Database& db, const DefaultsFile& content)
{
    QStringList out;
    if (const auto* t = std::get_if<TaxDefaults>(&content))
        for (const TaxBand& b : TaxBandRepository(db).bands(t->bandType, t->eDate))
            out << bandText(b);
    else if (const auto* n = std::get_if<NiDefaults>(&content)) {
        for (const NiRate& r : NiRateRepository(db).all())
            if (r.eDate == n->eDate)
                out << niText(r);
    } else
        for (const BonusDef& b : BonusRepository(db).all())
            out << bonusText(b);
    return out;
}

// Makes the change to the rows stored from `kind`'s shipped file and writes
// them back through the repository as a rate window does: one tax band
// (update; a first band of a new set for a date), the N.I. row (update), the
// held bonus rows (save).
void writeOneRow(db::Database& db, const QString& kind, const Change& c)
{
    if (kind == u"tax") {
        TaxBandRepository repo(db);
        std::vector<TaxBand> set = repo.bands("Single", d("01/01/2009"));
        if (c.column == u"EDate") {
            TaxBand first = set.front();
            first.eDate = *Format::parseDate(c.value);
            repo.add(first);
            return;
        }
        TaxBand& b = set.at(size_t(c.row.toInt() - 1));
        applyChange(b, c);
        repo.update(b);
    } else if (kind == u"ni") {
        NiRateRepository repo(db);
        NiRate r = repo.all().front();
        if (c.column == u"EDate")
            r.eDate = *Format::parseDate(c.value);
        else
            applyChange(r, c);
        repo.update(r);
    } else {
        BonusRepository repo(db);
        std::vector<BonusDef> rows = repo.all();
        applyChange(rows, c);
        repo.save(rows);
    }
}

}  // namespace

class TestPayrollRates : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;

private Q_SLOTS:
    // ------------------------------------------------ pure look-ups

    void bandSelectionAtTheEdges_data()
    {
        QTest::addColumn<QString>("income");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("rebate");
        QTest::newRow("zero") << "0" << true << "0" << "0";
        QTest::newRow("ToAmt exactly") << "8500" << true << "0" << "0";
        QTest::newRow("ToAmt + 0.99 stays") << "8500.99" << true << "0" << "0";
        QTest::newRow("ToAmt + 0.9999 stays") << "8500.9999" << true << "0" << "0";
        QTest::newRow("ToAmt + 1 moves on") << "8501" << true << "0.15" << "1275";
        QTest::newRow("cents above a whole ToAmt") << "14500.50" << true << "0.15" << "1275";
        QTest::newRow("next band's FromAmt") << "14501" << true << "0.25" << "2725";
        QTest::newRow("third ToAmt + 1") << "19501" << true << "0.35" << "4675";
        QTest::newRow("top band") << "250000" << true << "0.35" << "4675";
        QTest::newRow("negative income: no band") << "-0.01" << false << "0" << "0";
        QTest::newRow("beyond the top ToAmt + 1") << "100000000" << false << "0" << "0";
    }
    void bandSelectionAtTheEdges()
    {
        QFETCH(QString, income);
        QFETCH(bool, found);
        QFETCH(QString, rate);
        QFETCH(QString, rebate);
        const auto band = matchBand(single2009(), *Money::parse(income));
        QCOMPARE(band.has_value(), found);
        if (band) {
            QCOMPARE(band->rate, *Money::parse(rate));
            QCOMPARE(band->rebate, *Money::parse(rebate));
        }
    }

    void overlappingBandsTheFirstInIdOrderWins()
    {
        std::vector<TaxBand> bands{{1, "Single", {}, m("0"), m("1000"), m("0.10"), m("0")},
                                   {2, "Single", {}, m("500"), m("2000"), m("0.20"), m("50")}};
        QCOMPARE(matchBand(bands, m("700"))->id, 1);
        QCOMPARE(matchBand(bands, m("1001"))->id, 2);
    }

    void latestDateOnOrBefore_data()
    {
        QTest::addColumn<QString>("on");
        QTest::addColumn<QString>("expected");
        QTest::newRow("before the first") << "31/12/2007" << "";
        QTest::newRow("on the first") << "01/01/2008" << "01/01/2008";
        QTest::newRow("between") << "31/12/2008" << "01/01/2008";
        QTest::newRow("on the second") << "01/01/2009" << "01/01/2009";
        QTest::newRow("after the last") << "15/06/2030" << "01/01/2009";
    }
    void latestDateOnOrBefore()
    {
        QFETCH(QString, on);
        QFETCH(QString, expected);
        // Out of order on purpose: the answer must not depend on the order.
        const QList<QDate> dates{d("01/01/2009"), d("01/01/2008")};
        const QDate got = latestOnOrBefore(dates, *Format::parseDate(on));
        QCOMPARE(Format::date(got), expected);
    }

    // ------------------------------------------------ tax bands in a database

    void bandSetInForceIsChosenOverTheWholeTable_data() { TestDatabases::addBackendRows(); }
    void bandSetInForceIsChosenOverTheWholeTable()
    {
        QFETCH(db::Backend, backend);
        auto db = test::freshCompany(m_dbs, backend);
        TaxBandRepository repo(*db);
        addSet(repo, "Single", "01/01/2008", oneBand("99999999", "0.10", "0"));
        addSet(repo, "Married", "01/01/2008", oneBand("99999999", "0.12", "0"));
        addSet(repo, "Single", "01/01/2009", single2009());
        addSet(repo, "Married", "01/01/2009", oneBand("99999999", "0.20", "0"));
        // A Single set with no Married set on the same date.
        addSet(repo, "Single", "01/01/2010", oneBand("99999999", "0.30", "0"));

        QCOMPARE(repo.dates("Single"), (QList<QDate>{d("01/01/2008"), d("01/01/2009"), d("01/01/2010")}));
        QCOMPARE(repo.dates("married"), (QList<QDate>{d("01/01/2008"), d("01/01/2009")}));

        struct Case {
            const char* type;
            const char* income;
            const char* date;
            const char* rate;
            bool found;
        };
        const Case cases[] = {
            {"Single", "5000", "31/12/2007", "0", false},      // before every set
            {"Single", "5000", "30/06/2008", "0.10", true},    // 2008 set
            {"Married", "5000", "31/12/2008", "0.12", true},   // last day of 2008
            {"Single", "8500.99", "01/01/2009", "0", true},    // 2009 set, first band edge
            {"Single", "8501", "15/03/2009", "0.15", true},    // 2009 set, second band
            {"Married", "5000", "15/03/2009", "0.20", true},   // 2009 married
            {"Single", "5000", "15/03/2010", "0.30", true},    // 2010 single
            {"Married", "5000", "15/03/2010", "0", false},     // no married set dated 2010: 0/0
            {"SINGLE", "5000", "15/03/2010", "0.30", true},    // band type in any case
        };
        for (const Case& c : cases) {
            const BandRate r = repo.lookUp(QString::fromLatin1(c.type), m(c.income), d(c.date));
            const QByteArray what = QByteArray(c.type) + " " + c.income + " on " + c.date;
            QVERIFY2(r.found == c.found, what.constData());
            QVERIFY2(r.rate == m(c.rate), what.constData());
            if (!c.found)
                QVERIFY2(r.rebate.isZero(), what.constData());
        }
        QCOMPARE(repo.lookUp("Single", m("14501"), d("01/01/2009")).rebate, m("2725"));
    }

    void replacingASetLeavesTheOthers_data() { TestDatabases::addBackendRows(); }
    void replacingASetLeavesTheOthers()
    {
        QFETCH(db::Backend, backend);
        auto db = test::freshCompany(m_dbs, backend);
        TaxBandRepository repo(*db);
        addSet(repo, "Single", "01/01/2009", single2009());
        addSet(repo, "Married", "01/01/2009", oneBand("500", "0.5", "1"));
        addSet(repo, "Single", "01/01/2008", oneBand("600", "0.6", "2"));
        addSet(repo, "Single", "01/01/2009", oneBand("700", "0.7", "3"));
        const auto s = repo.bands("Single", d("01/01/2009"));
        QCOMPARE(int(s.size()), 1);
        QCOMPARE(s[0].toAmt, m("700"));
        QCOMPARE(s[0].bandType, QString("Single"));
        QCOMPARE(s[0].eDate, d("01/01/2009"));
        QCOMPARE(repo.bands("Married", d("01/01/2009")).at(0).toAmt, m("500"));
        QCOMPARE(repo.bands("Single", d("01/01/2008")).at(0).toAmt, m("600"));
        // Bands come back in ID order with exact amounts.
        addSet(repo, "Single", "01/01/2011", single2009());
        const auto back = repo.bands("Single", d("01/01/2011"));
        QCOMPARE(int(back.size()), 4);
        for (size_t i = 0; i < back.size(); ++i) {
            QCOMPARE(back[i].fromAmt, single2009()[i].fromAmt);
            QCOMPARE(back[i].rebate, single2009()[i].rebate);
            if (i > 0)
                QVERIFY(back[i].id > back[i - 1].id);
        }
    }

    // ------------------------------------------------ NI rates

    void niRowInForce_data() { TestDatabases::addBackendRows(); }
    void niRowInForce()
    {
        QFETCH(db::Backend, backend);
        auto db = test::freshCompany(m_dbs, backend);
        NiRateRepository repo(*db);
        NiRate r2009 = niRow("146.47", "14.65");
        r2009.eDate = d("01/01/2009");
        NiRate r2011 = niRow("153.45", "15.35");
        r2011.eDate = d("01/01/2011");
        repo.add(r2011);  // entered out of date order on purpose
        repo.add(r2009);

        const struct {
            const char* on;
            const char* nib;
        } cases[] = {{"29/12/2008", "0"},  // a Monday before the first date: zeros
                     {"01/01/2009", "14.65"},
                     {"27/12/2010", "14.65"},  // a later row is not used before its date
                     {"03/01/2011", "15.35"}};
        for (const auto& c : cases) {
            const NiRate got = repo.inForce(d(c.on));
            QVERIFY2(got.nib == m(c.nib), c.on);
        }
        const NiRate none = repo.inForce(d("29/12/2008"));
        QCOMPARE(none, NiRate{});  // every amount 0, no date
        const NiRate r = repo.inForce(d("05/01/2009"));
        QCOMPARE(r.minWage, m("146.47"));
        QCOMPARE(r.maxWage, m("323.32"));
        QCOMPARE(r.eDate, d("01/01/2009"));

        QVERIFY(repo.exists(d("01/01/2011")));
        QVERIFY(!repo.exists(d("02/01/2011")));
        repo.replaceDate(d("01/01/2011"), {niRow("1", "2")});
        QCOMPARE(int(repo.all().size()), 2);
        QCOMPARE(repo.inForce(d("03/01/2011")).nib, m("2"));
        QCOMPARE(repo.all().front().eDate, d("01/01/2009"));  // date order
    }

    // ------------------------------------------------ bonuses

    void bonusTerms_data() { TestDatabases::addBackendRows(); }
    void bonusTerms()
    {
        QFETCH(db::Backend, backend);
        auto db = test::freshCompany(m_dbs, backend);
        BonusRepository repo(*db);
        // The template seeds the four codes.
        auto rows = repo.all();
        QCOMPARE(int(rows.size()), 4);
        for (BonusDef& b : rows) {
            if (b.code == u"SEP")
                b.issueDay = 0;
            if (b.code == u"JUN") {
                b.payDay = 2;
                b.rate = m("2.00");
            }
        }
        repo.save(rows);
        const BonusTerms sep = repo.terms("SEP");
        QVERIFY(sep.found);
        QCOMPARE(sep.issueDay, 12);  // 0 means the 12th
        const BonusTerms jun = repo.terms("jun");
        QCOMPARE(jun.payDay, 2);
        QCOMPARE(jun.rate, m("2"));
        QCOMPARE(repo.terms("DEC").issueDay, 15);
        const BonusTerms none = repo.terms("XYZ");
        QVERIFY(!none.found);
        QVERIFY(none.rate.isZero());
        QCOMPARE(none.payDay, 0);
        QCOMPARE(none.issueDay, 12);

        // Defaults set the four codes and add a code the table lacks.
        db->exec("delete from tblBonuses where BonCode = ?", {"MAR"});
        const auto parsed = parseBonusDefaults(readAll(sourceFile("data/rates/2009/BonDef.lrk")));
        QVERIFY2(parsed.ok(), qPrintable(parsed.error));
        repo.applyDefaults(parsed.value->rows);
        QCOMPARE(int(repo.all().size()), 4);
        QCOMPARE(repo.terms("MAR").rate, m("121.13"));
        QCOMPARE(repo.terms("JUN").rate, m("135.10"));
        QCOMPARE(repo.terms("JUN").payDay, 0);
    }

    void issueDayLimits_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("maxDay");
        QTest::newRow("MAR") << "MAR" << 3 << 31;
        QTest::newRow("JUN") << "jun" << 6 << 30;
        QTest::newRow("SEP") << "SEP" << 9 << 30;
        QTest::newRow("DEC") << "DEC" << 12 << 31;
        QTest::newRow("other") << "NOV" << 0 << 0;
    }
    void issueDayLimits()
    {
        QFETCH(QString, code);
        QFETCH(int, month);
        QFETCH(int, maxDay);
        QCOMPARE(bonusMonth(code), month);
        QCOMPARE(maxIssueDay(code), maxDay);
    }

    void payDayWords()
    {
        QCOMPARE(payDayName(0), QString("Not Applicable"));
        QCOMPARE(payDayName(1), QString("Sunday"));
        QCOMPARE(payDayName(7), QString("Saturday"));
        QCOMPARE(payDayName(8), QString());
        for (int i = 0; i <= 7; ++i)
            QCOMPARE(payDayFromName(payDayName(i)), std::optional<int>(i));
        QCOMPARE(payDayFromName("Someday"), std::optional<int>());
    }

    void companyCurrency_data() { TestDatabases::addBackendRows(); }
    void companyCurrency()
    {
        QFETCH(db::Backend, backend);
        auto db = test::freshCompany(m_dbs, backend);
        QVERIFY(!companyWorksInLira(*db));  // the template is euro only
        for (int state : {0, 1, 2}) {
            db->exec("update tblCmp set Eur_State = ?", {state});
            QCOMPARE(companyWorksInLira(*db), state == 0);
        }
    }

    // ------------------------------------------------ file formats

    void taxFileFirstLine_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expectedType");
        QTest::addColumn<bool>("badFormat");
        QTest::newRow("single") << QByteArray("SingleTax\n01/01/2009\n0#100#0#0\n") << "Single" << false;
        QTest::newRow("CRLF and spaces") << QByteArray("SingleTax  \r\n01/01/2009\r\n0#100#0#0\r\n") << "Single" << false;
        QTest::newRow("other band type") << QByteArray("MarriedTax\n01/01/2009\n0#100#0#0\n") << "Single" << true;
        QTest::newRow("lower case") << QByteArray("singletax\n01/01/2009\n0#100#0#0\n") << "Single" << true;
        QTest::newRow("NI file") << QByteArray("LarkNiDef\n01/01/2009\n") << "Single" << true;
        QTest::newRow("empty") << QByteArray("") << "Single" << true;
        QTest::newRow("either type") << QByteArray("MarriedTax\n01/01/2009\n0#100#0#0\n") << "" << false;
    }
    void taxFileFirstLine()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, expectedType);
        QFETCH(bool, badFormat);
        const auto p = parseTaxDefaults(QString::fromUtf8(text), expectedType);
        QCOMPARE(p.badFormat, badFormat);
        QCOMPARE(p.ok(), !badFormat);
        if (badFormat)
            QCOMPARE(p.error, QString("Invalid File Format !"));
    }

    void badLinesAreReportedWithTheirNumber_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        const QByteArray ni = "MinWage#146.47#MaxWage#323.32#CatA#6.62#6.62#CatB#14.65#14.65#CatC#0.10#0.10#CatD#32.33#"
                              "32.33#CatE#0.10#0.10#4.38#4.38#CatF#0.10#0.10#7.94#7.94";
        QTest::newRow("tax: no date") << "tax" << QByteArray("SingleTax\n") << "The file has no effective date.";
        QTest::newRow("tax: bad date") << "tax" << QByteArray("SingleTax\n31/02/2009\n0#1#0#0\n")
                                       << "Line 2: \"31/02/2009\" is not a date (dd/mm/yyyy).";
        QTest::newRow("tax: three fields") << "tax" << QByteArray("SingleTax\n01/01/2009\n0#8500#0#0\n8501#14500#0.15\n")
                                           << "Line 4: 3 fields, 4 expected.";
        QTest::newRow("tax: not an amount") << "tax" << QByteArray("SingleTax\n01/01/2009\n\n0#85OO#0#0\n")
                                            << "Line 4: \"85OO\" is not an amount (to amount).";
        QTest::newRow("tax: five decimals") << "tax" << QByteArray("SingleTax\n01/01/2009\n0#1#0.12345#0\n")
                                            << "Line 3: \"0.12345\" is not an amount (rate).";
        QTest::newRow("tax: no bands") << "tax" << QByteArray("SingleTax\n01/01/2009\n") << "The file holds no tax bands.";
        QTest::newRow("ni: 25 fields") << "ni" << ("LarkNiDef\n01/01/2009\n" + ni.left(ni.lastIndexOf('#')) + "\n")
                                       << "Line 3: 25 fields, 26 expected.";
        QByteArray badNi = ni;
        badNi.replace("#14.65#14.65#", "#14.65#x#");
        QTest::newRow("ni: bad NIBE") << "ni" << ("LarkNiDef\n01/01/2009\n" + badNi + "\n")
                                      << "Line 3: \"x\" is not an amount (NIBE).";
        QTest::newRow("ni: no rows") << "ni" << QByteArray("LarkNiDef\n01/01/2009\n") << "The file holds no N.I. rates.";
        QTest::newRow("bonus: pay day not a number") << "bonus" << QByteArray("LarkBonDef\nMAR#M#1#Monday#12\n")
                                                     << "Line 2: \"Monday\" is not a whole number (pay day).";
        QTest::newRow("bonus: issue day not a number") << "bonus" << QByteArray("LarkBonDef\nMAR#M#1#0#12th\n")
                                                       << "Line 2: \"12th\" is not a whole number (issue day).";
        QTest::newRow("bonus: twice") << "bonus" << QByteArray("LarkBonDef\nMAR#M#1#0#12\nmar#M#1#0#12\n")
                                      << "Line 3: MAR is given twice.";
    }
    void badLinesAreReportedWithTheirNumber()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        const QString t = QString::fromUtf8(text);
        QString got;
        bool bad = false;
        if (kind == u"tax") {
            const auto p = parseTaxDefaults(t, "Single");
            got = p.error;
            bad = p.badFormat || p.ok();
        } else if (kind == u"ni") {
            const auto p = parseNiDefaults(t);
            got = p.error;
            bad = p.badFormat || p.ok();
        } else {
            const auto p = parseBonusDefaults(t);
            got = p.error;
            bad = p.badFormat || p.ok();
        }
        QVERIFY(!bad);
        QCOMPARE(got, error);
    }

    void niFieldsAreTakenByPosition()
    {
        QStringList f;
        for (int i = 1; i <= 26; ++i)
            f << QStringLiteral("0.%1").arg(i, 2, 10, QChar('0'));  // each field holds its position, in hundredths
        const auto p = parseNiDefaults("LarkNiDef\n05/01/2009\n" + f.join('#'));
        QVERIFY2(p.ok(), qPrintable(p.error));
        const NiRate& r = p.value->rows.at(0);
        QCOMPARE(p.value->eDate, d("05/01/2009"));
        QCOMPARE(r.minWage, m("0.02"));
        QCOMPARE(r.maxWage, m("0.04"));
        QCOMPARE(r.nia, m("0.06"));
        QCOMPARE(r.niae, m("0.07"));
        QCOMPARE(r.nib, m("0.09"));
        QCOMPARE(r.nibe, m("0.10"));
        QCOMPARE(r.nic, m("0.12"));
        QCOMPARE(r.nice, m("0.13"));
        QCOMPARE(r.nid, m("0.15"));
        QCOMPARE(r.nide, m("0.16"));
        QCOMPARE(r.nie, m("0.18"));
        QCOMPARE(r.niee, m("0.19"));
        QCOMPARE(r.nieMax, m("0.20"));
        QCOMPARE(r.nieeMax, m("0.21"));
        QCOMPARE(r.nif, m("0.23"));
        QCOMPARE(r.nife, m("0.24"));
        QCOMPARE(r.nifMax, m("0.25"));
        QCOMPARE(r.nifeMax, m("0.26"));
    }

    void writtenFilesReadBack()
    {
        TaxDefaults t{"Married", d("01/01/2009"), {}};
        t.bands = {{0, "Married", d("01/01/2009"), m("0"), m("11900"), m("0"), m("0")},
                   {0, "Married", d("01/01/2009"), m("11901"), m("21200"), m("0.15"), m("1785.5")}};
        const QString tText = writeTaxDefaults(t);
        QCOMPARE(tText, QString("MarriedTax\n01/01/2009\n0#11900#0#0\n11901#21200#0.15#1785.5\n"));
        const auto tBack = parseTaxDefaults(tText, "Married");
        QVERIFY(tBack.ok());
        QCOMPARE(tBack.value->bands, t.bands);

        NiDefaults n{d("01/01/2009"), {niRow("146.47", "14.65")}};
        n.rows[0].eDate = n.eDate;
        n.rows[0].nifeMax = m("7.9401");
        const auto nBack = parseNiDefaults(writeNiDefaults(n));
        QVERIFY2(nBack.ok(), qPrintable(nBack.error));
        QCOMPARE(nBack.value->rows, n.rows);
        QVERIFY(writeNiDefaults(n).contains("MinWage#146.47#MaxWage#323.32#CatA#"));

        BonusDefaults b;
        b.eDate = QDate(2009, 1, 1);
        b.rows = {{0, "MAR", "Mar Allowance", m("121.13"), {}, {}, 0, {}, 12, m("121.13")},
                  {0, "DEC", "Dec Bonus", m("135.1"), {}, {}, 2, {}, 0, Money()}};
        const auto bBack = parseBonusDefaults(writeBonusDefaults(b));
        QVERIFY2(bBack.ok(), qPrintable(bBack.error));
        QCOMPARE(bBack.value->rows, b.rows);
        QCOMPARE(bBack.value->eDate, b.eDate);
        // A file of an older release: no date, five fields a code.
        const auto older = parseBonusDefaults("LarkBonDef\nSEP#Sep Allowance#121.16#0#12\n");
        QVERIFY2(older.ok(), qPrintable(older.error));
        QVERIFY(!older.value->eDate.isValid());
        QCOMPARE(older.value->rows.at(0).max, Money());
        QCOMPARE(parseBonusDefaults("LarkBonDef\n01/01/2026\nSEP#Sep Allowance#121.16#0#12#-1\n").error,
                 QStringLiteral("Line 3: Bonus SEP: the maximum -1 is negative."));
    }

    void fileKindFromTheFirstLine()
    {
        QCOMPARE(rateFileKind("SingleTax\n01/01/2009"), RateFileKind::TaxBands);
        QCOMPARE(rateFileKind("\xEF\xBB\xBFMarriedTax\r\n"), RateFileKind::TaxBands);
        QCOMPARE(rateFileKind("LarkNiDef\n"), RateFileKind::NiRates);
        QCOMPARE(rateFileKind("LarkBonDef\n"), RateFileKind::Bonuses);
        // Any computation named with letters and digits is a tax file.
        QCOMPARE(rateFileKind("ParentTax\n"), RateFileKind::TaxBands);
        QCOMPARE(rateFileKind("Married2PlusTax\n"), RateFileKind::TaxBands);
        QCOMPARE(rateFileKind("Parent 1 ChildTax\n"), RateFileKind::Unknown);
        QCOMPARE(rateFileKind("2ChildrenTax\n"), RateFileKind::Unknown);
        QCOMPARE(rateFileKind("Tax\n"), RateFileKind::Unknown);
        QCOMPARE(rateFileKind("MarriedWithChildrenTax\n"), RateFileKind::Unknown);  // 22 characters
        QCOMPARE(rateFileKind(""), RateFileKind::Unknown);
    }

    // ------------------------------------------------ the shipped files

    void shippedTaxFilesAreContinuousScales_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("firstTo");
        QTest::newRow("2008 single") << "2008/Singletax.lrk" << "Single" << "01/01/2008" << "8150";
        QTest::newRow("2008 married") << "2008/Marriedtax.lrk" << "Married" << "01/01/2008" << "11400";
        QTest::newRow("2009 single") << "2009/Singletax.lrk" << "Single" << "01/01/2009" << "8500";
        QTest::newRow("2009 married") << "2009/Marriedtax.lrk" << "Married" << "01/01/2009" << "11900";
    }
    void shippedTaxFilesAreContinuousScales()
    {
        QFETCH(QString, file);
        QFETCH(QString, type);
        QFETCH(QString, date);
        QFETCH(QString, firstTo);
        const auto p = parseTaxDefaults(readAll(sourceFile("data/rates/" + file)), type);
        QVERIFY2(p.ok(), qPrintable(p.error));
        QCOMPARE(Format::date(p.value->eDate), date);
        const auto& b = p.value->bands;
        QCOMPARE(int(b.size()), 4);
        QCOMPARE(b.front().fromAmt, Money());
        QCOMPARE(b.front().toAmt, *Money::parse(firstTo));
        QCOMPARE(b.front().rate, Money());
        for (size_t i = 1; i < b.size(); ++i) {
            // Each band starts one unit above the last, and its rebate makes
            // the tax the same at the edge: no step in the scale.
            QCOMPARE(b[i].fromAmt, b[i - 1].toAmt + Money::fromUnits(1));
            const Money edge = b[i - 1].toAmt;
            QCOMPARE(edge.mul(b[i].rate) - b[i].rebate, edge.mul(b[i - 1].rate) - b[i - 1].rebate);
            QVERIFY(b[i].rate > b[i - 1].rate);
        }
        QCOMPARE(b.back().rate, m("0.35"));
    }

    void shippedNiFileHoldsThe2009Rates()
    {
        const auto p = parseNiDefaults(readAll(sourceFile("data/rates/2009/NIDef.lrk")));
        QVERIFY2(p.ok(), qPrintable(p.error));
        QCOMPARE(p.value->eDate, d("01/01/2009"));
        QCOMPARE(int(p.value->rows.size()), 1);
        const NiRate& r = p.value->rows[0];
        QCOMPARE(r.minWage, m("146.47"));
        QCOMPARE(r.maxWage, m("323.32"));
        QCOMPARE(r.nia, m("6.62"));
        QCOMPARE(r.niae, m("6.62"));
        QCOMPARE(r.nib, m("14.65"));
        QCOMPARE(r.nic, m("0.10"));
        QCOMPARE(r.nid, m("32.33"));
        QCOMPARE(r.nide, m("32.33"));
        QCOMPARE(r.nieMax, m("4.38"));
        QCOMPARE(r.nifeMax, m("7.94"));
        // The D contribution is 10 % of the first wage above the ceiling.
        QCOMPARE((r.maxWage + m("0.01")).mul(r.nic).roundCents(), r.nid);
    }

    void installedCopiesAreTheLatestSet_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("single") << "Singletax.lrk";
        QTest::newRow("married") << "Marriedtax.lrk";
        QTest::newRow("NI") << "NIDef.lrk";
        QTest::newRow("bonuses") << "BonDef.lrk";
    }
    void installedCopiesAreTheLatestSet()
    {
        QFETCH(QString, name);
        const QString installed = QDir(installedRatesFolder()).filePath(name);
        QVERIFY2(QFile::exists(installed), qPrintable(installed));
        QCOMPARE(readAll(installed), readAll(sourceFile("data/rates/2009/" + name)));
        QVERIFY(QFile::exists(QDir(installedRatesFolder()).filePath("2008/" + name)) || name == u"NIDef.lrk");
    }

    void defaultsAreFoundInTheProgramFolderFirst()
    {
        QTemporaryDir home;
        ProgramFolder::init(home.path());
        // Nothing in the program folder: the installed copy.
        QCOMPARE(locateDefaultsFile("Singletax.lrk"), QDir(installedRatesFolder()).filePath("Singletax.lrk"));
        // A file of the program folder wins, whatever the case of its name.
        writeFile(home.filePath("SINGLETAX.LRK"), "SingleTax\n01/01/2030\n0#1#0#0\n");
        QCOMPARE(locateDefaultsFile("Singletax.lrk"), home.filePath("SINGLETAX.LRK"));
        QCOMPARE(locateDefaultsFile("NIDefLM.lrk"), QString());  // not shipped
        QCOMPARE(taxDefaultsFileName("Married"), QString("Marriedtax.lrk"));
        QCOMPARE(niDefaultsFileName(true), QString("NIDefLM.lrk"));
        QCOMPARE(niDefaultsFileName(false), QString("NIDef.lrk"));
    }

    void windows1252FilesAreRead()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("b.lrk"), "LarkBonDef\nMAR#Allowance \x80#121.13#0#12\n");
        const auto p = parseBonusDefaults(readAll(dir.filePath("b.lrk")));
        QVERIFY2(p.ok(), qPrintable(p.error));
        QCOMPARE(p.value->rows.at(0).desc, QString("Allowance \u20AC"));
        QString error;
        QVERIFY(!readRateFile(dir.filePath("missing.lrk"), &error));
        QVERIFY(error.contains("missing.lrk"));
    }

    // ------------------------------------------------ ranges

    // Each row changes one value of a shipped 2009 file; the change is then
    // offered three ways: the file read as larkctl and "Load Defaults" read
    // it, its contents loaded in one transaction, and the one row written
    // through the repository as a rate window saves it. A refused change is
    // refused the same way each time and leaves the rate tables as they were.
    void ratesOutOfRangeAreRefused_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<QString>("kind");     // tax (Singletax.lrk), ni (NIDef.lrk), bonus (BonDef.lrk)
        QTest::addColumn<QString>("change");   // "<band, 1 or code> <Column> <value>" or "EDate <date>"
        QTest::addColumn<int>("line");         // the file's line named in the refusal
        QTest::addColumn<QString>("message");  // empty: accepted
        struct Case {
            const char* name;
            const char* kind;
            const char* change;
            int line;
            const char* message;
        };
        const Case cases[] = {
            {"tax: rate 120 %", "tax", "3 Rate 1.2", 5,
             "Tax band 3 of Single 01/01/2009: the rate 120 % is not between 0 and 100."},
            {"tax: rate a hundredth of a per cent over 100", "tax", "3 Rate 1.0001", 5,
             "Tax band 3 of Single 01/01/2009: the rate 100.01 % is not between 0 and 100."},
            {"tax: rate 100 % accepted", "tax", "3 Rate 1", 0, ""},
            {"tax: negative rate", "tax", "2 Rate -0.15", 4,
             "Tax band 2 of Single 01/01/2009: the rate -15 % is not between 0 and 100."},
            {"tax: negative from", "tax", "1 FromAmt -0.01", 3,
             "Tax band 1 of Single 01/01/2009: the from amount -0.01 is negative."},
            {"tax: to below from", "tax", "2 ToAmt 8500.99", 4,
             "Tax band 2 of Single 01/01/2009: the to amount 8500.99 is below the from amount 8501."},
            {"tax: band of one income accepted", "tax", "2 ToAmt 8501", 0, ""},
            {"tax: bands overlap", "tax", "3 FromAmt 14000", 5,
             "Tax bands 2 and 3 of Single 01/01/2009 overlap: 8501 to 14500 and 14000 to 19500."},
            {"tax: cents into the band below overlap", "tax", "3 FromAmt 14500.5", 5,
             "Tax bands 2 and 3 of Single 01/01/2009 overlap: 8501 to 14500 and 14500.5 to 19500."},
            {"tax: year 1", "tax", "EDate 01/01/0001", 2,
             "Tax bands of Single: the effective date 01/01/0001 is not in the years 1900 to 2100."},
            {"tax: year 9999", "tax", "EDate 31/12/9999", 2,
             "Tax bands of Single: the effective date 31/12/9999 is not in the years 1900 to 2100."},
            {"tax: year 1899", "tax", "EDate 31/12/1899", 2,
             "Tax bands of Single: the effective date 31/12/1899 is not in the years 1900 to 2100."},
            {"tax: year 1900 accepted", "tax", "EDate 01/01/1900", 0, ""},
            {"tax: year 2100 accepted", "tax", "EDate 31/12/2100", 0, ""},
            {"tax: year 2101", "tax", "EDate 01/01/2101", 2,
             "Tax bands of Single: the effective date 01/01/2101 is not in the years 1900 to 2100."},
            {"ni: C rate 120 %", "ni", "1 NIC 1.2", 3,
             "N.I. rates of 01/01/2009: the Category C employee rate (NIC) 120 % is not between 0 and 100."},
            {"ni: negative F employer rate", "ni", "1 NIFE -0.1", 3,
             "N.I. rates of 01/01/2009: the Category F employer rate (NIFE) -10 % is not between 0 and 100."},
            {"ni: E rate 100 % accepted", "ni", "1 NIE 1", 0, ""},
            {"ni: negative B contribution", "ni", "1 NIB -14.65", 3,
             "N.I. rates of 01/01/2009: the Category B employee contribution (NIB) -14.65 is negative."},
            {"ni: negative maximum", "ni", "1 NIEEmax -1", 3,
             "N.I. rates of 01/01/2009: the Category E employer maximum (NIEEmax) -1 is negative."},
            {"ni: negative minimum wage", "ni", "1 MinWage -1", 3,
             "N.I. rates of 01/01/2009: the minimum wage (MinWage) -1 is negative."},
            {"ni: ceiling a cent below the minimum", "ni", "1 MaxWage 146.46", 3,
             "N.I. rates of 01/01/2009: the ceiling wage (MaxWage) 146.46 is below the minimum wage (MinWage) 146.47."},
            {"ni: ceiling equal to the minimum accepted", "ni", "1 MaxWage 146.47", 0, ""},
            {"ni: year 1", "ni", "EDate 01/01/0001", 2,
             "N.I. rates: the effective date 01/01/0001 is not in the years 1900 to 2100."},
            {"bonus: negative rate", "bonus", "JUN BonRate -135.1", 4, "Bonus JUN: the rate -135.1 is negative."},
            {"bonus: 31 June", "bonus", "JUN IssueDay 31", 4,
             "Bonus JUN: the issue day 31 is not between 0 and 30 (0 is the 12th)."},
            {"bonus: 31 December accepted", "bonus", "DEC IssueDay 31", 0, ""},
            {"bonus: pay day 8", "bonus", "MAR BonPayDay 8", 3, "Bonus MAR: the pay day 8 is not between 0 and 7."},
            {"bonus: negative issue day", "bonus", "SEP IssueDay -1", 5,
             "Bonus SEP: the issue day -1 is not between 0 and 30 (0 is the 12th)."},
            {"bonus: long description", "bonus", "MAR BonDesc March Weekly Allowance", 3,
             "Bonus MAR: the description \"March Weekly Allowance\" is longer than 15 characters."},
            {"bonus: code", "bonus", "MAR BonCode APR", 3, "Bonus APR: the code is not one of MAR, JUN, SEP, DEC."},
        };
        QList<db::Backend> backends{db::Backend::SQLite};
        if (TestDatabases::havePostgres())
            backends << db::Backend::PostgreSQL;
        for (db::Backend b : backends)
            for (const Case& c : cases)
                QTest::addRow("%s: %s", b == db::Backend::SQLite ? "sqlite" : "postgres", c.name)
                    << b << QString::fromLatin1(c.kind) << QString::fromLatin1(c.change) << c.line
                    << QString::fromLatin1(c.message);
    }
    void ratesOutOfRangeAreRefused()
    {
        QFETCH(db::Backend, backend);
        QFETCH(QString, kind);
        QFETCH(QString, change);
        QFETCH(int, line);
        QFETCH(QString, message);
        const Change c = ::change(change);
        const QString name = kind == u"tax" ? "Singletax.lrk" : kind == u"ni" ? "NIDef.lrk" : "BonDef.lrk";
        const QString shipped = sourceFile("data/rates/2009/" + name);
        DefaultsFile content = readDefaultsFile(shipped);
        applyChange(content, c);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        writeFile(path, writeDefaults(content).toUtf8());

        // The file: checked whole before anything is loaded.
        QString fileError;
        try {
            readDefaultsFile(path);
        } catch (const db::DbError& e) {
            fileError = e.message();
        }
        QCOMPARE(fileError, message.isEmpty() ? QString() : QStringLiteral("%1: Line %2: %3").arg(path).arg(line).arg(message));

        auto db = test::freshCompany(m_dbs, backend);
        loadDefaultsFile(*db, shipped, readDefaultsFile(shipped));
        QStringList before = rateTables(*db);

        // One row saved as a rate window saves it.
        QString rowError;
        try {
            writeOneRow(*db, kind, c);
        } catch (const InvalidRate& e) {
            rowError = e.message();
        }
        QCOMPARE(rowError, message);
        if (message.isEmpty())
            QVERIFY(rateTables(*db) != before);  // the change is stored
        else
            QCOMPARE(rateTables(*db), before);
        before = rateTables(*db);

        // The contents loaded as larkctl loads them: in one transaction.
        QString loadError;
        try {
            db::Transaction t(*db);
            loadDefaultsFile(*db, path, content);
            t.commit();
        } catch (const InvalidRate& e) {
            loadError = e.message();
        }
        QCOMPARE(loadError, message);
        if (!message.isEmpty())
            QCOMPARE(rateTables(*db), before);
        else
            QCOMPARE(storedRows(*db, content), rowsOf(content));
    }

    void checkedSetsKeepTheirBandsApart()
    {
        // A band compared with the others of its set only where it is whole:
        // a stored band out of range does not block putting another right.
        const std::vector<TaxBand> set{{1, "Single", d("01/01/2009"), m("0"), m("100"), m("0"), m("0")},
                                       {2, "Single", d("01/01/2009"), m("50"), m("40"), m("0.1"), m("0")},
                                       {3, "Single", d("01/01/2009"), m("101"), m("200"), m("0.2"), m("0")}};
        QVERIFY(!checkTaxBand("Single", d("01/01/2009"), set, 2));
        const auto whole = checkTaxBands("Single", d("01/01/2009"), set);
        QVERIFY(whole);
        QCOMPARE(whole->row, 1);
        QCOMPARE(whole->column, QString("ToAmt"));
        QCOMPARE(whole->message, QString("Tax band 2 of Single 01/01/2009: the to amount 40 is below the from amount 50."));
        QCOMPARE(percentText(m("0.155")), QString("15.5 %"));
        QCOMPARE(percentText(m("-0.0001")), QString("-0.01 %"));
        QCOMPARE(percentText(Money::max()), QString("92233720368547758.07 %"));
    }

    void addedBandsStartAboveTheSet_data() { TestDatabases::addBackendRows(); }
    void addedBandsStartAboveTheSet()
    {
        QFETCH(db::Backend, backend);
        auto db = test::freshCompany(m_dbs, backend);
        TaxBandRepository repo(*db);
        const TaxBand first = repo.nextBand("Single", d("01/01/2026"));
        QCOMPARE(first.fromAmt, Money());
        QCOMPARE(first.toAmt, Money());
        repo.add(first);
        TaxBand b = repo.bands("Single", d("01/01/2026")).front();
        b.toAmt = m("12000.50");
        repo.update(b);
        const TaxBand next = repo.nextBand("Single", d("01/01/2026"));
        QCOMPARE(next.fromAmt, m("12001.50"));
        QCOMPARE(next.toAmt, m("12001.50"));
        QCOMPARE(next.eDate, d("01/01/2026"));
        repo.add(next);  // no overlap with the band below
        // A second empty band at 0 would share the incomes of the first.
        try {
            repo.add(first);
            QFAIL("an overlapping band was added");
        } catch (const InvalidRate& e) {
            QCOMPARE(e.message(), QString("Tax bands 1 and 3 of Single 01/01/2026 overlap: 0 to 12000.5 and 0 to 0."));
            QCOMPARE(e.problem().row, 2);
        }
        QCOMPARE(int(repo.bands("Single", d("01/01/2026")).size()), 2);
    }

    // ------------------------------------------------ reading a rate file

    void rateFilesAreReadOnlyWhenRegularAndSmall_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("error");  // after "Cannot read <path>: "; empty: read
        QTest::newRow("a device") << "/dev/zero" << "it is not a regular file.";
        QTest::newRow("a pipe with no writer") << "pipe" << "it is not a regular file.";
        QTest::newRow("a folder") << "folder" << "it is not a regular file.";
        QTest::newRow("one byte over 1 MiB") << "over" << "it is larger than 1048576 bytes, too large for a rate file.";
        QTest::newRow("1 MiB exactly") << "limit" << "";
        QTest::newRow("missing") << "missing" << "No such file or directory";
    }
    void rateFilesAreReadOnlyWhenRegularAndSmall()
    {
        QFETCH(QString, what);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QString path = what.startsWith(u'/') ? what : dir.filePath(what);
        if (what == u"pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        if (what == u"folder")
            QVERIFY(QDir().mkpath(path));
        if (what == u"over" || what == u"limit") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(kMaxRateFileBytes + (what == u"over" ? 1 : 0)));
        }
        QString got;
        const auto text = readRateFile(path, &got);
        QCOMPARE(text.has_value(), error.isEmpty());
        if (text)
            QCOMPARE(text->size(), kMaxRateFileBytes);
        else
            QCOMPARE(got, QStringLiteral("Cannot read %1: %2").arg(path, error));
    }

    // `larkctl rates load` of a file that is not a rate file, or of a rate
    // out of range, among good files: refused with the reason, nothing loaded.
    void larkctlLoadsNothingFromABadFile_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("error");
        QTest::newRow("a device") << "/dev/zero" << "Cannot read /dev/zero: it is not a regular file.";
        QTest::newRow("a pipe") << "pipe" << "pipe: it is not a regular file.";
        QTest::newRow("too large") << "large.lrk" << "large.lrk: it is larger than 1048576 bytes, too large for a rate file.";
        QTest::newRow("rate out of range")
            << "bad.lrk" << "bad.lrk: Line 4: Tax band 2 of Married 01/01/2010: the rate 115 % is not between 0 and 100.";
    }
    void larkctlLoadsNothingFromABadFile()
    {
        QFETCH(QString, what);
        QFETCH(QString, error);
        Larkctl ctl(m_dbs.dir() + "/ctl-" + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'), "ACME");
        LarkctlResult r;
        const db::ConnectionSpec location = ctl.createCompany("Acme Ltd", db::Backend::SQLite, m_dbs, r);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString path = what.startsWith(u'/') ? what : ctl.home() + "/" + what;
        if (what == u"pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        if (what == u"large.lrk") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(64 * kMaxRateFileBytes));
        }
        if (what == u"bad.lrk")
            writeFile(path, "MarriedTax\n01/01/2010\n0#9000#0#0\n9001#20000#1.15#1350\n");
        QStringList before;
        {
            auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
            before = rateTables(*db);
        }
        const QString installed = QDir(installedRatesFolder()).filePath("Singletax.lrk");
        r = ctl.company({"rates", "load", installed, path});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(error), qPrintable(r.err));
        QVERIFY(!r.out.contains("Defaults Loaded !"));
        auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
        QCOMPARE(rateTables(*db), before);
    }

    void overwriteQuestions()
    {
        QCOMPARE(taxOverwriteQuestion(d("01/01/2009")),
                 QString("Tax Rates Effective from 01/01/2009 are already defined.\r\rDo you wish to Overwrite ?"));
        QCOMPARE(niOverwriteQuestion(d("01/01/2009")),
                 QString("N.I. Rates Effective from 01/01/2009 already defined.\r\rDo you wish to Overwrite ?"));
    }
};

QTEST_GUILESS_MAIN(TestPayrollRates)
#include "tst_payroll_rates.moc"
