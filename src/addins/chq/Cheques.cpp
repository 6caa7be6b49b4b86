#include "addins/chq/Cheques.h"

#include "core/General.h"
#include "core/IniFile.h"

#include <array>

namespace lark::chq {

namespace {

// Where an item goes on one layout: left, top.
struct Spot {
    int left;
    int top;
};

// name, words line 1, words line 2, date, amount, marker.
struct Layout {
    std::array<Spot, 6> at;
    const char* marker;
};

// Widths of the six items, in layout units.
constexpr std::array<int, 6> kWidth{356, 374, 375, 117, 70, 64};

const Layout& layoutOf(ChequeLayout l)
{
    static const std::array<Layout, 4> layouts{{
        {{{{17, 533}, {0, 562}, {0, 593}, {380, 501}, {425, 562}, {17, 31}}}, "HSBC"},
        {{{{17, 533}, {0, 562}, {0, 593}, {388, 485}, {425, 563}, {17, 31}}}, "BOV"},
        {{{{17, 533}, {0, 562}, {0, 593}, {380, 487}, {425, 563}, {17, 31}}}, "APS"},
        {{{{17, 522}, {0, 551}, {0, 582}, {388, 491}, {425, 529}, {17, 31}}}, "LOMBARD"},
    }};
    return layouts[std::size_t(l)];
}

// The cheque forms were laid out for Courier New and Arial; Liberation Mono
// and Liberation Sans (fonts-liberation2) have the same character widths,
// so a text clipped to its box on the form is clipped in the same place.
reports::TextStyle courier()
{
    reports::TextStyle s;
    s.family = QStringLiteral("Liberation Mono");
    s.pointSize = 10;
    s.align = Qt::AlignLeft | Qt::AlignTop;
    s.overflow = reports::Overflow::Clip;
    return s;
}

reports::TextStyle arial()
{
    reports::TextStyle s = courier();
    s.family = QStringLiteral("Liberation Sans");
    s.pointSize = 12;
    return s;
}

const Money kLimit = Money::fromUnits(100000);

}  // namespace

QString layoutName(ChequeLayout l)
{
    switch (l) {
    case ChequeLayout::Hsbc: return QStringLiteral("HSBC");
    case ChequeLayout::BankOfValletta: return QStringLiteral("Bank Of Valletta");
    case ChequeLayout::Aps: return QStringLiteral("APS");
    case ChequeLayout::Lombard: return QStringLiteral("Lombard Bank");
    }
    return {};
}

std::optional<ChequeLayout> layoutFromCode(const QString& code)
{
    const QString c = code.trimmed().toLower();
    static const std::array<const char*, 4> codes{"hsbc", "bov", "aps", "lombard"};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (c == QLatin1String(codes[i]) || c == QString::number(i))
            return ChequeLayout(i);
    }
    return std::nullopt;
}

ChequeSettings ChequeSettings::load(const QString& path)
{
    const IniFile ini(path);
    ChequeSettings s;
    s.x = ini.readInteger(QStringLiteral("Offsets"), QStringLiteral("X"), 0);
    s.y = ini.readInteger(QStringLiteral("Offsets"), QStringLiteral("Y"), 0);
    const int type = ini.readInteger(QStringLiteral("Setup"), QStringLiteral("ChqType"), 0);
    s.layout = type >= 0 && type <= 3 ? ChequeLayout(type) : ChequeLayout::Hsbc;
    return s;
}

bool ChequeSettings::save(const QString& path, QString* error) const
{
    IniFile ini(path);
    ini.writeInteger(QStringLiteral("Offsets"), QStringLiteral("X"), x);
    ini.writeInteger(QStringLiteral("Offsets"), QStringLiteral("Y"), y);
    ini.writeInteger(QStringLiteral("Setup"), QStringLiteral("ChqType"), int(layout));
    return ini.save(error);
}

QString ChequePayee::payeeLine() const
{
    QString title;
    if (sex.compare(u"Male", Qt::CaseInsensitive) == 0)
        title = QStringLiteral("Mr ");
    else if (sex.compare(u"Female", Qt::CaseInsensitive) == 0)
        title = QStringLiteral("Ms ");
    return title + name + u' ' + surname;
}

std::vector<int> chequesNeeded(db::Database& db, payroll::Frequency f, int year, int runNo, int empNo)
{
    db::Query q = db.query(QStringLiteral(
        "select tr.EmpNo as empno from tblRuns tr "
        "where tr.RunNo = ? and tr.RunYear = ? and tr.Frq = ? and (tr.EmpNo = ? or -1 = ?) and tr.FieldCode = 'NET' "
        "group by tr.EmpNo order by tr.EmpNo"));
    q.bind(runNo).bind(year).bind(payroll::frequencyCode(f)).bind(empNo).bind(empNo).exec();
    std::vector<int> list;
    while (q.next())
        list.push_back(q.integer("empno"));
    return list;
}

