#include "payroll/PayrollEngine.h"

#include "core/IniFile.h"
#include "core/ProgramFolder.h"
#include "payroll/PayrollCalendar.h"
#include "payroll/TaxRules.h"

#include <algorithm>
#include <stdexcept>

namespace lark::payroll {
namespace {

// The parameter columns a run copies from the employee master, by name.
const QString kParamColumns = QStringLiteral(
    "Status, Bank, BankAcName, BankAcNo, BIC, DepId, SecId, EmpPos, ASal, TaxStat, TypId, TaxRate, ArrearsTaxRate, "
    "ArrearsTaxAmt, WeekHours, WeekDays, PayBon, PayNI, PayTax, PaySat, PaySun, IsDirector, EnforcePTT, EnforceNIC, "
    "DoNotPayLve, PrevTax, PrevEmol, NiRate, ProbExp, ContractExp, defComRate, defOTRate, FSSEXAMT");

RunParams paramsFrom(const db::Query& q)
{
    RunParams p;
    p.status = q.text(QStringLiteral("Status"));
    p.bank = q.text(QStringLiteral("Bank"));
    p.bankAcName = q.text(QStringLiteral("BankAcName"));
    p.bankAcNo = q.text(QStringLiteral("BankAcNo"));
    p.bic = q.text(QStringLiteral("BIC"));
    p.depId = q.integer(QStringLiteral("DepId"));
    p.secId = q.integer(QStringLiteral("SecId"));
    p.empPos = q.text(QStringLiteral("EmpPos"));
    p.annualSalary = q.money(QStringLiteral("ASal"));
    p.taxStat = q.text(QStringLiteral("TaxStat"));
    p.typId = q.integer(QStringLiteral("TypId"));
    p.taxRate = q.integer(QStringLiteral("TaxRate"));
    p.arrearsTaxRate = q.integer(QStringLiteral("ArrearsTaxRate"));
    p.arrearsTaxAmt = q.money(QStringLiteral("ArrearsTaxAmt"));
    p.weekHours = q.real(QStringLiteral("WeekHours"));
    p.weekDays = q.integer(QStringLiteral("WeekDays"));
    p.payBon = q.boolean(QStringLiteral("PayBon"));
    p.payNi = q.boolean(QStringLiteral("PayNI"));
    p.payTax = q.boolean(QStringLiteral("PayTax"));
    p.paySat = q.boolean(QStringLiteral("PaySat"));
    p.paySun = q.boolean(QStringLiteral("PaySun"));
    p.isDirector = q.boolean(QStringLiteral("IsDirector"));
    p.enforcePtt = q.boolean(QStringLiteral("EnforcePTT"));
    p.enforceNic = q.boolean(QStringLiteral("EnforceNIC"));
    p.doNotPayLeave = q.boolean(QStringLiteral("DoNotPayLve"));
    p.prevTax = q.money(QStringLiteral("PrevTax"));
    p.prevEmol = q.money(QStringLiteral("PrevEmol"));
    p.niRate = q.money(QStringLiteral("NiRate"));
    p.probExp = q.date(QStringLiteral("ProbExp"));
    p.contractExp = q.date(QStringLiteral("ContractExp"));
    p.defComRate = q.money(QStringLiteral("defComRate"));
    p.defOtRate = q.money(QStringLiteral("defOTRate"));
    p.fssExemption = q.money(QStringLiteral("FSSEXAMT"));
    if (p.fssExemption.isNegative())
        p.fssExemption = Money();
    return p;
}

QVariantList paramValues(const RunParams& p)
{
    auto date = [](const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); };
    return {p.status, p.bank, p.bankAcName, p.bankAcNo, p.bic, p.depId, p.secId, p.empPos, db::moneyValue(p.annualSalary),
            p.taxStat, p.typId, p.taxRate, p.arrearsTaxRate, db::moneyValue(p.arrearsTaxAmt), p.weekHours,
            p.weekDays, p.payBon, p.payNi, p.payTax, p.paySat, p.paySun, p.isDirector, p.enforcePtt, p.enforceNic,
            p.doNotPayLeave, db::moneyValue(p.prevTax), db::moneyValue(p.prevEmol), db::moneyValue(p.niRate),
            date(p.probExp), date(p.contractExp), db::moneyValue(p.defComRate), db::moneyValue(p.defOtRate),
            db::moneyValue(p.fssExemption)};
}

// " and <column> = ?" when one employee is asked for.
QString oneEmployee(const std::optional<int>& emp, const QString& column)
{
    return emp ? QStringLiteral(" and %1 = ?").arg(column) : QString();
}

void bindEmp(db::Query& q, const std::optional<int>& emp)
{
    if (emp)
        q.bind(*emp);
}

}  // namespace

