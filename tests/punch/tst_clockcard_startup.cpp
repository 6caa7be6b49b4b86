// clockcard started as larkmain starts it: through the companion launcher,
// with the company's data source as its one argument. It opens its window on
// the company's open run for its first employee; a company it cannot open is told and nothing
// opens. clockcard runs in its start-check mode (LARK_START_CHECK), which
// writes the open window's title to a file and ends.
#include "addins/common/Companions.h"
#include "database/DataSources.h"
#include "database/SchemaManager.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace lark;
using namespace lark::addins;

class TestClockcardStartup : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    QString m_home;
    QString m_check;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        QDir(m_tmp.path()).mkpath(QStringLiteral("home"));
        m_home = m_tmp.filePath(QStringLiteral("home"));
        m_check = m_tmp.filePath(QStringLiteral("started.txt"));
        // The launched program inherits these: its data sources and check file.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_tmp.filePath(QStringLiteral("cfg"))));
        qputenv("LARK_START_CHECK", QFile::encodeName(m_check));
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qunsetenv("LARK_HOME");

        db::ConnectionSpec location;
        location.database = m_tmp.filePath(QStringLiteral("acme.db"));
        auto d = db::createDatabase(location, db::DatabaseKind::Payroll);
        d->exec(QStringLiteral("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOE, weekhours) "
                               "values (12, 'ID', 'Maria', 'Borg', 'Single', 'M', 'NI', ?, 40)"),
                {QVariant::fromValue(QDate(2020, 1, 1))});
        d->exec(QStringLiteral("insert into tblPayrun (RYear, RunNo, FRQ, Final, Datefrom, Dateto) values (2025, 3, 'M', ?, ?, ?)"),
                {false, QVariant::fromValue(QDate(2025, 3, 1)), QVariant::fromValue(QDate(2025, 3, 31))});
        d.reset();
        db::DataSourceRegistry().write({QStringLiteral("ACME"), location});
    }

    void init() { QFile::remove(m_check); }

    void startedFromLarkmain()
    {
        CompanionLauncher launcher(QStringLiteral(LARK_BIN_DIR));
        QCOMPARE(launcher.start(Companion::PunchCards, db::ConnectionText::forDataSource(QStringLiteral("ACME")), m_home,
                                QStringLiteral("clerk")),
                 QString());
        // The launched program is on its own: wait for what it writes.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_check), 120000);
        const QString title = QString::fromUtf8(lark::test::readFile(m_check));
        QVERIFY2(title.startsWith(QStringLiteral("Punch Card Processor (v3.2.5)")), qPrintable(title));
        QVERIFY2(title.contains(QStringLiteral("Current Run: Type (M) Year 2025 Run No. 3")), qPrintable(title));
    }

    void aCompanyItCannotOpenIsTold()
    {
        QProcess p;
        p.setProgram(QStringLiteral(LARK_BIN_DIR "/clockcard"));
        p.setArguments({QStringLiteral("NOSUCH")});
        p.setWorkingDirectory(m_home);
        p.start();
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("Error Opening Database NOSUCH !!!")), qPrintable(err));
        QVERIFY(!QFile::exists(m_check));
    }
};

QTEST_GUILESS_MAIN(TestClockcardStartup)
#include "tst_clockcard_startup.moc"
