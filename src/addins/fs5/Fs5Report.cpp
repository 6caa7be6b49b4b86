#include "addins/fs5/Fs5Report.h"

#include "core/Format.h"
#include "reports/BandedReport.h"

#include <QLocale>

#include <memory>

namespace lark::fs5 {

using namespace lark::reports;

Payer Payer::load(db::Database& db)
{
    Payer p;
    db::Query q = db.query(QStringLiteral("select * from tblCmp order by CmpId"));
    q.exec();
    if (!q.next())
        return p;
    p.name = q.text(QStringLiteral("CmpName"));
    p.address = q.text(QStringLiteral("Address"));
    p.street = q.text(QStringLiteral("Street"));
    p.locality = q.text(QStringLiteral("Location"));
    p.postcode = q.text(QStringLiteral("Postcode"));
    p.tel = q.text(QStringLiteral("Tel"));
    p.fax = q.text(QStringLiteral("Fax"));
    p.peNo = q.text(QStringLiteral("PENo"));
    p.bankName = q.text(QStringLiteral("bankname"));
    p.bankBranch = q.text(QStringLiteral("bankbranch"));
    p.bankAccount = q.text(QStringLiteral("bankac"));
    p.principal = q.text(QStringLiteral("PrincipleNam"));
    p.eurState = q.isNull(QStringLiteral("Eur_State")) ? 0 : q.integer(QStringLiteral("Eur_State"));
    while (q.next()) {
    }
    return p;
}

QString wholeUnits(Money m) { return Format::amount(m, 0, true); }
QString twoDecimals(Money m) { return Format::amount(m, 2, true); }
QString paymentMonth(int year, int month)
{
    return QStringLiteral("%1/%2").arg(month, 2, 10, QLatin1Char('0')).arg(year);
}

namespace {

using Sheet = PageSheet;

const TextStyle kLabel = TextStyle().withSize(8);
const TextStyle kCaption = TextStyle().withSize(7.5);
const TextStyle kValue = TextStyle().withSize(10).withBold();
const TextStyle kHeading = TextStyle().withSize(10).withBold();
const QColor kShade(0xe8, 0xe8, 0xe8);

}  // namespace

namespace {

// The printed FS5, drawn top to bottom on a running line: the heading, part A
// (the payer), B, C and D (the figures), E (the payment) and the signatures.
class Fs5Drawing {
public:
    Fs5Drawing(Page& page, const Payer& payer)
        : m_s(page),
          m_payer(payer),
          m_left(mm(15)),
          m_right(page.sizeUnits().width() - mm(15)),
          m_width(m_right - m_left),
          m_unit(payer.eurState > 0 ? QStringLiteral("euro") : QString())
    {
    }

    void heading(bool draft)
    {
        m_s.box({m_left, m_y, 90, 60}, 1.5);
        m_s.text({m_left, m_y, 90, 60}, QStringLiteral("FS5"), TextStyle().withSize(28).withBold().centred());
        m_s.text({m_left + 100, m_y + 4, m_width - 200, 22}, QStringLiteral("Final Settlement System (FSS)"),
                 TextStyle().withSize(14).withBold().centred());
        m_s.text({m_left + 100, m_y + 30, m_width - 200, 20}, QStringLiteral("Payer's Monthly Payment Advice"),
                 TextStyle().withSize(12).centred());
        if (draft)
            m_s.text({m_right - 160, m_y, 160, 24}, QStringLiteral("*** DRAFT ***"),
                     TextStyle().withSize(14).withBold().withColor(QColor(0xc0, 0, 0)).right());
        m_y += 74;
    }

    // A: payer information.
    void payerPart(const Fs5Figures& f)
    {
        sectionHead(QStringLiteral("A"), QStringLiteral("Payer Information"));
        const qreal top = m_y, h = 18;
        const qreal half = m_width / 2;
        const std::pair<QString, QString> leftRows[] = {
            {QStringLiteral("Business Name"), m_payer.name},
            {QStringLiteral("Address"), m_payer.address},
            {QString(), m_payer.street},
            {QString(), m_payer.locality},
            {QStringLiteral("Post Code"), m_payer.postcode},
        };
        for (const auto& [label, value] : leftRows) {
            m_s.text({m_left + 6, m_y, 90, h}, label, kLabel);
            m_s.text({m_left + 96, m_y, half - 100, h}, value, kValue.withSize(9));
            m_y += h;
        }
        qreal ry = top;
        const std::pair<QString, QString> rightRows[] = {
            {QStringLiteral("Telephone"), m_payer.tel},
            {QStringLiteral("Fax"), m_payer.fax},
            {QStringLiteral("P.E. Number"), m_payer.peNo},
            {QStringLiteral("Payment for Month of"), paymentMonth(f.year, f.month)},
        };
        for (const auto& [label, value] : rightRows) {
            m_s.text({m_left + half + 6, ry, 120, h}, label, kLabel);
            m_s.text({m_left + half + 130, ry, half - 136, h}, value, kValue.withSize(9));
            ry += h;
        }
        m_y += 6;
        m_s.box({m_left, top, m_width, m_y - top});
        m_s.line(m_left + half, top, m_left + half, m_y);
        m_y += 10;
    }

