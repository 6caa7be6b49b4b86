#pragma once
// Reading one XML part of a workbook package. A part that is not well-formed,
// or that declares a document type (no workbook part has one), throws
// SheetError naming the file and the part.

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

namespace lark::sheets {

class XmlPartReader : public QXmlStreamReader {
public:
    XmlPartReader(const QByteArray& data, QString path, QString part);

    // Next start element; false at the end of the part.
    bool nextStart();
    // Next token, refusing a document type declaration.
    TokenType nextToken();
    // Throws when the reader has met an error.
    void check();
    // The value of the attribute with this local name; empty when absent.
    QString attr(QStringView localName) const;
    // The text of the element just started, with the texts of its <t>
    // children when it has any (rich text), phonetic runs left out.
    QString collectText();
    // Throws "<what>" as a failure of the file.
    [[noreturn]] void fail(const QString& what) const;

private:
    QString m_path;
    QString m_part;
};

}  // namespace lark::sheets
