#include "payroll/DefaultRateFiles.h"

#include "payroll/RateSets.h"

#include "core/Cp1252.h"
#include "core/Format.h"
#include "core/LiveFiles.h"
#include "core/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lark::payroll {
namespace {

const QString kTaxSuffix = QStringLiteral("Tax");
const QString kNiHeader = QStringLiteral("LarkNiDef");
const QString kBonusHeader = QStringLiteral("LarkBonDef");

struct Line {
    int number;  // 1-based line number in the file
    QString text;
};

// The lines of a file, trimmed, without the blank ones.
std::vector<Line> splitLines(QString text)
{
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    std::vector<Line> out;
    const QStringList raw = text.split(u'\n');
    for (int i = 0; i < raw.size(); ++i) {
        const QString t = raw.at(i).trimmed();
        if (!t.isEmpty())
            out.push_back({i + 1, t});
    }
    return out;
}

QString firstLine(const QString& text)
{
    const auto lines = splitLines(text);
    return lines.empty() ? QString() : lines.front().text;
}

QString lineError(int line, const QString& what) { return QStringLiteral("Line %1: %2").arg(line).arg(what); }

// Reads the effective date of line 2; sets `error` when it is missing or wrong.
std::optional<QDate> readDateLine(const std::vector<Line>& lines, QString* error)
{
    if (lines.size() < 2) {
        *error = QStringLiteral("The file has no effective date.");
        return std::nullopt;
    }
    const Line& l = lines[1];
    const auto d = Format::parseDate(l.text);
    if (!d) {
        *error = lineError(l.number, QStringLiteral("\"%1\" is not a date (dd/mm/yyyy).").arg(l.text));
        return std::nullopt;
    }
    return d;
}

std::optional<Money> readAmount(const Line& l, const QString& field, const QString& what, QString* error)
{
    const auto m = Money::parse(field);
    if (!m)
        *error = lineError(l.number, QStringLiteral("\"%1\" is not an amount (%2).").arg(field, what));
    return m;
}

std::optional<int> readInteger(const Line& l, const QString& field, const QString& what, QString* error)
{
    bool ok = false;
    const int v = field.trimmed().toInt(&ok);
    if (!ok) {
        *error = lineError(l.number, QStringLiteral("\"%1\" is not a whole number (%2).").arg(field, what));
        return std::nullopt;
    }
    return v;
}

// A value out of range, reported on the line it came from; a problem of the
// effective date on the date line.
QString rangeError(const RateProblem& p, int rowLine, const std::vector<Line>& lines)
{
    return lineError(p.row < 0 ? lines[1].number : rowLine, p.message);
}

template <typename T>
Parsed<T> badFormat()
{
    Parsed<T> p;
    p.badFormat = true;
    p.error = QString::fromLatin1(kInvalidFileFormat);
    return p;
}

template <typename T>
Parsed<T> failed(const QString& error)
{
    Parsed<T> p;
    p.error = error;
    return p;
}

// Position (1-based) in an NI line of each amount column of kNiColumns. A
// line of 26 fields holds the first 18 (one set of rates, no maternity
// fund); a line of 34 also the set of persons born up to 1961 and the
// maternity fund rate.
constexpr std::array<int, 24> kNiPositions{2,  4,  6,  7,  9,  10, 12, 13, 15, 16, 18, 19,
                                           20, 21, 23, 24, 25, 26, 28, 29, 30, 31, 32, 34};
constexpr int kNiFields = 26;
constexpr int kNiFieldsWithSets = 34;
constexpr size_t kNiColumnsOfShortLine = 18;
static_assert(kNiPositions.size() == kNiColumns.size());

// The labels a written NI line carries at the skipped positions.
QString niLabel(int position)
{
    switch (position) {
    case 1:
        return QStringLiteral("MinWage");
    case 3:
        return QStringLiteral("MaxWage");
    case 5:
        return QStringLiteral("CatA");
    case 8:
        return QStringLiteral("CatB");
    case 11:
        return QStringLiteral("CatC");
    case 14:
        return QStringLiteral("CatD");
    case 17:
        return QStringLiteral("CatE");
    case 22:
        return QStringLiteral("CatF");
    case 27:
        return QStringLiteral("Born1961");
    case 33:
        return QStringLiteral("MatFund");
    default:
        return {};
    }
}

QString findInFolder(const QString& folder, const QString& fileName)
{
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(fileName)).isFile())
        return dir.filePath(fileName);
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString& e : entries)
        if (e.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return {};
}

}  // namespace