    // B: payees; C: emoluments, in whole units; D: tax and social security.
    void figureParts(const Fs5Figures& f)
    {
        sectionHead(QStringLiteral("B"), QStringLiteral("Number of Payees"));
        boxRow(QStringLiteral("B1"), QStringLiteral("Number Of Payees (FSS Main or FSS Other Tax Deduction Method Applies)"),
               QString::number(f.payeesFullTime), false);
        boxRow(QStringLiteral("B2"), QStringLiteral("Number of Payees (FSS Part time Tax Deduction Method applies)"),
               QString::number(f.payeesPartTime), false);
        m_y += 10;

        sectionHead(QStringLiteral("C"), QStringLiteral("Gross Emoluments"));
        boxRow(QStringLiteral("C1"), QStringLiteral("Gross Emoluments (FSS Main or FSS Other applies)"), wholeUnits(f.c1), true);
        boxRow(QStringLiteral("C2"), QStringLiteral("Gross Emoluments (FSS Part-time method applies)"), wholeUnits(f.c2), true);
        boxRow(QStringLiteral("C3"),
               QStringLiteral("Taxable Fringe Benefits (Total of all Categories less any Non-Taxable Car Allowances)"),
               wholeUnits(f.c3), true);
        boxRow(QStringLiteral("C4"), QStringLiteral("Total Gross Emoluments and Fringe Benefits"), wholeUnits(f.c4), true);
        m_y += 10;

        sectionHead(QStringLiteral("D"), QStringLiteral("Tax Deductions and SSC due to IRD"));
        boxRow(QStringLiteral("D1"), QStringLiteral("Tax Deductions (FSS Main or FSS Other applies)"), twoDecimals(f.d1), true);
        boxRow(QStringLiteral("D2"), QStringLiteral("Tax Deductions (FSS Part-time method applies)"), twoDecimals(f.d2), true);
        boxRow(QStringLiteral("D3"), QStringLiteral("Tax Arrears Deductions (as per amount on PCU2(A))"), wholeUnits(f.d3), true);
        boxRow(QStringLiteral("D4"), QStringLiteral("Total Tax Deductions"), twoDecimals(f.d4), true);
        boxRow(QStringLiteral("D5"), QStringLiteral("Social Security Contributions"), twoDecimals(f.d5), true);
        boxRow(QStringLiteral("D5a"), QStringLiteral("Maternity Leave Fund Contributions"), twoDecimals(f.d5a), true);
        boxRow(QStringLiteral("D6"), QStringLiteral("Total Due to inland Revenue"), twoDecimals(f.d6), true);
        m_y += 10;
    }

    // E: payment.
    void paymentPart(const Fs5Stored& stored)
    {
        const Fs5Figures& f = stored.figures;
        sectionHead(QStringLiteral("E"), QStringLiteral("Payment Details"));
        const qreal top = m_y, h = 20, half = m_width / 2;
        const std::pair<QString, QString> rows[] = {
            {QStringLiteral("Date of Payment"), Format::date(stored.payment.paymentDate)},
            {QStringLiteral("Bank"), m_payer.bankName},
            {QStringLiteral("Branch"), m_payer.bankBranch},
        };
        const std::pair<QString, QString> rightRows[] = {
            {QStringLiteral("E1 Total Payment"), twoDecimals(f.d6) + (m_unit.isEmpty() ? QString() : u' ' + m_unit)},
            {QStringLiteral("Account No."), m_payer.bankAccount},
            {QStringLiteral("Cheque No."), stored.payment.chequeNo},
        };
        for (std::size_t i = 0; i < 3; ++i) {
            m_s.text({m_left + 6, m_y, 100, h}, rows[i].first, kLabel);
            m_s.text({m_left + 106, m_y, half - 110, h}, rows[i].second, kValue.withSize(9));
            m_s.text({m_left + half + 6, m_y, 100, h}, rightRows[i].first, kLabel);
            m_s.text({m_left + half + 106, m_y, half - 112, h}, rightRows[i].second, kValue.withSize(9));
            m_y += h;
        }
        m_y += 4;
        m_s.box({m_left, top, m_width, m_y - top});
        m_s.line(m_left + half, top, m_left + half, m_y);
        m_y += 10;
    }

