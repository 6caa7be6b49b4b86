// The cheque printing window driven headless: OK waits for a final run, the
// employee box's three answers, the manual feed's sequence numbers (cheques
// with nothing to pay and refused ones counted too, Cancel ending the
// printing), the PDF's pages read back with poppler, a real print job to a
// PDF printer, and the form and offsets kept in larkchq.ini.
#include "addins/chq/forms/ChequeWindow.h"
#include "core/IniFile.h"
#include "core/Prompter.h"
#include "database/SchemaManager.h"
#include "support/Pdf.h"
#include "support/Screenshots.h"
#include "support/TestDatabases.h"
#include "support/Windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include "core/forms/DateBox.h"
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace lark;
using lark::test::child;
using lark::test::PdfText;
using lark::test::pdfPages;
using lark::test::pdfText;

namespace {

// The payee lines of the pages printed, in order.
QStringList payees(const std::vector<reports::Page>& pages)
{
    QStringList out;
    for (const reports::Page& page : pages) {
        reports::PageModel one;
        one.pages.push_back(page);
        for (const char* name : {"Mr Joseph Borg", "Ms Maria Vella", "Mr Rich Man", "Ms Anne Zammit"})
            if (one.findText(QString::fromLatin1(name)))
                out << QString::fromLatin1(name);
    }
    return out;
}

void typeEmployee(chq::ChequeWindow& w, const QString& text)
{
    auto* box = child<QLineEdit>(w, "edtEmpNo");
    box->clear();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

}  // namespace

class TestChequeWindow : public QObject {
    Q_OBJECT

    test::TestDatabases m_dbs;
    QTemporaryDir m_tmp;

    // A final monthly run 6 of 2008 with four cheques needed: one to print,
    // one with nothing to pay, one too large, one to print; and run 7 not
    // yet final.
    std::unique_ptr<db::Database> fixture(db::Backend backend)
    {
        auto db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        db->exec("insert into tblPayrun (RYear, RunNo, FRQ, Decoy, Final, Datefrom, Dateto) values (2008, 6, 'M', ?, ?, ?, ?)",
                 {true, true, QDate(2008, 6, 1), QDate(2008, 6, 30)});
        db->exec("insert into tblPayrun (RYear, RunNo, FRQ, Decoy, Final, Datefrom, Dateto) values (2008, 7, 'M', ?, ?, ?, ?)",
                 {true, false, QDate(2008, 7, 1), QDate(2008, 7, 31)});
        struct Row {
            int no;
            const char* name;
            const char* surname;
            const char* sex;
            const char* net;
        };
        const Row rows[] = {{1, "Joseph", "Borg", "Male", "1234.56"},
                            {2, "Maria", "Vella", "Female", "0.00"},
                            {3, "Rich", "Man", "Male", "100000.00"},
                            {4, "Anne", "Zammit", "Female", "500.00"}};
        for (const Row& r : rows) {
            db->exec("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, Sex) "
                     "values (?, ?, ?, ?, 'Single', 'M', ?, ?)",
                     {r.no, QStringLiteral("ID%1").arg(r.no), QString::fromLatin1(r.name), QString::fromLatin1(r.surname),
                      QStringLiteral("NI%1").arg(r.no), QString::fromLatin1(r.sex)});
            for (const int run : {6, 7})
                db->exec("insert into tblRuns (Frq, RunYear, RunNo, EmpNo, FieldCode, Amount) "
                         "values ('M', 2008, ?, ?, 'NET', ?)",
                         {run, r.no, db::moneyValue(*Money::parse(QString::fromLatin1(r.net)))});
        }
        return db;
    }

