// clockcard's window, headless: the open run's period and title, creating a
// card, typing times and processing, the 31-day refusal, the allocation
// refused once the payroll took the hours, and a screenshot for the eye.
#include "core/Prompter.h"
#include "database/SchemaManager.h"
#include "punch/forms/PunchWindow.h"
#include "support/Pdf.h"
#include "support/Screenshots.h"
#include "support/TestDatabases.h"
#include "support/Windows.h"

#include <QApplication>
#include <QCoreApplication>
#include "core/forms/DateBox.h"
#include <QImage>
#include <QLabel>
#include <QPrinter>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace lark;
using namespace lark::punch;
using lark::test::TestDatabases;
using lark::test::child;

class TestPunchWindow : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;
    QTemporaryDir m_dir;

    std::unique_ptr<db::Database> company()
    {
        auto d = db::createDatabase(m_dbs.fresh(db::Backend::SQLite), db::DatabaseKind::Payroll);
        d->exec(QStringLiteral("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOE, weekhours) "
                               "values (12, 'ID', 'Maria', 'Borg', 'Single', 'M', 'NI', ?, 40)"),
                {QVariant::fromValue(QDate(2020, 1, 1))});
        d->exec(QStringLiteral("insert into tblPayrun (RYear, RunNo, FRQ, Final, Datefrom, Dateto) values (2025, 3, 'M', ?, ?, ?)"),
                {false, QVariant::fromValue(QDate(2025, 3, 1)), QVariant::fromValue(QDate(2025, 3, 31))});
        d->exec(QStringLiteral("insert into tblPub (PubYear, PubDesc, PubDate) values (2025, 'Freedom Day', ?)"),
                {QVariant::fromValue(QDate(2025, 3, 31))});
        d->exec(QStringLiteral("insert into tblLveTrans (EmpNo, Oper, LeaveDate, Vac) values (12, 'APP', ?, -8)"),
                {QVariant::fromValue(QDate(2025, 3, 12))});
        return d;
    }

    static void type(QTableWidget* grid, int row, int column, const QString& text)
    {
        grid->item(row, column)->setText(text);
    }