    // The person making the payment, the office's part, and the printer's line.
    void signatures()
    {
        const qreal half = m_width / 2 - 5, h = 78;
        m_s.box({m_left, m_y, half, h});
        m_s.text({m_left + 6, m_y + 2, half - 12, 18}, QStringLiteral("Details of person making payment"),
                 kHeading.withSize(9));
        m_s.text({m_left + 6, m_y + 24, 60, 18}, QStringLiteral("Name"), kLabel);
        m_s.text({m_left + 66, m_y + 24, half - 72, 18}, m_payer.principal, kValue.withSize(9));
        m_s.text({m_left + 6, m_y + 50, 60, 18}, QStringLiteral("Signature"), kLabel);
        m_s.line(m_left + 66, m_y + 64, m_left + half - 10, m_y + 64, 0.5);
        const qreal ox = m_left + half + 10;
        m_s.box({ox, m_y, half, h}, 0.75, QColor(0xf4, 0xf4, 0xf4));
        m_s.text({ox + 6, m_y + 2, half - 12, 18}, QStringLiteral("For Official Use Only"), kHeading.withSize(9));
        m_s.text({ox + 6, m_y + 24, 80, 18}, QStringLiteral("Receipt No."), kLabel);
        m_s.line(ox + 86, m_y + 38, ox + half - 10, m_y + 38, 0.5);
        m_s.text({ox + 6, m_y + 50, 80, 18}, QStringLiteral("Receipt Date"), kLabel);
        m_s.line(ox + 86, m_y + 64, ox + half - 10, m_y + 64, 0.5);
        m_y += h + 12;
        m_s.text({m_left, m_y, m_width, 14}, QStringLiteral("Printed by LARK Payroll - Zevev & Viravidu Radurizazadi"),
                 TextStyle().withSize(7).withItalic().centred());
    }

    // The rate sets of the year that were carried forward, one line each.
    void rateNotes(const QStringList& notes)
    {
        for (const QString& note : notes) {
            m_y += 14;
            m_s.text({m_left, m_y, m_width, 14}, note, TextStyle().withSize(8).withBold().centred());
        }
    }

private:
    void sectionHead(const QString& letter, const QString& title)
    {
        m_s.box({m_left, m_y, m_width, 20}, 0.75, kShade);
        m_s.text({m_left + 6, m_y, 24, 20}, letter, kHeading);
        m_s.text({m_left + 30, m_y, m_width - 36, 20}, title, kHeading);
        m_y += 20;
    }

    // A row of a part: the caption, the box letter, the value in its box.
    void boxRow(const QString& code, const QString& caption, const QString& value, bool withUnit)
    {
        const qreal valueWidth = 150, codeWidth = 28, h = 26;
        m_s.box({m_left, m_y, m_width, h});
        m_s.text({m_left + 6, m_y, m_width - valueWidth - codeWidth - 60, h}, caption,
                 kCaption.withOverflow(Overflow::Visible));
        m_s.text({m_right - valueWidth - codeWidth - 44, m_y, codeWidth, h}, code, kHeading.centred());
        m_s.box({m_right - valueWidth - 44, m_y + 3, valueWidth, h - 6});
        m_s.text({m_right - valueWidth - 40, m_y + 3, valueWidth - 8, h - 6}, value, kValue.right());
        if (withUnit)
            m_s.text({m_right - 40, m_y, 36, h}, m_unit, kLabel);
        m_y += h;
    }

