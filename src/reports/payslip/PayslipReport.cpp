#include "reports/payslip/PayslipReport.h"

#include "payroll/EmploymentType.h"
#include "core/Format.h"
#include "core/General.h"
#include "mail/MailSender.h"
#include "reports/BandedReport.h"
#include "reports/Render.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

namespace lark::reports::payslip {

// ---- Currency

PayslipCurrency PayslipCurrency::forState(int eurState)
{
    PayslipCurrency c;
    c.state = eurState == 0 || eurState == 1 ? eurState : 2;
    const QString euro = QStringLiteral("€");
    const QString lira = QStringLiteral("Lm");
    c.primary = c.state == 0 ? lira : euro;
    c.secondary = c.state == 0 ? euro : c.state == 1 ? lira : QString();
    return c;
}

PayslipCurrency PayslipCurrency::fromSymbols(const QString& primary, const QString& secondary)
{
    PayslipCurrency c;
    c.primary = primary;
    c.secondary = secondary;
    c.state = secondary.isEmpty() ? 2 : primary == u"Lm" ? 0 : 1;
    return c;
}

Money PayslipCurrency::exchangeRate() const { return Money::fromRaw(state == 0 ? 4293 : 23294); }

Money PayslipCurrency::secondaryOf(Money amount) const { return amount.div(exchangeRate()); }

QString PayslipCurrency::rateNote() const
{
    // A euro-only company has no lira values: no note.
    if (!hasSecondary())
        return {};
    // The rate in its shortest decimal form: 0.4293, 2.3294. With liri
    // first the note gives liri per euro; with euro first it gives the lira
    // rate the other way round, euro per lira, the divisor of the liri
    // column (100.00 euro show as 42.93 liri).
    QString rate = exchangeRate().toString(4);
    while (rate.endsWith(u'0'))
        rate.chop(1);
    if (rate.endsWith(u'.'))
        rate.chop(1);
    const QString ending = QStringLiteral(" and are for information purposes only.");
    if (state == 0)
        return QStringLiteral("Values displayed in Euro are based on the rate of 1 Euro = Lm ") + rate + ending;
    return QStringLiteral("Values displayed in Maltese Lira are based on the rate of 1 MTL = € ") + rate + ending;
}

// ---- Layout constants (report units of 1/96 inch)

namespace {

constexpr qreal kLine = 15;  // one payslip line
constexpr qreal kDescLeft = 0, kDescWidth = 150;
constexpr qreal kUnitsLeft = 150, kUnitsWidth = 44;
constexpr qreal kRateLeft = 196, kRateWidth = 56;
constexpr qreal kAmountLeft = 254, kAmountWidth = 60;
constexpr qreal kSecondLeft = 316, kSecondWidth = 56;
constexpr qreal kOperWidth = 10;
// The operator follows the last amount column.
constexpr qreal operLeft(bool secondary) { return secondary ? 376 : 316; }
constexpr qreal kLinesRight = 385;
constexpr qreal kBoxLeft = 396;  // the boxes beside the lines, to the right margin
constexpr qreal kBoxLine = 10;   // a line of a box
constexpr qreal kBoxPad = 3;
constexpr qreal kBoxGap = 6;
constexpr qreal kSignatureBlock = 52;
constexpr qreal kCredit = 16;

const TextStyle& bodyStyle()
{
    static const TextStyle s = TextStyle().withSize(8).withOverflow(Overflow::Elide);
    return s;
}

const TextStyle& boxStyle()
{
    static const TextStyle s = [] {
        TextStyle t = TextStyle().withSize(7).withFixedPitch();
        t.overflow = Overflow::Visible;
        return t;
    }();
    return s;
}

QString padRight(const QString& t, int n) { return PadText(t, u' ', n, false); }
QString padLeft(const QString& t, int n) { return PadText(t, u' ', n, true); }

// The picture behind the lines with "Print Water Mark": the product's name
// in a very light grey, slanted.
const QImage& watermarkImage()
{
    static const QImage image = [] {
        QImage img(900, 420, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(150);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0, 0, 0, 20));
        p.translate(img.width() / 2.0, img.height() / 2.0);
        p.rotate(-18);
        p.drawText(QRectF(-450, -110, 900, 220), Qt::AlignCenter, QStringLiteral("LARK"));
        p.end();
        return img;
    }();
    return image;
}

qreal boxHeight(const QStringList& lines) { return lines.size() * kBoxLine + 2 * kBoxPad; }

}  // namespace

// ---- Preparing

PayslipReport::PayslipReport(PayslipRun run, PayslipOptions options, PayslipCurrency currency, double fontRatio,
                         PayslipVariant variant)
    : m_run(std::move(run)), m_options(optionsFor(variant, std::move(options))), m_currency(std::move(currency)),
      m_variant(variant)
{
    // E-mailing sends each payslip on sheets of its own.
    if (m_options.sendEmail)
        m_options.onePerPage = true;
    m_fontRatio = m_options.ignoreFontRatio || !(fontRatio > 0) ? 1.0 : fontRatio;
    prepare();
}

QString PayslipReport::processCaption() const
{
    return QStringLiteral("Year: %1  Process No. %2").arg(m_run.year).arg(m_run.runNo);
}

