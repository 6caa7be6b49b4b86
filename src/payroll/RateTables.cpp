#include "payroll/RateTables.h"

#include "payroll/RateSets.h"

#include "core/General.h"
#include "payroll/RateChecks.h"

#include <algorithm>

namespace lark::payroll {

// ------------------------------------------------------------ tax bands

QDate latestOnOrBefore(const QList<QDate>& dates, const QDate& on)
{
    QDate best;
    for (const QDate& d : dates)
        if (d.isValid() && d <= on && (!best.isValid() || d > best))
            best = d;
    return best;
}

std::optional<TaxBand> matchBand(const std::vector<TaxBand>& bandsInIdOrder, Money income)
{
    const Money one = Money::fromUnits(1);
    for (const TaxBand& b : bandsInIdOrder)
        if (b.fromAmt <= income && income < b.toAmt + one)
            return b;
    return std::nullopt;
}

bool validBandTypeName(const QString& name)
{
    if (name.isEmpty() || name.size() > kBandTypeLength || !name.at(0).isLetter())
        return false;
    for (const QChar c : name)
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return false;
    return true;
}

const QStringList& knownBandTypes()
{
    static const QStringList names{QString::fromLatin1(kSingle), QString::fromLatin1(kMarried), QStringLiteral("Parent"),
                                   QStringLiteral("Married1Child"), QStringLiteral("Married2Plus"),
                                   QStringLiteral("Parent1Child"),  QStringLiteral("Parent2Plus")};
    return names;
}

QStringList bandTypeChoices(const QStringList& stored)
{
    QStringList out = knownBandTypes();
    for (const QString& s : stored) {
        const QString t = s.trimmed();
        if (!t.isEmpty() && !out.contains(t, Qt::CaseInsensitive))
            out << t;
    }
    return out;
}

namespace {

// Throws the problem of row `row` of several.
void requireRow(std::optional<RateProblem> p, int row)
{
    if (!p)
        return;
    if (p->row >= 0)
        p->row = row;
    throw InvalidRate(*p);
}

TaxBand readBand(const db::Query& q)
{
    TaxBand b;
    b.id = q.integer(QStringLiteral("ID"));
    b.bandType = q.text(QStringLiteral("BandType"));
    b.eDate = q.date(QStringLiteral("EDate"));
    b.fromAmt = q.money(QStringLiteral("FromAmt"));
    b.toAmt = q.money(QStringLiteral("ToAmt"));
    b.rate = q.money(QStringLiteral("Rate"));
    b.rebate = q.money(QStringLiteral("Rebate"));
    return b;
}

}  // namespace

QStringList TaxBandRepository::bandTypes()
{
    db::Query q(m_db, QStringLiteral("select BandType from tblTaxBands group by BandType order by BandType"));
    q.exec();
    QStringList out;
    while (q.next())
        if (const QString t = q.text(QStringLiteral("BandType")).trimmed(); !t.isEmpty())
            out << t;
    return out;
}

QList<QDate> TaxBandRepository::dates(const QString& bandType)
{
    db::Query q(m_db, QStringLiteral("select EDate from tblTaxBands where BandType = ? group by EDate order by EDate"));
    q.bind(bandType).exec();
    QList<QDate> out;
    while (q.next())
        if (const QDate d = q.date(QStringLiteral("EDate")); d.isValid())
            out << d;
    return out;
}

std::vector<TaxBand> TaxBandRepository::bands(const QString& bandType, const QDate& eDate)
{
    db::Query q(m_db, QStringLiteral("select ID, BandType, EDate, FromAmt, ToAmt, Rate, Rebate from tblTaxBands "
                                     "where BandType = ? and EDate = ? order by EDate, ID"));
    q.bind(bandType).bind(eDate).exec();
    std::vector<TaxBand> out;
    while (q.next())
        out.push_back(readBand(q));
    return out;
}

bool TaxBandRepository::exists(const QString& bandType, const QDate& eDate)
{
    return m_db.scalar(QStringLiteral("select count(*) from tblTaxBands where EDate = ? and BandType = ?"),
                       {eDate, bandType})
               .toInt() > 0;
}

QDate TaxBandRepository::effectiveDate(const QDate& on)
{
    db::Query q(m_db, QStringLiteral("select max(EDate) as edate from tblTaxBands where EDate <= ?"));
    q.bind(on).exec();
    return q.next() ? q.date(QStringLiteral("edate")) : QDate();
}

BandRate TaxBandRepository::lookUp(const QString& bandType, Money income, const QDate& on)
{
    const QDate eff = effectiveDate(on);
    if (!eff.isValid())
        return {};
    const auto band = matchBand(bands(bandType, eff), income);
    if (!band)
        return {};
    return {band->rate, band->rebate, true};
}

int TaxBandRepository::insert(const TaxBand& b)
{
    return int(m_db.insert(QStringLiteral("tblTaxBands"),
                           {QStringLiteral("BandType"), QStringLiteral("EDate"), QStringLiteral("FromAmt"),
                            QStringLiteral("ToAmt"), QStringLiteral("Rate"), QStringLiteral("Rebate")},
                           {b.bandType, b.eDate, db::moneyValue(b.fromAmt), db::moneyValue(b.toAmt),
                            db::moneyValue(b.rate), db::moneyValue(b.rebate)},
                           QStringLiteral("ID")));
}

int TaxBandRepository::add(const TaxBand& b)
{
    // The new band comes last in ID order.
    std::vector<TaxBand> set = b.eDate.isValid() ? bands(b.bandType, b.eDate) : std::vector<TaxBand>{};
    set.push_back(b);
    requireValid(checkTaxBand(b.bandType, b.eDate, set, int(set.size()) - 1));
    db::Transaction t(m_db);
    const int id = insert(b);
    RateSetRegistry(m_db).forget(RateKind::Tax, b.bandType, b.eDate);
    t.commit();
    return id;
}

void TaxBandRepository::update(const TaxBand& b)
{
    // The set the band will belong to, with the band as it will be.
    std::vector<TaxBand> set = b.eDate.isValid() ? bands(b.bandType, b.eDate) : std::vector<TaxBand>{};
    auto at = std::find_if(set.begin(), set.end(), [&](const TaxBand& o) { return o.id == b.id; });
    if (at != set.end())
        *at = b;
    else
        at = set.insert(std::upper_bound(set.begin(), set.end(), b,
                                         [](const TaxBand& x, const TaxBand& y) { return x.id < y.id; }),
                        b);
    requireValid(checkTaxBand(b.bandType, b.eDate, set, int(at - set.begin())));
    db::Transaction t(m_db);
    forgetSetOf(b.id);
    m_db.exec(QStringLiteral("update tblTaxBands set BandType = ?, EDate = ?, FromAmt = ?, ToAmt = ?, Rate = ?, "
                             "Rebate = ? where ID = ?"),
              {b.bandType, b.eDate, db::moneyValue(b.fromAmt), db::moneyValue(b.toAmt), db::moneyValue(b.rate),
               db::moneyValue(b.rebate), b.id});
    RateSetRegistry(m_db).forget(RateKind::Tax, b.bandType, b.eDate);
    t.commit();
}

void TaxBandRepository::remove(int id)
{
    db::Transaction t(m_db);
    forgetSetOf(id);
    m_db.exec(QStringLiteral("delete from tblTaxBands where ID = ?"), {id});
    t.commit();
}

void TaxBandRepository::forgetSetOf(int id)
{
    db::Query q(m_db, QStringLiteral("select BandType, EDate from tblTaxBands where ID = ?"));
    q.bind(id).exec();
    if (q.next()) {
        const QString type = q.text(QStringLiteral("BandType"));
        const QDate date = q.date(QStringLiteral("EDate"));
        while (q.next()) {
        }
        if (date.isValid())
            RateSetRegistry(m_db).forget(RateKind::Tax, type, date);
    }
}

void TaxBandRepository::replaceSet(const QString& bandType, const QDate& eDate, const std::vector<TaxBand>& bands)
{
    requireValid(checkTaxBands(bandType, eDate, bands));
    db::Transaction t(m_db);
    m_db.exec(QStringLiteral("delete from tblTaxBands where EDate = ? and BandType = ?"), {eDate, bandType});
    for (TaxBand b : bands) {
        b.bandType = bandType;
        b.eDate = eDate;
        insert(b);
    }
    t.commit();
}

TaxBand TaxBandRepository::nextBand(const QString& bandType, const QDate& eDate)
{
    TaxBand next;
    next.bandType = bandType;
    next.eDate = eDate;
    const auto set = bands(bandType, eDate);
    if (!set.empty()) {
        Money top = set.front().toAmt;
        for (const TaxBand& b : set)
            top = std::max(top, b.toAmt);
        // At the very top of the range the band stays on the highest To, and
        // adding it is refused as an overlap rather than overflowing.
        const Money one = Money::fromUnits(1);
        next.fromAmt = next.toAmt = top < Money::max() - one ? top + one : top;
    }
    return next;
}

// ------------------------------------------------------------ NI rates

NiRate niSetFor(const NiRate& r, const QDate& dob)
{
    if (!r.hasBornTo1961Set() || !dob.isValid() || dob > kBornTo1961Last)
        return r;
    NiRate s = r;
    s.maxWage = r.maxWage61;
    s.nic = r.nic61;
    s.nice = r.nice61;
    s.nid = r.nid61;
    s.nide = r.nide61;
    return s;
}

namespace {

QString niColumnList()
{
    QStringList cols;
    for (const NiColumn& c : kNiColumns)
        cols << QString::fromLatin1(c.column);
    return cols.join(QStringLiteral(", "));
}

NiRate readNi(const db::Query& q)
{
    NiRate r;
    r.id = q.integer(QStringLiteral("Id"));
    r.eDate = q.date(QStringLiteral("EDate"));
    for (const NiColumn& c : kNiColumns)
        r.*c.member = q.money(QString::fromLatin1(c.column));
    return r;
}

}  // namespace

std::vector<NiRate> NiRateRepository::all()
{
    db::Query q(m_db, QStringLiteral("select Id, EDate, %1 from tblNIRate order by EDate, Id").arg(niColumnList()));
    q.exec();
    std::vector<NiRate> out;
    while (q.next())
        out.push_back(readNi(q));
    return out;
}

NiRate NiRateRepository::inForce(const QDate& on)
{
    db::Query q(m_db, QStringLiteral("select Id, EDate, %1 from tblNIRate where EDate <= ? order by EDate desc, Id")
                          .arg(niColumnList()));
    q.bind(on).exec();
    return q.next() ? readNi(q) : NiRate{};
}

bool NiRateRepository::exists(const QDate& eDate)
{
    return m_db.scalar(QStringLiteral("select count(*) from tblNIRate where EDate = ?"), {eDate}).toInt() > 0;
}

int NiRateRepository::insert(const NiRate& r)
{
    QStringList cols{QStringLiteral("EDate")};
    QVariantList values{r.eDate};
    for (const NiColumn& c : kNiColumns) {
        cols << QString::fromLatin1(c.column);
        values << db::moneyValue(r.*c.member);
    }
    return int(m_db.insert(QStringLiteral("tblNIRate"), cols, values, QStringLiteral("Id")));
}

int NiRateRepository::add(const NiRate& r)
{
    requireValid(checkNiRate(r));
    db::Transaction t(m_db);
    const int id = insert(r);
    if (r.eDate.isValid())
        RateSetRegistry(m_db).forget(RateKind::Ni, {}, r.eDate);
    t.commit();
    return id;
}

void NiRateRepository::forgetSetOf(int id)
{
    db::Query q(m_db, QStringLiteral("select EDate from tblNIRate where Id = ?"));
    q.bind(id).exec();
    if (q.next()) {
        const QDate date = q.date(QStringLiteral("EDate"));
        while (q.next()) {
        }
        if (date.isValid())
            RateSetRegistry(m_db).forget(RateKind::Ni, {}, date);
    }
}

void NiRateRepository::update(const NiRate& r)
{
    requireValid(checkNiRate(r));
    db::Transaction t(m_db);
    forgetSetOf(r.id);
    if (r.eDate.isValid())
        RateSetRegistry(m_db).forget(RateKind::Ni, {}, r.eDate);
    QStringList sets{QStringLiteral("EDate = ?")};
    QVariantList values{r.eDate};
    for (const NiColumn& c : kNiColumns) {
        sets << QString::fromLatin1(c.column) + QStringLiteral(" = ?");
        values << db::moneyValue(r.*c.member);
    }
    values << r.id;
    m_db.exec(QStringLiteral("update tblNIRate set %1 where Id = ?").arg(sets.join(QStringLiteral(", "))), values);
    t.commit();
}

void NiRateRepository::remove(int id)
{
    db::Transaction t(m_db);
    forgetSetOf(id);
    m_db.exec(QStringLiteral("delete from tblNIRate where Id = ?"), {id});
    t.commit();
}

void NiRateRepository::replaceDate(const QDate& eDate, const std::vector<NiRate>& rows)
{
    std::vector<NiRate> dated = rows;
    for (size_t i = 0; i < dated.size(); ++i) {
        dated[i].eDate = eDate;
        requireRow(checkNiRate(dated[i]), int(i));
    }
    db::Transaction t(m_db);
    m_db.exec(QStringLiteral("delete from tblNIRate where EDate = ?"), {eDate});
    for (const NiRate& r : dated)
        insert(r);
    t.commit();
}

// ------------------------------------------------------------ bonuses

int bonusMonth(const QString& code)
{
    const QString c = code.trimmed().toUpper();
    for (int i = 0; i < int(kBonusCodes.size()); ++i)
        if (c == QLatin1String(kBonusCodes[size_t(i)]))
            return 3 * (i + 1);
    return 0;
}

int maxIssueDay(const QString& code)
{
    const int month = bonusMonth(code);
    // Any year: none of the four months depends on leap years.
    return month ? DaysInMonth(month, 2001) : 0;
}

QStringList payDayNames()
{
    return {QStringLiteral("Not Applicable"), QStringLiteral("Sunday"),   QStringLiteral("Monday"),
            QStringLiteral("Tuesday"),        QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
            QStringLiteral("Friday"),         QStringLiteral("Saturday")};
}

QString payDayName(int payDay)
{
    const QStringList names = payDayNames();
    return payDay >= 0 && payDay < names.size() ? names.at(payDay) : QString();
}

std::optional<int> payDayFromName(const QString& name)
{
    const QStringList names = payDayNames();
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return std::nullopt;
}

namespace {

BonusDef readBonus(const db::Query& q)
{
    BonusDef b;
    b.id = q.integer(QStringLiteral("ID"));
    b.code = q.text(QStringLiteral("BonCode"));
    b.desc = q.text(QStringLiteral("BonDesc"));
    b.rate = q.money(QStringLiteral("BonRate"));
    b.from = q.date(QStringLiteral("BonFrom"));
    b.to = q.date(QStringLiteral("BonTo"));
    b.payDay = q.integer(QStringLiteral("BonPayDay"));
    b.fieldCat = q.text(QStringLiteral("FieldCat"));
    b.issueDay = q.integer(QStringLiteral("IssueDay"));
    b.max = q.money(QStringLiteral("BonMax"));
    return b;
}

const QString kBonusSelect =
    QStringLiteral("select ID, BonCode, BonDesc, BonRate, BonFrom, BonTo, BonPayDay, FieldCat, IssueDay, BonMax from tblBonuses");

}  // namespace

std::vector<BonusDef> BonusRepository::all()
{
    db::Query q(m_db, kBonusSelect + QStringLiteral(" order by ID"));
    q.exec();
    std::vector<BonusDef> out;
    while (q.next())
        out.push_back(readBonus(q));
    return out;
}

BonusTerms BonusRepository::terms(const QString& code)
{
    db::Query q(m_db, kBonusSelect + QStringLiteral(" where BonCode = ? order by ID"));
    q.bind(code).exec();
    BonusTerms t;
    if (q.next()) {
        const BonusDef b = readBonus(q);
        t.rate = b.rate;
        t.payDay = b.payDay;
        t.issueDay = b.issueDay;
        t.max = b.max;
        t.found = true;
    }
    if (t.issueDay == 0)
        t.issueDay = 12;
    return t;
}

void BonusRepository::save(const std::vector<BonusDef>& rows)
{
    for (size_t i = 0; i < rows.size(); ++i)
        requireRow(checkBonus(rows[i]), int(i));
    db::Transaction t(m_db);
    // A change of what the calculation reads makes the set the clerk's.
    bool changed = false;
    for (const BonusDef& was : all())
        for (const BonusDef& b : rows)
            if (b.id == was.id && (b.rate != was.rate || b.payDay != was.payDay || b.issueDay != was.issueDay))
                changed = true;
    for (const BonusDef& b : rows)
        m_db.exec(QStringLiteral("update tblBonuses set BonDesc = ?, BonRate = ?, BonPayDay = ?, IssueDay = ? where ID = ?"),
                  {b.desc, db::moneyValue(b.rate), b.payDay, b.issueDay, b.id});
    if (changed)
        RateSetRegistry(m_db).forget(RateKind::Bonus, {}, {});
    t.commit();
}

void BonusRepository::applyDefaults(const std::vector<BonusDef>& defs)
{
    for (size_t i = 0; i < defs.size(); ++i)
        requireRow(checkBonus(defs[i]), int(i));
    db::Transaction t(m_db);
    for (const BonusDef& b : defs) {
        db::Query q(m_db, QStringLiteral("update tblBonuses set BonDesc = ?, BonRate = ?, BonPayDay = ?, IssueDay = ?, "
                                         "BonMax = ? where BonCode = ?"));
        q.bind(b.desc).bind(b.rate).bind(b.payDay).bind(b.issueDay).bind(b.max).bind(b.code).exec();
        if (q.rowsAffected() == 0)
            m_db.insert(QStringLiteral("tblBonuses"),
                        {QStringLiteral("BonCode"), QStringLiteral("BonDesc"), QStringLiteral("BonRate"),
                         QStringLiteral("BonPayDay"), QStringLiteral("IssueDay"), QStringLiteral("BonMax")},
                        {b.code, b.desc, db::moneyValue(b.rate), b.payDay, b.issueDay, db::moneyValue(b.max)},
                        QStringLiteral("ID"));
    }
    t.commit();
}

// ------------------------------------------------------------ company

QStringList fssStatusChoices(db::Database& db)
{
    return QStringList{QString()} + bandTypeChoices(TaxBandRepository(db).bandTypes());
}

bool companyWorksInLira(db::Database& db)
{
    db::Query q(db, QStringLiteral("select Eur_State from tblCmp order by CmpId"));
    q.exec();
    if (!q.next() || q.isNull(QStringLiteral("Eur_State")))
        return false;
    return q.integer(QStringLiteral("Eur_State")) == 0;
}

}  // namespace lark::payroll
