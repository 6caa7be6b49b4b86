#include "apps/DemoCompany.h"

#include "core/BankAccount.h"
#include "core/Settings.h"
#include "leave/Ledger.h"
#include "leave/PublicHolidays.h"
#include "payroll/DefaultRateFiles.h"
#include "payroll/EmploymentType.h"
#include "payroll/PayrollCalendar.h"
#include "payroll/PayrollEngine.h"
#include "payroll/RateSets.h"
#include "payroll/RateTables.h"
#include "payroll/YearInit.h"
#include "punch/DemoPunch.h"

#include <QDate>
#include <QDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace lark::demo {
namespace {

using namespace lark::payroll;

// A small generator of our own (SplitMix64) so that a seed gives the same
// numbers on every compiler and library.
class Random {
public:
    explicit Random(quint64 seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // From lo to hi, both included.
    int between(int lo, int hi) { return lo + int(next() % quint64(hi - lo + 1)); }
    bool chance(int percent) { return between(1, 100) <= percent; }
    template <class T, std::size_t N>
    const T& pick(const std::array<T, N>& from)
    {
        return from[std::size_t(between(0, int(N) - 1))];
    }

private:
    quint64 m_state;
};

struct Unit {
    const char* name;
    const char* abbreviation;
};

constexpr std::array<Unit, 4> kDepartments{{{"Administration", "ADM"},
                                            {"Production", "PROD"},
                                            {"Sales", "SALE"},
                                            {"Logistics", "LOG"}}};
constexpr std::array<Unit, 3> kSections{{{"Head Office", "HO"}, {"Factory Floor", "FACT"}, {"Warehouse", "WHS"}}};

// First names, a woman's and a man's in turn (even places women's, odd
// places men's).
constexpr std::array<const char*, 24> kNames{"Maria",  "Joseph", "Carmen", "Paul",   "Rita",   "John",
                                             "Doris",  "Anthony", "Grace", "Mark",   "Josette", "Charles",
                                             "Antonella", "Kevin", "Claire", "Daniel", "Marthese", "Luke",
                                             "Sarah", "Matthew", "Roberta", "Karl",   "Elaine", "Stephen"};
constexpr std::array<const char*, 20> kSurnames{"Borg",   "Camilleri", "Vella",   "Farrugia", "Zammit",
                                                "Galea",  "Micallef",  "Grech",   "Attard",   "Spiteri",
                                                "Azzopardi", "Mifsud", "Agius",  "Cassar",   "Caruana",
                                                "Pace",   "Fenech",    "Debono",  "Schembri", "Bonello"};
constexpr std::array<const char*, 8> kLocalities{"Birkirkara", "Mosta",  "Qormi",   "Zabbar",
                                                 "Sliema",     "Naxxar", "Rabat",   "Zejtun"};
constexpr std::array<const char*, 8> kPositions{"Clerk",      "Operator",   "Technician", "Sales Executive",
                                                "Supervisor", "Accountant", "Driver",     "Storekeeper"};

QString frequencyFor(Random& r)
{
    const int p = r.between(1, 100);
    if (p <= 70)
        return QStringLiteral("M");
    if (p <= 80)
        return QStringLiteral("F");
    if (p <= 92)
        return QStringLiteral("W");
    return QStringLiteral("K");
}

// The first Monday of `year`.
QDate firstMonday(int year)
{
    QDate d(year, 1, 1);
    while (d.dayOfWeek() != Qt::Monday)
        d = d.addDays(1);
    return d;
}

struct OrgUnits {
    std::vector<qint64> depIds, secIds;
};

OrgUnits insertOrgUnits(db::Database& db, int employees, DemoSummary& s)
{
    // Departments and sections: as many as the company's size warrants, at
    // least two of each.
    const int departments = employees >= 100 ? int(kDepartments.size()) : 2;
    const int sections = employees >= 100 ? int(kSections.size()) : 2;
    OrgUnits units;
    for (int i = 0; i < departments; ++i)
        units.depIds.push_back(db.insert(QStringLiteral("tblDep"),
                                         {QStringLiteral("Department"), QStringLiteral("DepAbv"), QStringLiteral("Glac")},
                                         {QString::fromLatin1(kDepartments[std::size_t(i)].name),
                                          QString::fromLatin1(kDepartments[std::size_t(i)].abbreviation),
                                          QStringLiteral("7%1000").arg(i + 1)},
                                         QStringLiteral("DepId")));
    for (int i = 0; i < sections; ++i)
        units.secIds.push_back(db.insert(QStringLiteral("tblSection"), {QStringLiteral("Section"), QStringLiteral("SecAbv")},
                                         {QString::fromLatin1(kSections[std::size_t(i)].name),
                                          QString::fromLatin1(kSections[std::size_t(i)].abbreviation)},
                                         QStringLiteral("SecId")));
    s.departments = departments;
    s.sections = sections;
    return units;
}

// The statements adding an employee's fixed data, fringe benefits and
// clocked hours.
struct PayExtraQueries {
    explicit PayExtraQueries(db::Database& db)
        : fixed(db.query(QStringLiteral("insert into tblFixedData (EmpNo, FieldCode, Amount, isRate) values (?,?,?,?)"))),
          fbv(db.query(QStringLiteral("insert into tblFBV (EmpNo, FbCat, FbDesc, Amount, Taxable, FbYear, FbRunNo, "
                                      "PayType, Recurs) values (?,?,?,?,?,?,?,?,?)"))),
          hours(db.query(QStringLiteral("insert into tbleHrs (RunYear, RunNo, RunFrq, Empno, Ot1, Ot15, Ot20, Ot30, "
                                        "OtLm, Deduct, eUpdated, Planned) values (?,?,?,?,?,?,?,?,?,?,?,?)")))
    {
    }
    db::Query fixed, fbv, hours;
};

// The planned hours of a run: its share of a 40-hour week (they feed the
// attendance report only; the run takes the overtime columns).
double plannedHours(const QString& frq)
{
    const double week = 40.0;
    return frq == u"M" ? std::round(week * 52 / 12 * 100) / 100 : frq == u"F" ? week * 2 : frq == u"K" ? week * 4 : week;
}

void addPayExtras(Random& r, PayExtraQueries& q, int n, const QString& frq, int year, DemoSummary& s)
{
    // Fixed data: a shift allowance for some, a pre-tax deduction
    // (a union fee) for others.
    if (r.chance(20)) {
        q.fixed.bind(n).bind(QStringLiteral("SA")).bind(Money::fromUnits(r.between(20, 80))).bind(false).exec();
        ++s.fixedRows;
    }
    if (r.chance(10)) {
        q.fixed.bind(n).bind(QStringLiteral("PTD")).bind(Money::fromUnits(r.between(2, 10))).bind(false).exec();
        ++s.fixedRows;
    }
    // Fringe benefits: a company car (taxable, non-cash) and a telephone
    // allowance (cash, not taxable), every run.
    if (r.chance(10)) {
        q.fbv.bind(n).bind(QStringLiteral("A")).bind(QStringLiteral("Company car")).bind(Money::fromUnits(r.between(80, 250)))
            .bind(true).bind(0).bind(0).bind(QStringLiteral("Non-Cash")).bind(true).exec();
        ++s.fringeRows;
    }
    if (r.chance(15)) {
        q.fbv.bind(n).bind(QStringLiteral("C")).bind(QStringLiteral("Telephone allowance")).bind(Money::fromUnits(r.between(10, 40)))
            .bind(false).bind(0).bind(0).bind(QStringLiteral("Cash")).bind(true).exec();
        ++s.fringeRows;
    }
    // Overtime of the year's first run, as time and attendance brings it.
    if (r.chance(25)) {
        q.hours.bind(year).bind(1).bind(frq).bind(n).bind(0.0).bind(double(r.between(2, 12)))
            .bind(r.chance(30) ? double(r.between(1, 4)) : 0.0).bind(0.0).bind(0.0).bind(0.0).bind(false)
            .bind(plannedHours(frq)).exec();
        ++s.overtimeRows;
    }
}

// Maltese banks the demonstration's accounts are at: the IBAN's bank code,
// the BIC and the name.
struct DemoBank {
    const char* code;
    const char* bic;
    const char* name;
};
constexpr std::array<DemoBank, 4> kBanks{{{"VALL", "VALLMTMT", "Bank of Valletta"},
                                          {"MMEB", "MMEBMTMT", "HSBC Bank Malta"},
                                          {"APSB", "APSBMTMT", "APS Bank"},
                                          {"LBMA", "LBMAMTMT", "Lombard Bank Malta"}}};

// A valid Maltese IBAN for the demonstration: the bank's code, a branch
// sort code and an 18-digit account number made from `n`.
QString demoIban(const DemoBank& bank, int branch, qint64 n)
{
    return bank::ibanWithCheckDigits(QStringLiteral("MT"), QLatin1String(bank.code) +
                                                               QStringLiteral("%1").arg(branch, 5, 10, QLatin1Char('0')) +
                                                               QStringLiteral("%1").arg(n, 18, 10, QLatin1Char('0')));
}

// What a company needs to file its returns and pay by bank (the P.E.
// number, the employer's account) and every employee's account; none of
// it is drawn from the random numbers, so the pay stays as it was.
void addBankAndReturnDetails(db::Database& db, int employees)
{
    const DemoBank& own = kBanks[0];
    db.exec(QStringLiteral("update tblCmp set Street = ?, Postcode = ?, Tel = ?, Email = ?, TaxNo = ?, PENo = ?, "
                           "PrincipleNam = ?, PrinciplePos = ?, bankname = ?, bankbranch = ?, bankac = ?, "
                           "DebtorName = ?, DebtorIBAN = ?, DebtorBIC = ?"),
            {QStringLiteral("Triq il-Kbira"), QStringLiteral("BKR 1010"), QStringLiteral("2144 0000"),
             QStringLiteral("payroll@example.com"), QStringLiteral("987654321"), QStringLiteral("123456"),
             QStringLiteral("Maria Demo"), QStringLiteral("Director"), QString::fromLatin1(own.name),
             QStringLiteral("Birkirkara"), QStringLiteral("40012345678"), QStringLiteral("Demo Trading Ltd"),
             demoIban(own, 22013, 40012345678), QString::fromLatin1(own.bic)});
    db::Query q = db.query(QStringLiteral("update tblEmp set Bank = ?, BankAcName = ?, BankAcNo = ?, BIC = ? "
                                          "where EmpNo = ?"));
    for (int n = 1; n <= employees; ++n) {
        const DemoBank& b = kBanks[std::size_t(n % int(kBanks.size()))];
        q.bind(QString::fromLatin1(b.name))
            .bind(db.scalar(QStringLiteral("select Name || ' ' || Surname from tblEmp where EmpNo = ?"), {n}).toString())
            .bind(demoIban(b, 10000 + 37 * n, 1000000 + n))
            .bind(QString::fromLatin1(b.bic))
            .bind(n)
            .exec();
    }
}

void addLeave(Random& r, leave::LeaveLedger& ledger, int n, int year, DemoSummary& s)
{
    const QDate yearStart(year, 1, 1), yearEnd(year, 12, 31);
    // The year's entitlement on 1 January (24 days of vacation and 15
    // of sick leave, in hours of an 8-hour day), then the leave taken:
    // vacation days and now and then a sick day, 8 hours each.
    leave::Posting entitlement;
    entitlement.oper = leave::kEntitlement;
    entitlement.leaveDate = yearStart;
    entitlement.amounts[0] = 192.0;
    entitlement.amounts[1] = 120.0;
    ledger.post(entitlement, n, yearStart, yearEnd);
    ++s.leaveRows;
    const int days = r.between(0, 4);
    for (int d = 0; d < days; ++d) {
        QDate day(year, r.between(1, 12), r.between(1, 28));
        while (day.dayOfWeek() > 5)
            day = day.addDays(1);
        const bool sick = r.chance(20);
        leave::Posting taken;
        taken.oper = leave::kApplied;
        taken.leaveDate = day;
        taken.amounts[sick ? 1 : 0] = 8.0;  // stored negative, as leave taken is
        ledger.post(taken, n, yearStart, yearEnd);
        ++s.leaveRows;
    }
}

}  // namespace

DemoSummary fillDemoRows(db::Database& db, const DemoOptions& options)
{
    if (options.employees < 1)
        throw db::DbError(QStringLiteral("A demo company needs at least one employee."));
    if (options.historyYears < 1 || options.historyYears > 40)
        throw db::DbError(QStringLiteral("The history is from 1 to 40 years."));
    const int year = options.year > 0 ? options.year : QDate::currentDate().year();
    Random r(options.seed);
    DemoSummary s;
    s.year = year;

    db::Transaction tx(db);
    db.exec(QStringLiteral("update tblCmp set CmpName = ?, Address = ?, Location = ?, Eur_State = ?"),
            {QStringLiteral("Demo Trading Ltd"), QStringLiteral("12, Triq il-Kbira"), QStringLiteral("Birkirkara"), 2});

    const OrgUnits units = insertOrgUnits(db, options.employees, s);
    const int departments = int(units.depIds.size()), sections = int(units.secIds.size());

    db::Query emp = db.query(QStringLiteral(
        "insert into tblEmp (EmpNo, IDno, Name, Surname, Status, Sex, address, Locality, Country, Email, DepId, SecId, "
        "EmpPos, DOB, DOE, ASal, TaxStat, TypId, TaxRate, weekhours, WeekDays, PayBon, PayNI, PayTax, FRQ, NINo) "
        "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    db::Query sal = db.query(QStringLiteral("insert into tblSalaries (EmpNo, ASal, EDate) values (?,?,?)"));
    PayExtraQueries extra{db};
    leave::LeaveLedger ledger(db);

    const QDate historyStart(year - options.historyYears, 1, 1);
    const int historyDays = int(historyStart.daysTo(QDate(year - 1, 12, 31)));
    for (int n = 1; n <= options.employees; ++n) {
        // The name drawn is moved to its neighbour of the other sex when it
        // does not match the sex drawn below: the draws stay as they were,
        // so every figure of the company stays the same.
        const int nameAt = r.between(0, int(kNames.size()) - 1);
        const QString surname = QString::fromLatin1(r.pick(kSurnames));
        // Every seventh employee (3, 10, 17, ...) is a single parent, taxed
        // on the parent computation.
        const bool parent = n % 7 == 3;
        const bool married = r.chance(45) && !parent;
        const QString status = married ? QStringLiteral("Married") : QStringLiteral("Single");
        const QString taxStat = parent ? QStringLiteral("Parent") : status;
        const QString frq = frequencyFor(r);
        const QDate dob = QDate(year - r.between(19, 62), 1, 1).addDays(r.between(0, 364));
        const QDate doe = historyStart.addDays(r.between(0, historyDays));
        const int typId = int(r.chance(85) ? EmploymentType::FullTime : EmploymentType::PartTime);
        // The salary when engaged, in whole euro a year, and a raise on
        // every 1 January after.
        qint64 annual = r.between(13000, 42000);
        const QString idNo =
            QStringLiteral("%1%2M").arg(r.between(10000, 999999), 6, 10, QLatin1Char('0')).arg(r.between(10, 99));
        const bool female = r.chance(50);
        const int matching = (nameAt % 2 == 0) == female ? nameAt : (female ? nameAt - 1 : nameAt + 1);
        const QString name = QString::fromLatin1(kNames[std::size_t(matching)]);
        emp.bind(n)
            .bind(idNo)
            .bind(name)
            .bind(surname)
            .bind(status)
            .bind(female ? QStringLiteral("Female") : QStringLiteral("Male"))
            .bind(QStringLiteral("%1, Triq %2").arg(r.between(1, 150)).arg(surname))
            .bind(QString::fromLatin1(r.pick(kLocalities)))
            .bind(QStringLiteral("Malta"))
            .bind(QStringLiteral("%1.%2%3@example.com").arg(name.toLower(), surname.toLower()).arg(n))
            .bind(units.depIds[std::size_t(n % departments)])
            .bind(units.secIds[std::size_t((n / departments) % sections)])
            .bind(QString::fromLatin1(r.pick(kPositions)))
            .bind(dob)
            .bind(doe);
        std::vector<std::pair<QDate, qint64>> history{{doe, annual}};
        for (int y = doe.year() + 1; y <= year; ++y) {
            annual += annual * r.between(2, 6) / 100;
            history.emplace_back(QDate(y, 1, 1), annual);
        }
        emp.bind(Money::fromUnits(annual))
            .bind(taxStat)
            .bind(typId)
            .bind(isPartTime(typId) ? QVariant(10) : QVariant())  // part-timers: the fixed 10% of the part-time method
            .bind(40.0)
            .bind(5)
            .bind(true)
            .bind(true)
            .bind(true)
            .bind(frq)
            .bind(QStringLiteral("%1%2").arg(QLatin1Char(char('A' + r.between(0, 25)))).arg(r.between(100000, 999999)))
            .exec();
        for (const auto& [from, amount] : history) {
            sal.bind(n).bind(Money::fromUnits(amount)).bind(from).exec();
            ++s.salaryRows;
        }
        addPayExtras(r, extra, n, frq, year, s);
        addLeave(r, ledger, n, year, s);
    }
    addBankAndReturnDetails(db, options.employees);
    leave::PublicHolidays holidays(db);
    for (const int y : {year - 1, year, year + 1})
        for (leave::PublicHoliday h : leave::maltesePublicHolidays(y))
            holidays.save(h, y);
    tx.commit();
    s.employees = options.employees;
    return s;
}

QStringList loadDefaultRates(db::Database& db, int upToYear)
{
    const QStringList dated{taxDefaultsFileName(QStringLiteral("Single")), taxDefaultsFileName(QStringLiteral("Married")),
                            niDefaultsFileName(false)};
    // Of a year's folder: the N.I. rates, the tax bands of every
    // computation ("<T>tax.lrk") and the bonus amounts (the latest year's
    // stay).
    const auto datedFile = [&dated](const QString& file) {
        return dated.contains(file, Qt::CaseInsensitive) || file.endsWith(QStringLiteral("tax.lrk"), Qt::CaseInsensitive) ||
               file.compare(QLatin1String(kBonusDefaultsFileName), Qt::CaseInsensitive) == 0;
    };
    auto load = [&db](const QString& path) { return loadDefaultsFile(db, path, readDefaultsFile(path)); };
    QStringList done;
    db::Transaction tx(db);
    for (const QString& name : dated + QStringList{QString::fromLatin1(kBonusDefaultsFileName)})
        if (const QString path = locateDefaultsFile(name); !path.isEmpty())
            done << load(path);
    // The dated tax bands and N.I. rates of every later year shipped, so the
    // company's runs find the rates in force on their dates.
    if (upToYear > 0 && !installedRatesFolder().isEmpty()) {
        const QDir rates(installedRatesFolder());
        QList<int> years;
        for (const QString& folder : rates.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (const int y = folder.toInt(); y > 0 && y <= upToYear)
                years << y;
        std::sort(years.begin(), years.end());
        for (int y : years) {
            const QDir folder(rates.filePath(QString::number(y)));
            for (const QString& file : folder.entryList({QStringLiteral("*.lrk")}, QDir::Files, QDir::Name))
                if (datedFile(file))
                    done << load(folder.filePath(file));
        }
    }
    tx.commit();
    return done;
}

QStringList carryMissingRates(db::Database& db, int year)
{
    RateNeeds needs;
    needs.ni = true;
    db::Query q = db.query(QStringLiteral("select distinct TaxStat from tblEmp where PayTax = ?"));
    q.bind(true).exec();
    while (q.next())
        if (const QString c = q.text(QStringLiteral("TaxStat")).trimmed(); !c.isEmpty())
            needs.computations << c;
    const auto gaps = rateGaps(db, year, QDate(year, 12, 31), needs);
    const auto lacks = [&gaps](RateKind k) {
        return std::any_of(gaps.begin(), gaps.end(), [k](const RateGap& g) { return g.kind == k; });
    };
    QStringList carried;
    if (lacks(RateKind::Ni))
        carried << carryForward(db, RateKind::Ni, year);
    if (lacks(RateKind::Tax))
        carried << carryForward(db, RateKind::Tax, year);
    const auto bonus = RateSetRegistry(db).bonusSet();
    if (!bonus || bonus->first.year() < year)
        carried << carryForward(db, RateKind::Bonus, year);
    return carried;
}

void initialiseYear(db::Database& db, int year)
{
    CalendarInputs dates;
    dates.fortnightlyMonday = dates.weeklyMonday = dates.fourWeeklyStart = firstMonday(year);
    YearInitialiser(db).apply(year, std::vector<Frequency>(kFrequencies.begin(), kFrequencies.end()), dates);
}

int finaliseEndedRuns(db::Database& db, int year, const QDate& today)
{
    const Settings settings;
    PayrollEngine engine(db, settings);
    PayrunRepository runs(db);
    int done = 0;
    for (Frequency f : kFrequencies)
        for (const PayrunRow& run : runs.runs(f, year)) {
            if (!run.dateTo.isValid() || run.dateTo >= today)
                break;
            if (run.final)
                continue;
            const PassResult r = engine.processRun(engine.loadRun(f, year, run.runNo));
            if (!r.failures.empty())
                throw db::DbError(QStringLiteral("Employee No. %1 of %2 run %3 could not be processed: %4")
                                      .arg(r.failures.front().first)
                                      .arg(frequencyName(f))
                                      .arg(run.runNo)
                                      .arg(r.failures.front().second));
            const auto processed = runs.markProcessed(f, year, run.runNo,
                                                      r.bonusCode.isEmpty() ? std::nullopt : std::optional(r.bonusCode));
            const auto stored = runs.find(f, year, run.runNo);
            if (!processed || !stored || !runs.finalise(stored->runId))
                throw db::DbError(QStringLiteral("%1 run %2 could not be finalised.").arg(frequencyName(f)).arg(run.runNo));
            ++done;
        }
    return done;
}

DemoSummary fillDemoCompany(db::Database& db, const DemoOptions& options)
{
    DemoSummary s = fillDemoRows(db, options);
    s.ratesLoaded = loadDefaultRates(db, s.year);
    s.ratesCarried = carryMissingRates(db, s.year);
    initialiseYear(db, s.year);
    punch::fillDemoPunchCards(db);
    if (options.finalisedHistory)
        s.finalisedRuns = finaliseEndedRuns(db, s.year, QDate::currentDate());
    return s;
}

}  // namespace lark::demo