    Sheet m_s;
    const Payer& m_payer;
    const qreal m_left, m_right, m_width;
    const QString m_unit;
    qreal m_y = mm(12);
};

}  // namespace

PageModel buildFs5Form(const Fs5Stored& stored, const Payer& payer, bool draft, const QStringList& rateNotes)
{
    PageModel model;
    model.title = QStringLiteral("FS5 Report");
    Page page;
    page.size = QPageSize(QPageSize::A4);
    {
        Fs5Drawing form(page, payer);
        form.heading(draft);
        form.payerPart(stored.figures);
        form.figureParts(stored.figures);
        form.paymentPart(stored);
        form.signatures();
        form.rateNotes(rateNotes);
    }
    model.pages.push_back(std::move(page));
    return model;
}

PageModel buildBreakdownReport(const std::vector<BreakdownLine>& data, int year, int month, const QDateTime& printedAt)
{
    PageSetup setup;
    BandedReport r(setup);
    r.title = QStringLiteral("FS5 SSC / Tax Breakdown Report");
    auto rows = std::make_shared<const std::vector<BreakdownLine>>(data);
    r.setRows(int(rows->size()));
    const qreal width = setup.reportPageSizeUnits().width() - setup.margins.left() - setup.margins.right();
    const qreal amountW = 110;
    const qreal xTax = width - amountW, xSsc = xTax - amountW - 10, xName = 70;
    const TextStyle row = TextStyle().withSize(9);
    const TextStyle bold = row.withBold();
    const int ssc = r.addSum(QStringLiteral("ssc"), [rows](int i) { return (*rows)[std::size_t(i)].ssc; });
    const int tax = r.addSum(QStringLiteral("tax"), [rows](int i) { return (*rows)[std::size_t(i)].tax; });
    const QString monthName = QLocale(QLocale::English).standaloneMonthName(month);
    const QString printed = Format::date(printedAt.date()) + u' ' + printedAt.time().toString(QStringLiteral("HH:mm"));

    r.titleBand = {56, [=](BandContext& c) {
                       c.text({0, 0, c.width(), 24}, QStringLiteral("FS5 SSC / Tax Breakdown Report"),
                              TextStyle().withSize(14).withBold());
                       c.text({0, 26, c.width() / 2, 18},
                              QStringLiteral("Year: %1  Month: %2").arg(year).arg(monthName), bold);
                       c.text({c.width() / 2, 26, c.width() / 2, 18}, printed, row.right());
                       c.hline(50);
                   }};
    r.columnHeader = {20, [=](BandContext& c) {
                          c.text({0, 0, xName, 18}, QStringLiteral("Emp. No."), bold);
                          c.text({xName, 0, xSsc - xName, 18}, QStringLiteral("Name"), bold);
                          c.text({xSsc, 0, amountW, 18}, QStringLiteral("Social Security"), bold.right());
                          c.text({xTax, 0, amountW, 18}, QStringLiteral("FSS Tax"), bold.right());
                          c.hline(19, Stroke{0.5});
                      }};
    GroupLevel& dep = r.addGroup([rows](int i) { return (*rows)[std::size_t(i)].department; });
    dep.header = {22, [=](BandContext& c) {
                      const QString name = c.groupKey().isEmpty() ? QStringLiteral("(No Department)") : c.groupKey();
                      c.text({0, 2, c.width(), 18}, name, bold.withSize(10));
                  }};
    dep.footer = {24, [=](BandContext& c) {
                      c.line({xSsc, 2}, {c.width(), 2}, Stroke{0.5});
                      c.text({xName, 4, xSsc - xName - 10, 18}, QStringLiteral("Department Total"), bold);
                      c.text({xSsc, 4, amountW, 18}, Format::amount(c.groupSum(ssc), 2), bold.right());
                      c.text({xTax, 4, amountW, 18}, Format::amount(c.groupSum(tax), 2), bold.right());
                  }};
    r.detail = {16, [=](BandContext& c) {
                    const BreakdownLine& l = (*rows)[std::size_t(c.row())];
                    c.text({0, 0, xName, 16}, QString::number(l.empNo), row);
                    c.text({xName, 0, xSsc - xName - 10, 16}, l.name, row.withOverflow(Overflow::Elide));
                    c.text({xSsc, 0, amountW, 16}, Format::amount(l.ssc, 2), row.right());
                    c.text({xTax, 0, amountW, 16}, Format::amount(l.tax, 2), row.right());
                }};
    r.summary = {34, [=](BandContext& c) {
                     c.hline(4, Stroke{1.0});
                     c.text({xName, 8, xSsc - xName - 10, 20}, QStringLiteral("FS5 Totals"), bold.withSize(10));
                     c.text({xSsc, 8, amountW, 20}, Format::amount(c.reportSum(ssc), 2), bold.withSize(10).right());
                     c.text({xTax, 8, amountW, 20}, Format::amount(c.reportSum(tax), 2), bold.withSize(10).right());
                 }};
    r.pageFooter = {18, [](BandContext& c) { c.pageNumberText({0, 2, c.width(), 14}, TextStyle().withSize(8).right()); }};
    PageModel model = r.build();
    model.title = QStringLiteral("FS5 SSC / Tax Breakdown Report");
    return model;
}

}  // namespace lark::fs5