    static void chooseRun(chq::ChequeWindow& w)
    {
        child<QComboBox>(w, "cbYear")->setCurrentText("2008");
        child<QComboBox>(w, "cbFrequency")->setCurrentIndex(0);
        child<DateBox>(w, "edtPayDate")->setDate(QDate(2026, 1, 1));
        child<QComboBox>(w, "cbRunNo")->setCurrentIndex(0);
        // The run's last day, not today.
        QCOMPARE(child<DateBox>(w, "edtPayDate")->date(), QDate(2008, 6, 30));
    }

private Q_SLOTS:
    void choosingRunAndEmployee_data() { test::TestDatabases::addBackendRows(); }
    void choosingRunAndEmployee()
    {
        QFETCH(db::Backend, backend);
        auto db = fixture(backend);
        ScriptedPrompter script;
        ScopedPrompter scoped(script);
        chq::ChequeWindow w(*db, m_tmp.filePath("choosing.ini"));
        QCOMPARE(w.windowTitle(), QString("LARK Cheque Printing  (Version 3.4.5)"));
        auto* ok = child<QPushButton>(w, "btnOK");
        auto* runs = child<QComboBox>(w, "cbRunNo");
        auto* needed = child<QLineEdit>(w, "edtChequesNeeded");

        child<QComboBox>(w, "cbYear")->setCurrentText("2008");
        QCOMPARE(runs->count(), 1);  // the final run only
        QCOMPARE(runs->itemText(0), QString("6"));
        QCOMPARE(runs->currentIndex(), -1);
        QVERIFY(!ok->isEnabled());
        runs->setCurrentIndex(0);
        QVERIFY(ok->isEnabled());
        QCOMPARE(needed->text(), QString("4"));

        auto* box = child<QLineEdit>(w, "edtEmpNo");
        QVERIFY(!box->isEnabled());
        child<QCheckBox>(w, "chkAllEmployees")->setChecked(false);
        QVERIFY(box->isEnabled());

        typeEmployee(w, "4");
        QCOMPARE(child<QLabel>(w, "lblEmpName")->text(), QString("Anne Zammit"));
        QCOMPARE(needed->text(), QString("1"));
        QVERIFY(script.texts().isEmpty());

        typeEmployee(w, "4x");
        QCOMPARE(script.lastText(), QString("Invalid Employee No. format !"));
        QCOMPARE(needed->text(), QString("0"));
        QCOMPARE(child<QLabel>(w, "lblEmpName")->text(), QString());

        typeEmployee(w, "99");
        QCOMPARE(script.lastText(), QString("Unkown Employee !"));
        QCOMPARE(box->text(), QString());
        QCOMPARE(needed->text(), QString("0"));

        child<QCheckBox>(w, "chkAllEmployees")->setChecked(true);
        QCOMPARE(needed->text(), QString("4"));
        w.grab().save(test::screenshotFolder() + "/cheque-window.png");
    }

    void manualFeed_data()
    {
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QList<int>>("answers");  // Answer values, in order
        QTest::addColumn<int>("asked");
        QTest::addColumn<QStringList>("printed");
        const int ok = int(Answer::Ok), cancel = int(Answer::Cancel);
        QTest::newRow("every cheque inserted") << true << QList<int>{ok, ok, ok, ok} << 4
                                               << QStringList{"Mr Joseph Borg", "Ms Anne Zammit"};
        QTest::newRow("cancel at the third") << true << QList<int>{ok, ok, cancel} << 3 << QStringList{"Mr Joseph Borg"};
        QTest::newRow("cancel at the first") << true << QList<int>{cancel} << 1 << QStringList{};
        QTest::newRow("cancel after a cheque of nothing") << true << QList<int>{ok, ok, ok, cancel} << 4
                                                          << QStringList{"Mr Joseph Borg"};
        QTest::newRow("no manual feed") << false << QList<int>{} << 0
                                        << QStringList{"Mr Joseph Borg", "Ms Anne Zammit"};
    }
    void manualFeed()
    {
        QFETCH(bool, manual);
        QFETCH(QList<int>, answers);
        QFETCH(int, asked);
        QFETCH(QStringList, printed);
        auto db = fixture(db::Backend::SQLite);
        ScriptedPrompter script;
        ScopedPrompter scoped(script);
        chq::ChequeWindow w(*db, m_tmp.filePath("feed.ini"));
        std::vector<reports::Page> pages;
        w.printPage = [&](const reports::Page& page, QString*) {
            pages.push_back(page);
            return true;
        };
        chooseRun(w);
        child<QCheckBox>(w, "chkManualFeed")->setChecked(manual);
        for (const int a : answers)
            script.answer(Answer(a));
        QTest::mouseClick(child<QPushButton>(w, "btnOK"), Qt::LeftButton);

        QStringList expectedPrompts;
        for (int n = 1; n <= asked; ++n)
            expectedPrompts << QStringLiteral("Insert Cheque Sequence No. %1").arg(n);
        const QStringList texts = script.texts();
        QCOMPARE(texts.mid(0, asked), expectedPrompts);
        for (qsizetype i = 0; i < asked; ++i)
            QCOMPARE(script.shown()[std::size_t(i)].buttons, Buttons::OkCancel);
        QCOMPARE(payees(pages), printed);
        // The cheque too large to word is told, whatever was printed, and
        // the one with nothing to pay said as such.
        QCOMPARE(int(texts.size()), asked + 1);
        QVERIFY(texts.last().contains("EmpNo: 3"));
        QVERIFY(texts.last().contains("No net pay, no cheque: EmpNo: 2"));
    }

