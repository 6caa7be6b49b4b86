#include "core/PasswordZip.h"

#include "core/LiveFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace lark::zip {

namespace {

void fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString zipError(zip_t* z) { return QString::fromLocal8Bit(zip_strerror(z)); }

QString openError(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

}  // namespace

bool writeArchive(const QString& path, const std::vector<std::pair<QString, QByteArray>>& entries,
                  const QString& password, QString* error)
{
    if (password.isEmpty()) {
        fail(error, QStringLiteral("The archive needs a password."));
        return false;
    }
    int code = 0;
    // opens-file: a new archive (ZIP_EXCL), never an existing file
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!z) {
        fail(error, QStringLiteral("Cannot create %1: %2").arg(QDir::toNativeSeparators(path), openError(code)));
        return false;
    }
    const QByteArray secret = password.toUtf8();
    for (const auto& [name, bytes] : entries) {
        const QByteArray utf8 = name.toUtf8();
        zip_source_t* source = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        zip_int64_t index = source ? zip_file_add(z, utf8.constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0 && source)
            zip_source_free(source);
        if (index < 0 || zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0
            || zip_file_set_encryption(z, zip_uint64_t(index), ZIP_EM_TRAD_PKWARE, secret.constData()) != 0) {
            fail(error, QStringLiteral("Cannot add %1 to the archive: %2").arg(name, zipError(z)));
            zip_discard(z);
            QFile::remove(path);
            return false;
        }
    }
    if (zip_close(z) != 0) {
        fail(error, QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), zipError(z)));
        zip_discard(z);
        QFile::remove(path);
        return false;
    }
    return true;
}

bool packArchive(const QString& archive, const QStringList& files, const QString& password, QString* error)
{
    if (password.isEmpty()) {
        fail(error, QStringLiteral("The archive needs a password."));
        return false;
    }
    // The contents are read first, so a file that cannot be read leaves
    // everything as it was.
    std::vector<std::pair<QString, QByteArray>> entries;  // name, bytes
    for (const QString& path : files) {
        if (const QString problem = LiveFiles::inputProblem(path); !problem.isEmpty()) {
            fail(error, problem);
            return false;
        }
        // opens-file: a file to pack (a bank file, a database's backup copy), refused above when held here
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            fail(error, QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), f.errorString()));
            return false;
        }
        entries.emplace_back(QFileInfo(path).fileName(), f.readAll());
    }

    const QString part = archive + QStringLiteral(".part");
    QFile::remove(part);
    if (!writeArchive(part, entries, password, error)) {
        if (error)
            error->replace(part, archive);
        return false;
    }
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(archive).constData()) != 0) {
        fail(error, QStringLiteral("Cannot put %1 in place.").arg(QDir::toNativeSeparators(archive)));
        QFile::remove(part);
        return false;
    }
    for (const QString& path : files)
        QFile::remove(path);
    return true;
}

std::optional<std::map<QString, QByteArray>> readArchive(const QString& archive, const QString& password,
                                                         QString* error)
{
    if (const QString problem = LiveFiles::inputProblem(archive); !problem.isEmpty()) {
        fail(error, problem);
        return std::nullopt;
    }
    int code = 0;
    // opens-file: an archive to read, refused above when held here
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    if (!z) {
        fail(error, QStringLiteral("Cannot open %1: %2").arg(QDir::toNativeSeparators(archive), openError(code)));
        return std::nullopt;
    }
    std::unique_ptr<zip_t, int (*)(zip_t*)> closer(z, zip_close);
    const QByteArray secret = password.toUtf8();
    std::map<QString, QByteArray> entries;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0) {
            fail(error, zipError(z));
            return std::nullopt;
        }
        zip_file_t* f = zip_fopen_index_encrypted(z, zip_uint64_t(i), 0, secret.constData());
        if (!f) {
            fail(error, zipError(z));
            return std::nullopt;
        }
        QByteArray bytes(qsizetype(st.size), '\0');
        const zip_int64_t got = zip_fread(f, bytes.data(), st.size);
        // Reading on to the end makes libzip check the entry's CRC: the
        // old PKWARE encryption lets one wrong password in 256 past its
        // header check, and only the CRC then tells its garbage from data.
        char beyond = 0;
        const bool atEnd = got == zip_int64_t(st.size) && zip_fread(f, &beyond, 1) == 0;
        const bool good = zip_fclose(f) == 0 && atEnd;
        if (!good) {
            fail(error, QStringLiteral("Cannot read %1 from the archive (wrong password?)").arg(QString::fromUtf8(st.name)));
            return std::nullopt;
        }
        entries[QString::fromUtf8(st.name)] = bytes;
    }
    return entries;
}

}  // namespace lark::zip