QString bandTypeOfHeader(const QString& head)
{
    if (!head.endsWith(kTaxSuffix))
        return {};
    const QString name = head.left(head.size() - kTaxSuffix.size());
    return validBandTypeName(name) ? name : QString();
}

RateFileKind rateFileKind(const QString& text)
{
    const QString head = firstLine(text);
    if (!bandTypeOfHeader(head).isEmpty())
        return RateFileKind::TaxBands;
    if (head == kNiHeader)
        return RateFileKind::NiRates;
    if (head == kBonusHeader)
        return RateFileKind::Bonuses;
    return RateFileKind::Unknown;
}

Parsed<TaxDefaults> parseTaxDefaults(const QString& text, const QString& bandType)
{
    const auto lines = splitLines(text);
    const QString head = lines.empty() ? QString() : lines.front().text;
    TaxDefaults d;
    d.bandType = bandTypeOfHeader(head);
    if (d.bandType.isEmpty() || (!bandType.isEmpty() && bandType.compare(d.bandType, Qt::CaseInsensitive) != 0))
        return badFormat<TaxDefaults>();

    QString error;
    const auto date = readDateLine(lines, &error);
    if (!date)
        return failed<TaxDefaults>(error);
    d.eDate = *date;

    static const char* const what[] = {"from amount", "to amount", "rate", "rebate"};
    std::vector<int> bandLines;
    for (size_t i = 2; i < lines.size(); ++i) {
        const Line& l = lines[i];
        const QStringList f = l.text.split(u'#');
        if (f.size() != 4)
            return failed<TaxDefaults>(lineError(l.number, QStringLiteral("%1 fields, 4 expected.").arg(f.size())));
        std::array<Money, 4> v;
        for (int k = 0; k < 4; ++k) {
            const auto m = readAmount(l, f.at(k).trimmed(), QString::fromLatin1(what[k]), &error);
            if (!m)
                return failed<TaxDefaults>(error);
            v[size_t(k)] = *m;
        }
        TaxBand b;
        b.bandType = d.bandType;
        b.eDate = d.eDate;
        b.fromAmt = v[0];
        b.toAmt = v[1];
        b.rate = v[2];
        b.rebate = v[3];
        d.bands.push_back(b);
        bandLines.push_back(l.number);
    }
    if (const auto p = checkTaxBands(d.bandType, d.eDate, d.bands))
        return failed<TaxDefaults>(rangeError(*p, p->row >= 0 ? bandLines[size_t(p->row)] : 0, lines));
    if (d.bands.empty())
        return failed<TaxDefaults>(QStringLiteral("The file holds no tax bands."));
    Parsed<TaxDefaults> p;
    p.value = std::move(d);
    return p;
}