RunIsFinal::RunIsFinal(const RunContext& run)
    : db::DbError(QStringLiteral("Payroll Run No.%1 / %2 has been Finalised: nothing more is written to it.")
                      .arg(run.runNo)
                      .arg(run.year))
{
}

PayrollEngine::PayrollEngine(db::Database& db, const Settings& settings, const RuleSet& rules, NiMaker* ni)
    : m_db(db), m_settings(settings), m_rules(rules), m_ni(ni)
{
}

RunContext PayrollEngine::loadRun(Frequency f, int year, int runNo, const ProcessOptions& options)
{
    PayrunRepository runs(m_db);
    const auto row = runs.find(f, year, runNo);
    if (!row)
        throw db::DbError(QStringLiteral("There is no %1 run %2 of %3.").arg(frequencyName(f)).arg(runNo).arg(year));
    RunContext c;
    c.frequency = f;
    c.frq = frequencyCode(f);
    c.year = year;
    c.runNo = runNo;
    c.from = row->dateFrom;
    c.to = row->dateTo;
    c.runsInYear = runs.runsInYear(year, f);
    c.lira = companyWorksInLira(m_db);
    c.paidLeaveAutoRate = m_settings.get(Keys::PaidLeaveAutoRate);
    c.paidDaysAutoRate = m_settings.get(Keys::PaidDaysAutoRate);
    c.payNiOnBonus = m_settings.get(Keys::PayNiOnBonus);
    c.hoursUseMap = m_settings.get(Keys::HoursUseMap);
    c.forceTimeAndAttendance = options.forceTimeAndAttendance;
    c.retainOriginalParams = options.retainOriginalParams;

    db::Query fields = m_db.query(QStringLiteral(
        "select FieldCode, FieldDesc, FieldOper, FieldCatCode, Fieldorder, AutoCalc, getfromta, TADirectAMT "
        "from tblFields order by Fieldorder, FieldId"));
    fields.exec();
    while (fields.next()) {
        FieldDef d;
        d.code = fields.text(QStringLiteral("FieldCode")).trimmed();
        d.desc = fields.text(QStringLiteral("FieldDesc"));
        d.oper = fields.text(QStringLiteral("FieldOper")).trimmed();
        d.catCode = fields.text(QStringLiteral("FieldCatCode"));
        d.order = fields.integer(QStringLiteral("Fieldorder"));
        d.autoCalc = fields.boolean(QStringLiteral("AutoCalc"));
        d.fromTimeAndAttendance = fields.boolean(QStringLiteral("getfromta"));
        d.timeAndAttendanceAmount = fields.boolean(QStringLiteral("TADirectAMT"));
        if (c.hoursUseMap) {
            const QString column = m_settings.hoursColumnFor(d.code);
            if (!column.isEmpty())
                c.hoursMap[d.code.toUpper()] = column;
        }
        c.fields.push_back(d);
    }

    // Statutory bonuses, with the issue months of CustomBon.ini.
    const IniFile custom(ProgramFolder::file(QStringLiteral("CustomBon.ini")));
    c.bonusProRataDisabled = custom.readBool(QStringLiteral("GovBon"), QStringLiteral("DisableProRata"), false);
    BonusRepository bonuses(m_db);
    db::Query paid = m_db.query(QStringLiteral("select count(*) from tblPayrun where RYear = ? and BonCode = ? and FRQ = ?"));
    for (const char* code : {"MAR", "JUN", "SEP", "DEC"}) {
        BonusCode b;
        b.code = QString::fromLatin1(code);
        b.terms = bonuses.terms(b.code);
        if (!b.terms.found)
            continue;
        paid.bind(year).bind(b.code).bind(c.frq).exec();
        b.paidThisYear = paid.next() && paid.value(0).toInt() > 0;
        paid.bind(year + 1).bind(b.code).bind(c.frq).exec();
        b.paidNextYear = paid.next() && paid.value(0).toInt() > 0;
        b.customMonth = custom.readInteger(QStringLiteral("GovBon"), b.code, 0);
        c.bonuses.push_back(b);
    }

    // The rate tables of income tax and NI, once for the run.
    c.taxBands = loadTaxBands(m_db, c.to);
    for (const NiRate& r : NiRateRepository(m_db).all())
        if (r.eDate.isValid() && r.eDate <= c.to)
            c.niRates.push_back(r);
    return c;
}

