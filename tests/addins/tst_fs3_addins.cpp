// The year-end add-ins as larkmain meets them: listed after the FS5 in the
// list installed beside the programs, and each library loaded from there,
// called on a company database file, showing its window.
#include "addins/common/AddinHost.h"
#include "core/Prompter.h"
#include "database/SchemaManager.h"
#include "support/TestDatabases.h"
#include "support/Windows.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QTest>

using namespace lark;

class TestFs3Addins : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;

private Q_SLOTS:
    void listedAfterTheFs5()
    {
        // A program folder without a list of its own reads the installed one.
        const addins::AddinList list = addins::readAddinList(addins::addinListFolder(m_tmp.path()));
        QVERIFY2(list.error.isEmpty(), qPrintable(list.error));
        QStringList ids, lines;
        for (const addins::AddinEntry& e : list.entries) {
            ids << e.id;
            lines << e.group + u'/' + e.desc + u'/' + e.file;
        }
        QCOMPARE(ids.mid(0, 4), (QStringList{"lkafs5", "lkafs3", "lkafs3EL", "lkafs7"}));
        QVERIFY(ids.contains("lkaDRCR"));
        QCOMPARE(lines.mid(1, 3), (QStringList{"Reports/FS3 Payee Statement/lkafs3",
                                               "Reports/FS3 Electronic Lodgement/lkafs3EL",
                                               "Reports/FS7 Annual Reconciliation/lkafs7"}));
    }

    void eachLibraryShowsItsWindow_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("control");
        QTest::newRow("FS3") << "lkafs3" << "LARK FS3 Report" << "chkIgnorePT";
        QTest::newRow("FS3 lodgement") << "lkafs3EL" << "LARK FS3 Electronic Lodgement" << "btnCreate";
        QTest::newRow("FS7") << "lkafs7" << "LARK FS7 Report (v4.1.3)" << "btnPrint";
    }
    void eachLibraryShowsItsWindow()
    {
        QFETCH(QString, file);
        QFETCH(QString, caption);
        QFETCH(QString, control);
        db::ConnectionSpec location;
        location.database = m_tmp.filePath(file + ".db");
        db::createDatabase(location, db::DatabaseKind::Payroll);

        ScriptedPrompter script;
        LarkAddinOwner owner{LARK_ADDIN_CONTRACT, nullptr, static_cast<Prompter*>(&script)};
        QString shown, found;
        test::whenShown("Form1", [&](QWidget* w) {
            // A copy of its own: the title's text may live in the library,
            // which is unloaded before the comparison.
            shown = QString::fromUtf8(w->windowTitle().toUtf8());
            if (w->findChild<QWidget*>(control))
                found = control;
            static_cast<QDialog*>(w)->reject();
        });
        const QString error = addins::AddinLoader().call(file, addins::AddinMode::DatabaseFile, owner,
                                                         u'"' + location.database + u'"');
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(script.texts().isEmpty(), qPrintable(script.texts().join('|')));
        QCOMPARE(shown, caption);
        QCOMPARE(found, control);
    }
};

QTEST_MAIN(TestFs3Addins)
#include "tst_fs3_addins.moc"
