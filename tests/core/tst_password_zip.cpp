// Password-protected archives: what is packed reads back with its password
// and never with another, and a failed pack leaves nothing behind.

#include "core/PasswordZip.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lark;

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace

class TestPasswordZip : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void readsBackWithItsPasswordOnly()
    {
        QByteArray payroll;
        for (int i = 0; i < 4000; ++i)
            payroll += QByteArray::number(i * 7919 % 10007) + ';';
        const QString file = m_dir.filePath("DC00012026.txt");
        QVERIFY(writeFile(file, payroll));
        const QString archive = m_dir.filePath("credits.zip");
        QString error;
        QVERIFY2(zip::packArchive(archive, {file}, "s3cret-Word", &error), qPrintable(error));
        QVERIFY(!QFileInfo::exists(file));  // packed files are removed

        const auto entries = zip::readArchive(archive, "s3cret-Word", &error);
        QVERIFY2(entries, qPrintable(error));
        QCOMPARE(int(entries->size()), 1);
        QCOMPARE(entries->at("DC00012026.txt"), payroll);

        // The old PKWARE header check lets one wrong password in 256 through;
        // every one of these must still be refused, none read as garbage.
        int accepted = 0;
        for (int i = 0; i < 2000; ++i)
            if (zip::readArchive(archive, QStringLiteral("wrong-%1").arg(i), &error))
                ++accepted;
        QCOMPARE(accepted, 0);
        QVERIFY(!zip::readArchive(archive, QString(), &error));
    }

    void aMissingFileLeavesNoArchive()
    {
        const QString archive = m_dir.filePath("none.zip");
        QString error;
        QVERIFY(!zip::packArchive(archive, {m_dir.filePath("not-there.txt")}, "pw", &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFileInfo::exists(archive));
        QCOMPARE(QDir(m_dir.path()).entryList({"none.zip*"}, QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestPasswordZip)
#include "tst_password_zip.moc"
