// larkctl's payslips report, run as a script would run it, against golden
// files: the CSV and text exports of run 3 of the fixture company (with the
// 2009 default tax bands and NI rates loaded) must match
// tests/fixtures/payslips/ byte for byte, on both backends. A missing
// reference is reported with the command that writes it.
#include "support/Files.h"
#include "PayslipFixture.h"
#include "support/Larkctl.h"
#include "core/SecretStore.h"
#include "reports/payslip/PayslipMail.h"
#include "reports/payslip/PayslipSettings.h"
#include "support/Pdf.h"

#include "core/ProgramFolder.h"
#include "database/DataSources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>

using namespace lark;
using lark::test::PayslipFixture;
using lark::test::TestDatabases;
using lark::test::Larkctl;
using lark::test::LarkctlResult;
using lark::test::PdfText;
using lark::test::pdfPages;
using lark::test::pdfPictures;
using lark::test::pdfText;

using lark::test::sourceFile;
using lark::test::readFile;

namespace {

QString source(const QString& relative) { return sourceFile(relative); }

}  // namespace

class TestPayslipsLarkctl : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;
    int m_counter = 0;
    std::unique_ptr<Larkctl> m_variantCtl;  // one company for the variants' rows

    // The fixture company QRM on `backend`, made through larkctl, with the
    // default rates loaded and runs 1 to 3 processed.
    db::ConnectionSpec makeCompany(const Larkctl& ctl, db::Backend backend)
    {
        LarkctlResult r;
        const db::ConnectionSpec location = ctl.createCompany("Ħal Qormi Bakery Ltd", backend, m_dbs, r);
        if (r.code != 0)
            qFatal("company create: %s", qPrintable(r.err));
        r = ctl.company({"rates", "load", source("data/rates/2009/Singletax.lrk"), source("data/rates/2009/Marriedtax.lrk"),
                         source("data/rates/2009/NIDef.lrk"), source("data/rates/2009/BonDef.lrk"), "--yes"});
        if (r.code != 0)
            qFatal("rates load: %s", qPrintable(r.err));
        auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
        PayslipFixture::populate(*db, ctl.home() + "/larkset.ini");
        return location;
    }
    const Larkctl& variantCtl()
    {
        if (!m_variantCtl) {
            m_variantCtl = std::make_unique<Larkctl>(freshDir(), "QRM");
            makeCompany(*m_variantCtl, db::Backend::SQLite);
        }
        return *m_variantCtl;
    }
    QString freshDir() { return m_dbs.dir() + QStringLiteral("/ctl%1").arg(++m_counter); }

    // Compares `got` with the reference, or writes the reference when asked.
    void golden(const QString& name, const QByteArray& got)
    {
        const QString path = source("tests/fixtures/payslips/" + name);
        if (qEnvironmentVariableIntValue("LARK_REGENERATE_GOLDEN") == 1) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(got);
            qInfo("wrote %s", qPrintable(path));
            return;
        }
        if (!QFile::exists(path))
            QFAIL(qPrintable(QStringLiteral("The reference %1 is missing; write it with:\n  cd %2 && "
                                            "LARK_REGENERATE_GOLDEN=1 ctest -R tst_payslips_larkctl")
                                 .arg(path, QDir::currentPath())));
        const QByteArray want = readFile(path);
        if (got != want) {
            const QList<QByteArray> a = got.split('\n');
            const QList<QByteArray> b = want.split('\n');
            for (int i = 0; i < std::max(a.size(), b.size()); ++i)
                if (a.value(i) != b.value(i))
                    QFAIL(qPrintable(QStringLiteral("%1 differs at line %2:\n  got:  %3\n  want: %4")
                                         .arg(name)
                                         .arg(i + 1)
                                         .arg(QString::fromUtf8(a.value(i)), QString::fromUtf8(b.value(i)))));
        }
        QCOMPARE(got, want);
    }