std::vector<int> PayrollEngine::runEmployees(const RunContext& run)
{
    db::Query q = m_db.query(QStringLiteral("select EmpNo from tblEmp where %1 order by EmpNo")
                                 .arg(QString::fromLatin1(kRunMembership)));
    q.bind(run.to).bind(run.from).bind(run.frq).exec();
    std::vector<int> out;
    while (q.next())
        out.push_back(q.integer(QStringLiteral("EmpNo")));
    return out;
}

// Reads the inputs of a run's employees: each step one statement over the
// run (or the one employee asked for), its rows handed to the employee they
// belong to.
class PayrollEngine::InputReader {
public:
    InputReader(PayrollEngine& engine, const RunContext& run, std::optional<int> onlyEmp)
        : m_engine(engine), m_run(run), m_onlyEmp(onlyEmp)
    {
    }

    std::map<int, EmployeeInputs> read()
    {
        readEmployees();
        readRunState();
        readFixedData();
        readBenefits();
        readLeaveAndHours();
        readNiMondays();
        readYearToDate();
        for (auto& [emp, in] : m_inputs)
            std::sort(in.salaries.begin(), in.salaries.end(),
                      [](const SalaryChange& a, const SalaryChange& b) { return a.from < b.from; });
        return std::move(m_inputs);
    }

private:
    using Take = std::function<void(EmployeeInputs&, const db::Query&)>;

    // Runs `select` (its WHERE clause last) with the one-employee condition
    // on `empColumn` added and `tail` (GROUP BY, ORDER BY) after it, and
    // hands each row to the employee of its `empColumn`.
    void eachRow(const QString& select, const QString& empColumn, const QVariantList& values, const Take& take,
                 const QString& tail = {})
    {
        QString sql = select + oneEmployee(m_onlyEmp, empColumn);
        if (!tail.isEmpty())
            sql += u' ' + tail;
        db::Query& q = m_engine.statement(sql);
        for (const QVariant& v : values)
            q.bind(v);
        bindEmp(q, m_onlyEmp);
        q.exec();
        while (q.next()) {
            const auto it = m_inputs.find(q.integer(empColumn));
            if (it != m_inputs.end())
                take(it->second, q);
        }
    }

    // The employees of the run with their master parameters.
    void readEmployees()
    {
        db::Query& q =
            m_engine.statement(QStringLiteral("select EmpNo, Name, Surname, DOB, DOE, DOT, %1 from tblEmp where %2%3")
                                   .arg(kParamColumns, QString::fromLatin1(kRunMembership),
                                        oneEmployee(m_onlyEmp, QStringLiteral("EmpNo"))));
        q.bind(m_run.to).bind(m_run.from).bind(m_run.frq);
        bindEmp(q, m_onlyEmp);
        q.exec();
        while (q.next()) {
            EmployeeInputs in;
            in.empNo = q.integer(QStringLiteral("EmpNo"));
            in.name = q.text(QStringLiteral("Name"));
            in.surname = q.text(QStringLiteral("Surname"));
            in.dob = q.date(QStringLiteral("DOB"));
            in.doe = q.date(QStringLiteral("DOE"));
            in.dot = q.date(QStringLiteral("DOT"));
            in.params = paramsFrom(q);
            m_inputs[in.empNo] = std::move(in);
        }
        if (m_onlyEmp && !m_inputs.count(*m_onlyEmp))
            throw db::DbError(QStringLiteral("Employee No. %1 is not an employee of %2 run %3 of %4.")
                                  .arg(*m_onlyEmp)
                                  .arg(frequencyName(m_run.frequency))
                                  .arg(m_run.runNo)
                                  .arg(m_run.year));
    }

