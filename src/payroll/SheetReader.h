#pragma once
// Reading a spreadsheet file as cells by column letter and row, with no
// spreadsheet program: Excel 97-2003 workbooks (.xls, through FreeXL),
// Office Open XML workbooks (.xlsx, a zip of XML read with libzip and
// QXmlStreamReader) and comma-separated text (.csv).
//
// A workbook's first worksheet is read. Cells keep what the file says they
// are: a number, a text, a date or time, a truth value, an error or nothing.
// A file that cannot be read as a whole throws SheetError with a message for
// the user; nothing is half-read.

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace lark::payroll {

class SheetError : public std::runtime_error {
public:
    explicit SheetError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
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

// A worksheet as read: cells by row (from 1) and column (from 0: "A").
class Sheet {
public:
    const SheetCell& cell(int column, int row) const;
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
};

class XlsSheetReader : public SheetReader {
public:
    Sheet read(const QString& path) const override;
    QString formatName() const override { return QStringLiteral("Excel 97-2003 workbook"); }
};

class XlsxSheetReader : public SheetReader {
public:
    Sheet read(const QString& path) const override;
    QString formatName() const override { return QStringLiteral("Excel workbook"); }
};

// Comma-separated text in UTF-8 (a text that is not UTF-8 is read as
// Windows-1252), quotes as spreadsheets write them; a line with semicolons
// or tabs and no commas is split on those instead.
class CsvSheetReader : public SheetReader {
public:
    Sheet read(const QString& path) const override;
    QString formatName() const override { return QStringLiteral("comma-separated text"); }
};

}  // namespace lark::payroll