QString PayslipReport::rateNote() const
{
    switch (m_variant) {
    case PayslipVariant::Brennan:  // liri per euro whichever currency leads; none without liri
        return m_currency.hasSecondary() ? brennanRateNote() : QString();
    case PayslipVariant::Lombard:
        return {};
    case PayslipVariant::Standard:
    case PayslipVariant::Oakridge:
        break;
    }
    return m_currency.rateNote();
}

QString PayslipReport::amountText(Money m) { return Format::amount(m, 2, false); }

QString PayslipReport::hoursText(double v)
{
    QString t = QString::number(v, 'f', 2);
    if (t == u"-0.00")
        t = QStringLiteral("0.00");
    return t;
}

QString PayslipReport::pictureName(int empNo)
{
    return QStringLiteral("ps") + PadText(QString::number(empNo), u'0', 6, true) + QStringLiteral(".jpg");
}

std::optional<SkipReason> PayslipReport::skipReason(const EmployeeSlip& e) const
{
    if (e.net.isZero() && !m_options.printZeroPay)
        return SkipReason::ZeroNetPay;
    // Brennan and Lombard keep the net pay rule only.
    if (m_variant == PayslipVariant::Brennan || m_variant == PayslipVariant::Lombard)
        return std::nullopt;
    const bool usable = mail::isUsableAddress(e.email);
    if (m_options.excludeIfEmail && usable)
        return SkipReason::HasEmail;
    if (m_options.sendEmail && !usable)
        return SkipReason::NoUsableEmail;
    return std::nullopt;
}

void PayslipReport::prepare()
{
    for (const EmployeeSlip& e : m_run.employees) {
        if (const auto why = skipReason(e)) {
            m_skipped.push_back({e.empNo, *why});
            continue;
        }
        m_slips.push_back(prepareSlip(e));
    }
}

PrintedSlip PayslipReport::prepareSlip(const EmployeeSlip& e) const
{
    PrintedSlip s;
    s.employee = &e;
    prepareHead(s, e);
    const std::optional<Money> printedNet = prepareLines(s, e);
    if (m_variant == PayslipVariant::Lombard)
        s.cheque = payslipCheque(printedNet, m_currency.primary, m_options.payDate, e.name, e.surname);
    s.hoursBox = hoursBox(e);
    s.overtimeBox = overtimeBox(e);
    s.yearToDateBox = yearToDateBox(e);
    s.employerBox = employerBox(e);
    s.leaveBox = leaveBox(e);
    return s;
}

// The company, process and employee lines, and the address.
void PayslipReport::prepareHead(PrintedSlip& s, const EmployeeSlip& e) const
{
    s.companyLine = m_run.companyName + QStringLiteral("   (Pay Slip)");
    const bool oakridge = m_variant == PayslipVariant::Oakridge;
    if (oakridge) {
        const CompanyLines& c = m_run.company;
        s.companyLines << c.address + QStringLiteral(", ") + c.street
                       << c.location + QStringLiteral("   ") + c.postcode
                       << QStringLiteral("PE No.: ") + c.peNo + QStringLiteral("   VAT No.: ") + c.vatNo;
        s.paymentMethod =
            QStringLiteral("Method of Payment: [ ]Direct Credit /  [ ] Cheque - Cheque No.____________________ ");
    } else if (const QString address = m_run.company.oneLine(); !address.isEmpty()) {
        s.companyLines << address;  // the employer's address, on every payslip
    }
    s.processLine = processCaption() + QStringLiteral(" From ") + Format::date(m_run.from) + QStringLiteral(" to ") +
                    Format::date(m_run.to);
    s.employeeLine = QStringLiteral("Emp. Ref: ") + QString::number(e.empNo) + QStringLiteral("  -  ") + e.name +
                     u' ' + e.surname + QStringLiteral("  [") + e.idNo + u']';
    if (oakridge)
        s.employeeLine += QStringLiteral("  [") + e.niNo + u']';
    s.designationLine = QStringLiteral("Designation: ") + (e.position.isEmpty() ? QStringLiteral("-") : e.position);
    s.notFinalised = !m_run.final;
    if (m_options.printAddress) {
        s.addressLines << e.address << e.street;
        QString place = e.locality;
        if (!e.postcode.trimmed().isEmpty())
            place += (place.trimmed().isEmpty() ? QString() : QStringLiteral(", ")) + e.postcode;
        s.addressLines << place;
    }
}

// The lines. A hidden line (zero, HideIfZero) takes no room; after the
// last-but-one line kind the next line is pushed down so the body ends at
// the same depth on every payslip. Returns the amount of the "NET" line, when
// it prints.
std::optional<Money> PayslipReport::prepareLines(PrintedSlip& s, const EmployeeSlip& e) const
{
    int printed = 0;
    bool padNext = false;
    std::optional<Money> printedNet;
    for (const SlipLine& l : e.lines) {
        const bool hidden = l.amount.isZero() && l.hideIfZero;
        if (!hidden) {
            if (l.code == u"NET")
                printedNet = l.amount;
            for (PrintedLine& p : printedLines(l, e)) {
                if (padNext) {
                    p.padBefore = std::max(0, m_options.minLines - printed);
                    padNext = false;
                }
                ++printed;
                s.lines.push_back(std::move(p));
            }
        }
        if (m_run.hasLastButOne && l.sortOrder == m_run.lastButOneSortOrder && printed > 0)
            padNext = true;
    }
    s.linesPrinted = printed;
    if (s.lines.empty()) {  // nothing to print: keep the payslip's shape
        PrintedLine blank;
        blank.padBefore = std::max(0, m_options.minLines - 1);
        s.lines.push_back(blank);
    }
    return printedNet;
}