Parsed<NiDefaults> parseNiDefaults(const QString& text)
{
    const auto lines = splitLines(text);
    if (lines.empty() || lines.front().text != kNiHeader)
        return badFormat<NiDefaults>();
    QString error;
    const auto date = readDateLine(lines, &error);
    if (!date)
        return failed<NiDefaults>(error);
    NiDefaults d;
    d.eDate = *date;
    for (size_t i = 2; i < lines.size(); ++i) {
        const Line& l = lines[i];
        const QStringList f = l.text.split(u'#');
        if (f.size() != kNiFields && f.size() != kNiFieldsWithSets)
            return failed<NiDefaults>(lineError(
                l.number, f.size() < kNiFields
                              ? QStringLiteral("%1 fields, %2 expected.").arg(f.size()).arg(kNiFields)
                              : QStringLiteral("%1 fields, %2 or %3 expected.").arg(f.size()).arg(kNiFields).arg(kNiFieldsWithSets)));
        NiRate r;
        r.eDate = d.eDate;
        const size_t columns = f.size() == kNiFields ? kNiColumnsOfShortLine : kNiColumns.size();
        for (size_t k = 0; k < columns; ++k) {
            const auto m = readAmount(l, f.at(kNiPositions[k] - 1).trimmed(),
                                      QString::fromLatin1(kNiColumns[k].column), &error);
            if (!m)
                return failed<NiDefaults>(error);
            r.*kNiColumns[k].member = *m;
        }
        if (const auto p = checkNiRate(r))
            return failed<NiDefaults>(rangeError(*p, l.number, lines));
        d.rows.push_back(r);
    }
    if (d.rows.empty())
        return failed<NiDefaults>(QStringLiteral("The file holds no N.I. rates."));
    Parsed<NiDefaults> p;
    p.value = std::move(d);
    return p;
}

Parsed<BonusDefaults> parseBonusDefaults(const QString& text)
{
    const auto lines = splitLines(text);
    if (lines.empty() || lines.front().text != kBonusHeader)
        return badFormat<BonusDefaults>();
    BonusDefaults d;
    QString error;
    size_t first = 1;
    // The year's date, when the file gives it (files of older releases
    // go straight on with the codes).
    if (lines.size() > 1 && !lines[1].text.contains(u'#')) {
        const auto date = readDateLine(lines, &error);
        if (!date)
            return failed<BonusDefaults>(error);
        d.eDate = *date;
        first = 2;
    }
    for (size_t i = first; i < lines.size(); ++i) {
        const Line& l = lines[i];
        const QStringList f = l.text.split(u'#');
        if (f.size() != 5 && f.size() != 6)
            return failed<BonusDefaults>(
                lineError(l.number, QStringLiteral("%1 fields, 5 or 6 expected.").arg(f.size())));
        BonusDef b;
        b.code = f.at(0).trimmed().toUpper();
        b.desc = f.at(1).trimmed();
        const auto rate = readAmount(l, f.at(2).trimmed(), QStringLiteral("rate"), &error);
        if (!rate)
            return failed<BonusDefaults>(error);
        b.rate = *rate;
        const auto payDay = readInteger(l, f.at(3), QStringLiteral("pay day"), &error);
        if (!payDay)
            return failed<BonusDefaults>(error);
        b.payDay = *payDay;
        const auto issueDay = readInteger(l, f.at(4), QStringLiteral("issue day"), &error);
        if (!issueDay)
            return failed<BonusDefaults>(error);
        b.issueDay = *issueDay;
        if (f.size() == 6) {
            const auto max = readAmount(l, f.at(5).trimmed(), QStringLiteral("maximum"), &error);
            if (!max)
                return failed<BonusDefaults>(error);
            b.max = *max;
        }
        if (const auto p = checkBonus(b))
            return failed<BonusDefaults>(lineError(l.number, p->message));
        for (const BonusDef& seen : d.rows)
            if (seen.code == b.code)
                return failed<BonusDefaults>(lineError(l.number, QStringLiteral("%1 is given twice.").arg(b.code)));
        d.rows.push_back(b);
    }
    if (d.rows.empty())
        return failed<BonusDefaults>(QStringLiteral("The file holds no bonus definitions."));
    Parsed<BonusDefaults> p;
    p.value = std::move(d);
    return p;
}

QString writeTaxDefaults(const TaxDefaults& d)
{
    QString out = d.bandType + kTaxSuffix + u'\n' + Format::date(d.eDate) + u'\n';
    for (const TaxBand& b : d.bands)
        out += QStringList{plainDecimal(b.fromAmt), plainDecimal(b.toAmt), plainDecimal(b.rate), plainDecimal(b.rebate)}
                   .join(u'#') +
               u'\n';
    return out;
}

