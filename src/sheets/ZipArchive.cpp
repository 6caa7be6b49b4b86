#include "sheets/ZipArchive.h"

#include "sheets/SheetReader.h"

#include <QFile>

#include <zip.h>

namespace lark::sheets {
namespace {

// Reads the rest of an opened entry into `data`, then once more to reach the
// end of the entry, where libzip checks the checksum. False when a read fails
// or the entry is not as long as its directory says.
bool readEntry(zip_file_t* f, QByteArray& data)
{
    qsizetype got = 0;
    while (got < data.size()) {
        const zip_int64_t n = zip_fread(f, data.data() + got, zip_uint64_t(data.size() - got));
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += qsizetype(n);
    }
    char probe;
    return got == data.size() && zip_fread(f, &probe, 1) == 0;
}

}  // namespace

ZipArchive::ZipArchive(const QString& path) : m_path(path)
{
    SheetError::checkInput(path);
    int code = 0;
    // opens-file: the user's workbook, refused above when held here
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!m_zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString why = QString::fromLocal8Bit(zip_error_strerror(&error));
        zip_error_fini(&error);
        SheetError::cannotRead(path, QStringLiteral("it is not a readable workbook (%1)").arg(why));
    }
}

ZipArchive::~ZipArchive()
{
    if (m_zip)
        zip_discard(m_zip);
}

bool ZipArchive::has(const QString& name) const { return locate(name) >= 0; }

std::int64_t ZipArchive::locate(const QString& name) const
{
    return zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
}

QByteArray ZipArchive::read(const QString& name) const
{
    const zip_int64_t index = locate(name);
    if (index < 0)
        SheetError::cannotRead(m_path, QStringLiteral("the workbook has no part \"%1\"").arg(name));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        SheetError::cannotRead(m_path, QStringLiteral("the part \"%1\" cannot be read").arg(name));
    if (st.size > zip_uint64_t(SheetReader::kMaxBytes))
        SheetError::cannotRead(m_path, QStringLiteral("the part \"%1\" is larger than 64 MB").arg(name));
    zip_file_t* f = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!f)
        SheetError::cannotRead(m_path, QStringLiteral("the part \"%1\" cannot be opened (%2)")
                                           .arg(name, QString::fromLocal8Bit(zip_strerror(m_zip))));
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    const bool ok = readEntry(f, data);
    const bool libzipError = zip_error_code_zip(zip_file_get_error(f)) != ZIP_ER_OK;
    const QString why = libzipError ? QString::fromLocal8Bit(zip_file_strerror(f)) : QString();
    zip_fclose(f);
    if (!ok)
        SheetError::cannotRead(m_path, QStringLiteral("the part \"%1\" is damaged%2")
                                           .arg(name, why.isEmpty() ? QString() : " (" + why + ")"));
    return data;
}

}  // namespace lark::sheets
