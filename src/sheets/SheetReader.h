#pragma once
// Reading a spreadsheet file with no spreadsheet program: Excel 97-2003
// workbooks (.xls), Office Open XML workbooks (.xlsx) and comma-separated
// text (.csv). A workbook's first worksheet is read. A file that cannot be
// read as a whole throws SheetError with a message for the user; nothing is
// half-read.

#include "sheets/Sheet.h"

#include <QString>

#include <memory>

namespace lark::sheets {

class SheetReader {
public:
    virtual ~SheetReader() = default;
    // Reads the first worksheet of the file. Throws SheetError.
    virtual Sheet read(const QString& path) const = 0;
    virtual QString formatName() const = 0;

    // The reader for a file: by what the file holds (an OLE2 compound file
    // is an .xls workbook, a zip an .xlsx workbook), else by its name (.csv,
    // .txt). Throws SheetError for a file that is none of these or cannot be
    // opened.
    static std::unique_ptr<SheetReader> forFile(const QString& path);
    // Shortcut: forFile(path)->read(path).
    static Sheet readFile(const QString& path);

    // No file or workbook part larger than this is read: a damaged or
    // hostile file must not fill the memory.
    static constexpr qint64 kMaxBytes = 64 * 1024 * 1024;
};

}  // namespace lark::sheets
