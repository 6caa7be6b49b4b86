// larkctl's printed year-end forms on the demo company: January's runs
// processed and finalised through larkctl, then fs3 compile --pdf, fs3 print
// of all, one employee and a range, its refusals (nothing stored yet, an
// existing file), and fs7 --pdf. The PDFs are copied to the screenshots
// folder to be looked at.
#include "database/DataSources.h"
#include "database/SchemaManager.h"
#include "support/Larkctl.h"
#include "support/Screenshots.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <set>

using namespace lark;
using lark::test::Larkctl;
using lark::test::LarkctlResult;

namespace {

bool isPdf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-" && f.size() > 1000;
}

void keep(const QString& path, const QString& name)
{
    QFile::remove(test::screenshotFolder() + u'/' + name);
    QFile::copy(path, test::screenshotFolder() + u'/' + name);
}

}  // namespace

class TestFs3Larkctl : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;

private Q_SLOTS:
    void printsTheYearEndForms()
    {
        Larkctl ctl(m_tmp.path(), "DEMO");
        const QString year = QString::number(QDate::currentDate().year());
        LarkctlResult r = ctl.run({"demo", "--employees", "16", "--history-years", "2", "--seed", "3", "DEMO", "Demo Ltd"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        for (const auto& [frq, runs] : {std::pair{"M", 1}, std::pair{"F", 2}, std::pair{"W", 4}, std::pair{"K", 1}}) {
            for (int run = 1; run <= runs; ++run)
                for (const char* verb : {"process", "finalise"}) {
                    r = ctl.company({"run", verb, "--frq", frq, "--year", year, "--run", QString::number(run), "--yes"});
                    QVERIFY2(r.code == 0, qPrintable(r.err));
                }
        }

        // Nothing compiled yet: refused, no file.
        const QString none = m_tmp.filePath("none.pdf");
        r = ctl.company({"fs3", "print", "--year", year, "--pdf", none});
        QCOMPARE(r.code == 0, false);
        QVERIFY2(r.err.contains("There are no FS3 statements of " + year), qPrintable(r.err));
        QVERIFY(!QFile::exists(none));

        const QString all = m_tmp.filePath("fs3-all.pdf");
        r = ctl.company({"fs3", "compile", "--year", year, "--pdf", all});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        QVERIFY(lines.size() >= 10);
        QVERIFY(isPdf(all));
        keep(all, "fs3-larkctl.pdf");

        // One employee, by the number his statement is stored under; a range.
        const QString first = lines.first().section(',', 0, 0);
        const QString one = m_tmp.filePath("fs3-one.pdf");
        r = ctl.company({"fs3", "print", "--year", year, "--emp", first, "--pdf", one});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(isPdf(one));
        const qint64 oneSize = QFile(one).size();
        QVERIFY(oneSize < QFile(all).size());
        r = ctl.company({"fs3", "print", "--year", year, "--from", "1", "--to", "5", "--pdf", m_tmp.filePath("r.pdf")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // An existing file is kept unless --force.
        r = ctl.company({"fs3", "print", "--year", year, "--pdf", one});
        QVERIFY(r.code != 0);
        r = ctl.company({"fs3", "print", "--year", year, "--pdf", one, "--force"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(QFile(one).size() > oneSize);

        r = ctl.company({"fs5", "--year", year, "--month", "1"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString fs7 = m_tmp.filePath("fs7.pdf");
        r = ctl.company({"fs7", "--year", year, "--pdf", fs7});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.startsWith(QStringLiteral("B1,%1\n").arg(lines.size())));
        QVERIFY(isPdf(fs7));
        keep(fs7, "fs7-larkctl.pdf");

        // The lodgement files: refused without a P.E. number, written once,
        // kept unless --force, never in the companies' folder.
        const QString lodged = m_tmp.filePath("lodged");
        QDir().mkpath(lodged);
        {
            db::ConnectionSpec demo;
            demo.database = ctl.home() + "/db/DEMO/lark.db";
            db::openDatabase(demo, db::DatabaseKind::Payroll)->exec("update tblCmp set PENo = ''");
        }
        r = ctl.company({"fs3", "lodge", "--year", year, "--dir", lodged});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("no P.E. number"), qPrintable(r.err));
        QCOMPARE(QDir(lodged).entryList(QDir::Files), QStringList());
        {
            db::ConnectionSpec demo;
            demo.database = ctl.home() + "/db/DEMO/lark.db";
            db::openDatabase(demo, db::DatabaseKind::Payroll)->exec("update tblCmp set PENo = '998877'");
        }
        r = ctl.company({"fs3", "lodge", "--year", year, "--dir", lodged});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString yy = year.right(2);
        QCOMPARE(QDir(lodged).entryList(QDir::Files), QStringList({"998877F3." + yy, "998877SS." + yy}));
        r = ctl.company({"fs3", "lodge", "--year", year, "--dir", lodged});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("give --force"), qPrintable(r.err));
        r = ctl.company({"fs3", "lodge", "--year", year, "--dir", lodged, "--force"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = ctl.company({"fs3", "lodge", "--year", year, "--dir", ctl.home() + "/db", "--force"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("companies' databases"), qPrintable(r.err));
        QCOMPARE(QDir(ctl.home() + "/db").entryList(QDir::Files).filter("998877"), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestFs3Larkctl)
#include "tst_fs3_larkctl.moc"
