// larkctl credits and cheques on a small company: the results lines, the
// exit code with error lines (and no file then), the archive readable with
// the password from a file (which appears in no output), --force before an
// existing file is replaced, the db folder refused, a SEPA file, and a
// cheque PDF.
#include "addins/drcr/CreditArchive.h"
#include "core/Money.h"
#include "database/SchemaManager.h"
#include "support/Files.h"
#include "support/Larkctl.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace lark;
using lark::test::Larkctl;
using lark::test::LarkctlResult;

class TestPayLarkctl : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;

private Q_SLOTS:
    void creditsAndCheques()
    {
        Larkctl ctl(m_tmp.path(), "PAY");
        LarkctlResult r = ctl.run({"company", "create", "PAY", "Pay Ltd"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        db::ConnectionSpec location;
        location.database = m_tmp.filePath("home/db/PAY/lark.db");
        {
            auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
            db->exec("insert into tblPayrun (RYear, RunNo, FRQ, Decoy, Final) values (2008, 6, 'M', ?, ?)", {true, true});
            const std::tuple<int, const char*, const char*> rows[] = {
                {1, "4001234567890123", "1234.56"}, {2, "400123456789012", "50.00"}, {3, "4000000000000007", "0.50"}};
            for (const auto& [no, account, net] : rows) {
                db->exec("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, Sex, Bank, BankAcNo) "
                         "values (?, ?, ?, 'Borg', 'Single', 'M', ?, 'Female', '22', ?)",
                         {no, QStringLiteral("ID%1").arg(no), QStringLiteral("Name%1").arg(no),
                          QStringLiteral("NI%1").arg(no), account});
                db->exec("insert into tblRuns (Frq, RunYear, RunNo, EmpNo, FieldCode, Amount) values ('M', 2008, 6, ?, 'NET', ?)",
                         {no, db::moneyValue(*Money::parse(QString::fromLatin1(net)))});
            }
        }
        const QString passwordFile = m_tmp.filePath("pw");
        QFile pw(passwordFile);
        QVERIFY(pw.open(QIODevice::WriteOnly));
        pw.write("Zx9 secret\n");
        pw.close();
        const QString dir = m_tmp.filePath("out.bank");
        const QStringList credits{"credits", "--frq", "M", "--year", "2008", "--run", "6", "--format", "bov",
                                  "--pay-date", "30/06/2008", "--dir", dir, "--bank-code", "22", "--account",
                                  "1234567890123456", "--sub-id", "ABC123", "--password-file", passwordFile};

        r = ctl.company(credits);
        QCOMPARE(r.code, 1);
        QCOMPARE(r.out.split('\n').mid(0, 6),
                 QStringList({"A/c No.Error: 400123456789012 EmpNo: 2", "", "Number Of Successful Transactions = 2",
                              "Number Of Errors = 1", "Total VALID Amount = 1235.06", "SCAN Complete."}));
        QVERIFY(r.err.contains("Some errors have been encountered. Please Check !"));
        QVERIFY(!QFileInfo::exists(dir));  // whole or absent: nothing is made


        {
            auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
            db->exec("update tblEmp set BankAcNo = '4001234567890124' where EmpNo = 2");
        }
        const QString report = m_tmp.filePath("credits.pdf");
        r = ctl.company(credits + QStringList{"--pdf", report});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(QFileInfo(report).size() > 1000);
        QVERIFY(r.out.contains("Total VALID Amount = 1285.06"));
        QVERIFY(!(r.out + r.err).contains("Zx9 secret"));
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList({"22ABC123.Z01"}));
        QString error;
        const auto entries = drcr::readArchive(dir + "/22ABC123.Z01", "Zx9 secret", &error);
        QVERIFY2(entries, qPrintable(error));
        QCOMPARE(entries->at("22ABC123.D01").size(), 3 * 130);
        QCOMPARE(entries->at("22ABC123.H01").mid(0, 28), QByteArray("22Pay Ltd             ABC123"));

        // The archive is there: replaced only with --force.
        const QByteArray first = test::readFile(dir + "/22ABC123.Z01");
        r = ctl.company(credits);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("already exists; give --force to replace it."), qPrintable(r.err));
        QCOMPARE(test::readFile(dir + "/22ABC123.Z01"), first);
        r = ctl.company(credits + QStringList{"--force"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(test::readFile(dir + "/22ABC123.Z01") != first);  // a new archive (new encryption header)

        // Never into the program's db folder, nor a company's folder in it.
        for (const QString& refused : {m_tmp.filePath("home/db"), m_tmp.filePath("home/db/PAY"),
                                       m_tmp.filePath("home/db/PAY/bank")}) {
            QStringList words = credits;
            words[words.indexOf("--dir") + 1] = refused;
            r = ctl.company(words + QStringList{"--force"});
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains("folder of the companies' databases"), qPrintable(r.err));
        }
        QVERIFY(!QFileInfo::exists(m_tmp.filePath("home/db/PAY/bank")));
        QVERIFY(!QFileInfo::exists(m_tmp.filePath("home/db/22ABC123.Z01")));

        r = ctl.company({"credits", "--frq", "M", "--year", "2008", "--run", "6", "--format", "bov", "--pay-date",
                         "30/06/2008", "--dir", dir, "--bank-code", "2/"});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("The bank code must be 2 digits."));

        // A SEPA file: the company's IBAN and the employees' IBANs.
        const QString sepaDir = m_tmp.filePath("sepa");
        const QStringList sepa{"credits", "--frq", "M", "--year", "2008", "--run", "6", "--format", "sepa",
                               "--execution-date", "01/07/2008", "--dir", sepaDir};
        r = ctl.company(sepa);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("The company has no IBAN to pay from"), qPrintable(r.err));
        {
            auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
            db->exec("update tblCmp set DebtorIBAN = 'MT31MALT01100000000000000000123', DebtorBIC = 'MALTMTMT'");
        }
        r = ctl.company(sepa);
        QCOMPARE(r.code, 1);  // the accounts are the bank's own numbers, not IBANs
        QVERIFY2(r.out.startsWith("IBAN Error: 4001234567890123 EmpNo: 1"), qPrintable(r.out));
        QVERIFY(!QFileInfo::exists(sepaDir));
        {
            auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
            db->exec("update tblEmp set BankAcNo = 'DE44500105175407324931'");
        }
        r = ctl.company(sepa + QStringList{"--pain", "09"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains("Total VALID Amount = 1285.06"));
        const QString xml = sepaDir + "/SCT-M2008-06-20080701.xml";
        QVERIFY2(r.out.contains(xml), qPrintable(r.out));
        QVERIFY(test::readFile(xml).contains("pain.001.001.09"));
        QVERIFY(test::readFile(xml).contains("<CtrlSum>1285.06</CtrlSum>"));
        r = ctl.company(QStringList(sepa.mid(0, 9)) + QStringList{"--dir", sepaDir});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains("--execution-date"), qPrintable(r.err));
        r = ctl.company(sepa + QStringList{"--pain", "05", "--force"});
        QCOMPARE(r.code, 2);
        r = ctl.company(sepa + QStringList{"--debtor-iban", "MT31 MALT 0110 0000 0000 0000 0000 124", "--force"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("--debtor-iban: MT31 MALT 0110 0000 0000 0000 0000 124 is not a valid IBAN: its check "
                                "digits are wrong."),
                 qPrintable(r.err));
        r = ctl.company(sepa + QStringList{"--debtor-iban", "ie92 bofi 9000 1710 0279 52", "--debtor-bic", "BOFIIE2D",
                                           "--force"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(test::readFile(xml).contains("<IBAN>IE92BOFI90001710027952</IBAN>"));

        const QString pdf = m_tmp.filePath("cheques.pdf");
        r = ctl.company({"cheques", "--frq", "M", "--year", "2008", "--run", "6", "--pdf", pdf, "--pay-date",
                         "30/06/2008", "--layout", "lombard"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out.split('\n').mid(0, 2), QStringList({"Cheques Needed = 3", "Cheques Printed = 3"}));
        QVERIFY(QFileInfo(pdf).size() > 1000);
    }
};

QTEST_GUILESS_MAIN(TestPayLarkctl)
#include "tst_pay_larkctl.moc"