// A line that gathers two or more fields with amounts prints them one by
// one, each under its own description (the bonuses, allowances and
// commissions itemised); overtime has its box, a sub-total stays whole.
std::vector<PrintedLine> PayslipReport::printedLines(const SlipLine& l, const EmployeeSlip& e) const
{
    if (l.parts.size() < 2 || l.isBreak || l.code == u"OT")
        return {printedLine(l, e)};
    std::vector<PrintedLine> out;
    for (const SlipPart& part : l.parts) {
        SlipLine one = l;
        one.desc = part.desc;
        one.amount = part.amount;
        one.rate = part.rate;
        one.units = part.units;
        one.showMyText = false;
        one.parts.clear();
        out.push_back(printedLine(one, e));
    }
    return out;
}

// One line as it prints: description, units, rate and amounts by layout.
PrintedLine PayslipReport::printedLine(const SlipLine& l, const EmployeeSlip& e) const
{
    PrintedLine p;
    p.code = l.code;
    p.bold = l.isBreak;
    // Only the standard layout prints the run-line texts instead of the description.
    const bool myText = m_variant == PayslipVariant::Standard && l.showMyText && !l.myText.isEmpty();
    p.description = myText ? l.myText : l.desc;
    bool showRate = !l.rate.isZero() && !l.amount.isZero() && l.code != u"OT";
    if (showRate && l.code == u"BASIC")
        showRate = payroll::isReducedHours(e.typId) && e.salaryAtStart.isZero();
    if (m_variant == PayslipVariant::Brennan) {
        // A units column only: a month of the weekly hours on the basic
        // line, the line's units elsewhere, none on overtime.
        const QString units = l.code == u"OT"      ? QString()
                              : l.code == u"BASIC" ? hoursText(e.weekHours * 52 / 12)
                                                   : hoursText(l.units);
        if (units != u"0.00" && units != u"-0.00")
            p.units = units;
    } else if (m_variant == PayslipVariant::Lombard) {
        // Units and rate in the rate column, on commission lines only.
        if (l.code == u"COM" && !l.rate.isZero() && !l.amount.isZero())
            p.rate = hoursText(l.units) + QStringLiteral(" x ") + Format::amount(l.rate, 3, false);
    } else if (showRate) {
        const QString units = hoursText(l.units);
        if (units != u"0.00")
            p.units = units + QStringLiteral(" x");
        const QString rate = amountText(l.rate);
        if (rate != u"0.00")
            p.rate = m_currency.primary + rate;
    }
    p.amount = amountText(l.amount);
    if (m_currency.hasSecondary()) {
        const QString second = amountText(m_currency.secondaryOf(l.amount.roundCents()));
        if (second != u"0.00" && second != u"-0.00")
            p.secondary = second;
    }
    p.oper = l.oper;
    if (l.code == u"TFB" && !e.nonCashTaxable.isZero())
        p.nonCash = QStringLiteral("Non-Cash: ") + amountText(e.nonCashTaxable);
    return p;
}

// The hours of the period: normal hours, and the hours at overtime or
// special rates by kind.
QStringList PayslipReport::hoursBox(const EmployeeSlip& e) const
{
    const PayslipHours& h = e.hours;
    QStringList box;
    box << QStringLiteral(" Hours This Pay") << QStringLiteral(" --------------");
    const std::pair<const char*, double> rows[] = {{" Normal Hours      : ", h.normal},
                                                   {" O/T Beyond Normal : ", h.beyondNormal},
                                                   {" Sunday Hours      : ", h.sunday},
                                                   {" Public Hol. Hours : ", h.publicHoliday}};
    for (const auto& [caption, hours] : rows)
        box << QString::fromLatin1(caption) + padLeft(hoursText(hours), 8);
    return box;
}

// Overtime box: every overtime line of the run, worked or not, under its
// heading.
QStringList PayslipReport::overtimeBox(const EmployeeSlip& e) const
{
    QStringList box;
    const bool second = m_currency.hasSecondary();
    if (m_variant == PayslipVariant::Brennan) {
        box << QStringLiteral(" Extra Time B/Down")
                      << QStringLiteral(" ---------------   Hrs  Rate     ") + m_currency.primary + QStringLiteral("    ") +
                             m_currency.secondary;
        for (const OvertimeLine& o : e.overtime) {
            QString line = u' ' + o.desc + QStringLiteral(": ") + padLeft(hoursText(o.hours), 6) + u' ' +
                           padLeft(amountText(o.rate), 5) + u' ' + padLeft(amountText(o.amount), 8);
            if (second)
                line += padLeft(amountText(m_currency.secondaryOf(o.amount)), 8);
            box << line;
        }
    } else if (m_variant == PayslipVariant::Lombard) {
        box << QStringLiteral(" Overtime B/Down") << QStringLiteral(" ---------------   Hrs       ");
        for (const OvertimeLine& o : e.overtime)
            box << u' ' + o.desc + QStringLiteral(": ") + padLeft(hoursText(o.hours), 6) + u' ' +
                                 padLeft(amountText(o.amount), 7);
    } else {
        box << QStringLiteral(" Overtime B/Down")
                      << QStringLiteral(" ---------------     Hrs       ") + m_currency.primary + QStringLiteral("       ") +
                             m_currency.secondary;
        for (const OvertimeLine& o : e.overtime) {
            QString line = u' ' + padRight(o.desc, 15) + QStringLiteral(": ") + padLeft(hoursText(o.hours), 6) + u' ' +
                           padLeft(amountText(o.amount), 8);
            if (second)
                line += padLeft(amountText(m_currency.secondaryOf(o.amount)), 8);
            box << line;
        }
    }
    return box;
}