QString writeNiDefaults(const NiDefaults& d)
{
    QString out = kNiHeader + u'\n' + Format::date(d.eDate) + u'\n';
    for (const NiRate& r : d.rows) {
        // A row of one set without a maternity fund keeps the older layout.
        bool longLine = false;
        for (size_t k = kNiColumnsOfShortLine; k < kNiColumns.size(); ++k)
            longLine = longLine || !(r.*kNiColumns[k].member).isZero();
        const int fields = longLine ? kNiFieldsWithSets : kNiFields;
        QStringList f;
        for (int pos = 1; pos <= fields; ++pos)
            f << niLabel(pos);
        for (size_t k = 0; k < kNiColumns.size() && kNiPositions[k] <= fields; ++k)
            f[kNiPositions[k] - 1] = plainDecimal(r.*kNiColumns[k].member);
        out += f.join(u'#') + u'\n';
    }
    return out;
}

QString writeBonusDefaults(const BonusDefaults& d)
{
    QString out = kBonusHeader + u'\n';
    if (d.eDate.isValid())
        out += Format::date(d.eDate) + u'\n';
    for (const BonusDef& b : d.rows) {
        QStringList f{b.code, b.desc, plainDecimal(b.rate), QString::number(b.payDay), QString::number(b.issueDay)};
        if (!b.max.isZero())
            f << plainDecimal(b.max);
        out += f.join(u'#') + u'\n';
    }
    return out;
}

QString taxDefaultsFileName(const QString& bandType) { return bandType + QStringLiteral("tax.lrk"); }

QString niDefaultsFileName(bool lira) { return lira ? QStringLiteral("NIDefLM.lrk") : QStringLiteral("NIDef.lrk"); }

QString installedRatesFolder()
{
    if (!QCoreApplication::instance())
        return {};
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("rates"));
}

QString locateDefaultsFile(const QString& fileName)
{
    QString found = findInFolder(ProgramFolder::path(), fileName);
    if (found.isEmpty())
        found = findInFolder(installedRatesFolder(), fileName);
    return found;
}

QString installedYearFolder(int year)
{
    const QString root = installedRatesFolder();
    return root.isEmpty() || year <= 0 ? QString() : QDir(root).filePath(QString::number(year));
}

QString locateDefaultsFile(const QString& fileName, int year)
{
    if (year <= 0)
        return locateDefaultsFile(fileName);
    QString found = findInFolder(ProgramFolder::path(), fileName);
    if (found.isEmpty())
        found = findInFolder(installedYearFolder(year), fileName);
    return found;
}

int latestInstalledYear(const QString& fileName, int upTo)
{
    const QString root = installedRatesFolder();
    if (root.isEmpty())
        return 0;
    int best = 0;
    for (const QString& folder : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const int year = folder.toInt(&numeric);
        if (numeric && year > best && year <= upTo && !findInFolder(QDir(root).filePath(folder), fileName).isEmpty())
            best = year;
    }
    return best;
}

QStringList installedTaxComputations(int year)
{
    const QString folder = installedYearFolder(year);
    if (folder.isEmpty())
        return {};
    QStringList found;
    const QStringList files = QDir(folder).entryList({QStringLiteral("*tax.lrk")}, QDir::Files, QDir::Name);
    for (const QString& f : files) {
        const QString name = f.left(f.size() - int(qstrlen("tax.lrk")));
        if (validBandTypeName(name))
            found << name;
    }
    // Known computations in their order, then any other by name.
    QStringList out;
    for (const QString& k : bandTypeChoices(found))
        if (found.contains(k, Qt::CaseInsensitive))
            out << k;
    return out;
}

