#pragma once
// A worksheet as read from a spreadsheet file: cells by column letter and
// row, each keeping what the file says it is (a number, a text, a date or
// time, a truth value, an error or nothing).

#include "core/Errors.h"

#include <QString>

#include <map>
#include <optional>
#include <stdexcept>

namespace lark::sheets {

// A file that cannot be read as a whole; message() is for the user.
class SheetError : public FileError {
public:
    explicit SheetError(const QString& message) : FileError(message) {}

    // Throws "Cannot read <file name>: <why>".
    [[noreturn]] static void cannotRead(const QString& path, const QString& why);
    // Throws when this program holds `path` open (a database in use is
    // never read as a spreadsheet: core/LiveFiles.h).
    static void checkInput(const QString& path);
};

struct SheetCell {
    enum class Kind {
        Empty,
        Number,
        Text,
        DateTime,  // a date or a time; `text` as the file gives it
        Boolean,
        Error,     // "#N/A" and the like, in `text`
        Formula,   // a formula whose result was not saved with the file
    };
    Kind kind = Kind::Empty;
    double number = 0;  // Number, Boolean (1 or 0)
    QString text;       // Text, DateTime, Error; for a Number, see displayText()

    bool isEmpty() const { return kind == Kind::Empty || (kind == Kind::Text && text.trimmed().isEmpty()); }
    // What the cell shows: a whole number without decimals ("7"), other
    // numbers in their shortest exact form ("7.25"), texts as they are.
    QString displayText() const;
    // The cell read as a number: numbers, empty cells (0) and texts that are
    // plain decimal numbers ("12", " 7.5 ", "-1", "1e2"). Nothing for other
    // texts, dates, times, truth values, errors and unsaved formulas.
    std::optional<double> asNumber() const;
    // Why asNumber() gives nothing, for a message: "holds the text \"abc\"".
    QString describe() const;
};

// Cells by row (from 1) and column (from 0: "A").
class Sheet {
public:
    const SheetCell& cell(int column, int row) const;
    // Stores a cell (an empty one removes it). Throws SheetError for a place
    // outside a worksheet.
    void set(int column, int row, SheetCell cell);
    int lastRow() const { return m_lastRow; }  // 0 when the sheet is empty

    // "A" -> 0, "Z" -> 25, "AA" -> 26, ... up to "XFD"; nothing for text
    // that is not one to three letters naming a column.
    static std::optional<int> columnIndex(const QString& letters);
    static QString columnLetters(int column);
    static QString cellName(int column, int row) { return columnLetters(column) + QString::number(row); }
    // Columns and rows beyond these are no part of a worksheet.
    static constexpr int kMaxColumns = 16384;  // "XFD"
    static constexpr int kMaxRows = 1048576;

private:
    std::map<std::pair<int, int>, SheetCell> m_cells;  // (row, column)
    int m_lastRow = 0;
};

}  // namespace lark::sheets
