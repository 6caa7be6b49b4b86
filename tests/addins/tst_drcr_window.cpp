// The direct credits window driven headless: OK waits for a run and the
// bank values, "Select Bank !" without a format, the missing folder is
// created after the question, and a clean run ends packed with the report
// shown; the typed password goes to the secret store, not to drs.ini. The
// year list holds this year; a SEPA file replaces an earlier one only after
// the question; the window fits a 1366x768 screen.
#include "addins/drcr/CreditArchive.h"
#include "addins/drcr/forms/DirectCreditsWindow.h"
#include "core/Prompter.h"
#include "database/SchemaManager.h"
#include "support/TestDatabases.h"
#include "support/Files.h"
#include "support/Screenshots.h"
#include "support/Windows.h"

#include <QApplication>
#include <QComboBox>
#include "core/forms/DateBox.h"
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace lark;
using lark::test::child;

class TestDirectCreditsWindow : public QObject {
    Q_OBJECT

    test::TestDatabases m_dbs;

private Q_SLOTS:
    void writesPacksAndReports()
    {
        auto db = db::createDatabase(m_dbs.fresh(db::Backend::SQLite), db::DatabaseKind::Payroll);
        db->exec("insert into tblPayrun (RYear, RunNo, FRQ, Decoy, Final) values (2008, 6, 'M', ?, ?)", {true, false});
        db->exec("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, Bank, BankAcNo) "
                 "values (1, 'ID1', 'Joseph', 'Borg', 'Single', 'M', 'NI1', '22', '4001234567890123')");
        db->exec("insert into tblRuns (Frq, RunYear, RunNo, EmpNo, FieldCode, Amount) values ('M', 2008, 6, 1, 'NET', ?)",
                 {db::moneyValue(*Money::parse(u"1234.56"))});

        QTemporaryDir tmp;
        SecretStore secrets(tmp.filePath("secrets.ini"));
        ScriptedPrompter script;
        ScopedPrompter scoped(script);
        drcr::DirectCreditsWindow w(*db, tmp.filePath("drs.ini"), secrets);
        QStringList results;
        int reports = 0;
        w.showResults = [&](const QStringList& lines) { results = lines; };
        w.showReport = [&](reports::PageModel m) { reports += m.findText("Total Transfer Amount") ? 1 : 0; };

        auto* ok = child<QPushButton>(w, "btnOK");
        child<QComboBox>(w, "cbYear")->setCurrentText("2008");
        QVERIFY(!ok->isEnabled());  // no run chosen
        child<QComboBox>(w, "cbRunNo")->setCurrentIndex(0);
        QCOMPARE(child<QLineEdit>(w, "edtTransText")->text(), QString("Payroll (M/2008/6)"));
        child<QLineEdit>(w, "edtBankCode")->setText("22");
        child<QLineEdit>(w, "edtAcNo")->setText("123456789012345");
        QVERIFY(!ok->isEnabled());  // 15 characters
        child<QLineEdit>(w, "edtAcNo")->setText("1234567890123456");
        child<QLineEdit>(w, "edtSubID")->setText("ABC123");
        child<QLineEdit>(w, "edtPassword")->setText("Pw 2008");
        QVERIFY(ok->isEnabled());
        const QString folder = tmp.filePath("bank.files");
        child<QLineEdit>(w, "edtDestination")->setText(folder);
        child<DateBox>(w, "edtPayDate")->setDate(QDate(2008, 6, 30));

        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(script.texts(), QStringList({"Select Bank !"}));

        child<QComboBox>(w, "cbBankFormat")->setCurrentIndex(0);
        script.answer(Answer::Yes);
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(script.texts().last(), QString("Folder %1 does not exist !\rDo you want to create it ?").arg(folder));
        QCOMPARE(results.mid(1, 3), QStringList({"Number Of Successful Transactions = 1", "Number Of Errors = 0",
                                                 "Total VALID Amount = 1234.56"}));
        QCOMPARE(reports, 1);
        QString error;
        const auto entries = drcr::readArchive(folder + "/22ABC123.Z01", "Pw 2008", &error);
        QVERIFY2(entries, qPrintable(error));
        QCOMPARE(entries->at("22ABC123.D01").size(), 130);

        w.reject();
        QCOMPARE(drcr::archivePassword(secrets), QString("Pw 2008"));
        QFile ini(tmp.filePath("drs.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray kept = ini.readAll();
        QVERIFY(kept.contains("SubID=ABC123"));
        QVERIFY(!kept.contains("Pw 2008"));
    }

    // A first start shows no stand-in values: the employer's bank values
    // and the archive password are typed (the password is not prefilled
    // with a built-in word); Escape after typing asks before closing.
    void opensEmptyAndEscapeAsks()
    {
        auto db = db::createDatabase(m_dbs.fresh(db::Backend::SQLite), db::DatabaseKind::Payroll);
        QTemporaryDir tmp;
        SecretStore secrets(tmp.filePath("secrets.ini"));
        ScriptedPrompter script;
        ScopedPrompter scoped(script);
        drcr::DirectCreditsWindow w(*db, tmp.filePath("drs.ini"), secrets);
        for (const char* name : {"edtBankCode", "edtAcNo", "edtSubID", "edtPassword"}) {
            QVERIFY2(child<QLineEdit>(w, name)->text().isEmpty(), name);
            QVERIFY2(!child<QLineEdit>(w, name)->placeholderText().isEmpty(), name);
        }
        QVERIFY(w.minimumWidth() >= w.fontMetrics().horizontalAdvance(w.windowTitle()) + 200);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        // Nothing typed: Escape closes at once.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QVERIFY(script.texts().isEmpty());

        w.show();
        QTest::keyClicks(child<QLineEdit>(w, "edtSubID"), "ABC123");
        script.answer(Answer::No);
        QTest::keyClick(&w, Qt::Key_Escape);
        QCOMPARE(script.lastText(), QStringLiteral("Close Direct Credits without making the bank files ?"));
        QVERIFY(w.isVisible());
        QCOMPARE(child<QLineEdit>(w, "edtSubID")->text(), QStringLiteral("ABC123"));
        script.answer(Answer::Yes);
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    void sepaFileAfterTheQuestion()
    {
        auto db = db::createDatabase(m_dbs.fresh(db::Backend::SQLite), db::DatabaseKind::Payroll);
        const int year = QDate::currentDate().year();
        db->exec("insert into tblPayrun (RYear, RunNo, FRQ, Decoy, Final) values (?, 1, 'M', ?, ?)", {year, true, false});
        db->exec("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, BankAcNo, BIC) "
                 "values (1, 'ID1', 'Joseph', 'Borg', 'Single', 'M', 'NI1', 'DE44500105175407324931', 'COBADEFF')");
        db->exec("insert into tblRuns (Frq, RunYear, RunNo, EmpNo, FieldCode, Amount) values ('M', ?, 1, 1, 'NET', ?)",
                 {year, db::moneyValue(*Money::parse(u"1500.00"))});
        db->exec("update tblCmp set DebtorIBAN = 'MT31MALT01100000000000000000123', DebtorName = 'Lark Traders'");

        QTemporaryDir tmp;
        SecretStore secrets(tmp.filePath("secrets.ini"));
        ScriptedPrompter script;
        ScopedPrompter scoped(script);
        drcr::DirectCreditsWindow w(*db, tmp.filePath("drs.ini"), secrets);
        w.showResults = [](const QStringList&) {};
        int reports = 0;
        w.showReport = [&](reports::PageModel) { ++reports; };

        auto* years = child<QComboBox>(w, "cbYear");
        QVERIFY(years->findText(QString::number(year)) >= 0);
        QCOMPARE(years->currentText(), QString::number(year));
        auto* formats = child<QComboBox>(w, "cbBankFormat");
        QVERIFY(formats->findText("SEPA Credit Transfer") >= 0);
        auto* pain = child<QComboBox>(w, "cbPain");
        QVERIFY(!pain->isEnabled());
        formats->setCurrentText("SEPA Credit Transfer");
        QVERIFY(pain->isEnabled());
        QVERIFY(!child<QLineEdit>(w, "edtAcNo")->isEnabled());
        child<QComboBox>(w, "cbRunNo")->setCurrentIndex(0);
        child<QLineEdit>(w, "edtDestination")->setText(tmp.path());
        const QDate execution = QDate::currentDate().addDays(2);
        child<DateBox>(w, "edtPayDate")->setDate(execution);
        auto* ok = child<QPushButton>(w, "btnOK");
        QVERIFY(ok->isEnabled());

        const QString file = tmp.filePath(QStringLiteral("SCT-M%1-01-%2.xml").arg(year).arg(execution.toString("yyyyMMdd")));
        QFile earlier(file);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        earlier.close();
        script.answer(Answer::No);
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(script.lastText(), QString("The file \"%1\" already exists.\rDo you want to replace it?").arg(file));
        QCOMPARE(test::readFile(file), QByteArray("earlier"));
        QCOMPARE(reports, 0);

        pain->setCurrentText("pain.001.001.09");
        script.answer(Answer::Yes);
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(reports, 1);
        const QByteArray xml = test::readFile(file);
        QVERIFY(xml.contains("urn:iso:std:iso:20022:tech:xsd:pain.001.001.09"));
        QVERIFY(xml.contains("<CtrlSum>1500.00</CtrlSum>"));
        QVERIFY(xml.contains("<BICFI>COBADEFF</BICFI>"));

        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.width() <= 1366 && w.height() <= 768);
        w.grab().save(QDir(test::screenshotFolder()).filePath("direct_credits_sepa.png"));
    }
};

QTEST_MAIN(TestDirectCreditsWindow)
#include "tst_drcr_window.moc"
