// larkctl credits and cheques on a small company: the results lines, the
// exit code with error lines, the archive readable with the password from
// a file (which appears in no output), and a cheque PDF.
#include "addins/drcr/CreditArchive.h"
#include "core/Money.h"
#include "database/SchemaManager.h"
#include "support/Larkctl.h"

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
                 QStringList({"A/c No.Error: 400123456789012 EmpNo: 2", "", "Number Of Successfull Transactions = 2",
                              "Number Of Errors = 1", "Total VALID Amount = 1235.06", "SCAN Complete."}));
        QVERIFY(r.err.contains("Some errors have been encountered. Please Check !"));
        QVERIFY(QFileInfo::exists(dir + "/22ABC123.D01"));  // left for the clerk to check, not packed
        QVERIFY(!QFileInfo::exists(dir + "/22ABC123.Z01"));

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
        QString error;
        const auto entries = drcr::readArchive(dir + "/22ABC123.Z01", "Zx9 secret", &error);
        QVERIFY2(entries, qPrintable(error));
        QCOMPARE(entries->at("22ABC123.D01").size(), 3 * 130);
        QCOMPARE(entries->at("22ABC123.H01").mid(0, 28), QByteArray("22Pay Ltd             ABC123"));

        r = ctl.company({"credits", "--frq", "M", "--year", "2008", "--run", "6", "--format", "bov", "--pay-date",
                         "30/06/2008", "--dir", dir, "--bank-code", "2/"});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("The bank code must be 2 letters or digits."));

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
