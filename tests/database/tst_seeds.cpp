// The seed rows of a new payroll database: the pay fields in the order the
// calculation needs them, the payslip lines and analysis headings they add
// to, the statutory bonus codes and the fringe-benefit categories.
#include "database/SchemaManager.h"

#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace lark;
using namespace lark::db;

namespace {

struct Field {
    QString code;
    QString oper;
    QString category;
    QString payslip;
    QString analysis;
    int order = 0;
    bool autoCalc = false;
};

struct PayslipLine {
    QString code;
    int sortOrder = 0;
    bool isBreak = false;
};

struct Heading {
    int id = 0;
    QString code;
    QString desc;
    int sortOrder = 0;
};

// The codes whose rules are built into the calculation.
const QStringList kEarnings = {"BASIC", "OT1", "OT2", "OT3", "OT4", "OT5", "PLV", "PYD", "SA",
                               "COM",   "PRTA", "PRTD", "SUN", "EBON", "GBON"};
const QStringList kFringeBeforeGross = {"TFB", "NTFB", "EXFB"};
const QStringList kAfterGross = {"FSS", "ATAX", "NI", "PTA", "PTD", "PPFBV"};
const QStringList kOvertime = {"OT1", "OT2", "OT3", "OT4", "OT5"};

QStringList builtInCodes()
{
    return kEarnings + kFringeBeforeGross + kAfterGross + QStringList{"GROSS", "NET"};
}

}  // namespace