// Year to date.
QStringList PayslipReport::yearToDateBox(const EmployeeSlip& e) const
{
    QStringList box;
    const bool second = m_currency.hasSecondary();
    static const char* const captions[] = {" Gross Pay   :   ", " FSS Tax     :   ", " Arrears Tax :   ",
                                           " N.I         :   ", " Net Pay     :   "};
    box << QStringLiteral(" Year To Date Totals") << QStringLiteral(" -------------------");
    for (std::size_t i = 0; i < yearToDateFields().size(); ++i) {
        const Money total = e.ytd(yearToDateFields()[i]);
        if (m_variant == PayslipVariant::Lombard) {  // the figure alone, no currency
            box << QString::fromLatin1(captions[i]).chopped(2) + padLeft(amountText(total), 10);
            continue;
        }
        QString line = QString::fromLatin1(captions[i]) + m_currency.primary + padLeft(amountText(total), 9);
        if (second)
            line += QStringLiteral("  ") + m_currency.secondary + padLeft(amountText(m_currency.secondaryOf(total)), 9);
        box << line;
    }
    return box;
}

// The employer's contributions of the run, printed where the rates carry
// the maternity fund (payslips of runs rated without it are unchanged).
QStringList PayslipReport::employerBox(const EmployeeSlip& e) const
{
    QStringList box;
    if (e.maternityFund.isZero())
        return box;
    const bool second = m_currency.hasSecondary();
    box << QStringLiteral(" Employer's Contributions") << QStringLiteral(" ------------------------");
    const std::pair<const char*, Money> rows[] = {{" N.I.        :   ", e.employerNi},
                                                  {" Maternity F.:   ", e.maternityFund},
                                                  {" Total       :   ", e.employerNi + e.maternityFund}};
    for (const auto& [caption, amount] : rows) {
        QString line = QString::fromLatin1(caption) + m_currency.primary + padLeft(amountText(amount), 9);
        if (second)
            line += QStringLiteral("  ") + m_currency.secondary + padLeft(amountText(m_currency.secondaryOf(amount)), 9);
        box << line;
    }
    return box;
}

// Leave: annual leave taken and its balance on every payslip (the law's
// item); sick and special leave with their options. None when the ledger
// could not be read.
QStringList PayslipReport::leaveBox(const EmployeeSlip& e) const
{
    QStringList box;
    if (!e.leave)
        return box;
    const LeaveFigures& f = *e.leave;
    box << QStringLiteral("Leave Balances as at ") + Format::date(m_run.leaveDate);
    box << QStringLiteral("VAC LVE Bal : ") + hoursText(f.vacation) + QStringLiteral(" ~ Taken This Pay: ") +
               hoursText(f.vacationTaken);
    if (m_options.showSickLeave)
        box << QStringLiteral("SICK LVE Bal: ") + hoursText(f.sick) + QStringLiteral(" ~ Taken This Pay: ") +
                   hoursText(f.sickTaken);
    if (m_options.showSpecialLeave)
        box << QStringLiteral("SPC LVE Bal : ") + hoursText(f.special) + QStringLiteral(" ~ Taken This Pay: ") +
                   hoursText(f.specialTaken);
    return box;
}

// ---- Building the pages

