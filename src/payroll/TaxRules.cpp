// Income tax ("FSS") and arrears tax ("ATAX").
#include "payroll/TaxRules.h"

#include "payroll/EmploymentType.h"
#include "core/Format.h"
#include "payroll/DefaultRateFiles.h"
#include "payroll/PayrollCalendar.h"

#include <algorithm>
#include <stdexcept>

namespace lark::payroll {

bool paysFixedRateTax(int typId, bool enforcePtt) { return isPartTime(typId) || enforcePtt; }

BandRate bandRateOn(const std::vector<TaxBand>& bands, const QString& bandType, Money income, const QDate& on)
{
    // The set in force is the latest dated on or before the day, over the
    // whole table whatever the band type.
    QList<QDate> dates;
    for (const TaxBand& b : bands)
        dates << b.eDate;
    const QDate eff = latestOnOrBefore(dates, on);
    if (!eff.isValid())
        return {};
    std::vector<TaxBand> set;
    for (const TaxBand& b : bands)
        if (b.eDate == eff && b.bandType.trimmed().compare(bandType.trimmed(), Qt::CaseInsensitive) == 0)
            set.push_back(b);
    std::stable_sort(set.begin(), set.end(), [](const TaxBand& a, const TaxBand& b) { return a.id < b.id; });
    const auto band = matchBand(set, income);
    if (!band)
        return {};
    return {band->rate, band->rebate, true};
}

bool hasBandsInForce(const std::vector<TaxBand>& bands, const QString& bandType, const QDate& on)
{
    QList<QDate> dates;
    for (const TaxBand& b : bands)
        dates << b.eDate;
    const QDate eff = latestOnOrBefore(dates, on);
    if (!eff.isValid() || bandType.trimmed().isEmpty())
        return false;
    return std::any_of(bands.begin(), bands.end(), [&](const TaxBand& b) {
        return b.eDate == eff && b.bandType.trimmed().compare(bandType.trimmed(), Qt::CaseInsensitive) == 0;
    });
}

rFSSData computeFss(const FssInputs& in, const std::vector<TaxBand>& bands)
{
    rFSSData d;
    if (!in.payTax)
        return d;  // no tax: the line is 0 and nothing else is worked out

    const int n = std::max(1, in.runNo);
    const int bigN = std::max(n, in.runsInYear);
    const bool lastRun = n >= bigN;
    const Money runGross = in.grossTotal + in.nonCashThisRun;
    d.runGross = runGross;
    d.fssExemptAmt = in.fssExemption.isNegative() ? Money() : in.fssExemption;
    d.nonCashFbToDate = in.nonCashEarlier;

    if (paysFixedRateTax(in.typId, in.enforcePtt)) {
        d.fssType = QString::fromLatin1(kFixedRate);
        d.rate = Money::fromUnits(in.taxRate).div(100);
        d.prevRunsGross = in.grossEarlier;
        d.fssPaidToDate = in.taxEarlier;
        d.fssDue = runGross.mulDiv(in.taxRate, 100).roundUnits();
        if (lastRun || in.leavesInRun) {
            // True-up over the year: previous employment and earlier
            // non-cash benefits do not count here.
            const Money total = (in.grossEarlier + runGross).mulDiv(in.taxRate, 100).roundUnits();
            d.fssDue = total - in.taxEarlier;
            if (d.fssDue.isNegative())
                d.fssDue = Money();
        }
    } else {
        d.fssType = in.taxStat;
        Money grossToDate = in.grossEarlier;
        Money taxToDate = in.taxEarlier;
        // A previous employment counts only in the year of engagement.
        if (in.doe.isValid() && in.doe.year() == in.year) {
            d.prevEmpGross = in.prevEmol;
            d.prevEmpFss = in.prevTax.roundUnits();
            grossToDate += d.prevEmpGross;
            taxToDate += d.prevEmpFss;
        }
        d.prevRunsGross = grossToDate;
        d.fssPaidToDate = taxToDate;
        const Money incomeToDate = in.nonCashEarlier + grossToDate + runGross;
        if (!lastRun) {
            d.estAnnualIncome = incomeToDate.div(n).mul(bigN).roundCents();
            const BandRate band = bandRateOn(bands, in.taxStat, d.estAnnualIncome, in.to);
            d.rate = band.rate;
            d.rebate = band.rebate;
            d.bandFound = band.found;
            d.estAnnualTax = d.estAnnualIncome.mul(d.rate) - d.rebate;
            d.fssDueToDate = d.estAnnualTax.div(bigN).mul(n).roundUnits();
        } else {
            d.estAnnualIncome = incomeToDate;
            const BandRate band = bandRateOn(bands, in.taxStat, d.estAnnualIncome, in.from);
            d.rate = band.rate;
            d.rebate = band.rebate;
            d.bandFound = band.found;
            d.estAnnualTax = (d.estAnnualIncome.mul(d.rate) - d.rebate).roundUnits();
            d.fssDueToDate = d.estAnnualTax;
        }
        d.fssDue = d.fssDueToDate - d.fssPaidToDate - d.fssExemptAmt;
    }

    // Both methods: whole units, at most half the run's gross pay, never a
    // refund.
    d.fssDue = d.fssDue.roundUnits();
    const Money half = in.grossTotal.div(2).roundUnits();
    if (d.fssDue > half)
        d.fssDue = half;
    if (d.fssDue.isNegative())
        d.fssDue = Money();
    return d;
}

Money taxableNonCash(const std::vector<FringeBenefit>& fringe)
{
    Money total;
    for (const FringeBenefit& f : fringe) {
        const QString cat = f.category.trimmed().toUpper();
        if ((cat == u"A" || cat == u"B" || cat == u"C") && f.taxable &&
            f.payType.trimmed().compare(QStringLiteral("Non-Cash"), Qt::CaseInsensitive) == 0)
            total += f.amount;
    }
    return total;
}

FssInputs fssInputs(const Work& w)
{
    const RunParams& p = w.in.params;
    FssInputs in;
    in.payTax = p.payTax;
    in.typId = p.typId;
    in.enforcePtt = p.enforcePtt;
    in.taxRate = p.taxRate;
    in.taxStat = p.taxStat;
    in.prevTax = p.prevTax;
    in.prevEmol = p.prevEmol;
    in.fssExemption = p.fssExemption;
    in.doe = w.in.doe;
    in.leavesInRun = w.dot.isValid() && w.dot >= w.ctx.from;
    in.grossTotal = w.grossTotal;
    in.nonCashThisRun = taxableNonCash(w.in.fringe).roundCents();
    in.grossEarlier = w.in.grossEarlier;
    in.taxEarlier = w.in.taxEarlier;
    in.nonCashEarlier = w.in.nonCashFringeEarlier;
    in.year = w.ctx.year;
    in.runNo = w.ctx.runNo;
    in.runsInYear = w.ctx.runsInYear;
    in.from = w.ctx.from;
    in.to = w.ctx.to;
    return in;
}

Money arrearsTax(Money grossTotal, int arrearsTaxRate, Money arrearsTaxAmt)
{
    return grossTotal.mulDiv(arrearsTaxRate, 100).roundCents().roundUnits() + arrearsTaxAmt;
}

namespace {

void fss(Work& w)
{
    if (!w.in.params.payTax) {
        w.line.amount = Money();
        return;
    }
    const FssInputs in = fssInputs(w);
    // A computation without bands in force would be taxed 0: the employee
    // is not processed instead, and the pass stops on him.
    if (!paysFixedRateTax(in.typId, in.enforcePtt)) {
        const bool lastRun = in.runNo >= std::max(in.runNo, in.runsInYear);
        if (!hasBandsInForce(w.ctx.taxBands, in.taxStat, lastRun ? in.from : in.to))
            throw std::invalid_argument(
                QStringLiteral("Employee No. %1 - %2: no tax bands for %3 in %4")
                    .arg(w.in.empNo)
                    .arg((w.in.name.trimmed() + u' ' + w.in.surname.trimmed()).trimmed(),
                         in.taxStat.trimmed().isEmpty() ? QStringLiteral("(no FSS Status)") : in.taxStat.trimmed())
                    .arg(in.year)
                    .toStdString());
    }
    const rFSSData d = computeFss(in, w.ctx.taxBands);
    w.line.units = 0;
    w.line.rate = Money();
    w.line.amount = d.fssDue;
}

void atax(Work& w)
{
    w.line.units = 0;
    w.line.rate = Money();
    w.line.amount = arrearsTax(w.grossTotal, w.in.params.arrearsTaxRate, w.in.params.arrearsTaxAmt);
}

QString amount(Money m) { return Format::amount(m, 2); }
QString percent(Money rate) { return plainDecimal(rate.mul(100)) + QStringLiteral("%"); }

}  // namespace

void addTaxRules(RuleSet& rules)
{
    rules.add(QStringLiteral("FSS"), fss);
    rules.add(QStringLiteral("ATAX"), atax);
}

QStringList fssInfoLines(const rFSSData& d, int runNo, int runsInYear)
{
    QStringList t;
    if (d.isFixedRate()) {
        const QString dashes = QStringLiteral("-------------------------------------------------------- ");
        t << QStringLiteral("(A) Gross Pay for this Run ......................: ") + amount(d.runGross)
          << QStringLiteral("(B) FSS Type ....................................: ") + d.fssType
          << QStringLiteral("(C) FSS Tax Rate ................................: ") + percent(d.rate) << QString()
          << dashes
          << QStringLiteral("(D) Total FSS DUE THIS PERIOD ...................: ") + amount(d.fssDue) +
                 QStringLiteral(" { A x C }")
          << dashes;
        return t;
    }
    // B and M show this employment's runs alone, so that the sums in braces
    // hold: the previous employment has lines of its own (A and K).
    const QString dashes = QStringLiteral("----------------------------------------------------------- ");
    const QString n = QString::number(runNo);
    const QString bigN = QString::number(runsInYear);
    t << QStringLiteral("(A) Previous Employment Gross Pay (This Year)....: ") + amount(d.prevEmpGross) << QString()
      << QStringLiteral("(B) Previous Runs Gross Pay .....................: ") + amount(d.prevRunsGross - d.prevEmpGross)
      << QStringLiteral("(C) Non-Cash Fringe Benefits (To Date) ..........: ") + amount(d.nonCashFbToDate)
      << QStringLiteral("(D) Gross Pay for this Run ......................: ") + amount(d.runGross) << dashes
      << QStringLiteral("(E) Estimated Annual Income .....................: ") + amount(d.estAnnualIncome) +
             QStringLiteral(" { ((A+B+C+D) / ") + n + QStringLiteral(") x ") + bigN + QStringLiteral(" }")
      << dashes << QString()
      << QStringLiteral("(F) FSS Type ....................................: ") + d.fssType
      << QStringLiteral("(G) FSS Tax Rate ................................: ") + percent(d.rate)
      << QStringLiteral("(H) FSS Tax Rebate ..............................: ") + amount(d.rebate) << dashes
      << QStringLiteral("(I) Estimated Annual FSS Tax ....................: ") + amount(d.estAnnualTax) +
             QStringLiteral(" { (E x G) - H }")
      << dashes << QString()
      << QStringLiteral("(J) Total FSS Tax DUE TO DATE ...................: ") + amount(d.fssDueToDate) +
             QStringLiteral(" { (I / ") + bigN + QStringLiteral(") x ") + n + QStringLiteral(" }")
      << QStringLiteral("(K) Previous Employment FSS .....................: ") + amount(d.prevEmpFss)
      << QStringLiteral("(L) FSS Exemption Amount ........................: ") + amount(d.fssExemptAmt)
      << QStringLiteral("(M) Total FSS PAID TO DATE ......................: ") + amount(d.fssPaidToDate - d.prevEmpFss)
      << dashes
      << QStringLiteral("(N) Total FSS DUE THIS PERIOD ...................: ") + amount(d.fssDue) +
             QStringLiteral(" { J - K - L - M }")
      << QStringLiteral("=========================================================== ");
    return t;
}

std::vector<TaxBand> loadTaxBands(db::Database& db, const QDate& upTo)
{
    db::Query q = db.query(QStringLiteral("select ID, BandType, EDate, FromAmt, ToAmt, Rate, Rebate from tblTaxBands "
                                          "where EDate <= ? order by EDate, ID"));
    q.bind(upTo).exec();
    std::vector<TaxBand> out;
    while (q.next()) {
        TaxBand b;
        b.id = q.integer(QStringLiteral("ID"));
        b.bandType = q.text(QStringLiteral("BandType"));
        b.eDate = q.date(QStringLiteral("EDate"));
        b.fromAmt = q.money(QStringLiteral("FromAmt"));
        b.toAmt = q.money(QStringLiteral("ToAmt"));
        b.rate = q.money(QStringLiteral("Rate"));
        b.rebate = q.money(QStringLiteral("Rebate"));
        out.push_back(b);
    }
    return out;
}

FssCalculation loadFssCalculation(db::Database& db, Frequency f, int year, int runNo, int empNo)
{
    PayrunRepository runs(db);
    const auto run = runs.find(f, year, runNo);
    if (!run)
        throw db::DbError(QStringLiteral("Run not Found !"));
    FssCalculation c;
    FssInputs& in = c.inputs;
    in.year = year;
    in.runNo = runNo;
    in.runsInYear = runs.runsInYear(year, f);
    in.from = run->dateFrom;
    in.to = run->dateTo;

    db::Query p = db.query(QStringLiteral("select TaxStat, TypId, TaxRate, PrevTax, PrevEmol, PayTax, EnforcePTT, "
                                          "FSSEXAMT from tblRunsEmpSet where RunYear = ? and RunNo = ? and EmpNo = ? "
                                          "order by STRID"));
    p.bind(year).bind(runNo).bind(empNo).exec();
    if (!p.next())
        throw db::DbError(QStringLiteral("Employee No. %1 has no parameters for Run No. %2 of %3.")
                              .arg(empNo)
                              .arg(runNo)
                              .arg(year));
    in.taxStat = p.text(QStringLiteral("TaxStat"));
    in.typId = p.integer(QStringLiteral("TypId"));
    in.taxRate = p.integer(QStringLiteral("TaxRate"));
    in.prevTax = p.money(QStringLiteral("PrevTax"));
    in.prevEmol = p.money(QStringLiteral("PrevEmol"));
    in.payTax = p.boolean(QStringLiteral("PayTax"));
    in.enforcePtt = p.boolean(QStringLiteral("EnforcePTT"));
    in.fssExemption = p.money(QStringLiteral("FSSEXAMT"));
    if (in.fssExemption.isNegative())
        in.fssExemption = Money();

    db::Query e = db.query(QStringLiteral("select DOE, DOT from tblEmp where EmpNo = ?"));
    e.bind(empNo).exec();
    if (e.next()) {
        in.doe = e.date(QStringLiteral("DOE"));
        const QDate dot = e.date(QStringLiteral("DOT"));
        in.leavesInRun = dot.isValid() && dot >= in.from && dot <= in.to;
    }

    db::Query g = db.query(QStringLiteral("select Amount from tblRuns where RunYear = ? and RunNo = ? and EmpNo = ? "
                                          "and Frq = ? and FieldCode = 'GROSS' order by TrId"));
    g.bind(year).bind(runNo).bind(empNo).bind(frequencyCode(f)).exec();
    if (g.next())
        in.grossTotal = g.money(QStringLiteral("Amount"));

    std::vector<FringeBenefit> fringe;
    db::Query fb = db.query(QStringLiteral("select FbCat, PayType, Taxable, Amount from tblRunsFBV "
                                           "where EmpNo = ? and RYear = ? and RunNo = ?"));
    fb.bind(empNo).bind(year).bind(runNo).exec();
    while (fb.next()) {
        FringeBenefit b;
        b.category = fb.text(QStringLiteral("FbCat"));
        b.payType = fb.text(QStringLiteral("PayType"));
        b.taxable = fb.boolean(QStringLiteral("Taxable"));
        b.amount = fb.money(QStringLiteral("Amount"));
        fringe.push_back(b);
    }
    in.nonCashThisRun = taxableNonCash(fringe).roundCents();

    const QString oneEmployee = QStringLiteral(" and EmpNo = ? group by EmpNo");
    db::Query ytd = db.query(QLatin1String(kTaxToDateSelect) + oneEmployee);
    ytd.bind(year).bind(runNo).bind(empNo).exec();
    if (ytd.next()) {
        in.grossEarlier = ytd.money(QStringLiteral("TOTGP")).roundCents();
        in.taxEarlier = ytd.money(QStringLiteral("TOTFSS")).roundCents();
    }
    db::Query nc = db.query(QLatin1String(kNonCashToDateSelect) + oneEmployee);
    nc.bind(true).bind(year).bind(runNo).bind(empNo).exec();
    if (nc.next())
        in.nonCashEarlier = nc.money(QStringLiteral("TOT")).roundCents();

    c.data = computeFss(in, loadTaxBands(db, in.to));
    return c;
}

}  // namespace lark::payroll
