#include "sheets/XmlPart.h"

#include "sheets/Sheet.h"

namespace lark::sheets {

XmlPartReader::XmlPartReader(const QByteArray& data, QString path, QString part)
    : QXmlStreamReader(data), m_path(std::move(path)), m_part(std::move(part))
{
}

QXmlStreamReader::TokenType XmlPartReader::nextToken()
{
    const TokenType t = readNext();
    if (t == DTD)
        fail(QStringLiteral("the part \"%1\" declares a document type").arg(m_part));
    return t;
}

bool XmlPartReader::nextStart()
{
    while (!atEnd()) {
        if (nextToken() == StartElement)
            return true;
    }
    check();
    return false;
}

void XmlPartReader::check()
{
    if (hasError())
        fail(QStringLiteral("the part \"%1\" is not well-formed XML (line %2: %3)")
                 .arg(m_part)
                 .arg(lineNumber())
                 .arg(errorString()));
}

QString XmlPartReader::attr(QStringView localName) const
{
    for (const QXmlStreamAttribute& a : attributes())
        if (a.name() == localName)
            return a.value().toString();
    return {};
}

QString XmlPartReader::collectText()
{
    QString out;
    int depth = 1;
    bool inPhonetic = false;
    while (depth > 0 && !atEnd()) {
        const TokenType t = readNext();
        if (t == StartElement) {
            ++depth;
            if (name() == u"rPh") {
                inPhonetic = true;
            } else if (name() == u"t" && !inPhonetic) {
                out += readElementText(IncludeChildElements);
                --depth;
            }
        } else if (t == EndElement) {
            --depth;
            if (name() == u"rPh")
                inPhonetic = false;
        }
    }
    check();
    return out;
}

void XmlPartReader::fail(const QString& what) const { SheetError::cannotRead(m_path, what); }

}  // namespace lark::sheets