    void printFailureStops()
    {
        auto db = fixture(db::Backend::SQLite);
        ScriptedPrompter script;
        ScopedPrompter scoped(script);
        chq::ChequeWindow w(*db, m_tmp.filePath("fail.ini"));
        int tries = 0;
        w.printPage = [&](const reports::Page&, QString* error) {
            ++tries;
            *error = "The printer is out of paper.";
            return false;
        };
        chooseRun(w);
        child<QCheckBox>(w, "chkManualFeed")->setChecked(false);
        QTest::mouseClick(child<QPushButton>(w, "btnOK"), Qt::LeftButton);
        QCOMPARE(tries, 1);
        QCOMPARE(script.texts().first(), QString("The printer is out of paper."));
        QCOMPARE(script.shown().front().kind, MessageKind::Error);
    }

    void pdfAndPreview()
    {
        auto db = fixture(db::Backend::SQLite);
        ScriptedPrompter script;
        ScopedPrompter scoped(script);
        chq::ChequeWindow w(*db, m_tmp.filePath("pdf.ini"));
        int previews = 0;
        w.showPreview = [&](reports::PageModel m) {
            ++previews;
            QCOMPARE(m.pageCount(), 2);
        };
        chooseRun(w);
        child<QComboBox>(w, "cbChqType")->setCurrentIndex(int(chq::ChequeLayout::BankOfValletta));

        QTest::mouseClick(child<QPushButton>(w, "btnPreview"), Qt::LeftButton);
        QCOMPARE(previews, 1);
        QVERIFY(script.lastText().contains("EmpNo: 3"));

        script.clear();
        const QString chosen = test::screenshotFolder() + "/cheques-bov";
        QFile::remove(chosen + ".pdf");
        script.answerText(chosen);
        QTest::mouseClick(child<QPushButton>(w, "btnPdf"), Qt::LeftButton);
        const QString pdf = chosen + ".pdf";
        QCOMPARE(pdfPages(pdf), 2);
        const QString first = pdfText(pdf, 1, PdfText::ReadingOrder);
        QVERIFY2(first.contains("Mr Joseph Borg") && first.contains("1234.56") && first.contains("30-06-2008")
                     && first.contains("BOV"),
                 qPrintable(first));
        QVERIFY(pdfText(pdf, 2, PdfText::ReadingOrder).contains("Ms Anne Zammit"));
        QCOMPARE(int(script.texts().size()), 3);  // the file asked for, the refusal told, where it went
        QVERIFY(script.texts().at(1).contains("EmpNo: 3"));
        QCOMPARE(script.texts().last(), QStringLiteral("2 cheque(s) saved in %1.").arg(pdf));

        // Nothing to print for employee 2: told why, and no file asked for.
        script.clear();
        child<QCheckBox>(w, "chkAllEmployees")->setChecked(false);
        typeEmployee(w, "2");
        QCOMPARE(child<QLineEdit>(w, "edtChequesNeeded")->text(), QString("1"));
        QTest::mouseClick(child<QPushButton>(w, "btnPdf"), Qt::LeftButton);
        QCOMPARE(script.texts(), (QStringList{"No cheque was made for these employees:\rNo net pay, no cheque: EmpNo: 2",
                                              "There are no cheques to print."}));
    }