    // What the run already holds: the parameters it was processed with
    // (kept unless asked otherwise), the salary history and its lines.
    void readRunState()
    {
        const RunContext& run = m_run;
        eachRow(QStringLiteral("select EmpNo, %1 from tblRunsEmpSet where RunYear = ? and RunNo = ?").arg(kParamColumns),
                QStringLiteral("EmpNo"), {run.year, run.runNo}, [&run](EmployeeInputs& in, const db::Query& q) {
                    if (run.retainOriginalParams) {
                        in.params = paramsFrom(q);
                        in.storeParams = false;
                    }
                });
        eachRow(QStringLiteral("select EmpNo, EDate, ASal from tblSalaries where EDate is not null"),
                QStringLiteral("EmpNo"), {}, [](EmployeeInputs& in, const db::Query& q) {
                    in.salaries.push_back({q.date(QStringLiteral("EDate")), q.money(QStringLiteral("ASal"))});
                });
        eachRow(QStringLiteral("select TrId, EmpNo, FieldCode, FieldCatCode, Fieldorder, Amount, Hrs, Rate, myText "
                               "from tblRuns where RunYear = ? and RunNo = ?"),
                QStringLiteral("EmpNo"), {run.year, run.runNo}, [](EmployeeInputs& in, const db::Query& q) {
                    RunLine l;
                    l.trId = q.integer64(QStringLiteral("TrId"));
                    l.fieldCode = q.text(QStringLiteral("FieldCode")).trimmed();
                    l.fieldCatCode = q.text(QStringLiteral("FieldCatCode"));
                    l.fieldOrder = q.integer(QStringLiteral("Fieldorder"));
                    l.amount = q.money(QStringLiteral("Amount"));
                    l.units = q.real(QStringLiteral("Hrs"));
                    l.rate = q.money(QStringLiteral("Rate"));
                    l.myText = q.text(QStringLiteral("myText"));
                    in.previousLines.emplace(l.fieldCode.toUpper(), l);
                });
    }

    // Fixed data and what the run's previous processing posted from it.
    void readFixedData()
    {
        std::map<int, std::map<QString, Money>> posted;
        eachRow(QStringLiteral("select EmpNo, FieldCode, Amount from tblRunsFixedData where RYear = ? and RunNo = ?"),
                QStringLiteral("EmpNo"), {m_run.year, m_run.runNo}, [&posted](EmployeeInputs& in, const db::Query& q) {
                    posted[in.empNo][q.text(QStringLiteral("FieldCode")).toUpper()] = q.money(QStringLiteral("Amount"));
                });
        eachRow(QStringLiteral("select EmpNo, FieldCode, Amount, isRate from tblFixedData where FieldCode is not null"),
                QStringLiteral("EmpNo"), {}, [&posted](EmployeeInputs& in, const db::Query& q) {
                    FixedImage f;
                    f.fieldCode = q.text(QStringLiteral("FieldCode")).trimmed();
                    f.amount = q.money(QStringLiteral("Amount"));
                    f.isRate = q.boolean(QStringLiteral("isRate"));
                    if (!f.isRate) {
                        const auto& mine = posted[in.empNo];
                        const auto it = mine.find(f.fieldCode.toUpper());
                        f.posted = it == mine.end() ? Money() : it->second;
                    }
                    in.fixed.push_back(f);
                });
    }

