// larkmain as a newcomer meets it: a first start takes the demo company, the
// main window shows its pending runs, "Process Payroll" works out the
// monthly run from the menu, and "Payslips" -> "Standard" previews the
// run's payslips and saves them as a PDF. The windows are saved as pictures
// on the way (LARK_SCREENSHOTS, by default /tmp/lark-screens).
#include "core/Prompter.h"
#include "support/DemoLarkMain.h"
#include "reports/forms/ReportPreview.h"
#include "shell/Login.h"
#include "shell/MainState.h"
#include "shell/forms/MainWindow.h"
#include "shell/forms/Startup.h"
#include "support/Windows.h"
#include "support/Screenshots.h"

#include <QAction>
#include <QComboBox>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace lark;
using lark::test::child;
using lark::test::whenShown;
using lark::test::screenshotFolder;

class TestTour : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    ScriptedPrompter m_script;

private Q_SLOTS:
    void initTestCase()
    {
        test::useFreshHome(m_tmp.filePath("home"));
        setPrompter(&m_script);
    }
    void cleanupTestCase() { setPrompter(nullptr); }

    void demoFromFirstStartToPayslips()
    {
        shell::DataModule* company = nullptr;
        shell::OpenAuthenticator login;
        shell::StartupOptions options = test::demoLarkMainOptions(company, login);

        // The first start offers the demo company; the clerk takes it and
        // enters it.
        m_script.answer(Answer::Yes);
        whenShown("frmCmpSel", [](QWidget* w) {
            QCOMPARE(child<QListWidget>(w, "lstCompanies")->count(), 1);
            w->grab().save(screenshotFolder() + "/tour-companies.png");
            child<QPushButton>(w, "btnEnter")->click();
        });

        int monthly = 0, processed = 0, payslips = 0;
        QStringList runPanel;
        const QString pdf = screenshotFolder() + "/tour-payslips.pdf";
        QFile::remove(pdf);
        options.run = [&](shell::MainWindow& main) {
            db::Database& pay = company->pay();
            runPanel = shell::currentRunLines(pay);
            main.grab().save(screenshotFolder() + "/tour-main.png");
            monthly = pay.scalar("select count(*) from tblEmp where FRQ = 'M'").toInt();

            // Payroll Process -> Process Payroll -> Monthly.
            whenShown("frmSelFrq", [](QWidget* w) {
                auto* list = child<QListWidget>(w, "lstFrq");
                list->setCurrentRow(list->row(list->findItems("Monthly", Qt::MatchExactly).value(0)));
                child<QPushButton>(w, "btnOK")->click();
            });
            // The screen shows while the pass runs; the grid is enabled
            // again when it ends.
            std::function<void(QWidget*)> onRunScreen = [&](QWidget* w) {
                auto* grid = child<QTableWidget>(w, "grdEmployees");
                if (!grid->isEnabled()) {
                    whenShown("frmRun", onRunScreen);
                    return;
                }
                grid->setCurrentCell(qMin(2, grid->rowCount() - 1), 0);
                QTest::qWait(50);
                w->grab().save(screenshotFolder() + "/tour-run.png");
                child<QPushButton>(w, "btnClose")->click();
            };
            whenShown("frmRun", onRunScreen);
            main.menuItem("PayrollRun1")->trigger();
            processed = pay.scalar("select count(distinct EmpNo) from tblRuns where Frq = 'M' and RunNo = 1 and "
                                   "FieldCode = 'NET' and Amount > 0")
                            .toInt();

            // Reports -> Payslips -> Standard: the monthly run 1, every
            // department and section, previewed and saved as a PDF.
            whenShown("frmSelYearRunDepSec", [](QWidget* w) {
                auto* frq = child<QComboBox>(w, "cmbFrq");
                frq->setCurrentIndex(frq->findData("M"));
                auto* run = child<QComboBox>(w, "cmbRun");
                run->setCurrentIndex(run->findData(1));
                child<QPushButton>(w, "btnOK")->click();
            });
            whenShown("frmPayslipOp", [](QWidget* w) { child<QPushButton>(w, "btnOK")->click(); });
            whenShown("frmPreview", [&](QWidget* w) {
                auto* preview = qobject_cast<reports::ReportPreview*>(w);
                for (const auto& t : preview->model().texts())
                    if (t.text.startsWith("Emp. Ref:"))
                        ++payslips;
                w->grab().save(screenshotFolder() + "/tour-payslips.png");
                m_script.answerText(pdf);
                child<QToolButton>(w, "btnExportPdf")->click();
                w->close();
            });
            main.menuItem("Standard1")->trigger();
            main.close();
            return 0;
        };
        QCOMPARE(shell::runLarkMain(options), 0);

        QVERIFY2(!runPanel.isEmpty() && !runPanel.first().startsWith("<<"), qPrintable(runPanel.join('|')));
        QVERIFY(monthly > 10);
        QCOMPARE(processed, monthly);
        QCOMPARE(payslips, monthly);
        QFile out(pdf);
        QVERIFY(out.open(QIODevice::ReadOnly));
        QVERIFY(out.read(5) == "%PDF-");
        QVERIFY(out.size() > 10000);
    }
};

QTEST_MAIN(TestTour)
#include "tst_tour.moc"