std::optional<QString> readRateFile(const QString& path, QString* error, qint64 maxBytes)
{
    const auto fail = [&](const QString& why) -> std::optional<QString> {
        if (error)
            *error = QStringLiteral("Cannot read %1: %2").arg(path, why);
        return std::nullopt;
    };
    // Opened without waiting (a pipe with no writer would block), then
    // looked at through the open handle, so that what is read is what was
    // checked.
    if (const QString problem = LiveFiles::inputProblem(path); !problem.isEmpty()) {
        if (error)
            *error = problem;
        return std::nullopt;
    }
    // opens-file: the user's rate file, refused above when held here
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    QFile f;
// opens-file: the descriptor opened just above
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(f.errorString());
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(st.st_mode))
        return fail(QStringLiteral("it is not a regular file."));
    const QString tooLarge =
        QStringLiteral("it is larger than %1 bytes, too large for a rate file.").arg(maxBytes);
    if (st.st_size > maxBytes)
        return fail(tooLarge);
    // The file may have grown since: never more than one byte past the limit.
    const QByteArray bytes = f.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        return fail(tooLarge);
    if (f.error() != QFileDevice::NoError)
        return fail(f.errorString());
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        text = Cp1252::decode(bytes);
    return text;
}

QString taxOverwriteQuestion(const QDate& d)
{
    return QStringLiteral("Tax Rates Effective from ") + Format::date(d) +
           QStringLiteral(" are already defined.\r\rDo you wish to Overwrite ?");
}

QString niOverwriteQuestion(const QDate& d)
{
    return QStringLiteral("N.I. Rates Effective from ") + Format::date(d) +
           QStringLiteral(" already defined.\r\rDo you wish to Overwrite ?");
}

DefaultsFile readDefaultsFile(const QString& path)
{
    QString error;
    const auto text = readRateFile(path, &error);
    if (!text)
        throw db::DbError(error);
    const auto fail = [&](const QString& why) { return db::DbError(path + QStringLiteral(": ") + why); };
    switch (rateFileKind(*text)) {
    case RateFileKind::TaxBands: {
        auto p = parseTaxDefaults(*text);
        if (!p.ok())
            throw fail(p.error);
        return std::move(*p.value);
    }
    case RateFileKind::NiRates: {
        auto p = parseNiDefaults(*text);
        if (!p.ok())
            throw fail(p.error);
        return std::move(*p.value);
    }
    case RateFileKind::Bonuses: {
        auto p = parseBonusDefaults(*text);
        if (!p.ok())
            throw fail(p.error);
        return std::move(*p.value);
    }
    case RateFileKind::Unknown:
        break;
    }
    throw fail(QString::fromLatin1(kInvalidFileFormat));
}

QString loadDefaultsFile(db::Database& db, const QString& path, const DefaultsFile& content)
{
    const QString name = QFileInfo(path).fileName();
    if (const auto* tax = std::get_if<TaxDefaults>(&content)) {
        TaxBandRepository(db).replaceSet(tax->bandType, tax->eDate, tax->bands);
        recordLoadedOrigin(db, path, RateKind::Tax, tax->bandType, tax->eDate);
        return QStringLiteral("%1: %2 tax bands effective from %3 (%4 bands)")
            .arg(name, tax->bandType, Format::date(tax->eDate))
            .arg(tax->bands.size());
    }
    if (const auto* ni = std::get_if<NiDefaults>(&content)) {
        NiRateRepository(db).replaceDate(ni->eDate, ni->rows);
        recordLoadedOrigin(db, path, RateKind::Ni, {}, ni->eDate);
        return QStringLiteral("%1: N.I. rates effective from %2").arg(name, Format::date(ni->eDate));
    }
    const auto& bonuses = std::get<BonusDefaults>(content);
    BonusRepository(db).applyDefaults(bonuses.rows);
    recordLoadedOrigin(db, path, RateKind::Bonus, {}, bonuses.eDate);
    if (bonuses.eDate.isValid())
        return QStringLiteral("%1: %2 bonus definitions of %3").arg(name).arg(bonuses.rows.size()).arg(bonuses.eDate.year());
    return QStringLiteral("%1: %2 bonus definitions").arg(name).arg(bonuses.rows.size());
}

}  // namespace lark::payroll
