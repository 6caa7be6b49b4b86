#include "sheets/XlsxParts.h"

#include "sheets/Sheet.h"
#include "sheets/XmlPart.h"

#include <QDir>
#include <QRegularExpression>

#include <map>

namespace lark::sheets {
namespace {

struct Relationship {
    QString type;
    QString target;
};
using Relationships = std::map<QString, Relationship>;  // by id

// The relationships of a part, by id: targets resolved against `baseDir`.
Relationships readRelationships(const ZipArchive& zip, const QString& path, const QString& relsPart,
                                const QString& baseDir)
{
    Relationships out;
    if (!zip.has(relsPart))
        return out;
    XmlPartReader x(zip.read(relsPart), path, relsPart);
    while (x.nextStart()) {
        if (x.name() != u"Relationship" || x.attr(u"TargetMode") == u"External")
            continue;
        QString target = x.attr(u"Target");
        target = target.startsWith(u'/') ? target.mid(1) : baseDir + target;
        out[x.attr(u"Id")] = {x.attr(u"Type"), QDir::cleanPath(target)};
    }
    return out;
}

QString targetOfType(const Relationships& rels, QStringView typeEnd)
{
    for (const auto& [id, r] : rels)
        if (r.type.endsWith(typeEnd))
            return r.target;
    return {};
}

// The relationship id of the workbook's first <sheet>.
QString firstSheetId(const ZipArchive& zip, const QString& path, const QString& workbook)
{
    XmlPartReader x(zip.read(workbook), path, workbook);
    while (x.nextStart())
        if (x.name() == u"sheet")
            return x.attr(u"id");
    return {};
}

bool isBuiltInDateFormat(int id) { return (id >= 14 && id <= 22) || (id >= 45 && id <= 47); }

}  // namespace

XlsxParts locateParts(const ZipArchive& zip, const QString& path)
{
    const Relationships packageRels = readRelationships(zip, path, QStringLiteral("_rels/.rels"), QString());
    QString workbook = targetOfType(packageRels, u"/officeDocument");
    if (workbook.isEmpty())
        workbook = QStringLiteral("xl/workbook.xml");
    const QString workbookDir = workbook.contains(u'/') ? workbook.left(workbook.lastIndexOf(u'/') + 1) : QString();
    const QString workbookFile = workbook.mid(workbookDir.size());
    const Relationships rels =
        readRelationships(zip, path, workbookDir + "_rels/" + workbookFile + ".rels", workbookDir);

    XlsxParts parts;
    if (const auto it = rels.find(firstSheetId(zip, path, workbook)); it != rels.end())
        parts.worksheet = it->second.target;
    if (parts.worksheet.isEmpty())
        parts.worksheet = workbookDir + "worksheets/sheet1.xml";
    if (!zip.has(parts.worksheet))
        SheetError::cannotRead(path, QStringLiteral("the workbook has no worksheet"));
    parts.sharedStrings = targetOfType(rels, u"/sharedStrings");
    if (parts.sharedStrings.isEmpty())
        parts.sharedStrings = workbookDir + "sharedStrings.xml";
    parts.styles = targetOfType(rels, u"/styles");
    return parts;
}

std::vector<QString> readSharedStrings(const ZipArchive& zip, const QString& path, const QString& part)
{
    std::vector<QString> out;
    if (part.isEmpty() || !zip.has(part))
        return out;
    XmlPartReader x(zip.read(part), path, part);
    while (x.nextStart())
        if (x.name() == u"si")
            out.push_back(x.collectText());
    return out;
}

std::vector<bool> readDateStyles(const ZipArchive& zip, const QString& path, const QString& part)
{
    std::vector<bool> out;
    if (part.isEmpty() || !zip.has(part))
        return out;
    std::map<int, bool> custom;  // number formats of the workbook, by id
    XmlPartReader x(zip.read(part), path, part);
    bool inCellXfs = false;
    while (!x.atEnd()) {
        const auto t = x.nextToken();
        if (t == QXmlStreamReader::StartElement) {
            if (x.name() == u"numFmt") {
                custom[x.attr(u"numFmtId").toInt()] = isDateFormatCode(x.attr(u"formatCode"));
            } else if (x.name() == u"cellXfs") {
                inCellXfs = true;
            } else if (inCellXfs && x.name() == u"xf") {
                const int id = x.attr(u"numFmtId").toInt();
                const auto it = custom.find(id);
                out.push_back(it != custom.end() ? it->second : isBuiltInDateFormat(id));
            }
        } else if (t == QXmlStreamReader::EndElement && x.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    x.check();
    return out;
}

bool isDateFormatCode(QString code)
{
    // Quoted texts, escaped characters and [colour]/[locale] sections say
    // nothing about dates; [h], [mm], [ss] (elapsed time) do.
    static const QRegularExpression quoted(QStringLiteral(R"("[^"]*"|\\.|_.|\*.)"));
    static const QRegularExpression section(QStringLiteral(R"(\[(?![hHmMsS]+\])[^\]]*\])"));
    code.remove(quoted);
    code.remove(section);
    for (QChar c : code) {
        const QChar l = c.toLower();
        if (l == u'd' || l == u'm' || l == u'y' || l == u'h' || l == u's')
            return true;
    }
    return false;
}

}  // namespace lark::sheets