namespace {

struct Row {
    int slip;
    int line;
};

struct Geometry {
    qreal headerHeight = 0;
    qreal companyTop = 18;  // the company's own lines, below its name
    qreal shift = 0;        // what those lines push the rest down by
    qreal designationTop = 0;
    qreal addressTop = 0;
    qreal headsTop = 0;
};

constexpr qreal kCompanyLine = 12;

Geometry geometry(bool address, int companyLines)
{
    Geometry g;
    g.shift = companyLines * kCompanyLine;
    g.designationTop = 48 + g.shift;
    g.addressTop = 62 + g.shift;
    const qreal base = address ? g.addressTop + 3 * 13 + 3 : g.addressTop;
    g.headsTop = base;
    g.headerHeight = base + 31;
    return g;
}

// The cheque at the foot of a Lombard page: date, payee, the net pay in
// figures and in words box by box; a void cheque has every box blank and
// "VOID" across it.
constexpr qreal kLombardPageHeader = 177;
constexpr qreal kLombardPageFooter = 194;

void drawCheque(BandContext& c, const PayslipCheque& q)
{
    const qreal w = c.width();
    const qreal top = 14;
    const qreal h = kLombardPageFooter - top - 4;
    const QColor frame(0x40, 0x40, 0x40);
    c.line({0, 4}, {w, 4}, {0.5, frame, Qt::DashLine});
    c.box({0, top, w, h}, {1.0, frame});
    const TextStyle caption = TextStyle().withSize(7).withColor(QColor(0x50, 0x50, 0x50));
    const TextStyle value = TextStyle().withSize(10);
    const bool filled = !q.isVoid;
    c.text({w - 210, top + 8, 60, 14}, QStringLiteral("Date"), caption);
    c.text({w - 150, top + 6, 140, 16}, filled ? q.date : QString(), value.right());
    c.line({w - 150, top + 22}, {w - 10, top + 22}, {0.5});
    c.text({10, top + 34, 40, 14}, QStringLiteral("Pay"), caption);
    c.text({50, top + 32, w - 260, 16}, filled ? q.payee : QString(), value);
    c.line({50, top + 48}, {w - 220, top + 48}, {0.5});
    c.box({w - 200, top + 30, 190, 22}, {0.75});
    c.text({w - 196, top + 32, 182, 18}, filled ? q.figures : QString(), value.withBold(true).right());
    static const char* const names[] = {"Thousands", "Hundreds", "Tens", "Units", "Cents"};
    const QString boxes[] = {q.thousands, q.hundreds, q.tens, q.units, q.cents};
    const qreal boxTop = top + 70;
    const qreal boxWidth = (w - 20) / 5;
    for (int i = 0; i < 5; ++i) {
        const qreal left = 10 + i * boxWidth;
        c.box({left, boxTop, boxWidth - 6, 40}, {0.75});
        c.text({left + 3, boxTop + 2, boxWidth - 12, 12}, QString::fromLatin1(names[i]), caption);
        c.text({left + 3, boxTop + 18, boxWidth - 12, 18}, filled ? boxes[i] : QString(), value.centred());
    }
    c.line({w - 220, top + h - 26}, {w - 20, top + h - 26}, {0.5});
    c.text({w - 220, top + h - 24, 200, 12}, QStringLiteral("Authorised Signature"), caption.centred());
    if (!filled)
        c.text({0, top, w, h}, QStringLiteral("VOID"),
               TextStyle().withSize(48).withBold(true).withColor(QColor(0xb0, 0, 0)).centred());
}

qreal lineHeight(const PrintedLine& l) { return kLine * (1 + l.padBefore + (l.nonCash.isEmpty() ? 0 : 1)); }

}  // namespace

namespace {

// Lays prepared payslips out as bands: one group per payslip (its header
// with the boxes beside the lines, its lines, its footer), and on the
// Lombard layout the cheque at each page's foot. The bands of the report
// share one layout; it notes which payslips land on which page.
class SlipLayout {
public:
    SlipLayout(const std::vector<PrintedSlip>& slips, const PayslipOptions& options, const PayslipCurrency& currency,
               const QString& rateNote, qreal contentWidth)
        : m_slips(slips),
          m_options(options),
          m_currency(currency),
          m_rateNote(rateNote),
          m_geometry(geometry(options.printAddress, slips.empty() ? 0 : int(slips.front().companyLines.size()))),
          m_body(bodyStyle()),
          m_boxWidth(contentWidth - kBoxLeft)
    {
        for (int i = 0; i < int(slips.size()); ++i)
            for (int j = 0; j < int(slips[std::size_t(i)].lines.size()); ++j)
                m_rows.push_back({i, j});
        const QStringList& comment = options.comment;
        m_hasComment = !comment.isEmpty() && !comment.first().trimmed().isEmpty();
        m_commentText = comment.join(u'\n');
        m_commentStyle = TextStyle().withSize(7.5).withOverflow(Overflow::Visible);
        m_commentStyle.wrap = true;
        m_commentStyle.align = Qt::AlignLeft | Qt::AlignTop;
        m_commentHeight =
            m_hasComment ? wrappedHeight(m_commentText, m_commentStyle, m_boxWidth - 8) + 2 * kBoxPad : 0;
        m_anySignature = std::any_of(options.signatures.begin(), options.signatures.end(), [](bool b) { return b; });
    }

    int rowCount() const { return int(m_rows.size()); }
    int slipIndex(int row) const { return m_rows[std::size_t(row)].slip; }
    const PrintedSlip& slipOf(int row) const { return m_slips[std::size_t(slipIndex(row))]; }
    const PrintedLine& lineOf(int row) const
    {
        const Row& r = m_rows[std::size_t(row)];
        return m_slips[std::size_t(r.slip)].lines[std::size_t(r.line)];
    }
    qreal headerHeight() const { return m_geometry.headerHeight; }

