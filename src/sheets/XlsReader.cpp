#include "sheets/XlsReader.h"

#include <QFile>

#include <freexl.h>

namespace lark::sheets {
namespace {

// An open workbook, closed when it goes out of scope.
class FreeXlWorkbook {
public:
    explicit FreeXlWorkbook(const QString& path)
    {
        SheetError::checkInput(path);
        // opens-file: the user's workbook, refused above when held here
        const int opened = freexl_open(QFile::encodeName(path).constData(), &m_handle);
        if (opened != FREEXL_OK || !m_handle)
            SheetError::cannotRead(path,
                                   QStringLiteral("it is not a readable Excel 97-2003 workbook (error %1)").arg(opened));
    }
    ~FreeXlWorkbook()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    FreeXlWorkbook(const FreeXlWorkbook&) = delete;
    FreeXlWorkbook& operator=(const FreeXlWorkbook&) = delete;

    const void* handle() const { return m_handle; }

private:
    const void* m_handle = nullptr;
};

// Selects the first worksheet and gives its size, refusing what cannot be read.
void openFirstWorksheet(const void* handle, const QString& path, unsigned int& rows, unsigned short& columns)
{
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        SheetError::cannotRead(path, QStringLiteral("the workbook is protected with a password"));
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0)
        SheetError::cannotRead(path, QStringLiteral("the workbook has no worksheet"));
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK)
        SheetError::cannotRead(path, QStringLiteral("the first worksheet cannot be opened"));
    if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        SheetError::cannotRead(path, QStringLiteral("the size of the first worksheet cannot be read"));
    if (rows > unsigned(Sheet::kMaxRows) || columns > Sheet::kMaxColumns)
        SheetError::cannotRead(path, QStringLiteral("the first worksheet is larger than a worksheet can be"));
}

SheetCell toCell(const FreeXL_CellValue& v)
{
    SheetCell cell;
    switch (v.type) {
    case FREEXL_CELL_INT:
        cell.kind = SheetCell::Kind::Number;
        cell.number = v.value.int_value;
        break;
    case FREEXL_CELL_DOUBLE:
        cell.kind = SheetCell::Kind::Number;
        cell.number = v.value.double_value;
        break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        cell.kind = SheetCell::Kind::Text;
        cell.text = QString::fromUtf8(v.value.text_value);
        break;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        cell.kind = SheetCell::Kind::DateTime;
        cell.text = QString::fromUtf8(v.value.text_value);
        break;
    default:
        break;  // empty, or a kind of cell no sheet of ours needs
    }
    return cell;
}

}  // namespace

Sheet XlsReader::read(const QString& path) const
{
    const FreeXlWorkbook workbook(path);
    unsigned int rows = 0;
    unsigned short columns = 0;
    openFirstWorksheet(workbook.handle(), path, rows, columns);

    Sheet sheet;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            const int got = freexl_get_cell_value(workbook.handle(), r, c, &v);
            if (got != FREEXL_OK)
                SheetError::cannotRead(path, QStringLiteral("cell %1 cannot be read (error %2)")
                                                 .arg(Sheet::cellName(c, int(r) + 1))
                                                 .arg(got));
            sheet.set(c, int(r) + 1, toCell(v));
        }
    }
    return sheet;
}

}  // namespace lark::sheets