    // Fringe benefits of the run and the exemption used in earlier runs.
    void readBenefits()
    {
        eachRow(QStringLiteral("select EmpNo, FbCat, FbDesc, Amount, Taxable, PayType, FbYear, FbRunNo, Recurs from tblFBV "
                               "where (FbYear = 0 or FbYear = ?) and (FbRunNo = 0 or FbRunNo = ?)"),
                QStringLiteral("EmpNo"), {m_run.year, m_run.runNo}, [](EmployeeInputs& in, const db::Query& q) {
                    FringeBenefit f;
                    f.category = q.text(QStringLiteral("FbCat")).trimmed();
                    f.desc = q.text(QStringLiteral("FbDesc"));
                    f.amount = q.money(QStringLiteral("Amount"));
                    f.taxable = q.boolean(QStringLiteral("Taxable"));
                    f.payType = q.text(QStringLiteral("PayType")).trimmed();
                    f.fbYear = q.integer(QStringLiteral("FbYear"));
                    f.fbRunNo = q.integer(QStringLiteral("FbRunNo"));
                    f.recurs = q.boolean(QStringLiteral("Recurs"));
                    in.fringe.push_back(f);
                });
        eachRow(QStringLiteral("select EmpNo, sum(Amount) as amt from tblRuns where FieldCode = 'EXFB' and RunYear = ? "
                               "and RunNo < ?"),
                QStringLiteral("EmpNo"), {m_run.year, m_run.runNo},
                [](EmployeeInputs& in, const db::Query& q) { in.exemptedEarlier = q.money(QStringLiteral("amt")); },
                QStringLiteral("group by EmpNo"));
    }

    // Paid leave of the period (vacation and sick leave taken, stored
    // negative) and the clocked hours of the run.
    void readLeaveAndHours()
    {
        eachRow(QStringLiteral("select EmpNo, sum(Vac) as vac, sum(Sick) as sick from tblLveTrans "
                               "where LeaveDate between ? and ? and Oper = 'APP'"),
                QStringLiteral("EmpNo"), {m_run.from, m_run.to},
                [](EmployeeInputs& in, const db::Query& q) {
                    in.paidLeaveTaken = -(q.real(QStringLiteral("vac")) + q.real(QStringLiteral("sick")));
                },
                QStringLiteral("group by EmpNo"));
        eachRow(QStringLiteral("select * from tbleHrs where RunYear = ? and RunNo = ?"), QStringLiteral("Empno"),
                {m_run.year, m_run.runNo}, [](EmployeeInputs& in, const db::Query& q) {
                    std::map<QString, double> row;
                    for (const QString& column : q.columnNames())
                        row[column.toLower()] = q.real(column);
                    in.hours = row;
                });
    }

    // Extra NI Mondays of the run, and Mondays without NI from the start of
    // the year (extra NI Mondays are weeks of earlier periods) to the end of
    // the period.
    void readNiMondays()
    {
        eachRow(QStringLiteral("select empno, mon from tblExtraNi where RunYear = ? and RunNo = ?"),
                QStringLiteral("empno"), {m_run.year, m_run.runNo},
                [](EmployeeInputs& in, const db::Query& q) { in.extraNiMondays.push_back(q.date(QStringLiteral("mon"))); },
                QStringLiteral("order by mon"));
        QDate noNiFrom = qMin(QDate(m_run.year, 1, 1), m_run.from);
        for (const auto& [emp, in] : m_inputs)
            for (const QDate& d : in.extraNiMondays)
                if (d.isValid() && d < noNiFrom)
                    noNiFrom = d;
        eachRow(QStringLiteral("select EmpNo, Mon from tblNoPayMon where Mon >= ? and Mon <= ?"), QStringLiteral("EmpNo"),
                {noNiFrom, m_run.to}, [](EmployeeInputs& in, const db::Query& q) {
                    if (const QDate d = q.date(QStringLiteral("Mon")); d.isValid())
                        in.noNiMondays.insert(d);
                });
    }

    // The year to date of the income tax: gross and tax of the earlier runs
    // of the year (any frequency) and their taxable non-cash benefits.
    void readYearToDate()
    {
        eachRow(QLatin1String(kTaxToDateSelect), QStringLiteral("EmpNo"), {m_run.year, m_run.runNo},
                [](EmployeeInputs& in, const db::Query& q) {
                    in.grossEarlier = q.money(QStringLiteral("TOTGP")).roundCents();
                    in.taxEarlier = q.money(QStringLiteral("TOTFSS")).roundCents();
                },
                QStringLiteral("group by EmpNo"));
        eachRow(QLatin1String(kNonCashToDateSelect), QStringLiteral("EmpNo"), {true, m_run.year, m_run.runNo},
                [](EmployeeInputs& in, const db::Query& q) {
                    in.nonCashFringeEarlier = q.money(QStringLiteral("TOT")).roundCents();
                },
                QStringLiteral("group by EmpNo"));
    }