    // The payslip's head: company, process line, employee, address, the
    // column heads; then the boxes beside its lines.
    void paintHeader(BandContext& c) const
    {
        const PrintedSlip& s = slipOf(c.row());
        const Geometry& g = m_geometry;
        note(c);
        if (m_options.watermark && !c.continued())
            c.image({0, g.headerHeight, kLinesRight, bodyHeight(s)}, watermarkImage());
        const qreal w = c.width();
        c.text({0, 0, w, 18}, s.companyLine, TextStyle().withSize(11));
        for (int i = 0; i < s.companyLines.size(); ++i)
            c.text({0, g.companyTop + i * kCompanyLine, w, kCompanyLine}, s.companyLines[i], TextStyle().withSize(8));
        c.text({0, 18 + g.shift, w * 0.7, 14}, s.processLine, TextStyle().withSize(8.5));
        if (s.notFinalised)
            c.text({w * 0.7, 18 + g.shift, w * 0.3, 14}, QStringLiteral("Run NOT FINALISED"),
                   TextStyle().withSize(8.5).withColor(QColor(0xa0, 0, 0)).right());
        c.text({0, 33 + g.shift, w, 16},
               c.continued() ? s.employeeLine + QStringLiteral("  (continued)") : s.employeeLine,
               TextStyle().withSize(9.5));
        c.text({0, g.designationTop, w, 13}, s.designationLine, TextStyle().withSize(8));
        for (int i = 0; i < s.addressLines.size(); ++i)
            c.text({0, g.addressTop + i * 13, kLinesRight, 13}, s.addressLines[i], TextStyle().withSize(8));
        c.text({kAmountLeft, g.headsTop, kAmountWidth, 13}, u'(' + m_currency.primary + u')', m_body.right());
        if (m_currency.hasSecondary())
            c.text({kSecondLeft, g.headsTop, kSecondWidth, 13}, u'(' + m_currency.secondary + u')', m_body.right());
        if (!m_rateNote.isEmpty())
            c.text({0, g.headsTop + 14, w, 12}, m_rateNote,
                   TextStyle().withSize(6.5).withItalic().withColor(QColor(0x40, 0x40, 0x40)));
        c.hline(g.headerHeight - 3, {0.75});
        if (!c.continued())
            column(s, g.headerHeight + kColumnTop, &c);
    }

    qreal lineHeightAt(int row) const { return lineHeight(lineOf(row)); }

    void paintLine(BandContext& c) const
    {
        note(c);
        const PrintedLine& l = lineOf(c.row());
        const bool second = m_currency.hasSecondary();
        const qreal top = l.padBefore * kLine;
        const TextStyle st = m_body.withBold(l.bold);
        if (l.bold)
            c.line({0, top + 0.5}, {second ? kLinesRight : operLeft(false) + kOperWidth, top + 0.5}, {0.6});
        c.text({kDescLeft, top, kDescWidth, kLine}, l.description, st);
        c.text({kUnitsLeft, top, kUnitsWidth, kLine}, l.units, st.right());
        // A rate without units may take the units column too ("8.00 x 12.500").
        if (l.units.isEmpty())
            c.text({kUnitsLeft + 1, top, kRateLeft + kRateWidth - kUnitsLeft - 1, kLine}, l.rate, st.right());
        else
            c.text({kRateLeft, top, kRateWidth, kLine}, l.rate, st.right());
        c.text({kAmountLeft, top, kAmountWidth, kLine}, l.amount, st.right());
        if (second)
            c.text({kSecondLeft, top, kSecondWidth, kLine}, l.secondary, st.right());
        c.text({operLeft(second), top, kOperWidth, kLine}, l.oper, st.centred());
        if (!l.nonCash.isEmpty())
            c.text({kDescLeft, top + kLine, kDescWidth + kUnitsWidth, kLine}, l.nonCash, m_body.withItalic());
        if (m_lombard && l.code == u"NET")
            m_chequeSlip[c.pageNumber()] = slipIndex(c.row());
    }

    // The footer grows when the boxes reach below the lines; then it carries
    // the signatures, the method of payment and the credit line.
    qreal footerHeight(int row) const
    {
        const PrintedSlip& s = slipOf(row);
        return overflow(s) + (m_anySignature ? kSignatureBlock : 0) + (s.paymentMethod.isEmpty() ? 0 : kCredit) +
               kCredit;
    }

    void paintFooter(BandContext& c) const
    {
        const PrintedSlip& s = slipOf(c.row());
        note(c);
        qreal y = overflow(s);
        if (m_anySignature) {
            static const qreal lefts[] = {5, 185, 365, 545};
            for (int i = 0; i < 4; ++i)
                if (m_options.signatures[std::size_t(i)]) {
                    c.line({lefts[i], y + 30}, {lefts[i] + 140, y + 30}, {0.5});
                    c.text({lefts[i], y + 32, 150, 13}, signatureCaptions()[std::size_t(i)], TextStyle().withSize(7.5));
                }
            y += kSignatureBlock;
        }
        if (!s.paymentMethod.isEmpty()) {
            c.text({0, y + 2, c.width(), 13}, s.paymentMethod, TextStyle().withSize(8));
            y += kCredit;
        }
        c.text({0, y + 2, c.width(), 12}, QStringLiteral("Payslip produced by LARK - Payroll System, Corvane"),
               TextStyle().withSize(6).withColor(QColor(0x70, 0x70, 0x70)));
    }