private Q_SLOTS:
    void goldenExports_data() { TestDatabases::addBackendRows(); }
    void goldenExports()
    {
        QFETCH(db::Backend, backend);
        Larkctl ctl(freshDir(), "QRM");
        makeCompany(ctl, backend);
        const QString csv = ctl.home() + "/slips.csv";
        const QString txt = ctl.home() + "/slips.txt";
        const QString pdf = ctl.home() + "/slips.pdf";
        const LarkctlResult r = ctl.company({"report", "payslips", "--frq", "M", "--year", "2026", "--run", "3", "--sick-leave",
                                     "--csv", csv, "--text", txt, "--pdf", pdf});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains("(4 payslips on 2 pages)"), qPrintable(r.out));
        QCOMPARE(pdfPages(pdf), 2);
        golden("payslips-M-2026-3.csv", readFile(csv));
        golden("payslips-M-2026-3.txt", readFile(txt));
        if (backend == db::Backend::SQLite) {  // kept to look at
            const QString dir = QDir(QCoreApplication::applicationDirPath()).filePath("report-output");
            QDir().mkpath(dir);
            QFile::remove(dir + "/larkctl-payslips.pdf");
            QVERIFY(QFile::copy(pdf, dir + "/larkctl-payslips.pdf"));
            QVERIFY(pdfPictures(pdf, dir + "/larkctl-payslips", 70).has_value());
        }
    }

    // --variant: each customer's layout from the command line.
    void variants_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QStringList>("lines");  // lines of the text export
        QTest::newRow("standard") << QStringList{"--variant", "standard"} << "(4 payslips on 2 pages)"
                                  << QStringList{" Overtime x1.5  :   8.00    69.28"};
        QTest::newRow("oakridge") << QStringList{"--variant", "Oakridge"} << "(4 payslips on 2 pages)"
                                  << QStringList{"Emp. Ref: 1  -  Maria Camilleri  [123456M]  [N1]",
                                                 "Method of Payment: [ ]Direct Credit /  [ ] Cheque - Cheque "
                                                 "No.____________________"};
        QTest::newRow("brennan") << QStringList{"--variant", "brennan", "--address"} << "(4 payslips on 2 pages)"
                                 << QStringList{" Extra Time B/Down", "Basic Pay                        173.33               1000.00 +"};
        QTest::newRow("lombard") << QStringList{"--variant", "lombard", "--pay-date", "27/03/2026"}
                                 << "(4 payslips on 4 pages)"
                                 << QStringList{" Gross Pay   :    3069.28", " ---------------   Hrs"};
    }
    void variants()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, summary);
        QFETCH(QStringList, lines);
        const Larkctl& ctl = variantCtl();
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        const QString pdf = ctl.home() + "/" + name + ".pdf";
        const QString txt = ctl.home() + "/" + name + ".txt";
        const LarkctlResult r = ctl.company(QStringList{"report", "payslips", "--frq", "M", "--year", "2026", "--run", "3",
                                                        "--pdf", pdf, "--text", txt} + args);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(summary), qPrintable(r.out));
        const QStringList text = QString::fromUtf8(readFile(txt)).split(u'\n');
        for (const QString& line : lines)
            QVERIFY2(text.contains(line), qPrintable(line));
        // The address is never printed by Brennan's layout.
        QVERIFY(!text.contains("Tal-Ħandaq"));
        if (name == "lombard") {  // the cheque is dated with --pay-date
            const QString printed = pdfText(pdf, PdfText::ReadingOrder);
            QVERIFY2(printed.contains("27-Mar-2026"), qPrintable(printed.left(2000)));
            QVERIFY(printed.contains("Thousands"));
        }
        if (name != "standard") {  // kept to look at
            const QString dir = QDir(QCoreApplication::applicationDirPath()).filePath("report-output");
            QDir().mkpath(dir);
            QVERIFY(pdfPictures(pdf, dir + "/larkctl-payslips-" + name, 60, 1).has_value());
        }
    }
    void variantRefused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown") << QStringList{"--variant", "lppc"}
                                 << "unknown payslip variant \"lppc\": give standard, oakridge, brennan or lombard";
        QTest::newRow("bad pay date") << QStringList{"--variant", "lombard", "--pay-date", "31/02/2026"}
                                      << "--pay-date takes a date as dd/mm/yyyy, not \"31/02/2026\"";
    }
    void variantRefused()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        const Larkctl& ctl = variantCtl();
        const QString pdf = ctl.home() + "/refused.pdf";
        const LarkctlResult r =
            ctl.company(QStringList{"report", "payslips", "--frq", "M", "--year", "2026", "--run", "3", "--pdf", pdf} + args);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(error), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(pdf));
    }

    // Options and refusals.
    void optionsAndErrors()
    {
        Larkctl ctl(freshDir(), "QRM");
        const db::ConnectionSpec location = makeCompany(ctl, db::Backend::SQLite);
        const QString pdf = ctl.home() + "/one.pdf";
        LarkctlResult r = ctl.company({"report", "payslips", "--frq", "m", "--year", "2026", "--run", "3", "--emp", "4",
                                "--one-per-page", "--pdf", pdf});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains("(1 payslips on 1 page)"));
        QCOMPARE(pdfPages(pdf), 1);

        const QString csv = ctl.home() + "/range.csv";
        r = ctl.company({"report", "payslips", "--frq", "M", "--year", "2026", "--run", "3", "--from", "2", "--to", "3",
                         "--no-zero-pay", "--csv", csv});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QByteArray rows = readFile(csv);
        QVERIFY(rows.contains("\r\n2,"));
        QVERIFY(!rows.contains("\r\n3,"));  // Rita has no net pay
        QVERIFY(!rows.contains("\r\n1,"));

        // The currency columns follow the company.
        db::openDatabase(location, db::DatabaseKind::Payroll)->exec("update tblCmp set Eur_State = 0");
        r = ctl.company({"report", "payslips", "--frq", "M", "--year", "2026", "--run", "3", "--csv", csv});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("already exists; give --force to replace it"), qPrintable(r.err));
        QCOMPARE(readFile(csv), rows);
        r = ctl.company({"report", "payslips", "--frq", "M", "--year", "2026", "--run", "3", "--csv", csv, "--force"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(readFile(csv).startsWith("EmpNo,Name,Surname,Line,Description,Units,Rate,Amount (Lm),Amount (€),Oper\r\n"));

        // Every file is checked before any is written; a database is never
        // replaced, --force or not.
        const QString fresh = ctl.home() + "/fresh.txt";
        r = ctl.company({"report", "payslips", "--frq", "M", "--year", "2026", "--run", "3", "--text", fresh, "--pdf",
                         location.database, "--force"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("companies' databases"), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(fresh));
        QCOMPARE(ctl.company({"db", "check"}).code, 0);
        const QString none = ctl.home() + "/none.pdf";

        r = ctl.company({"report", "payslips", "--frq", "M", "--year", "2026", "--pdf", pdf});
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains("the payslips report needs --run"));
        r = ctl.company({"report", "payslips", "--frq", "X", "--year", "2026", "--run", "3", "--pdf", pdf});
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains("--frq M, F, W or K"));
        r = ctl.company({"report", "payslips", "--frq", "M", "--year", "2026", "--run", "3"});
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains("needs --pdf FILE, --csv FILE, --text FILE or --check"));
        r = ctl.company({"report", "payslips", "--frq", "M", "--year", "2026", "--run", "13", "--pdf", none});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("There is no payroll run 13 of 2026 for the frequency \"M\"."), qPrintable(r.err));
        r = ctl.company({"report", "payslips", "--frq", "M", "--year", "2026", "--run", "4", "--pdf", none});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("There are no payslips to print for this selection."));
        r = ctl.company({"report", "payslips", "--frq", "M", "--year", "2026", "--run", "3", "--from", "2", "--pdf", pdf});
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains("give --from and --to together"));
    }

    // The check before printing, the company's payslip e-mail settings,
    // the hour kinds, an employee's password from standard input, the mail
    // log, and the refusals of a mail command that cannot go.
    void payslipMailCommands_data() { TestDatabases::addBackendRows(); }
    void payslipMailCommands()
    {
        QFETCH(db::Backend, backend);
        Larkctl ctl(freshDir(), "QRM");
        const db::ConnectionSpec location = makeCompany(ctl, backend);
        LarkctlResult r = ctl.company({"report", "payslips", "--frq", "M", "--year", "2026", "--run", "3", "--check"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains("Missing: No designation (Position) for 4 employees: 1 Maria Camilleri"), qPrintable(r.out));
        QVERIFY(r.out.contains("Missing: No pay field counts public-holiday hours"));

        r = ctl.company({"payslips", "settings"});
        QCOMPARE(r.out, QStringLiteral("Attach: PDF\nProtect: NONE (no password)\n"));
        r = ctl.company({"payslips", "settings", "--attach", "jpeg", "--protect", "id"});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("a picture cannot be protected"));
        r = ctl.company({"payslips", "settings", "--protect", "kept"});
        QCOMPARE(r.out, QStringLiteral("Attach: PDF\nProtect: KEPT (a password kept for each employee)\n"));
        r = ctl.company({"payslips", "settings", "--protect", "maybe"});
        QCOMPARE(r.code, 2);

        r = ctl.company({"payslips", "hours-kind", "OT5", "ph"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = ctl.company({"payslips", "hours-kind"});
        QCOMPARE(r.out, QStringLiteral("FieldCode,Kind\nOT5,PH\n"));
        r = ctl.company({"report", "payslips", "--frq", "M", "--year", "2026", "--run", "3", "--check"});
        QVERIFY(!r.out.contains("public-holiday"));

        // The password from standard input, never from the command line.
        auto p = ctl.startCompany({"payslips", "password", "4"});
        p->write("Ħobż-4\n");
        p->closeWriteChannel();
        r = Larkctl::finish(*p);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out, QStringLiteral("Payslip password of employee 4 kept.\n"));
        {
            auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
            const QString key = reports::payslip::PayslipSettingsRepository(*db).mailSettings().secretsKey;
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(ctl.home() + "/../cfg"));
            qputenv("LARK_SECRETS_BACKEND", "file");
            QCOMPARE(SecretStore().read(reports::payslip::employeePasswordName(key, 4)), QStringLiteral("Ħobż-4"));
        }

        r = ctl.company({"payslips", "log", "--frq", "M", "--year", "2026", "--run", "3"});
        QCOMPARE(r.out, QStringLiteral("EmpNo,Address,SentAt,Status,MessageId,Reply\n"));
        // Mailing: only with --yes, and only with a mail server set up.
        r = ctl.company({"payslips", "mail", "--frq", "M", "--year", "2026", "--run", "3"});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("mailing payslips needs --yes"));
        r = ctl.company({"payslips", "mail", "--frq", "M", "--year", "2026", "--run", "3", "--yes"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("No mail server is set up"), qPrintable(r.err));
        r = ctl.company({"payslips", "mail", "--frq", "M", "--year", "2026", "--run", "3", "--again", "--resend-failed",
                         "--yes"});
        QCOMPARE(r.code, 2);
    }
};

QTEST_GUILESS_MAIN(TestPayslipsLarkctl)
#include "tst_payslips_larkctl.moc"
