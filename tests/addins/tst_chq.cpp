// Cheques: the amount in words on two lines, the payee line, where each
// item lands on each layout, and a run's cheques with the refusals.
#include "addins/chq/Cheques.h"
#include "database/SchemaManager.h"
#include "reports/Render.h"
#include "support/TestDatabases.h"

#include <QFontInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace lark;
using namespace lark::chq;
using payroll::Frequency;

class TestCheques : public QObject {
    Q_OBJECT

    test::TestDatabases m_dbs;
    QTemporaryDir m_tmp;

private Q_SLOTS:
    void amountInWords_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("line1");
        QTest::addColumn<QString>("line2");
        QTest::newRow("1,234.56") << "1234.56" << "One Thousand Two Hundred Thirty Four"
                                  << " Maltese Liri and Fifty Six cents ONLY.";
        QTest::newRow("500.00") << "500.00" << "Five Hundred  Maltese Liri ONLY." << "";
        QTest::newRow("0.75") << "0.75" << " and Seventy Five cents ONLY." << "";
        QTest::newRow("14 and 19") << "14.19" << "Forteen Maltese Liri and Ninteen" << " cents ONLY.";
        QTest::newRow("largest") << "99999.99" << "Ninety Nine Thousand Nine Hundred "
                                 << "Ninety Nine Maltese Liri and Ninety Nine cents ONLY.";
    }
    void amountInWords()
    {
        QFETCH(QString, amount);
        QFETCH(QString, line1);
        QFETCH(QString, line2);
        const auto [got1, got2] = wordLines(*Money::parse(amount));
        QCOMPARE(got1, line1);
        QCOMPARE(got2, line2);
    }

    void payeeLine_data()
    {
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("line");
        QTest::newRow("male") << "Male" << "Mr Joseph Borg";
        QTest::newRow("female") << "Female" << "Ms Joseph Borg";
        QTest::newRow("not given") << "" << "Joseph Borg";
    }
    void payeeLine()
    {
        QFETCH(QString, sex);
        QFETCH(QString, line);
        QCOMPARE((ChequePayee{1, "Joseph", "Borg", sex, Money::fromUnits(1)}.payeeLine()), line);
    }

    void positions_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QPoint>("date");
        QTest::addColumn<QPoint>("figures");
        QTest::addColumn<QPoint>("name");
        QTest::newRow("HSBC") << int(ChequeLayout::Hsbc) << "HSBC" << QPoint(380, 501) << QPoint(425, 562) << QPoint(17, 533);
        QTest::newRow("BOV") << int(ChequeLayout::BankOfValletta) << "BOV" << QPoint(388, 485) << QPoint(425, 563)
                             << QPoint(17, 533);
        QTest::newRow("APS") << int(ChequeLayout::Aps) << "APS" << QPoint(380, 487) << QPoint(425, 563) << QPoint(17, 533);
        QTest::newRow("Lombard") << int(ChequeLayout::Lombard) << "LOMBARD" << QPoint(388, 491) << QPoint(425, 529)
                                 << QPoint(17, 522);
    }
    void positions()
    {
        QFETCH(int, layout);
        QFETCH(QString, marker);
        QFETCH(QPoint, date);
        QFETCH(QPoint, figures);
        QFETCH(QPoint, name);
        const int x = 5, y = -3;
        reports::PageModel model;
        model.pages.push_back(chequePage(ChequeLayout(layout), {7, "Anne", "Zammit", "Female", *Money::parse(u"1234.5")},
                                         QDate(2008, 6, 30), x, y));
        QCOMPARE(model.pages[0].orientation, QPageLayout::Landscape);
        const qreal m = reports::mm(12.7);
        auto at = [&](const QString& text) {
            const std::optional<reports::TextHit> hit = model.findText(text);
            return hit ? hit->rect.topLeft() - QPointF(m, m) : QPointF(-1, -1);
        };
        QCOMPARE(at("30-06-2008"), QPointF(date + QPoint(x, y)));
        QCOMPARE(at("1234.50"), QPointF(figures + QPoint(x, y)));
        QCOMPARE(at("Ms Anne Zammit"), QPointF(name + QPoint(x, y)));
        QCOMPARE(at(marker), QPointF(QPoint(17 + x, 31 + y)));
        QCOMPARE(model.findText("1234.50")->rect.width(), 70.0);
    }

    void runRefusesWhatCannotBeACheque_data() { test::TestDatabases::addBackendRows(); }
    void runRefusesWhatCannotBeACheque()
    {
        QFETCH(db::Backend, backend);
        auto db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        db->exec("insert into tblPayrun (RYear, RunNo, FRQ, Decoy, Final) values (2008, 6, 'M', ?, ?)", {true, true});
        const std::pair<int, const char*> nets[] = {
            {1, "1234.56"}, {2, "0.00"}, {3, "100000.00"}, {4, "-5.00"}, {5, "99999.99"}, {6, "99999.995"}};
        for (const auto& [no, net] : nets) {
            db->exec("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, Sex) "
                     "values (?, ?, ?, 'Surname', 'Single', 'M', ?, 'Male')",
                     {no, QStringLiteral("ID%1").arg(no), QStringLiteral("Name%1").arg(no), QStringLiteral("NI%1").arg(no)});
            db->exec("insert into tblRuns (Frq, RunYear, RunNo, EmpNo, FieldCode, Amount) values ('M', 2008, 6, ?, 'NET', ?)",
                     {no, db::moneyValue(*Money::parse(QString::fromLatin1(net)))});
        }
        QCOMPARE(finalRuns(*db, Frequency::Monthly, 2008), std::vector<int>{6});
        const ChequeRun run = buildChequeRun(*db, Frequency::Monthly, 2008, 6, QDate(2008, 6, 30), {0, 0, ChequeLayout::Aps});
        QCOMPARE(run.needed, 6);
        QCOMPARE(run.model.pageCount(), 2);
        QCOMPARE(run.unpaid, QStringList{"No net pay, no cheque: EmpNo: 2"});
        QCOMPARE(run.refused.size(), 3);
        QVERIFY(run.refused[0].endsWith("EmpNo: 3"));
        QVERIFY(run.refused[1].endsWith("EmpNo: 4"));
        QVERIFY(run.refused[2].endsWith("EmpNo: 6"));  // rounds to 100,000.00
        QVERIFY(run.model.findText("Mr Name1 Surname"));
        QVERIFY(run.model.findText("99999.99"));
        QCOMPARE(buildChequeRun(*db, Frequency::Monthly, 2008, 6, QDate(2008, 6, 30), {}, 5).model.pageCount(), 1);

        // Each layout as a PDF, to be looked at.
        for (const ChequeLayout l : {ChequeLayout::Hsbc, ChequeLayout::BankOfValletta, ChequeLayout::Aps, ChequeLayout::Lombard}) {
            const ChequeRun one = buildChequeRun(*db, Frequency::Monthly, 2008, 6, QDate(2008, 6, 30), {0, 0, l}, 1);
            const QString pdf = m_tmp.filePath(QStringLiteral("cheque-%1.pdf").arg(int(l)));
            QString error;
            QVERIFY2(reports::writePdf(one.model, pdf, &error), qPrintable(error));
            QVERIFY(QFileInfo(pdf).size() > 1000);
        }
    }

    // The faces the text is drawn in are the metric-compatible ones (the
    // forms' boxes were measured in Courier New and Arial): monospaced for
    // the name, words and date, the sans face for the figures.
    void fonts()
    {
        const reports::Page page =
            chequePage(ChequeLayout::Hsbc, {7, "Anne", "Zammit", "Female", *Money::parse(u"1234.5")}, QDate(2008, 6, 30), 0, 0);
        QStringList faces;
        for (const reports::Item& item : page.items) {
            const QFontInfo info(reports::fontFor(item.text()->style, nullptr));
            faces << info.family() + (info.fixedPitch() ? " fixed" : "");
        }
        QCOMPARE(faces, QStringList({"Liberation Mono fixed", "Liberation Mono fixed", "Liberation Mono fixed",
                                     "Liberation Mono fixed", "Liberation Sans", "Liberation Mono fixed"}));
    }

    void settingsRoundTrip()
    {
        const QString path = m_tmp.filePath("larkchq.ini");
        QCOMPARE(ChequeSettings::load(path).layout, ChequeLayout::Hsbc);  // defaults
        QVERIFY((ChequeSettings{12, -4, ChequeLayout::Lombard}.save(path)));
        const ChequeSettings s = ChequeSettings::load(path);
        QCOMPARE(s.x, 12);
        QCOMPARE(s.y, -4);
        QCOMPARE(s.layout, ChequeLayout::Lombard);
    }
};

QTEST_MAIN(TestCheques)
#include "tst_chq.moc"