    void printsThroughThePrinter()
    {
        auto db = fixture(db::Backend::SQLite);
        ScriptedPrompter script;
        ScopedPrompter scoped(script);
        QTemporaryDir tmp;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString file = tmp.filePath("printed.pdf");
        printer.setOutputFileName(file);
        chq::ChequeWindow w(*db, tmp.filePath("larkchq.ini"));
        w.setPrinter(&printer);
        chooseRun(w);
        child<QCheckBox>(w, "chkAllEmployees")->setChecked(false);
        typeEmployee(w, "1");
        script.answer(Answer::Ok);
        QTest::mouseClick(child<QPushButton>(w, "btnOK"), Qt::LeftButton);
        QCOMPARE(script.texts(), QStringList{"Insert Cheque Sequence No. 1"});
        QCOMPARE(pdfPages(file), 1);
        QVERIFY(pdfText(file, 1, PdfText::ReadingOrder).contains("Mr Joseph Borg"));
        QCOMPARE(printer.outputFileName(), file);  // the borrowed printer given back as it was
    }

    // The library larkmain loads is entered through a connection text only.
    void libraryEntryPoints()
    {
        QLibrary lib(QStringLiteral(LARK_LKACHQ));
        QVERIFY2(lib.load(), qPrintable(lib.errorString()));
        QVERIFY(lib.resolve("larkAddinContractVersion"));
        QVERIFY(lib.resolve("callAddin"));
        QVERIFY(!lib.resolve("callAddinDAO"));
        lib.unload();
    }

    void settingsKept()
    {
        auto db = fixture(db::Backend::SQLite);
        ScriptedPrompter script;
        ScopedPrompter scoped(script);
        const QString path = m_tmp.filePath("kept.ini");
        QVERIFY((chq::ChequeSettings{3, -2, chq::ChequeLayout::Aps}.save(path)));
        {
            chq::ChequeWindow w(*db, path);
            QCOMPARE(child<QComboBox>(w, "cbChqType")->currentText(), QString("APS"));
            QCOMPARE(child<QSpinBox>(w, "spnX")->value(), 3);
            QCOMPARE(child<QSpinBox>(w, "spnY")->value(), -2);
            child<QComboBox>(w, "cbChqType")->setCurrentIndex(int(chq::ChequeLayout::Lombard));
            QCOMPARE(chq::ChequeSettings::load(path).layout, chq::ChequeLayout::Lombard);  // on the change
            auto* x = child<QSpinBox>(w, "spnX");
            x->setValue(12);
            QCOMPARE(chq::ChequeSettings::load(path).x, 3);  // not until the box is left
            emit x->editingFinished();
            QCOMPARE(chq::ChequeSettings::load(path).x, 12);

            // The offsets move the printed cheque.
            chooseRun(w);
            const chq::ChequeRun run = w.chequeRun();
            const std::optional<reports::TextHit> marker = run.model.findText("LOMBARD");
            QVERIFY(marker);
            QCOMPARE(marker->rect.left(), reports::mm(12.7) + 17 + 12);
            QCOMPARE(marker->rect.top(), reports::mm(12.7) + 31 - 2);
        }
        const IniFile ini(path);
        QCOMPARE(ini.readInteger("Setup", "ChqType", -1), 3);
        QVERIFY(script.texts().isEmpty());
    }
};

QTEST_MAIN(TestChequeWindow)
#include "tst_chq_window.moc"
