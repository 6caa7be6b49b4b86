#include "core/IniFile.h"

#include "core/Cp1252.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace lark {
namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString decodeText(const QByteArray& bytes)
{
    QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    return Cp1252::decode(body);
}

}  // namespace

IniFile::IniFile(const QString& path) : m_path(path) { load(); }

bool IniFile::load(QString* error)
{
    m_lines.clear();
    m_crlf = false;
    QFile f(m_path);
    if (!f.exists()) {
        if (error)
            *error = QStringLiteral("The file %1 does not exist.").arg(m_path);
        return false;
    }
// opens-file: a settings file the suite names, never a database
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    loadBytes(f.readAll());
    return true;
}

void IniFile::loadBytes(const QByteArray& bytes)
{
    m_lines.clear();
    m_crlf = bytes.contains("\r\n");
    parse(decodeText(bytes));
}

void IniFile::parse(const QString& text)
{
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();  // the final line break ends the last line
    QString section;
    for (QString raw : lines) {
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        Line line;
        line.text = raw;
        const QString t = raw.trimmed();
        if (t.startsWith(u'[')) {
            const qsizetype close = t.indexOf(u']');
            section = (close > 0 ? t.mid(1, close - 1) : t.mid(1)).trimmed();
            line.isHeader = true;
        } else if (!t.startsWith(u';')) {
            const qsizetype eq = t.indexOf(u'=');
            if (eq > 0) {
                line.key = t.left(eq).trimmed();
                line.value = t.mid(eq + 1).trimmed();
            }
        }
        line.section = section;
        m_lines.push_back(std::move(line));
    }
}

QString IniFile::toText() const
{
    const QString eol = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString out;
    for (const Line& line : m_lines)
        out += line.text + eol;
    return out;
}

bool IniFile::save(QString* error) const
{
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    f.write(toText().toUtf8());
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

int IniFile::findHeader(const QString& section) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].isHeader && sameName(m_lines[i].section, section))
            return int(i);
    return -1;
}

int IniFile::findKey(const QString& section, const QString& key) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Line& l = m_lines[i];
        if (!l.key.isEmpty() && sameName(l.section, section) && sameName(l.key, key))
            return int(i);
    }
    return -1;
}

bool IniFile::hasSection(const QString& section) const { return findHeader(section) >= 0; }
bool IniFile::hasKey(const QString& section, const QString& key) const { return findKey(section, key) >= 0; }

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Line& l : m_lines)
        if (l.isHeader && !out.contains(l.section, Qt::CaseInsensitive))
            out << l.section;
    return out;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList out;
    for (const Line& l : m_lines)
        if (!l.key.isEmpty() && sameName(l.section, section) && !out.contains(l.key, Qt::CaseInsensitive))
            out << l.key;
    return out;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    const int i = findKey(section, key);
    return i < 0 ? def : m_lines[std::size_t(i)].value;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    const QString v = readString(section, key);
    if (v.isEmpty())
        return def;
    qsizetype i = 0;
    bool negative = false;
    if (v[0] == u'-' || v[0] == u'+') {
        negative = v[0] == u'-';
        ++i;
    }
    qint64 n = 0;
    for (; i < v.size() && v[i] >= u'0' && v[i] <= u'9'; ++i) {
        n = n * 10 + (v[i].unicode() - '0');
        if (n > INT32_MAX)
            n = INT32_MAX;
    }
    return int(negative ? -n : n);
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    const int at = findKey(section, key);
    if (at >= 0) {
        Line& l = m_lines[std::size_t(at)];
        l.value = value;
        l.text = l.key + u'=' + value;
        return;
    }
    Line line;
    line.section = section;
    line.key = key;
    line.value = value;
    line.text = key + u'=' + value;
    const int header = findHeader(section);
    if (header < 0) {
        if (!m_lines.empty() && !m_lines.back().text.trimmed().isEmpty()) {
            Line blank;
            blank.section = m_lines.back().section;
            m_lines.push_back(blank);
        }
        Line head;
        head.isHeader = true;
        head.section = section;
        head.text = u'[' + section + u']';
        m_lines.push_back(head);
        m_lines.push_back(line);
        return;
    }
    // After the section's last key line (blank lines and comments that close
    // the section stay below the new key).
    std::size_t insertAt = std::size_t(header) + 1;
    for (std::size_t i = std::size_t(header) + 1; i < m_lines.size() && !m_lines[i].isHeader; ++i)
        if (!m_lines[i].key.isEmpty())
            insertAt = i + 1;
    line.section = m_lines[std::size_t(header)].section;
    m_lines.insert(m_lines.begin() + std::ptrdiff_t(insertAt), line);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    for (int at = findKey(section, key); at >= 0; at = findKey(section, key))
        m_lines.erase(m_lines.begin() + at);
}

void IniFile::eraseSection(const QString& section)
{
    std::erase_if(m_lines, [&](const Line& l) { return sameName(l.section, section); });
}

}  // namespace lark
