#include "payroll/RateSets.h"

#include "core/Format.h"
#include "payroll/DefaultRateFiles.h"
#include "payroll/Engine.h"
#include "payroll/RateTables.h"
#include "payroll/TaxRules.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <map>

namespace lark::payroll {
namespace {

const QString kOfficial = QStringLiteral("official");
const QString kSecondary = QStringLiteral("secondary");
const QString kCarried = QStringLiteral("carried");
const QString kSourcesFile = QStringLiteral("Sources.lrk");
const QString kSourcesHeader = QStringLiteral("LarkRateSources");

QString storedStatus(SetStatus s)
{
    switch (s) {
    case SetStatus::Official: return kOfficial;
    case SetStatus::Secondary: return kSecondary;
    case SetStatus::Carried: return kCarried;
    case SetStatus::Clerk: break;
    }
    return {};
}

std::optional<SetStatus> statusFromStored(const QString& word)
{
    const QString w = word.trimmed().toLower();
    if (w == kOfficial)
        return SetStatus::Official;
    if (w == kSecondary)
        return SetStatus::Secondary;
    if (w == kCarried)
        return SetStatus::Carried;
    return std::nullopt;
}

// The band type of a record: the computation for tax, empty otherwise.
QString typeOf(RateKind kind, const QString& bandType)
{
    // Never null: the column is required, and empty for N.I. and bonuses.
    return kind == RateKind::Tax ? bandType.trimmed() : QStringLiteral("");
}

QString niLatestText(db::Database& db, const NiRate& r)
{
    return QStringLiteral("the latest are those of %1, %2")
        .arg(Format::date(r.eDate), originText(RateSetRegistry(db).origin(RateKind::Ni, {}, r.eDate)));
}

// The latest date of a computation's bands on or before `on`; null when none.
QDate latestTaxDate(TaxBandRepository& taxes, const QString& bandType, const QDate& on)
{
    return latestOnOrBefore(taxes.dates(bandType), on);
}

// The computations of the tax bands and of the employees taxed by them,
// the known ones first.
QStringList computationsOf(db::Database& db)
{
    QStringList names = TaxBandRepository(db).bandTypes();
    db::Query q = db.query(QStringLiteral("select distinct TaxStat, TypId, EnforcePTT from tblEmp where PayTax = ?"));
    q.bind(true).exec();
    while (q.next()) {
        const QString c = q.text(QStringLiteral("TaxStat")).trimmed();
        if (!c.isEmpty() && !paysFixedRateTax(q.integer(QStringLiteral("TypId")), q.boolean(QStringLiteral("EnforcePTT"))))
            names << c;
    }
    QStringList present;
    for (const QString& c : bandTypeChoices(names))
        if (names.contains(c, Qt::CaseInsensitive))
            present << c;
    return present;
}

}  // namespace

QString rateKindName(RateKind kind)
{
    switch (kind) {
    case RateKind::Ni: return QStringLiteral("ni");
    case RateKind::Tax: return QStringLiteral("tax");
    case RateKind::Bonus: return QStringLiteral("bonus");
    }
    return {};
}

std::optional<RateKind> rateKindFromName(const QString& name)
{
    for (RateKind k : {RateKind::Ni, RateKind::Tax, RateKind::Bonus})
        if (name.trimmed().compare(rateKindName(k), Qt::CaseInsensitive) == 0)
            return k;
    return std::nullopt;
}

QString statusWord(SetStatus status)
{
    return status == SetStatus::Clerk ? QStringLiteral("typed by the clerk") : storedStatus(status);
}

QString originText(const SetOrigin& o)
{
    switch (o.status) {
    case SetStatus::Clerk: return statusWord(o.status);
    case SetStatus::Carried:
        return o.carriedFrom.isValid() ? QStringLiteral("carried forward from %1").arg(Format::date(o.carriedFrom))
                                       : QStringLiteral("carried forward");
    case SetStatus::Official:
    case SetStatus::Secondary: break;
    }
    return o.source.isEmpty() ? statusWord(o.status) : QStringLiteral("%1 (%2)").arg(statusWord(o.status), o.source);
}

// ------------------------------------------------------------ registry

SetOrigin RateSetRegistry::origin(RateKind kind, const QString& bandType, const QDate& eDate)
{
    db::Query q = m_db.query(QStringLiteral("select Status, CarriedFrom, Source from tblRateSets "
                                            "where Kind = ? and BandType = ? and EDate = ?"));
    q.bind(rateKindName(kind)).bind(typeOf(kind, bandType)).bind(eDate).exec();
    SetOrigin o;
    if (q.next()) {
        o.status = statusFromStored(q.text(QStringLiteral("Status"))).value_or(SetStatus::Clerk);
        o.carriedFrom = q.date(QStringLiteral("CarriedFrom"));
        o.source = q.text(QStringLiteral("Source"));
    }
    return o;
}

void RateSetRegistry::record(RateKind kind, const QString& bandType, const QDate& eDate, const SetOrigin& origin)
{
    db::Transaction t(m_db);
    forget(kind, bandType, eDate);
    if (origin.status != SetStatus::Clerk)
        m_db.exec(QStringLiteral("insert into tblRateSets (Kind, BandType, EDate, Status, CarriedFrom, Source) "
                                 "values (?, ?, ?, ?, ?, ?)"),
                  {rateKindName(kind), typeOf(kind, bandType), eDate, storedStatus(origin.status),
                   origin.carriedFrom.isValid() ? QVariant(origin.carriedFrom) : QVariant(), origin.source.left(160)});
    t.commit();
}

void RateSetRegistry::forget(RateKind kind, const QString& bandType, const QDate& eDate)
{
    if (kind == RateKind::Bonus)
        m_db.exec(QStringLiteral("delete from tblRateSets where Kind = ?"), {rateKindName(kind)});
    else
        m_db.exec(QStringLiteral("delete from tblRateSets where Kind = ? and BandType = ? and EDate = ?"),
                  {rateKindName(kind), typeOf(kind, bandType), eDate});
}

std::optional<std::pair<QDate, SetOrigin>> RateSetRegistry::bonusSet()
{
    db::Query q = m_db.query(QStringLiteral("select EDate from tblRateSets where Kind = ? order by EDate desc"));
    q.bind(rateKindName(RateKind::Bonus)).exec();
    if (!q.next())
        return std::nullopt;
    const QDate date = q.date(QStringLiteral("EDate"));
    while (q.next()) {
    }
    return std::make_pair(date, origin(RateKind::Bonus, {}, date));
}

std::optional<SetOrigin> shippedOrigin(const QString& path)
{
    const QFileInfo file(path);
    QDir yearDir = file.absoluteDir();
    bool numeric = false;
    const int year = yearDir.dirName().toInt(&numeric);
    if (!numeric || !yearDir.cdUp())
        return std::nullopt;
    QString error;
    const auto text = readRateFile(yearDir.filePath(kSourcesFile), &error);
    if (!text)
        return std::nullopt;
    const QStringList lines = text->split(u'\n');
    if (lines.isEmpty() || lines.front().trimmed() != kSourcesHeader)
        return std::nullopt;
    for (const QString& line : lines.mid(1)) {
        const QStringList f = line.trimmed().split(u'#');
        if (f.size() != 4 || f.at(0).trimmed().toInt() != year ||
            f.at(1).trimmed().compare(file.fileName(), Qt::CaseInsensitive) != 0)
            continue;
        const auto status = statusFromStored(f.at(2));
        if (!status || *status == SetStatus::Carried)
            return std::nullopt;
        return SetOrigin{*status, {}, f.at(3).trimmed()};
    }
    return std::nullopt;
}

void recordLoadedOrigin(db::Database& db, const QString& path, RateKind kind, const QString& bandType,
                        const QDate& eDate)
{
    RateSetRegistry registry(db);
    const auto shipped = shippedOrigin(path);
    if (!eDate.isValid()) {
        registry.forget(kind, bandType, eDate);
        return;
    }
    registry.record(kind, bandType, eDate, shipped.value_or(SetOrigin{}));
}

// ------------------------------------------------------------ coverage

RateNeeds runRateNeeds(db::Database& db, const QString& frq, const QDate& from, const QDate& to)
{
    RateNeeds needs;
    db::Query q = db.query(QStringLiteral("select PayNI, PayTax, TypId, EnforcePTT, TaxStat from tblEmp where %1")
                               .arg(QString::fromLatin1(kRunMembership)));
    q.bind(to).bind(from).bind(frq).exec();
    while (q.next()) {
        if (q.boolean(QStringLiteral("PayNI")))
            needs.ni = true;
        const QString c = q.text(QStringLiteral("TaxStat")).trimmed();
        if (q.boolean(QStringLiteral("PayTax")) && !c.isEmpty() &&
            !paysFixedRateTax(q.integer(QStringLiteral("TypId")), q.boolean(QStringLiteral("EnforcePTT"))) &&
            !needs.computations.contains(c, Qt::CaseInsensitive))
            needs.computations << c;
    }
    // The known computations first, in their order.
    QStringList ordered;
    for (const QString& c : bandTypeChoices(needs.computations))
        if (needs.computations.contains(c, Qt::CaseInsensitive))
            ordered << c;
    needs.computations = ordered;
    return needs;
}

std::vector<RateGap> rateGaps(db::Database& db, int year, const QDate& on, const RateNeeds& needs)
{
    std::vector<RateGap> gaps;
    if (needs.ni) {
        NiRateRepository rates(db);
        const NiRate r = rates.inForce(on);
        if (r.id == 0 || r.eDate.year() != year) {
            const NiRate before = rates.inForce(QDate(year, 1, 1).addDays(-1));
            const NiRate latest = r.id != 0 ? r : before;
            gaps.push_back({RateKind::Ni, {},
                            latest.id != 0
                                ? QStringLiteral("No N.I. rates of %1: %2.").arg(year).arg(niLatestText(db, latest))
                                : QStringLiteral("No N.I. rates of %1, and none of an earlier year.").arg(year)});
        }
    }
    TaxBandRepository taxes(db);
    const QDate eff = taxes.effectiveDate(on);
    for (const QString& c : needs.computations) {
        if (eff.isValid() && eff.year() == year && taxes.exists(c, eff))
            continue;
        const QDate latest = latestTaxDate(taxes, c, on);
        gaps.push_back(
            {RateKind::Tax, c,
             latest.isValid()
                 ? QStringLiteral("No tax bands for %1 in %2: the latest are those of %3, %4.")
                       .arg(c)
                       .arg(year)
                       .arg(Format::date(latest), originText(RateSetRegistry(db).origin(RateKind::Tax, c, latest)))
                 : QStringLiteral("No tax bands for %1 in %2, and none of an earlier year.").arg(c).arg(year)});
    }
    return gaps;
}

QString rateGapRefusal(int year, const std::vector<RateGap>& gaps)
{
    QStringList lines;
    for (const RateGap& g : gaps)
        lines << g.message;
    return QStringLiteral("The rates of %1 are not all there, so the run is not processed:\r\r%2\r\r"
                          "Load the rates of %1 (the N.I. Rates and Tax Bands windows, or the year start-up wizard), "
                          "or carry the latest set forward to %1 on purpose (\"Carry Forward\" in those windows).")
        .arg(year)
        .arg(lines.join(QStringLiteral("\r")));
}

// ------------------------------------------------------------ carrying

QString carryForward(db::Database& db, RateKind kind, int toYear)
{
    const QDate first(toYear, 1, 1);
    const QDate last(toYear, 12, 31);
    RateSetRegistry registry(db);
    db::Transaction t(db);
    QString done;
    switch (kind) {
    case RateKind::Ni: {
        NiRateRepository rates(db);
        for (const NiRate& r : rates.all())
            if (r.eDate.year() == toYear)
                throw db::DbError(QStringLiteral("The N.I. rates of %1 are there already (effective from %2): "
                                                 "nothing is carried forward.")
                                      .arg(toYear)
                                      .arg(Format::date(r.eDate)));
        NiRate from = rates.inForce(first.addDays(-1));
        if (from.id == 0)
            throw db::DbError(QStringLiteral("There are no N.I. rates before %1 to carry forward.").arg(toYear));
        const SetOrigin was = registry.origin(RateKind::Ni, {}, from.eDate);
        NiRate copy = from;
        copy.id = 0;
        copy.eDate = first;
        rates.add(copy);
        registry.record(RateKind::Ni, {}, first, {SetStatus::Carried, from.eDate, originText(was)});
        done = QStringLiteral("N.I. rates of %1 (effective from %2) carried forward to %3.")
                   .arg(from.eDate.year())
                   .arg(Format::date(from.eDate), Format::date(first));
        break;
    }
    case RateKind::Tax: {
        TaxBandRepository taxes(db);
        const QStringList types = taxes.bandTypes();
        if (types.isEmpty())
            throw db::DbError(QStringLiteral("There are no tax bands to carry forward."));
        // The year's date of tax bands, when it has some: every computation
        // must have its set on that one date.
        QDate target = first;
        const QDate eff = taxes.effectiveDate(last);
        if (eff.isValid() && eff.year() == toYear)
            target = eff;
        QStringList carried;
        QDate fromDate;
        for (const QString& type : bandTypeChoices(types)) {
            if (!types.contains(type, Qt::CaseInsensitive) || taxes.exists(type, target))
                continue;
            const QDate from = latestTaxDate(taxes, type, target.addDays(-1));
            if (!from.isValid())
                continue;
            const SetOrigin was = registry.origin(RateKind::Tax, type, from);
            taxes.replaceSet(type, target, taxes.bands(type, from));
            registry.record(RateKind::Tax, type, target, {SetStatus::Carried, from, originText(was)});
            carried << QStringLiteral("%1 of %2").arg(type, Format::date(from));
            fromDate = from;
        }
        if (carried.isEmpty())
            throw db::DbError(QStringLiteral("The tax bands of %1 are there for every computation: nothing is carried "
                                             "forward.")
                                  .arg(toYear));
        done = QStringLiteral("Tax bands carried forward to %1: %2.")
                   .arg(Format::date(target), carried.join(QStringLiteral(", ")));
        break;
    }
    case RateKind::Bonus: {
        if (BonusRepository(db).all().empty())
            throw db::DbError(QStringLiteral("There are no government bonuses to carry forward."));
        const auto set = registry.bonusSet();
        if (set && set->first.year() >= toYear)
            throw db::DbError(QStringLiteral("The government bonuses are those of %1: nothing is carried forward to %2.")
                                  .arg(set->first.year())
                                  .arg(toYear));
        const QDate from = set ? set->first : QDate();
        const QString source = set ? originText(set->second) : statusWord(SetStatus::Clerk);
        registry.record(RateKind::Bonus, {}, first, {SetStatus::Carried, from, source});
        done = from.isValid() ? QStringLiteral("Government bonuses of %1 carried forward to %2.")
                                    .arg(from.year())
                                    .arg(toYear)
                              : QStringLiteral("Government bonuses (typed by the clerk) carried forward to %1.")
                                    .arg(toYear);
        break;
    }
    }
    t.commit();
    return done;
}

QStringList carriedNotes(db::Database& db, int year)
{
    QStringList notes;
    db::Query q = db.query(QStringLiteral("select Kind, BandType, CarriedFrom from tblRateSets where Status = ? "
                                          "and EDate >= ? and EDate <= ? order by Kind desc, CarriedFrom, BandType"));
    q.bind(kCarried).bind(QDate(year, 1, 1)).bind(QDate(year, 12, 31)).exec();
    std::map<int, QStringList> taxByYear;  // the year carried from -> computations
    QStringList ni, bonus;
    while (q.next()) {
        const auto kind = rateKindFromName(q.text(QStringLiteral("Kind")));
        const QDate from = q.date(QStringLiteral("CarriedFrom"));
        const QString of = from.isValid() ? QStringLiteral(" of %1").arg(from.year()) : QString();
        if (kind == RateKind::Ni)
            ni << QStringLiteral("N.I. rates%1 carried forward").arg(of);
        else if (kind == RateKind::Bonus)
            bonus << QStringLiteral("Government bonuses%1 carried forward").arg(of);
        else if (kind == RateKind::Tax)
            taxByYear[from.isValid() ? from.year() : 0] << q.text(QStringLiteral("BandType"));
    }
    notes << ni;
    for (const auto& [from, types] : taxByYear)
        notes << QStringLiteral("Tax bands%1 carried forward (%2)")
                     .arg(from ? QStringLiteral(" of %1").arg(from) : QString(), types.join(QStringLiteral(", ")));
    notes << bonus;
    return notes;
}

// ------------------------------------------------------------ status

std::vector<RateStatusLine> rateStatus(db::Database& db, int year)
{
    const QDate last(year, 12, 31);
    RateSetRegistry registry(db);
    std::vector<RateStatusLine> out;
    const auto notOfYear = [year](const QDate& d) {
        return d.year() == year ? QString() : QStringLiteral(" - not of %1").arg(year);
    };

    const NiRate ni = NiRateRepository(db).inForce(last);
    if (ni.id == 0)
        out.push_back({RateKind::Ni, {}, {}, QStringLiteral("none")});
    else
        out.push_back({RateKind::Ni, {}, ni.eDate,
                       originText(registry.origin(RateKind::Ni, {}, ni.eDate)) + notOfYear(ni.eDate)});

    TaxBandRepository taxes(db);
    const QDate eff = taxes.effectiveDate(last);
    for (const QString& c : computationsOf(db)) {
        if (eff.isValid() && taxes.exists(c, eff)) {
            out.push_back(
                {RateKind::Tax, c, eff, originText(registry.origin(RateKind::Tax, c, eff)) + notOfYear(eff)});
            continue;
        }
        const QDate older = latestTaxDate(taxes, c, last);
        out.push_back({RateKind::Tax, c, {},
                       older.isValid() ? QStringLiteral("none in force (the latest are of %1)").arg(Format::date(older))
                                       : QStringLiteral("none")});
    }

    if (BonusRepository(db).all().empty()) {
        out.push_back({RateKind::Bonus, {}, {}, QStringLiteral("none")});
    } else if (const auto set = registry.bonusSet()) {
        out.push_back({RateKind::Bonus, {}, set->first, originText(set->second) + notOfYear(set->first)});
    } else {
        out.push_back({RateKind::Bonus, {}, {}, statusWord(SetStatus::Clerk)});
    }
    return out;
}

}  // namespace lark::payroll