class TestSeeds : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
    QList<Field> m_fields;  // in Fieldorder
    QHash<QString, Field> m_byCode;
    QList<PayslipLine> m_payslip;
    QList<Heading> m_headings;

    const Field& field(const char* code)
    {
        const QString c = QString::fromLatin1(code);
        if (!m_byCode.contains(c))
            qFatal("no pay field %s", code);
        return m_byCode[c];
    }

    int payslipSortOrder(const QString& code) const
    {
        for (const PayslipLine& l : m_payslip)
            if (l.code == code)
                return l.sortOrder;
        return -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        ConnectionSpec s;
        s.backend = Backend::SQLite;
        s.database = m_dir.filePath("lark.db");
        m_db = createDatabase(s, DatabaseKind::Payroll);

        Query q = m_db->query("select FieldCode, FieldOper, FieldCatCode, Fieldorder, AutoCalc, Payslip, DepAnal "
                              "from tblFields order by Fieldorder");
        q.exec();
        while (q.next()) {
            Field f;
            f.code = q.text("FieldCode");
            f.oper = q.text("FieldOper").trimmed();
            f.category = q.text("FieldCatCode");
            f.payslip = q.text("Payslip");
            f.analysis = q.text("DepAnal");
            f.order = q.integer("Fieldorder");
            f.autoCalc = q.boolean("AutoCalc");
            m_fields << f;
            m_byCode.insert(f.code, f);
        }
        QVERIFY(!m_fields.isEmpty());

        Query p = m_db->query("select PaySlipCode, SortOrder, Break from tblPayslip order by SortOrder");
        p.exec();
        while (p.next())
            m_payslip << PayslipLine{p.text("PaySlipCode"), p.integer("SortOrder"), p.boolean("Break")};

        Query h = m_db->query("select ID, ColCOde, ColDesc, sortorder from tblPayAnalRep order by sortorder");
        h.exec();
        while (h.next())
            m_headings << Heading{h.integer("ID"), h.text("ColCOde"), h.text("ColDesc"), h.integer("sortorder")};
    }

    void cleanupTestCase() { m_db.reset(); }

    // --- pay fields -------------------------------------------------------

    void builtInCodePresentOnce_data()
    {
        QTest::addColumn<QString>("code");
        for (const QString& c : builtInCodes())
            QTest::newRow(qPrintable(c)) << c;
    }
    void builtInCodePresentOnce()
    {
        QFETCH(QString, code);
        QCOMPARE(m_db->scalar("select count(*) from tblFields where FieldCode = ?", {code}).toInt(), 1);
    }

    void codesAndOrdersAreUnique()
    {
        QSet<QString> codes;
        QSet<int> orders;
        for (const Field& f : m_fields) {
            QVERIFY2(!codes.contains(f.code.toUpper()), qPrintable("field code twice: " + f.code));
            QVERIFY2(!orders.contains(f.order), qPrintable(QString("Fieldorder %1 twice").arg(f.order)));
            codes.insert(f.code.toUpper());
            orders.insert(f.order);
        }
    }

    void comesBefore_data()
    {
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<QString>("later");
        // Gross pay is the sum of the lines above GROSS; tax is worked out
        // from gross pay.
        for (const QString& e : kEarnings + kFringeBeforeGross)
            for (const char* later : {"GROSS", "FSS", "ATAX"})
                QTest::newRow(qPrintable(e + " before " + later)) << e << QString::fromLatin1(later);
        for (const QString& a : kAfterGross)
            QTest::newRow(qPrintable("GROSS before " + a)) << QString("GROSS") << a;
        // The bonus is kept out of the NI basis only when GBON is worked out first.
        QTest::newRow("GBON before NI") << "GBON" << "NI";
        // NI lines are made while BASIC is worked out.
        QTest::newRow("BASIC before NI") << "BASIC" << "NI";
        // EXFB takes the exemption that TFB has just worked out.
        QTest::newRow("TFB before EXFB") << "TFB" << "EXFB";
        // Pre-paid benefits are collected by TFB and NTFB.
        QTest::newRow("TFB before PPFBV") << "TFB" << "PPFBV";
        QTest::newRow("NTFB before PPFBV") << "NTFB" << "PPFBV";
    }
    void comesBefore()
    {
        QFETCH(QString, earlier);
        QFETCH(QString, later);
        QVERIFY(m_byCode.contains(earlier));
        QVERIFY(m_byCode.contains(later));
        QVERIFY2(m_byCode[earlier].order < m_byCode[later].order,
                 qPrintable(QString("%1 (%2) must come before %3 (%4)")
                                .arg(earlier)
                                .arg(m_byCode[earlier].order)
                                .arg(later)
                                .arg(m_byCode[later].order)));
    }

    void netIsLastAndGrossClosesGross()
    {
        QCOMPARE(m_fields.last().code, QString("NET"));
        // Whatever comes before GROSS goes into gross pay: no tax, NI or
        // net-pay line may sit there.
        const int gross = field("GROSS").order;
        for (const Field& f : m_fields)
            if (f.order < gross)
                QVERIFY2(!kAfterGross.contains(f.code) && f.code != "NET", qPrintable(f.code + " is above GROSS"));
    }

    void fieldSign_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("oper");
        for (const char* c : {"PYD", "PRTD", "FSS", "ATAX", "NI", "PTD", "PPFBV"})
            QTest::newRow(c) << QString::fromLatin1(c) << QString("-");
        for (const QString& c : QStringList{"BASIC", "OT1", "OT2", "OT3", "OT4", "OT5", "PLV", "SA", "COM", "PRTA",
                                            "SUN", "EBON", "GBON", "TFB", "NTFB", "EXFB", "PTA"})
            QTest::newRow(qPrintable(c)) << c << QString("+");
        // The totals are not signed: the run grid draws them as totals.
        QTest::newRow("GROSS") << "GROSS" << QString();
        QTest::newRow("NET") << "NET" << QString();
    }
    void fieldSign()
    {
        QFETCH(QString, code);
        QFETCH(QString, oper);
        QVERIFY(m_byCode.contains(code));
        QCOMPARE(m_byCode[code].oper, oper);
    }

    void autoCalc_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("autoCalc");
        // Worked out by the engine: fixed data must not be offered for them.
        for (const char* c : {"BASIC", "OT1", "OT2", "OT3", "OT5", "PLV", "PYD", "GBON", "TFB", "NTFB", "EXFB", "PPFBV",
                              "GROSS", "FSS", "ATAX", "NI", "NET"})
            QTest::newRow(c) << QString::fromLatin1(c) << true;
        // Units x rate or an amount entered: these take fixed rates and amounts.
        for (const char* c : {"OT4", "SA", "COM", "SUN", "PRTA", "PRTD", "PTA", "PTD", "EBON"})
            QTest::newRow(c) << QString::fromLatin1(c) << false;
    }
    void autoCalc()
    {
        QFETCH(QString, code);
        QFETCH(bool, autoCalc);
        QVERIFY(m_byCode.contains(code));
        QCOMPARE(m_byCode[code].autoCalc, autoCalc);
        // The fixed data window offers exactly the fields with AutoCalc false.
        const int offered = m_db->scalar("select count(*) from tblFields where AutoCalc = ? and FieldCode = ?",
                                         {false, code})
                                .toInt();
        QCOMPARE(offered, autoCalc ? 0 : 1);
    }

    void overtimeIsOneGroup()
    {
        // The attendance report sums overtime hours by category "OT", the
        // hours report by the codes OT1..OT5, the payslip box by line "OT"
        // and the analysis by heading "OT": all four must be the same fields.
        QStringList byCategory, byPayslip, byAnalysis;
        for (const Field& f : m_fields) {
            if (f.category == "OT")
                byCategory << f.code;
            if (f.payslip == "OT")
                byPayslip << f.code;
            if (f.analysis == "OT")
                byAnalysis << f.code;
        }
        QCOMPARE(byCategory, kOvertime);
        QCOMPARE(byPayslip, kOvertime);
        QCOMPARE(byAnalysis, kOvertime);
    }

    // --- payslip lines ----------------------------------------------------

    void everyFieldHasOnePayslipLine()
    {
        for (const Field& f : m_fields) {
            QVERIFY2(!f.payslip.isEmpty(), qPrintable(f.code + " names no payslip line"));
            const int rows = m_db->scalar("select count(*) from tblPayslip where PaySlipCode = ?", {f.payslip}).toInt();
            QVERIFY2(rows == 1, qPrintable(QString("%1: payslip line %2 has %3 rows").arg(f.code, f.payslip).arg(rows)));
        }
    }

    void everyPayslipLineHasFieldsOfOneSign()
    {
        // A line without fields never prints (and the padding of the
        // last-but-one line would never happen); a line whose fields differ
        // in sign prints twice.
        QSet<int> orders;
        for (const PayslipLine& l : m_payslip) {
            QVERIFY2(!orders.contains(l.sortOrder), qPrintable(QString("SortOrder %1 twice").arg(l.sortOrder)));
            orders.insert(l.sortOrder);
            QSet<QString> opers;
            for (const Field& f : m_fields)
                if (f.payslip == l.code)
                    opers.insert(f.oper);
            QVERIFY2(!opers.isEmpty(), qPrintable("no field adds to payslip line " + l.code));
            QVERIFY2(opers.size() == 1, qPrintable("payslip line " + l.code + " mixes signs"));
        }
    }

    void payslipLineOfField_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("line");
        // The payslip reports treat these line codes specially.
        QTest::newRow("BASIC") << "BASIC" << "BASIC";
        for (const QString& c : kOvertime)
            QTest::newRow(qPrintable(c)) << c << "OT";
        QTest::newRow("TFB") << "TFB" << "TFB";
        QTest::newRow("COM") << "COM" << "COM";
        QTest::newRow("GROSS") << "GROSS" << "GROSS";
        QTest::newRow("NET") << "NET" << "NET";
    }
    void payslipLineOfField()
    {
        QFETCH(QString, code);
        QFETCH(QString, line);
        QVERIFY(m_byCode.contains(code));
        QCOMPARE(m_byCode[code].payslip, line);
        QVERIFY(payslipSortOrder(line) >= 0);
    }

    void payslipFollowsThePayOrder()
    {
        QVERIFY(!m_payslip.isEmpty());
        QCOMPARE(m_payslip.last().code, QString("NET"));
        QVERIFY(m_payslip.last().isBreak);
        const int grossLine = payslipSortOrder("GROSS");
        QVERIFY(grossLine >= 0);
        for (const PayslipLine& l : m_payslip)
            if (l.code == "GROSS")
                QVERIFY(l.isBreak);
        // Earnings print above the gross pay line, deductions below it.
        const int gross = field("GROSS").order;
        for (const Field& f : m_fields) {
            if (f.code == "GROSS")
                continue;
            const int line = payslipSortOrder(f.payslip);
            if (f.order < gross)
                QVERIFY2(line < grossLine, qPrintable(f.code + " prints below the gross pay line"));
            else
                QVERIFY2(line > grossLine, qPrintable(f.code + " prints above the gross pay line"));
        }
    }

    // --- analysis headings ------------------------------------------------

    void everyFieldHasAHeading()
    {
        // A field without a heading still gives analysis rows, which push
        // the other values into the wrong columns.
        for (const Field& f : m_fields) {
            QVERIFY2(!f.analysis.isEmpty(), qPrintable(f.code + " names no analysis heading"));
            const int rows = m_db->scalar("select count(*) from tblPayAnalRep where ColCOde = ?", {f.analysis}).toInt();
            QVERIFY2(rows == 1, qPrintable(QString("%1: heading %2 has %3 rows").arg(f.code, f.analysis).arg(rows)));
        }
    }

    void everyHeadingHasFieldsOfOneSign()
    {
        // Values are placed by their position among an employee's rows, so a
        // heading without fields shifts every column after it; amounts are
        // summed without their sign, so one heading must not mix signs.
        QSet<int> ids, orders;
        for (const Heading& h : m_headings) {
            QVERIFY2(!ids.contains(h.id), qPrintable(QString("heading ID %1 twice").arg(h.id)));
            QVERIFY2(!orders.contains(h.sortOrder), qPrintable(QString("heading sortorder %1 twice").arg(h.sortOrder)));
            ids.insert(h.id);
            orders.insert(h.sortOrder);
            QVERIFY2(!h.desc.trimmed().isEmpty(), qPrintable("heading " + h.code + " has no caption"));
            QSet<QString> opers;
            for (const Field& f : m_fields)
                if (f.analysis == h.code)
                    opers.insert(f.oper);
            QVERIFY2(!opers.isEmpty(), qPrintable("no field is analysed under " + h.code));
            QVERIFY2(opers.size() == 1, qPrintable("heading " + h.code + " mixes signs"));
        }
    }

    void headingsFitTheWorkTable()
    {
        // The department report has 18 columns, one more after "NI"
        // (employer's N.I.) and after "OT" (overtime hours); the section
        // report has 17 and no extra ones.
        int columns = 0;
        for (const Heading& h : m_headings)
            columns += (h.code == "NI" || h.code == "OT") ? 2 : 1;
        QVERIFY2(columns <= 18, qPrintable(QString("%1 department columns").arg(columns)));
        QVERIFY2(m_headings.size() <= 17, qPrintable(QString("%1 section columns").arg(m_headings.size())));
    }

    void headingOfField_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("heading");
        // The reports total these heading codes by name.
        QTest::newRow("NET") << "NET" << "NET";
        QTest::newRow("NI") << "NI" << "NI";
        QTest::newRow("FSS") << "FSS" << "FSS";
        QTest::newRow("ATAX") << "ATAX" << "ATAX";
        for (const QString& c : kOvertime)
            QTest::newRow(qPrintable(c)) << c << "OT";
    }
    void headingOfField()
    {
        QFETCH(QString, code);
        QFETCH(QString, heading);
        QVERIFY(m_byCode.contains(code));
        QCOMPARE(m_byCode[code].analysis, heading);
        // Nothing else may be totalled as net pay, NI or tax.
        if (heading != "OT") {
            for (const Field& f : m_fields)
                if (f.analysis == heading)
                    QCOMPARE(f.code, code);
        }
    }

    // --- statutory bonuses ------------------------------------------------

    void bonusCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("issueMonth");
        QTest::newRow("MAR") << "MAR" << 3;
        QTest::newRow("JUN") << "JUN" << 6;
        QTest::newRow("SEP") << "SEP" << 9;
        QTest::newRow("DEC") << "DEC" << 12;
    }
    void bonusCodes()
    {
        QFETCH(QString, code);
        QFETCH(int, issueMonth);
        Query q = m_db->query("select * from tblBonuses where BonCode = ?");
        q.bind(code).exec();
        QVERIFY2(q.next(), qPrintable("no bonus " + code));
        QVERIFY(!q.text("BonDesc").trimmed().isEmpty());
        QVERIFY2(q.money("BonRate") > Money(), qPrintable(code + " has no rate"));
        const int payDay = q.integer("BonPayDay");
        QVERIFY(payDay >= 0 && payDay <= 7);
        // The issue day must exist in the issue month (0 stands for the 12th).
        const int issueDay = q.integer("IssueDay");
        QVERIFY2(issueDay == 0 || QDate(2026, issueMonth, issueDay).isValid(),
                 qPrintable(QString("%1: no day %2 in month %3").arg(code).arg(issueDay).arg(issueMonth)));
        // The dates are the half-year the bonus accrues over, ending with the
        // issue month.
        const QDate from = q.date("BonFrom");
        const QDate to = q.date("BonTo");
        QVERIFY(from.isValid() && to.isValid());
        QCOMPARE(to.month(), issueMonth);
        QCOMPARE(to, QDate(to.year(), to.month(), 1).addMonths(1).addDays(-1));
        QCOMPARE(from, QDate(to.year(), to.month(), 1).addMonths(-5));
        QVERIFY2(!q.next(), qPrintable("bonus " + code + " twice"));
    }

    void onlyTheFourBonusCodes()
    {
        QCOMPARE(m_db->scalar("select count(*) from tblBonuses").toInt(), 4);
    }

    // --- fringe-benefit categories ----------------------------------------

    void fringeBenefitCategories_data()
    {
        QTest::addColumn<QString>("category");
        for (const char* c : {"A", "B", "C"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void fringeBenefitCategories()
    {
        QFETCH(QString, category);
        Query q = m_db->query("select FBCatDesc from tblFBcat where FBCat = ?");
        q.bind(category).exec();
        QVERIFY2(q.next(), qPrintable("no category " + category));
        QVERIFY(!q.text("FBCatDesc").trimmed().isEmpty());
        QVERIFY2(!q.next(), qPrintable("category " + category + " twice"));
    }
};

QTEST_GUILESS_MAIN(TestSeeds)
#include "tst_seeds.moc"