std::optional<ChequePayee> chequeFor(db::Database& db, payroll::Frequency f, int year, int runNo, int empNo)
{
    db::Query q = db.query(QStringLiteral(
        "select tr.EmpNo as empno, te.Name as name, te.Surname as surname, te.Sex as sex, sum(tr.Amount) as amt "
        "from tblRuns tr left join tblEmp te on te.EmpNo = tr.EmpNo "
        "where tr.RunNo = ? and tr.RunYear = ? and tr.Frq = ? and tr.EmpNo = ? and tr.FieldCode = 'NET' "
        "group by tr.EmpNo, te.Name, te.Surname, te.Sex"));
    q.bind(runNo).bind(year).bind(payroll::frequencyCode(f)).bind(empNo).exec();
    if (!q.next())
        return std::nullopt;
    return ChequePayee{q.integer("empno"), q.text("name"), q.text("surname"), q.text("sex"), q.money("amt")};
}

std::vector<int> finalRuns(db::Database& db, payroll::Frequency f, int year)
{
    db::Query q = db.query(QStringLiteral(
        "select RunNo from tblPayrun where FRQ = ? and RYear = ? and Final = ? order by RunNo"));
    q.bind(payroll::frequencyCode(f)).bind(year).bind(true).exec();
    std::vector<int> runs;
    while (q.next())
        runs.push_back(q.integer("RunNo"));
    return runs;
}

QString refusal(const ChequePayee& p)
{
    if (p.net.isNegative())
        return QStringLiteral("Negative net pay %1, no cheque: EmpNo: %2").arg(p.net.toString(2)).arg(p.empNo);
    if (p.net.roundCents() >= kLimit)
        return QStringLiteral("Net pay %1 is too large for a cheque: EmpNo: %2").arg(p.net.toString(2)).arg(p.empNo);
    return {};
}

std::pair<QString, QString> wordLines(Money amount)
{
    const QString words = AmountInWords(amount.roundCents(), true);
    const qsizetype mark = words.indexOf(u'#');
    if (mark < 0)
        return {words, {}};
    return {words.left(mark), words.mid(mark + 1)};
}

reports::Page chequePage(ChequeLayout layout, const ChequePayee& payee, const QDate& payDate, int x, int y)
{
    reports::Page page;
    page.size = QPageSize(QPageSize::A4);
    page.orientation = QPageLayout::Landscape;
    const qreal margin = reports::mm(12.7);
    page.margins = QMarginsF(margin, margin, margin, margin);
    const Layout& l = layoutOf(layout);
    const auto [line1, line2] = wordLines(payee.net);
    const std::array<QString, 6> texts{payee.payeeLine(),
                                       line1,
                                       line2,
                                       payDate.toString(QStringLiteral("dd-MM-yyyy")),
                                       payee.net.roundCents().toString(2),
                                       QString::fromLatin1(l.marker)};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const bool figures = i == 4;
        const QRectF rect(margin + l.at[i].left + x, margin + l.at[i].top + y, kWidth[i], figures ? 16 : 13);
        page.items.push_back({reports::TextItem{rect, texts[i], figures ? arial() : courier()}, reports::BandKind::Detail,
                              int(i), rect.topLeft()});
    }
    return page;
}

ChequeRun buildChequeRun(db::Database& db, payroll::Frequency f, int year, int runNo, const QDate& payDate,
                         const ChequeSettings& settings, int empNo)
{
    ChequeRun run;
    run.model.title = QStringLiteral("Cheques %1/%2/%3").arg(payroll::frequencyCode(f)).arg(year).arg(runNo);
    const std::vector<int> needed = chequesNeeded(db, f, year, runNo, empNo);
    run.needed = int(needed.size());
    for (const int no : needed) {
        run.entries.push_back({no, std::nullopt});
        const std::optional<ChequePayee> p = chequeFor(db, f, year, runNo, no);
        if (!p)
            continue;
        if (p->net.roundCents().isZero()) {
            run.unpaid << QStringLiteral("No net pay, no cheque: EmpNo: %1").arg(p->empNo);
            continue;
        }
        const QString why = refusal(*p);
        if (!why.isEmpty()) {
            run.refused << why;
            continue;
        }
        run.entries.back().page = run.model.pages.size();
        run.model.pages.push_back(chequePage(settings.layout, *p, payDate, settings.x, settings.y));
    }
    return run;
}

EmployeeChoice lookUpEmployee(db::Database& db, const QString& typed)
{
    EmployeeChoice choice;
    bool isNumber = false;
    const int no = typed.trimmed().toInt(&isNumber);
    if (!isNumber) {
        choice.message = QStringLiteral("Invalid Employee No. format !");
        return choice;
    }
    db::Query q = db.query(QStringLiteral("select Name as name, Surname as surname from tblEmp where EmpNo = ?"));
    q.bind(no).exec();
    if (!q.next()) {
        choice.message = QStringLiteral("Unkown Employee !");
        choice.clearBox = true;
        return choice;
    }
    choice.empNo = no;
    choice.name = q.text("name") + u' ' + q.text("surname");
    return choice;
}

int printCheques(const ChequeRun& run, bool manualFeed, const std::function<bool(int n)>& insert,
                 const std::function<bool(const reports::Page&)>& print)
{
    int printed = 0;
    int n = 0;
    for (const ChequeEntry& entry : run.entries) {
        ++n;
        if (manualFeed && !insert(n))
            break;
        if (!entry.page)
            continue;
        if (!print(run.model.pages[*entry.page]))
            break;
        ++printed;
    }
    return printed;
}

}  // namespace lark::chq