    // Lombard: a blank head on every sheet and the cheque at its foot, the
    // cheque of the payslip whose "NET" line printed on this page, else a
    // void one (never the figures of another page's employee).
    void keepCheques() { m_lombard = true; }
    void paintCheque(BandContext& c) const
    {
        const auto it = m_chequeSlip.find(c.pageNumber());
        const PayslipCheque blank;  // void
        const PrintedSlip* s = it == m_chequeSlip.end() ? nullptr : &m_slips[std::size_t(it->second)];
        drawCheque(c, s && s->cheque ? *s->cheque : blank);
    }

    // The employees on each sheet (two report pages to a sheet two-up).
    std::vector<std::vector<int>> employeesOnSheets(int pageCount, bool twoUp) const
    {
        std::vector<std::vector<int>> sheets(std::size_t(std::max(0, pageCount)));
        for (const auto& [page, list] : m_onPage) {
            const std::size_t sheet = std::size_t(twoUp ? (page - 1) / 2 : page - 1);
            if (sheet >= sheets.size())
                continue;
            for (int slip : list) {
                const int emp = m_slips[std::size_t(slip)].employee->empNo;
                auto& onSheet = sheets[sheet];
                if (std::find(onSheet.begin(), onSheet.end(), emp) == onSheet.end())
                    onSheet.push_back(emp);
            }
        }
        return sheets;
    }

private:
    static constexpr qreal kColumnTop = 4;  // below the header's rule

    void note(const BandContext& c) const
    {
        auto& list = m_onPage[c.pageNumber()];
        const int slip = slipIndex(c.row());
        if (std::find(list.begin(), list.end(), slip) == list.end())
            list.push_back(slip);
    }

    static qreal bodyHeight(const PrintedSlip& s)
    {
        qreal h = 0;
        for (const PrintedLine& l : s.lines)
            h += lineHeight(l);
        return h;
    }

    // The boxes beside the lines (overtime, year to date, employer, leave,
    // comment) from `top`: drawn with `c`, or only measured; their height.
    qreal column(const PrintedSlip& s, qreal top, BandContext* c) const
    {
        qreal y = top;
        const QColor frame(0x60, 0x60, 0x60);
        for (const QStringList* lines : {&s.hoursBox, &s.overtimeBox, &s.yearToDateBox, &s.employerBox, &s.leaveBox}) {
            if (lines->isEmpty())
                continue;
            const qreal h = boxHeight(*lines);
            if (c) {
                c->box({kBoxLeft, y, m_boxWidth, h}, {0.5, frame});
                for (int i = 0; i < lines->size(); ++i)
                    c->text({kBoxLeft + 3, y + kBoxPad + i * kBoxLine, m_boxWidth - 6, kBoxLine}, (*lines)[i],
                            boxStyle());
            }
            y += h + kBoxGap;
        }
        if (m_hasComment) {
            if (c) {
                c->box({kBoxLeft, y, m_boxWidth, m_commentHeight}, {0.5, frame});
                c->text({kBoxLeft + 4, y + kBoxPad, m_boxWidth - 8, m_commentHeight - 2 * kBoxPad}, m_commentText,
                        m_commentStyle);
            }
            y += m_commentHeight + kBoxGap;
        }
        return y - top;
    }

    qreal overflow(const PrintedSlip& s) const
    {
        return std::max<qreal>(0, kColumnTop + column(s, 0, nullptr) - bodyHeight(s));
    }

    const std::vector<PrintedSlip>& m_slips;
    const PayslipOptions& m_options;
    const PayslipCurrency m_currency;
    const QString m_rateNote;
    const Geometry m_geometry;
    const TextStyle m_body;
    const qreal m_boxWidth;
    std::vector<Row> m_rows;
    bool m_hasComment = false;
    QString m_commentText;
    TextStyle m_commentStyle;
    qreal m_commentHeight = 0;
    bool m_anySignature = false;
    bool m_lombard = false;
    mutable std::map<int, std::vector<int>> m_onPage;  // report page (1-based) -> payslips drawn on it
    mutable std::map<int, int> m_chequeSlip;          // page -> payslip whose NET line is on it
};

}  // namespace

PayslipPages PayslipReport::build() const
{
    PageSetup setup;
    setup.size = QPageSize(QPageSize::A4);
    setup.orientation = QPageLayout::Portrait;
    const bool twoUp = !m_options.onePerPage;
    setup.twoUp = twoUp;
    setup.margins = twoUp ? QMarginsF(mm(12.7), mm(9), mm(12.7), mm(9)) : QMarginsF(mm(12.7), mm(12.7), mm(12.7), mm(12.7));

    BandedReport r(setup);
    r.title = reportTitle();
    const qreal contentWidth = r.setup.reportPageSizeUnits().width() - r.setup.margins.left() - r.setup.margins.right();
    auto layout = std::make_shared<SlipLayout>(m_slips, m_options, m_currency, rateNote(), contentWidth);
    r.setRows(layout->rowCount());

    GroupLevel& employee = r.addGroup([layout](int row) { return QString::number(layout->slipIndex(row)); });
    employee.newPage = true;
    employee.repeatHeader = true;
    employee.header = {layout->headerHeight(), [layout](BandContext& c) { layout->paintHeader(c); }};
    r.detail.heightFor = [layout](const BandContext& c) { return layout->lineHeightAt(c.row()); };
    r.detail.paint = [layout](BandContext& c) { layout->paintLine(c); };
    employee.footer.heightFor = [layout](const BandContext& c) { return layout->footerHeight(c.row()); };
    employee.footer.paint = [layout](BandContext& c) { layout->paintFooter(c); };
    if (m_variant == PayslipVariant::Lombard) {
        layout->keepCheques();
        r.pageHeader = {kLombardPageHeader, [](BandContext&) {}};
        r.pageFooter = {kLombardPageFooter, [layout](BandContext& c) { layout->paintCheque(c); }};
    }

    PayslipPages out;
    out.model = r.build();
    out.employeesOnPage = layout->employeesOnSheets(out.model.pageCount(), twoUp);
    return out;
}

