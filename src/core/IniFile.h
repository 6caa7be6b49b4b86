#pragma once
// A settings file with the Windows profile rules: section and key names match
// without regard to case, values are kept raw (only the spaces around them are
// dropped), every other line (comments, blank lines, unknown text) stays where
// it was, booleans are integers read as "not 0" and written 1/0. The first of
// two equal keys wins, as on Windows.
//
// Changes stay in memory until save(), which replaces the file atomically.
// A missing file reads as empty; a file that is not valid UTF-8 is read as
// Windows-1252 (a file edited on Windows).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace lark {

class IniFile {
public:
    IniFile() = default;
    explicit IniFile(const QString& path);  // loads the file if it exists

    // Re-reads the file; false (and empty) when it does not exist or cannot be
    // read, with the reason in `error`.
    bool load(QString* error = nullptr);
    // Takes the lines from bytes the caller read itself (a file it opened
    // and checked), by the same rules as load().
    void loadBytes(const QByteArray& bytes);
    // Writes the whole file through a temporary and a rename.
    bool save(QString* error = nullptr) const;

    const QString& path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }

    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    QString readString(const QString& section, const QString& key, const QString& def = {}) const;
    // Leading optional sign and digits, as GetPrivateProfileInt reads them;
    // `def` when the key is missing or empty, 0 when it holds no number.
    int readInteger(const QString& section, const QString& key, int def = 0) const;
    bool readBool(const QString& section, const QString& key, bool def = false) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

    QString toText() const;

private:
    struct Line {
        QString text;     // the line as it stands in the file
        QString section;  // the section it belongs to ("" before the first)
        QString key;      // non-empty for key=value lines
        QString value;
        bool isHeader = false;
    };
    int findKey(const QString& section, const QString& key) const;
    int findHeader(const QString& section) const;
    void parse(const QString& text);

    QString m_path;
    std::vector<Line> m_lines;
    bool m_crlf = false;
};

}  // namespace lark
