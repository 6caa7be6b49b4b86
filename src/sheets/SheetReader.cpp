#include "sheets/SheetReader.h"

#include "sheets/CsvReader.h"
#include "sheets/XlsReader.h"
#include "sheets/XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lark::sheets {

std::unique_ptr<SheetReader> SheetReader::forFile(const QString& path)
{
    SheetError::checkInput(path);
    // opens-file: the user's spreadsheet, refused above when held here
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw SheetError(QStringLiteral("Cannot open %1: %2").arg(QDir::toNativeSeparators(path), f.errorString()));
    const QByteArray head = f.read(8);
    f.close();
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return std::make_unique<XlsReader>();
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06"))
        return std::make_unique<XlsxReader>();
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"csv" || suffix == u"txt")
        return std::make_unique<CsvReader>();
    if (suffix == u"xls" || suffix == u"xlsx")
        SheetError::cannotRead(path, QStringLiteral("it is not an Excel workbook"));
    SheetError::cannotRead(path, QStringLiteral("it is not a spreadsheet (.xls, .xlsx or .csv)"));
}

Sheet SheetReader::readFile(const QString& path) { return forFile(path)->read(path); }

}  // namespace lark::sheets
