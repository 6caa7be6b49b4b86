// IBANs and BICs as typed: the published examples of the IBAN registry are
// valid, each kind of mistake is named, and what is typed with spaces and in
// lower case is stored compact and in capitals.
#include "core/BankAccount.h"

#include <QTest>

using namespace lark;

class TestBankAccount : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ibans_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");  // compact form
        QTest::addColumn<QString>("fault");   // empty: valid
        QTest::newRow("Maltese") << "MT84MALT011000012345MTLCAST001S" << "MT84MALT011000012345MTLCAST001S" << "";
        QTest::newRow("German") << "DE89370400440532013000" << "DE89370400440532013000" << "";
        QTest::newRow("Irish") << "IE29AIBK93115212345678" << "IE29AIBK93115212345678" << "";
        QTest::newRow("spaces and lower case") << " mt84 malt 0110 0001 2345 mtlc ast0 01s "
                                               << "MT84MALT011000012345MTLCAST001S" << "";
        QTest::newRow("wrong check digits") << "DE88370400440532013000" << "DE88370400440532013000"
                                            << "its check digits are wrong";
        QTest::newRow("two digits swapped") << "IE29AIBK93115212345687" << "IE29AIBK93115212345687"
                                            << "its check digits are wrong";
        QTest::newRow("too short for Malta") << "MT84MALT011000012345MTLCAST001" << "MT84MALT011000012345MTLCAST001"
                                             << "an IBAN of MT has 31 characters, not 30";
        QTest::newRow("too long for Germany") << "DE893704004405320130001" << "DE893704004405320130001"
                                              << "an IBAN of DE has 22 characters, not 23";
        QTest::newRow("letter in a German account") << "DE89370400440532O13000" << "DE89370400440532O13000"
                                                    << "its 17th character must be a digit";
        QTest::newRow("digit in an Irish bank code") << "IE29A1BK93115212345678" << "IE29A1BK93115212345678"
                                                     << "its 6th character must be a letter";
        QTest::newRow("letters for check digits") << "MTAAMALT011000012345MTLCAST001S" << "MTAAMALT011000012345MTLCAST001S"
                                                  << "its 3rd and 4th characters must be the check digits";
        QTest::newRow("no such country") << "ZZ12345678" << "ZZ12345678" << "ZZ is not a country with IBANs";
        QTest::newRow("punctuation") << "DE89-3704-0044-0532-0130-00" << "DE89-3704-0044-0532-0130-00"
                                     << "it may hold only letters and digits";
    }
    void ibans()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, fault);
        QCOMPARE(bank::compact(typed), stored);
        QCOMPARE(bank::ibanFault(stored), fault);
        const QString problem = bank::ibanProblem("Bank Account No.", typed);
        if (fault.isEmpty()) {
            QCOMPARE(problem, QString());
        } else {
            QVERIFY2(problem.startsWith("Bank Account No.: "), qPrintable(problem));
            QVERIFY2(problem.endsWith(fault + "."), qPrintable(problem));
        }
    }

    // Check digits worked out give the published examples back, and a valid
    // IBAN for any account number.
    void checkDigits()
    {
        QCOMPARE(bank::ibanWithCheckDigits("MT", "MALT011000012345MTLCAST001S"), QStringLiteral("MT84MALT011000012345MTLCAST001S"));
        QCOMPARE(bank::ibanWithCheckDigits("DE", "500105175407324931"), QStringLiteral("DE44500105175407324931"));
        QCOMPARE(bank::ibanWithCheckDigits("GB", "NWBK60161331926819"), QStringLiteral("GB29NWBK60161331926819"));
        for (int n = 1; n <= 50; ++n) {
            const QString iban = bank::ibanWithCheckDigits("MT", QStringLiteral("VALL22013%1").arg(n, 18, 10, QLatin1Char('0')));
            QVERIFY2(bank::ibanFault(iban).isEmpty(), qPrintable(iban + ": " + bank::ibanFault(iban)));
        }
    }

    void groupsOfFour()
    {
        QCOMPARE(bank::grouped("MT84MALT011000012345MTLCAST001S"), QString("MT84 MALT 0110 0001 2345 MTLC AST0 01S"));
        QCOMPARE(bank::grouped("de89 3704 0044 0532 0130 00"), QString("DE89 3704 0044 0532 0130 00"));
        QCOMPARE(bank::grouped("4001234567890123"), QString("4001234567890123"));  // not an IBAN: as it is
    }

    void registryLengths()
    {
        QCOMPARE(bank::ibanLength("MT"), 31);
        QCOMPARE(bank::ibanLength("DE"), 22);
        QCOMPARE(bank::ibanLength("IE"), 22);
        QCOMPARE(bank::ibanLength("NO"), 15);
        QCOMPARE(bank::ibanLength("LC"), 0);
    }

    // An account number is an IBAN, or the bank's own number of digits.
    void accounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("16 digits") << "4001234567890123" << true;
        QTest::newRow("IBAN") << "MT84 MALT 0110 0001 2345 MTLC AST0 01S" << true;
        QTest::newRow("letters") << "ABCDEFGHIJKLMNOP" << false;  // read as an IBAN of no country
        QTest::newRow("digits and letters") << "4001ABC" << false;
        QTest::newRow("35 digits") << QString(35, '1') << false;
    }
    void accounts()
    {
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        const QString problem = bank::accountProblem("Bank Account No.", typed);
        QCOMPARE(problem.isEmpty(), valid);
        if (!valid)
            QVERIFY2(problem.startsWith("Bank Account No.: "), qPrintable(problem));
    }

    void bics_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        QTest::newRow("8 characters") << "VALLMTMT" << true;
        QTest::newRow("11 characters") << "MALTMTMTXXX" << true;
        QTest::newRow("lower case with a space") << "deut de ff" << true;
        QTest::newRow("9 characters") << "VALLMTMTX" << false;
        QTest::newRow("digit in the bank") << "VA1LMTMT" << false;
        QTest::newRow("digit in the country") << "VALLM1MT" << false;
        QTest::newRow("test location 0") << "VALLMT0T" << false;
        QTest::newRow("punctuation in the branch") << "VALLMTMT-01" << false;
    }
    void bics()
    {
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        const QString problem = bank::bicProblem("BIC", typed);
        QCOMPARE(problem.isEmpty(), valid);
        if (!valid)
            QVERIFY2(problem.startsWith("BIC: ") && problem.contains("is not a valid BIC"), qPrintable(problem));
    }
};

QTEST_GUILESS_MAIN(TestBankAccount)
#include "tst_bank_account.moc"
