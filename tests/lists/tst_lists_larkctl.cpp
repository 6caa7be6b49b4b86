// larkctl's report command, run as a user would run it: the employee list
// and the birthdays report of a company of each backend written to PDF, read
// back with pdftotext; the files it will not write; the refusals of bad
// requests.
#include "ListFixture.h"
#include "support/Files.h"
#include "support/Larkctl.h"
#include "support/Pdf.h"
#include "support/TestDatabases.h"

#include "database/DataSources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using namespace lark;
using lark::test::Larkctl;
using lark::test::LarkctlResult;
using lark::test::pdfText;
using lark::test::readFile;

namespace {

// Prepends the report command to the arguments and runs larkctl against the named company.
LarkctlResult report(const Larkctl& ctl, const QStringList& args) { return ctl.company(QStringList{"report"} + args); }

}  // namespace

// Every test works in its own folder from freshDir, so the companies, PDFs and links of one test
// never meet another's.
class TestListsLarkctl : public QObject {
    Q_OBJECT
    test::TestDatabases m_dbs;
    // Numbers the folders ctl1, ctl2 and so on under the test databases folder; it is incremented
    // before use.
    int m_counter = 0;

    // The fixture company LISTS on the backend.
    bool makeCompany(const Larkctl& ctl, db::Backend backend)
    {
        LarkctlResult r;
        const db::ConnectionSpec location = ctl.createCompany("Lists Ltd", backend, m_dbs, r);
        // A non-zero exit logs larkctl's error output as a warning and returns false, so the
        // caller's QVERIFY fails with the reason in the log.
        if (r.code != 0) {
            qWarning("%s", qPrintable(r.err));
            return false;
        }
        // The fixture rows go straight into the database larkctl created, using the same helpers
        // as the window tests.
        auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
        test::fillListCompany(*db);
        return true;
    }
    QString freshDir() { return m_dbs.dir() + QStringLiteral("/ctl%1").arg(++m_counter); }

private Q_SLOTS:
    void employeeList_data() { test::TestDatabases::addBackendRows(); }
    void employeeList()
    {
        QFETCH(db::Backend, backend);
        Larkctl ctl(freshDir(), "LISTS");
        QVERIFY(makeCompany(ctl, backend));
        const QString pdf = ctl.home() + "/salary.pdf";
        LarkctlResult r = report(ctl, {"employees", "--as-at", "15/03/2024", "--layout", "salary", "--group", "none", "--pdf", pdf});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.startsWith(QStringLiteral("Report written: ")), qPrintable(r.out));
        QVERIFY(r.out.contains(QStringLiteral("(1 page)")));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Employees as at 15/03/2024")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Fixture Trading Ltd")));
        // The euro amount is 101's salary in force on 15/03/2024; the 19500 from 01/06/2024 is not
        // yet in force.
        QVERIFY(text.contains(QStringLiteral("€ 18000.00")));
        // Six by the fixture: 101, 102, 103, 111 and 112 on monthly run 3, and 108 on weekly run
        // 11, 11/03/2024 to 17/03/2024. 104 is not yet engaged, and 105, 106 and 107 have left.
        QVERIFY(QRegularExpression(QStringLiteral(R"(Total Employees :\s+6)")).match(text).hasMatch());

        // Filters by name or number, the frequency as the payroll type.
        const QString plant = ctl.home() + "/plant.pdf";
        r = report(ctl, {"employees", "--frq", "M", "--as-at", "15/03/2024", "--section", "Plant", "--layout", "list",
                        "--pdf", plant});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString plantText = pdfText(plant);
        QVERIFY(plantText.contains(QStringLiteral("Rita Żammit")));
        QVERIFY(!plantText.contains(QStringLiteral("O'Brien")));  // weekly
        // Of the Plant set-ups of monthly run 3 (103, 104, 105, 106, 111, 112), the same
        // engagement and termination dates leave 103, 111 and 112.
        QVERIFY(QRegularExpression(QStringLiteral(R"(Total Employees :\s+3)")).match(plantText).hasMatch());

        // The run options are taken and said to be of no use here.
        r = report(ctl, {"employees", "--frq", "W", "--year", "2024", "--run", "11", "--as-at", "15/03/2024", "--pdf",
                        ctl.home() + "/weekly.pdf"});
        QCOMPARE(r.code, 0);
        // Ignored run options are only warned about on stderr; the exit code stays 0 and the
        // weekly list is still written.
        QVERIFY2(r.err.contains(QStringLiteral("needs no run; --year and --run ignored")), qPrintable(r.err));
        QVERIFY(pdfText(ctl.home() + "/weekly.pdf").contains(QStringLiteral("Pawlu O'Brien")));
    }

    void birthdays_data() { test::TestDatabases::addBackendRows(); }
    void birthdays()
    {
        QFETCH(db::Backend, backend);
        Larkctl ctl(freshDir(), "LISTS");
        QVERIFY(makeCompany(ctl, backend));
        const QString pdf = ctl.home() + "/bday.pdf";
        LarkctlResult r = report(ctl, {"birthdays", "--month", "3", "--year", "2005", "--pdf", pdf});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("March 2005")), qPrintable(text));
        // 108, born 15/03/2010, is shown with -5, its age in 2005; the four birthdays are those of
        // 101, 102, 106 and 108.
        QVERIFY(QRegularExpression(QStringLiteral(R"(15/03/2010\s+-5)")).match(text).hasMatch());
        QVERIFY(QRegularExpression(QStringLiteral(R"(Total Birthdays :\s+4)")).match(text).hasMatch());
    }

    // The PDF never replaces a database, and an existing file only with
    // --force: the refused file keeps every byte.
    void outputFiles_data()
    {
        QTest::addColumn<QString>("target");  // under the program folder
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("an existing report") << "old.pdf" << false << 1 << "already exists; give --force to replace it";
        QTest::newRow("an existing report, --force") << "old.pdf" << true << 0 << "";
        QTest::newRow("the company's database") << "db/LISTS/lark.db" << true << 1 << "companies' databases";
        QTest::newRow("the registry") << "db/larkc.db" << true << 1 << "companies' databases";
        QTest::newRow("a new file in the db folder") << "db/LISTS/report.pdf" << true << 1 << "companies' databases";
        // The .. is resolved, so this path lands inside the db folder and is refused like the
        // direct path.
        QTest::newRow("into the db folder with ..") << "out/../db/LISTS/lark.db" << true << 1 << "companies' databases";
        // link is a symbolic link to the db folder that the test creates, so the check has to
        // follow links.
        QTest::newRow("through a link to the db folder") << "link/LISTS/lark.db" << true << 1 << "companies' databases";
        // copy.pdf holds a copy of the company's database file, so it is refused for its content
        // even though its name is a PDF's.
        QTest::newRow("a copy of the database") << "copy.pdf" << true << 1 << "is a database: it is never overwritten";
        QTest::newRow("a folder") << "out" << true << 1 << "is a folder";
    }
    void outputFiles()
    {
        QFETCH(QString, target);
        QFETCH(bool, force);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        Larkctl ctl(freshDir(), "LISTS");
        QVERIFY(makeCompany(ctl, db::Backend::SQLite));
        const QString home = ctl.home();
        // Setup shared by every row: the out folder, a link to db, a database copy under a .pdf
        // name and an existing old.pdf.
        QDir().mkpath(home + "/out");
        QVERIFY(QFile::link(home + "/db", home + "/link"));
        QVERIFY(QFile::copy(home + "/db/LISTS/lark.db", home + "/copy.pdf"));
        {
            // Closing the file at the end of the block puts its bytes on disk before larkctl runs.
            QFile old(home + "/old.pdf");
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("an old report");
        }
        const QString path = home + "/" + target;
        // Snapshot compared after a refusal: a refused target must keep every byte.
        const QByteArray before = readFile(path);
        // The demo report of three rows needs none of the fixture's data.
        QStringList args{"demo", "--rows", "3", "--pdf", path};
        if (force)
            args << "--force";
        const LarkctlResult r = report(ctl, args);
        QVERIFY2(r.code == exitCode, qPrintable(r.err));
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        if (exitCode == 0) {
            QVERIFY(readFile(path).startsWith("%PDF"));
        } else {
            QCOMPARE(readFile(path), before);
            // A refused run must not leave a new file in the db folder either.
            QVERIFY(!QFileInfo::exists(home + "/db/LISTS/report.pdf"));
        }
        // The company still opens as it was.
        QCOMPARE(ctl.company({"db", "check"}).code, 0);
    }

    // Usage errors exit with 2 and a file that cannot be written with 1; each refusal must name
    // its cause in the error output.
    void refusals()
    {
        Larkctl ctl(freshDir(), "LISTS");
        QVERIFY(makeCompany(ctl, db::Backend::SQLite));
        const QString pdf = ctl.home() + "/x.pdf";
        struct Case {
            QStringList args;
            int code;
            const char* message;
        };
        const Case cases[] = {
            {{"wages", "--pdf", pdf}, 2, "unknown report wages"},
            {{"employees"}, 2, "report needs --pdf FILE"},
            {{"employees", "--layout", "wide", "--pdf", pdf}, 2, "--layout is detailed, list, salary or contact"},
            {{"employees", "--as-at", "32/01/2024", "--pdf", pdf}, 2, "--as-at takes a date dd/mm/yyyy"},
            {{"employees", "--sort", "Shoe Size", "--pdf", pdf}, 2, "The list cannot be sorted by \"Shoe Size\""},
            {{"employees", "--department", "Catering", "--pdf", pdf}, 2, "there is no department Catering"},
            {{"employees", "--frq", "Q", "--pdf", pdf}, 2, "\"Q\" is not a payroll type"},
            {{"employees", "--colour", "red", "--pdf", pdf}, 2, "unexpected: --colour red"},
            {{"birthdays", "--pdf", pdf}, 2, "needs --month"},
            {{"birthdays", "--month", "Smarch", "--pdf", pdf}, 2, "--month is 1 to 12"},
        };
        for (const Case& c : cases) {
            const LarkctlResult r = report(ctl, c.args);
            QVERIFY2(r.code == c.code, qPrintable(c.args.join(' ') + ": " + r.err));
            QVERIFY2(r.err.contains(QString::fromUtf8(c.message)), qPrintable(c.args.join(' ') + ": " + r.err));
            // Every case shares one PDF path and checks after each run that no file appeared, so a
            // case that wrote the file would make every later case fail too.
            QVERIFY(!QFile::exists(pdf));
        }
        // Without a company.
        const LarkctlResult r = ctl.run({"report", "employees", "--pdf", pdf});
        // ctl.run, unlike report(), passes no company, so larkctl stops with a usage error.
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains(QStringLiteral("name the company")));
        // A file that cannot be written is reported and nothing is left.
        const LarkctlResult w = report(ctl, {"employees", "--pdf", ctl.home() + "/no/such/folder/x.pdf"});
        // A missing folder is a write failure, exit 1, not a usage error.
        QCOMPARE(w.code, 1);
        QVERIFY(!w.err.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestListsLarkctl)
#include "tst_lists_larkctl.moc"
