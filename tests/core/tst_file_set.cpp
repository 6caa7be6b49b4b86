// Files put in place together or not at all: both new files take their
// names, or a failure on the way leaves the earlier files as they were and
// nothing of the new ones.
#include "core/FileSet.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lark;

namespace {

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

}  // namespace

class TestFileSet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newAndReplacedFilesTakeTheirNames()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath("A.26"), b = dir.filePath("B.26");
        QCOMPARE(FileSet::writeTogether({{a, "first a"}, {b, "first b"}}), QString());
        put(a + ".part-1", "left by a killed writer of another process");
        QCOMPARE(FileSet::writeTogether({{a, "second a"}, {b, "second b"}}), QString());
        QCOMPARE(test::readFile(a), QByteArray("second a"));
        QCOMPARE(test::readFile(b), QByteArray("second b"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"A.26", "A.26.part-1", "B.26"}));
    }

    // The second file cannot take its name (a folder is in its place) or
    // cannot be written at all (a read-only folder): the first is put back.
    void aFailureLeavesTheEarlierFiles_data()
    {
        QTest::addColumn<bool>("rename");
        QTest::newRow("the second cannot take its name") << true;
        QTest::newRow("the second cannot be written") << false;
    }
    void aFailureLeavesTheEarlierFiles()
    {
        QFETCH(bool, rename);
        QTemporaryDir dir;
        const QString a = dir.filePath("A.26");
        put(a, "earlier a");
        QString b;
        if (rename) {
            b = dir.filePath("B.26");
            QVERIFY(QDir().mkpath(b + "/inside"));
        } else {
            QVERIFY(QDir().mkpath(dir.filePath("locked")));
            b = dir.filePath("locked/B.26");
            QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner);
            if (QFile f(b + ".probe"); f.open(QIODevice::WriteOnly))
                QSKIP("the folder can be written all the same (running as root)");
        }
        const QString why = FileSet::writeTogether({{a, "new a"}, {b, "new b"}});
        QVERIFY(!why.isEmpty());
        QCOMPARE(test::readFile(a), QByteArray("earlier a"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"A.26"}));
        QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

QTEST_GUILESS_MAIN(TestFileSet)
#include "tst_file_set.moc"