private slots:
    void cardFlow()
    {
        auto d = company();
        IniFile ini(m_dir.filePath(QStringLiteral("punch.ini")));
        ScriptedPrompter answers;
        ScopedPrompter scope(answers);
        PunchWindow w(*d, ini, [] () -> std::unique_ptr<db::Database> { throw db::DbError(QStringLiteral("no link")); });
        w.show();
        QVERIFY(w.windowTitle().endsWith(QStringLiteral("~ Current Run: Type (M) Year 2025 Run No. 3")));
        QCOMPARE(child<DateBox>(w, "dtFrom")->date(), QDate(2025, 3, 1));
        QCOMPARE(child<DateBox>(w, "dtTo")->date(), QDate(2025, 3, 31));
        auto* create = child<QPushButton>(w, "btnCreate");
        QCOMPARE(create->text(), QStringLiteral("Create Punch Card"));

        create->click();
        QCOMPARE(create->text(), QStringLiteral("Re-Set Punch Card"));
        auto* grid = child<QTableWidget>(w, "grdPunch");
        QCOMPARE(grid->rowCount(), 32);  // 31 days and the leave day's "Away" row
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("SAT"));
        QCOMPARE(grid->item(5, 0)->text(), QStringLiteral("THR"));

        // Monday 3 March (row 2): typed times, rounded to the quarter hour.
        type(grid, 2, 2, QStringLiteral("08:07"));
        type(grid, 2, 3, QStringLiteral("16:08"));
        child<QLineEdit>(w, "edtRoundInMin")->setText(QStringLiteral("15"));
        child<QLineEdit>(w, "edtRoundOutMin")->setText(QStringLiteral("15"));
        child<QLineEdit>(w, "edtRoundHrsMin")->setText(QStringLiteral("x"));
        child<QPushButton>(w, "btnProcess")->click();
        QCOMPARE(child<QLineEdit>(w, "edtRoundHrsMin")->text(), QStringLiteral("1"));
        QCOMPARE(grid->item(2, 4)->text(), QStringLiteral("08:00"));
        QCOMPARE(grid->item(2, 6)->text(), QStringLiteral("8.25"));
        // Week: 8.25 + the leave day's 8 + the holiday's 8.
        QCOMPARE(child<QLabel>(w, "lblNormalHrs")->text(), QStringLiteral("24.25"));
        QCOMPARE(child<QLabel>(w, "lblPubHrs")->text(), QStringLiteral("8.00"));
        QCOMPARE(child<QLabel>(w, "lblExpected")->text(), QStringLiteral("168.00"));
        QCOMPARE(child<QLabel>(w, "lblDiff")->text(), QStringLiteral("-143.75"));

        // An invalid time is refused with its message.
        type(grid, 2, 5, QStringLiteral("17:75"));
        QCOMPARE(answers.lastText(), QStringLiteral("Invalid Rounded Time Out !"));
        QCOMPARE(grid->item(2, 5)->text(), QStringLiteral("16:15"));

        const QString keep = QCoreApplication::applicationDirPath() + QStringLiteral("/punch_window.png");
        QVERIFY(w.grab().save(keep));

        // 32 days are refused and the card stays.
        child<DateBox>(w, "dtTo")->setDate(QDate(2025, 4, 1));
        child<QPushButton>(w, "btnApply")->click();
        create->click();
        QCOMPARE(answers.lastText(), kPeriodTooLong);
        QCOMPARE(grid->item(2, 6)->text(), QStringLiteral("8.25"));
    }

    void allocationRefusedOnceTaken()
    {
        auto d = company();
        d->exec(QStringLiteral("insert into tbleHrs (RunYear, RunNo, RunFrq, Empno, Ot1, eUpdated, dFrom, dTo) "
                               "values (2025, 3, 'M', 12, 2, ?, ?, ?)"),
                {true, QVariant::fromValue(QDate(2025, 3, 1)), QVariant::fromValue(QDate(2025, 3, 31))});
        IniFile ini(m_dir.filePath(QStringLiteral("punch2.ini")));
        ScriptedPrompter answers;
        ScopedPrompter scope(answers);
        PunchWindow w(*d, ini, [] () -> std::unique_ptr<db::Database> { return nullptr; });
        w.show();
        child<QPushButton>(w, "btnAllocate")->click();
        QCOMPARE(child<QPushButton>(w, "btnAllocate")->text(), QStringLiteral("Allocate O/T <<"));
        auto* ot1 = child<QLineEdit>(w, "edtOt1");
        QCOMPARE(ot1->text(), QStringLiteral("2.00"));
        QTest::keyClicks(ot1, QStringLiteral("5"));
        QCOMPARE(answers.lastText(), kAlreadyTaken);
        QCOMPARE(ot1->text(), QStringLiteral("2.00"));
        child<QPushButton>(w, "btnPostOT")->click();
        QCOMPARE(answers.lastText(), kAlreadyTaken);
        QCOMPARE(d->scalar(QStringLiteral("select Ot1 from tbleHrs")).toDouble(), 2.0);
        QCOMPARE(child<QPushButton>(w, "btnAllocate")->text(), QStringLiteral("Allocate O/T >>"));
    }

    // From the keyboard: Tab in the grid goes from IN to OUT and both are
    // kept; an Emp. No. typed and left with Tab is loaded; an employee of a
    // frequency with no open run is said in the title (no message at
    // opening) and "Create Punch Card" says why nothing is made; a post of
    // overtime is confirmed.
    void keyboardNoRunAndPost()
    {
        auto d = company();
        d->exec(QStringLiteral("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOE, weekhours) "
                               "values (13, 'ID2', 'Karl', 'Vella', 'Single', 'W', 'NI2', ?, 40)"),
                {QVariant::fromValue(QDate(2020, 1, 1))});
        IniFile ini(m_dir.filePath(QStringLiteral("punch4.ini")));
        ScriptedPrompter answers;
        ScopedPrompter scope(answers);
        PunchWindow w(*d, ini, [] () -> std::unique_ptr<db::Database> { return nullptr; });
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(answers.texts().isEmpty());
        child<QPushButton>(w, "btnCreate")->click();
        auto* grid = child<QTableWidget>(w, "grdPunch");
        QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Clocked IN"));
        QCOMPARE(grid->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("IN"));

        grid->setFocus();
        grid->setCurrentCell(2, 2);
        grid->editItem(grid->item(2, 2));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("08:00"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(grid->currentColumn(), 3);
        QTRY_VERIFY(QApplication::focusWidget() != grid && grid->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("16:00"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(grid->item(2, 3)->text(), QStringLiteral("16:00"));
        QCOMPARE(grid->item(2, 2)->text(), QStringLiteral("08:00"));
        QCOMPARE(d->scalar(QStringLiteral("select pcTimeIn || '-' || pcTimeOut from tblPunch where pcDate = ?"),
                           {QVariant::fromValue(QDate(2025, 3, 3))})
                     .toString(),
                 QStringLiteral("08:00-16:00"));

        auto* empNo = child<QLineEdit>(w, "edtEmpNo");
        empNo->setFocus();
        empNo->selectAll();
        QTest::keyClicks(empNo, QStringLiteral("13"));
        QTest::keyClick(empNo, Qt::Key_Tab);
        QCOMPARE(child<QLabel>(w, "lblName")->text(), QStringLiteral("Karl"));
        QVERIFY2(w.windowTitle().endsWith(QStringLiteral("~ No open Weekly run")), qPrintable(w.windowTitle()));
        QVERIFY(answers.texts().isEmpty());
        child<QPushButton>(w, "btnCreate")->click();
        QVERIFY2(answers.lastText().startsWith(QStringLiteral("No open Weekly run: a punch card is made for the dates")),
                 qPrintable(answers.lastText()));

        empNo->selectAll();
        QTest::keyClicks(empNo, QStringLiteral("12"));
        QTest::keyClick(empNo, Qt::Key_Return);
        child<QPushButton>(w, "btnAllocate")->click();
        auto* ot15 = child<QLineEdit>(w, "edtOt15");
        ot15->setText(QStringLiteral("3.5"));
        child<QPushButton>(w, "btnPostOT")->click();
        QVERIFY2(answers.lastText().startsWith(QStringLiteral("Overtime posted: O/T 1.0")), qPrintable(answers.lastText()));
        QVERIFY(answers.lastText().contains(QStringLiteral("O/T 1.5 3.5,")));
        QCOMPARE(d->scalar(QStringLiteral("select Ot15 from tbleHrs where Empno = 12")).toDouble(), 3.5);
    }

    // "Print Screen": the window as it stands, whole, on one landscape page.
    void printScreenIsTheWindowOnOnePage()
    {
        auto d = company();
        IniFile ini(m_dir.filePath(QStringLiteral("punch3.ini")));
        ScriptedPrompter answers;
        ScopedPrompter scope(answers);
        PunchWindow w(*d, ini, [] () -> std::unique_ptr<db::Database> { return nullptr; });
        w.show();
        child<QPushButton>(w, "btnCreate")->click();
        const QString pdf = m_dir.filePath(QStringLiteral("screen.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        w.printScreenTo(printer);
        QCOMPARE(lark::test::pdfPages(pdf), 1);
        const QStringList sizes = lark::test::pdfPageSizes(pdf, 1);
        QCOMPARE(sizes.size(), 1);
        const QStringList wh = sizes.first().split(QStringLiteral(" x "));
        QVERIFY2(wh.value(0).toDouble() > wh.value(1).toDouble(), qPrintable(sizes.first()));  // landscape
        // The picture fills the page's width and holds the window, not a blank sheet.
        const QString base = lark::test::screenshotFolder() + QStringLiteral("/punch-print-screen");
        QCOMPARE(lark::test::pdfPictures(pdf, base, 40, 1), std::optional<int>(0));
        const QImage page(base + QStringLiteral("-1.png"));
        QVERIFY(!page.isNull());
        int inked = 0;
        for (int y = 0; y < page.height(); y += 2)
            for (int x = 0; x < page.width(); x += 2)
                inked += qGray(page.pixel(x, y)) < 200;
        QVERIFY2(inked > (page.width() / 2) * (page.height() / 2) / 20, qPrintable(QString::number(inked)));
    }
};

QTEST_MAIN(TestPunchWindow)
#include "tst_punch_window.moc"