    PayrollEngine& m_engine;
    const RunContext& m_run;
    const std::optional<int> m_onlyEmp;
    std::map<int, EmployeeInputs> m_inputs;
};

std::map<int, EmployeeInputs> PayrollEngine::loadInputs(const RunContext& run, std::optional<int> onlyEmp)
{
    return InputReader(*this, run, onlyEmp).read();
}

db::Query& PayrollEngine::statement(const QString& sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements.emplace(sql, std::make_unique<db::Query>(m_db, sql)).first;
    return *it->second;
}

void PayrollEngine::store(const RunContext& run, const EmployeeInputs& in, const EmployeeResult& r)
{
    db::Transaction tx(m_db);
    const int e = in.empNo;
    auto exec = [this](const QString& sql, const QVariantList& values) {
        db::Query& q = statement(sql);
        for (const QVariant& v : values)
            q.bind(v);
        q.exec();
    };
    // The run as it is now, inside the transaction: a run finalised since
    // the pass began is never written.
    {
        db::Query& state = statement(QStringLiteral("select Final from tblPayrun where FRQ = ? and RYear = ? and RunNo = ?") +
                                     m_db.forUpdate());
        state.bind(run.frq).bind(run.year).bind(run.runNo).exec();
        if (!state.next())
            throw db::DbError(QStringLiteral("Run not Found !"));
        const bool final = state.boolean(QStringLiteral("Final"));
        while (state.next()) {
        }
        if (final)
            throw RunIsFinal(run);
    }
    // The lines the employee has in the run now, read inside the
    // transaction: each field is updated in place or inserted once.
    std::map<QString, qint64> existing;
    {
        db::Query& q = statement(QStringLiteral("select TrId, FieldCode from tblRuns where RunYear = ? and RunNo = ? and EmpNo = ?"));
        q.bind(run.year).bind(run.runNo).bind(e).exec();
        while (q.next())
            existing.emplace(q.text(QStringLiteral("FieldCode")).trimmed().toUpper(), q.integer64(QStringLiteral("TrId")));
    }
    // The fixed data as applied to this run.
    exec(QStringLiteral("delete from tblRunsFixedData where EmpNo = ? and RYear = ? and RunNo = ?"),
         {e, run.year, run.runNo});
    for (const FixedImage& f : in.fixed)
        exec(QStringLiteral("insert into tblRunsFixedData (EmpNo, FieldCode, Amount, RYear, RunNo, PostedAmt, Frq, "
                            "isRate) values (?, ?, ?, ?, ?, ?, ?, ?)"),
             {e, f.fieldCode, db::moneyValue(f.amount), run.year, run.runNo, db::moneyValue(f.posted), run.frq,
              f.isRate});
    // The fringe benefits as copied into this run.
    exec(QStringLiteral("delete from tblRunsFBV where EmpNo = ? and RYear = ? and RunNo = ?"), {e, run.year, run.runNo});
    for (const FringeBenefit& f : in.fringe)
        exec(QStringLiteral("insert into tblRunsFBV (EmpNo, RYear, RunNo, FbCat, FbDesc, Amount, Taxable, PayType, "
                            "FbYear, FbRunNo, Recurs, Frq) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {e, run.year, run.runNo, f.category, f.desc, db::moneyValue(f.amount), f.taxable, f.payType, f.fbYear,
              f.fbRunNo, f.recurs, run.frq});
    // The parameters of the run.
    if (in.storeParams) {
        exec(QStringLiteral("delete from tblRunsEmpSet where EmpNo = ? and RunYear = ? and RunNo = ?"),
             {e, run.year, run.runNo});
        static const QString insertParams = [] {
            QStringList marks;
            for (int i = 0; i < kParamColumns.count(u',') + 1; ++i)
                marks << QStringLiteral("?");
            return QStringLiteral("insert into tblRunsEmpSet (RunYear, RunNo, EmpNo, %1) values (?, ?, ?, %2)")
                .arg(kParamColumns, marks.join(u','));
        }();
        exec(insertParams, QVariantList{run.year, run.runNo, e} + paramValues(in.params));
    }
    // The NI break-down.
    exec(QStringLiteral("delete from tblRunsNi where EmpNo = ? and RYear = ? and RunNo = ?"), {e, run.year, run.runNo});
    try {
        for (const NiLine& n : r.ni)
            exec(QStringLiteral("insert into tblRunsNi (EmpNo, RYear, RunNo, Mon, EmpRate, EmployersRate, ASal, "
                                "Cat, Extra, MatFund) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {e, run.year, run.runNo, n.monday, db::moneyValue(n.employee), db::moneyValue(n.employer),
                  db::moneyValue(n.annualWage), n.category, n.extra, db::moneyValue(n.maternity)});
    } catch (const db::DbError& err) {
        throw db::DbError(QStringLiteral("Error Filing NI BreakDown !\r\r") + err.message());
    }
    // The lines.
    db::Query& update = statement(QStringLiteral(
        "update tblRuns set Frq = ?, FieldCatCode = ?, Fieldorder = ?, Amount = ?, Hrs = ?, Rate = ? where TrId = ?"));
    db::Query& insert = statement(QStringLiteral("insert into tblRuns (Frq, RunYear, RunNo, EmpNo, FieldCode, FieldCatCode, "
                                                 "Fieldorder, Amount, Hrs, Rate) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const RunLine& l : r.lines) {
        const auto it = existing.find(l.fieldCode.trimmed().toUpper());
        if (it != existing.end())
            update.bind(run.frq).bind(l.fieldCatCode).bind(l.fieldOrder).bind(l.amount).bind(l.units).bind(l.rate)
                .bind(it->second).exec();
        else
            insert.bind(run.frq).bind(run.year).bind(run.runNo).bind(e).bind(l.fieldCode).bind(l.fieldCatCode)
                .bind(l.fieldOrder).bind(l.amount).bind(l.units).bind(l.rate).exec();
    }
    // The clocked hours this pay was worked out from are taken: the
    // punch-card side no longer changes them (its allocation waits for the
    // payroll's lock, which the pass holds).
    if (in.hours)
        exec(QStringLiteral("update tbleHrs set eUpdated = ? where RunYear = ? and RunNo = ? and Empno = ? and eUpdated = ?"),
             {true, run.year, run.runNo, e, false});
    tx.commit();
}

EmployeeResult PayrollEngine::processEmployee(const RunContext& run, int empNo, bool alone)
{
    auto inputs = loadInputs(run, empNo);
    EmployeeInputs& in = inputs.at(empNo);
    in.processedAlone = alone;
    EmployeeResult r;
    try {
        r = computeEmployee(run, in, m_rules, m_ni);
    } catch (const std::exception& e) {
        throw db::DbError(QString::fromUtf8(e.what()));
    }
    store(run, in, r);
    return r;
}

PassResult PayrollEngine::processRun(const RunContext& run, const std::function<bool(int, int)>& progress,
                                     bool stopOnFailure)
{
    PassResult pass;
    std::map<int, EmployeeInputs> inputs = loadInputs(run, std::nullopt);
    const int total = int(inputs.size());
    int done = 0;
    for (auto& [emp, in] : inputs) {
        try {
            const EmployeeResult r = computeEmployee(run, in, m_rules, m_ni);
            store(run, in, r);
            if (!r.bonusCode.isEmpty())
                pass.bonusCode = r.bonusCode;
            ++pass.processed;
        } catch (const RunIsFinal& e) {
            pass.failures.emplace_back(emp, e.message());
            break;
        } catch (const std::exception& e) {
            pass.failures.emplace_back(emp, QString::fromUtf8(e.what()));
            if (stopOnFailure)
                break;
        }
        ++done;
        if (progress && !progress(done, total)) {
            pass.cancelled = true;
            break;
        }
    }
    return pass;
}

}  // namespace lark::payroll