std::vector<PayslipMail> PayslipReport::mailList(const PayslipPages& pages, const PayslipReport& report)
{
    std::vector<PayslipMail> mails;
    std::map<int, const EmployeeSlip*> byNumber;
    for (const PrintedSlip& s : report.slips())
        byNumber[s.employee->empNo] = s.employee;
    for (int page = 0; page < int(pages.employeesOnPage.size()); ++page) {
        const auto& onSheet = pages.employeesOnPage[std::size_t(page)];
        if (onSheet.size() != 1)
            continue;  // e-mailing lays one payslip on each sheet
        const int emp = onSheet.front();
        const auto it = byNumber.find(emp);
        if (it == byNumber.end())
            continue;
        if (mails.empty() || mails.back().empNo != emp) {
            PayslipMail m;
            m.empNo = emp;
            m.firstName = it->second->name;
            m.address = it->second->email.trimmed();
            mails.push_back(std::move(m));
        }
        PayslipMail& m = mails.back();
        m.pages.push_back(page);
        QString name = pictureName(emp);
        if (m.pages.size() > 1)
            name.insert(name.size() - 4, QStringLiteral("-%1").arg(m.pages.size()));
        m.fileNames << name;
    }
    return mails;
}

// ---- Export

TextTable PayslipReport::exportTable() const
{
    TextTable t;
    t.header = {QStringLiteral("EmpNo"), QStringLiteral("Name"), QStringLiteral("Surname"),
                QStringLiteral("Line"), QStringLiteral("Description"), QStringLiteral("Units"),
                QStringLiteral("Rate"), QStringLiteral("Amount (%1)").arg(m_currency.primary)};
    t.rightAligned = {true, false, false, false, false, true, true, true};
    if (m_currency.hasSecondary()) {
        t.header << QStringLiteral("Amount (%1)").arg(m_currency.secondary);
        t.rightAligned.push_back(true);
    }
    t.header << QStringLiteral("Oper");
    t.rightAligned.push_back(false);
    for (const PrintedSlip& s : m_slips)
        for (const PrintedLine& l : s.lines) {
            if (l.code.isEmpty() && l.amount.isEmpty())
                continue;  // the blank line of a payslip with nothing to print
            QStringList row = {QString::number(s.employee->empNo), s.employee->name, s.employee->surname, l.code,
                               l.nonCash.isEmpty() ? l.description : l.description + u' ' + l.nonCash,
                               l.units, l.rate, l.amount};
            if (m_currency.hasSecondary())
                row << l.secondary;
            row << l.oper;
            t.rows.push_back(row);
        }
    return t;
}

QString PayslipReport::exportText() const
{
    QString out;
    auto line = [&out](const QString& t) {
        QString s = t;
        while (s.endsWith(u' '))
            s.chop(1);
        out += s + u'\n';
    };
    const bool second = m_currency.hasSecondary();
    for (const PrintedSlip& s : m_slips) {
        line(s.companyLine);
        for (const QString& c : s.companyLines)
            line(c);
        line(s.processLine + (s.notFinalised ? QStringLiteral("   Run NOT FINALISED") : QString()));
        line(s.employeeLine);
        line(s.designationLine);
        for (const QString& a : s.addressLines)
            line(a);
        line(padLeft(u'(' + m_currency.primary + u')', 30 + 1 + 8 + 1 + 10 + 1 + 10) +
             (second ? u' ' + padLeft(u'(' + m_currency.secondary + u')', 10) : QString()));
        if (const QString note = rateNote(); !note.isEmpty())
            line(note);
        for (const PrintedLine& l : s.lines) {
            for (int i = 0; i < l.padBefore; ++i)
                line({});
            line(padRight(l.description, 30) + u' ' + padLeft(l.units, 8) + u' ' + padLeft(l.rate, 10) + u' ' +
                 padLeft(l.amount, 10) + (second ? u' ' + padLeft(l.secondary, 10) : QString()) + u' ' + l.oper);
            if (!l.nonCash.isEmpty())
                line(l.nonCash);
        }
        for (const QStringList* box : {&s.hoursBox, &s.overtimeBox, &s.yearToDateBox, &s.employerBox, &s.leaveBox})
            if (!box->isEmpty()) {
                line({});
                for (const QString& b : *box)
                    line(b);
            }
        if (!s.paymentMethod.isEmpty()) {
            line({});
            line(s.paymentMethod);
        }
        line(QStringLiteral("=").repeated(72));
    }
    return out;
}

}  // namespace lark::reports::payslip
