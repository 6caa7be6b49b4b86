// The payslip variants' own figures: names, the options each layout forces,
// Brennan's rate note, and the Lombard cheque's boxes (the split of the net
// pay into thousands, hundreds, tens, units and cents, each in words) with
// the void cheque where there is no net pay to word.
#include "reports/payslip/PayslipVariants.h"

#include <QTest>

using namespace lark;
using namespace lark::reports::payslip;

// Qt Test object: each private slot runs as one test, and a slot ending in _data supplies the rows
// that its namesake fetches with QFETCH or QTEST.
class TestPayslipVariants : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("variant");  // -1: none
        QTest::newRow("standard") << "standard" << int(PayslipVariant::Standard);
        QTest::newRow("oakridge") << "Oakridge" << int(PayslipVariant::Oakridge);
        // The row expects the lookup to ignore letter case and surrounding blanks.
        QTest::newRow("brennan") << " BRENNAN " << int(PayslipVariant::Brennan);
        QTest::newRow("lombard") << "lombard" << int(PayslipVariant::Lombard);
        // A name matching no variant must give an empty optional, reported here as -1.
        QTest::newRow("unknown") << "lppc" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(int, variant);
        const std::optional<PayslipVariant> v = variantFromName(name);
        // An empty result is mapped to -1 so that found and not-found cases compare as plain ints
        // against the column.
        QCOMPARE(v ? int(*v) : -1, variant);
        // Round trip: the name a variant reports must parse back to that same variant. This is
        // checked only when a variant was found.
        if (v)
            QCOMPARE(variantFromName(variantName(*v)), v);
    }

    void forcedOptions_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<bool>("onePerPage");
        QTest::addColumn<bool>("email");
        QTest::addColumn<bool>("signature");
        QTest::addColumn<bool>("sickLeave");
        QTest::addColumn<bool>("watermark");
        QTest::addColumn<bool>("address");
        QTest::addColumn<int>("minLines");
        // The clerk asked for everything, two to a page and 9 lines.
        QTest::newRow("standard") << int(PayslipVariant::Standard) << false << true << true << true << true << true << 9;
        // Oakridge expects the same values as Standard, so it forces nothing over what was asked.
        QTest::newRow("oakridge") << int(PayslipVariant::Oakridge) << false << true << true << true << true << true << 9;
        // Brennan turns the address off and raises minLines to 17. Everything else is kept as
        // asked.
        QTest::newRow("brennan") << int(PayslipVariant::Brennan) << false << true << true << true << true << false << 17;
        // Lombard forces one slip per page and switches off email, the third signature, sick
        // leave, the watermark and the address, with 17 minimum lines.
        QTest::newRow("lombard") << int(PayslipVariant::Lombard) << true << false << false << false << false << false << 17;
    }
    void forcedOptions()
    {
        QFETCH(int, variant);
        // Each asked value is set so that any option a variant forces shows up as a changed value
        // in the result.
        PayslipOptions asked;
        asked.onePerPage = false;
        asked.sendEmail = true;
        asked.signatures = {true, true, true, true};
        asked.showSickLeave = true;
        asked.showSpecialLeave = true;
        asked.watermark = true;
        asked.printAddress = true;
        asked.minLines = 9;
        asked.comment = QStringList{"Thank you"};
        const PayslipOptions o = optionsFor(PayslipVariant(variant), asked);
        QTEST(o.onePerPage, "onePerPage");
        QTEST(o.sendEmail, "email");
        // Only the third of the four signature flags is checked.
        QTEST(o.signatures[2], "signature");
        QTEST(o.showSickLeave, "sickLeave");
        // Special leave must end up equal to sick leave for every variant, whether forced or not.
        QCOMPARE(o.showSpecialLeave, o.showSickLeave);
        QTEST(o.watermark, "watermark");
        QTEST(o.printAddress, "address");
        QTEST(o.minLines, "minLines");
        QCOMPARE(o.comment, QStringList{"Thank you"});  // never forced
    }

    // brennanRateNote takes no input, so the whole note is compared character for character.
    void brennanRate() { QCOMPARE(brennanRateNote(), QString("1 Euro = Lm 0.429300")); }

    void cheque_data()
    {
        QTest::addColumn<QString>("net");  // "" for no NET line
        QTest::addColumn<bool>("isVoid");
        QTest::addColumn<QString>("figures");
        QTest::addColumn<QStringList>("boxes");  // thousands, hundreds, tens, units, cents
        // Each digit of the whole part goes into its own box in words, and the cents stay as two
        // figures.
        QTest::newRow("1234.56") << "1234.56" << false << QString::fromUtf8("€ 1234.56")
                                 << QStringList{"One", "Two", "Three", "Four", "56"};
        QTest::newRow("zeros read Zero") << "1005.07" << false << QString::fromUtf8("€ 1005.07")
                                         << QStringList{"One", "Zero", "Zero", "Five", "07"};
        // The thousands box takes everything above 999 as one worded number: 14019 gives 14 in
        // thousands, then 0, 1, 9.
        QTest::newRow("tens of thousands") << "14019.90" << false << QString::fromUtf8("€ 14019.90")
                                           << QStringList{"Forteen", "Zero", "One", "Nine", "90"};
        QTest::newRow("cents only") << "0.75" << false << QString::fromUtf8("€ 0.75")
                                    << QStringList{"Zero", "Zero", "Zero", "Zero", "75"};
        // 99.995 is rounded to cents before the split, giving 100.00: hundreds One, tens and units
        // Zero, cents 00.
        QTest::newRow("rounded to cents") << "99.995" << false << QString::fromUtf8("€ 100.00")
                                          << QStringList{"Zero", "One", "Zero", "Zero", "00"};
        // 100000 puts 100 in the thousands box, worded as "One Hundred".
        QTest::newRow("hundred thousand") << "100000.00" << false << QString::fromUtf8("€ 100000.00")
                                          << QStringList{"One Hundred", "Zero", "Zero", "Zero", "00"};
        // The largest amount still worded. The next row, one million, voids the cheque.
        QTest::newRow("largest worded") << "999999.99" << false << QString::fromUtf8("€ 999999.99")
                                        << QStringList{"Nine Hundred Ninety Nine", "Nine", "Nine", "Nine", "99"};
        // A void cheque leaves the figures and all five boxes empty.
        QTest::newRow("a million: void") << "1000000.00" << true << "" << QStringList{"", "", "", "", ""};
        QTest::newRow("negative: void") << "-0.01" << true << "" << QStringList{"", "", "", "", ""};
        QTest::newRow("no NET line: void") << "" << true << "" << QStringList{"", "", "", "", ""};
    }
    void cheque()
    {
        QFETCH(QString, net);
        QFETCH(bool, isVoid);
        QFETCH(QString, figures);
        QFETCH(QStringList, boxes);
        // An empty net stands for no NET line, so nullopt is passed instead of a parse result.
        const std::optional<Money> amount = net.isEmpty() ? std::nullopt : Money::parse(net);
        // The currency, date and payee are fixed so that the checks after the boxes are the same
        // for every row.
        const PayslipCheque c = payslipCheque(amount, QString::fromUtf8("€"), QDate(2026, 3, 31), "Maria", "Camilleri");
        QCOMPARE(c.isVoid, isVoid);
        QCOMPARE(c.figures, figures);
        // The five boxes are gathered in cheque order so they compare with the column in one step.
        QCOMPARE((QStringList{c.thousands, c.hundreds, c.tens, c.units, c.cents}), boxes);
        // Date and payee whether void or not.
        QCOMPARE(c.date, QString("31-Mar-2026"));
        QCOMPARE(c.payee, QString("Maria Camilleri"));
    }
};

// Runs without creating a GUI application object.
QTEST_GUILESS_MAIN(TestPayslipVariants)
#include "tst_payslip_variants.moc"
