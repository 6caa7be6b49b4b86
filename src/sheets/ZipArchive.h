#pragma once
// A zip file opened for reading its entries whole, as the parts of an
// Office Open XML package. Every failure throws SheetError naming the file.

#include <QByteArray>
#include <QString>

#include <cstdint>

struct zip;

namespace lark::sheets {

class ZipArchive {
public:
    // Opens the archive; throws SheetError when it is not a readable zip.
    explicit ZipArchive(const QString& path);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Entry names are matched without regard to case, as package part names are.
    bool has(const QString& name) const;
    // The whole entry, its checksum checked. Throws SheetError for a missing,
    // damaged or too large (SheetReader::kMaxBytes) entry.
    QByteArray read(const QString& name) const;

private:
    std::int64_t locate(const QString& name) const;

    QString m_path;
    struct zip* m_zip = nullptr;
};

}  // namespace lark::sheets
