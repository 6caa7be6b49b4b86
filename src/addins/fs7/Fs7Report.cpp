/*
 * Draws the printed FS7 as one A4 page: buildFs7Form() creates the page and runs Fs7Drawing's
 * parts in a fixed order, heading, payer, figures, payments and declaration. Each part draws at
 * the running line m_y and moves it down by what it used, so the call order is the page order and
 * a reordered call would overlap parts. The figures come from reconcile() ready-made; this file
 * only formats them, with plainNumber() for the C and D boxes and two decimals for E1 and the
 * payments.
 */
#include "addins/fs7/Fs7Report.h"

#include "core/Format.h"

#include <QLocale>

namespace lark::fs7 {

using namespace lark::reports;

QString plainNumber(Money m)
{
    // Trailing zeros go first, then a bare point: with four decimals "123.5000" becomes "123.5",
    // "12345.0000" becomes "12345" and "0.0000" becomes "0".
    QString s = m.toString(4);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

namespace {

using Sheet = PageSheet;

const TextStyle kLabel = TextStyle().withSize(7.5);
const TextStyle kCaption = TextStyle().withSize(7.5);
const TextStyle kValue = TextStyle().withSize(9).withBold();
const TextStyle kHeading = TextStyle().withSize(9.5).withBold();
const TextStyle kCell = TextStyle().withSize(8);
const QColor kShade(0xe8, 0xe8, 0xe8);

// Two fixed decimals, used for E1, each month's payments and the F totals.
QString cents(Money m) { return m.toString(2); }

}  // namespace

namespace {

// The printed FS7, drawn top to bottom on a running line: the heading, part A
// (the payer), B to E (the year's figures), F (the payments month by month
// and their totals) and the principal's declaration.
class Fs7Drawing {
public:
    // The margins are 15 mm each side of the page width, and all column positions below are
    // offsets from m_left or m_right; the currency text is taken once and printed beside amounts
    // and in the payment headings.
    Fs7Drawing(Page& page, const fs3::PayerDetails& payer)
        : m_s(page),
          m_payer(payer),
          m_left(mm(15)),
          m_right(page.sizeUnits().width() - mm(15)),
          m_width(m_right - m_left),
          m_unit(payer.currency())
    {
    }

    void heading(int year, const QDate& printedOn)
    {
        // The "FS7" box is 80 wide and 56 high; the titles fill the centre between 90 in from each
        // margin, and the printed date sits in the top 90 of the right side.
        m_s.box({m_left, m_y, 80, 56}, 1.5);
        m_s.text({m_left, m_y, 80, 56}, QStringLiteral("FS7"), TextStyle().withSize(26).withBold().centred());
        m_s.text({m_left + 90, m_y, m_width - 180, 20}, QStringLiteral("Final Settlement System (FSS)"),
                 TextStyle().withSize(13).withBold().centred());
        m_s.text({m_left + 90, m_y + 20, m_width - 180, 18}, QStringLiteral("Payer's Annual Payment Advice"),
                 TextStyle().withSize(11).centred());
        m_s.text({m_left + 90, m_y + 38, m_width - 180, 16}, QStringLiteral("For Year Ended 31 December %1").arg(year),
                 TextStyle().withSize(9.5).withBold().centred());
        m_s.text({m_right - 90, m_y, 90, 16}, Format::date(printedOn), kLabel.right());
        // The 56-high heading plus a 10 gap.
        m_y += 66;
    }

    // A: the payer.
    void payerPart()
    {
        sectionHead(QStringLiteral("A"), QStringLiteral("Payer Information"));
        // Both columns start at top; the left column has five rows against two on the right, so
        // m_y follows the left column and sets the box height.
        const qreal top = m_y, h = 16, half = m_width / 2;
        // Rows with an empty label continue the address on the lines under it.
        const std::pair<QString, QString> rows[] = {
            {QStringLiteral("Business Name"), m_payer.name},
            {QStringLiteral("Address"), m_payer.address},
            {QString(), m_payer.street},
            {QString(), m_payer.location},
            {QStringLiteral("Post Code"), m_payer.postcode},
        };
        for (const auto& [label, value] : rows) {
            m_s.text({m_left + 6, m_y, 80, h}, label, kLabel);
            // Long left-hand values are elided to fit half the width, where the right-hand values
            // get no overflow setting.
            m_s.text({m_left + 86, m_y, half - 90, h}, value, kValue.withOverflow(Overflow::Elide));
            m_y += h;
        }
        const std::pair<QString, QString> rightRows[] = {
            {QStringLiteral("Telephone"), m_payer.tel},
            {QStringLiteral("P.E. Number"), m_payer.peNo},
        };
        qreal ry = top;
        for (const auto& [label, value] : rightRows) {
            m_s.text({m_left + half + 6, ry, 90, h}, label, kLabel);
            m_s.text({m_left + half + 96, ry, half - 100, h}, value, kValue);
            ry += h;
        }
        m_y += 4;
        // The outer box is drawn after the rows, once m_y shows how tall they were, with the
        // column divider at half the width.
        m_s.box({m_left, top, m_width, m_y - top});
        m_s.line(m_left + half, top, m_left + half, m_y);
        m_y += 6;
    }

    // B: payees; C: emoluments; D: tax; E: social security.
    void figureParts(const Fs7Figures& f)
    {
        sectionHead(QStringLiteral("B"), QStringLiteral("Number of Payees"));
        // B1 is a count, so it gets no currency unit.
        boxRow(QStringLiteral("B1"), QStringLiteral("Number of FSS FS3's Issued"), QString::number(f.b1), false);
        m_y += 6;
        sectionHead(QStringLiteral("C"), QStringLiteral("Gross Emoluments"));
        boxRow(QStringLiteral("C1"), QStringLiteral("Gross Emoluments (FSS Main or FSS Other applies)"), plainNumber(f.c1),
               true);
        boxRow(QStringLiteral("C2"), QStringLiteral("Gross Emoluments (FSS Part-time method applies)"), plainNumber(f.c2),
               true);
        boxRow(QStringLiteral("C3"),
               QStringLiteral("Taxable Fringe Benefits (Total of all Categories less any Non-Taxable Car Allowances)"),
               plainNumber(f.c3), true);
        boxRow(QStringLiteral("C4"), QStringLiteral("Total Gross Emoluments and Fringe Benefits"), plainNumber(f.c4), true);
        m_y += 6;
        sectionHead(QStringLiteral("D"), QStringLiteral("Tax Deductions"));
        boxRow(QStringLiteral("D1"), QStringLiteral("Tax Deductions (FSS Main or FSS Other applies)"), plainNumber(f.d1), true);
        boxRow(QStringLiteral("D2"), QStringLiteral("Tax Deductions (FSS Part-time method applies)"), plainNumber(f.d2), true);
        boxRow(QStringLiteral("D3"), QStringLiteral("Tax Arrears Deductions (as per amount on PCU2(A))"), plainNumber(f.d3),
               true);
        boxRow(QStringLiteral("D4"), QStringLiteral("Total Tax Deductions"), plainNumber(f.d4), true);
        m_y += 6;
        sectionHead(QStringLiteral("E"), QStringLiteral("Social Security Contributions"));
        // E1 prints with two decimals, unlike the C and D boxes that use plainNumber().
        boxRow(QStringLiteral("E1"), QStringLiteral("Social Security Contributions due to IRD as per FS3's attached"),
               cents(f.e1), true);
        m_y += 6;
    }

    // F: the payments of the year, month by month, and their totals.
    void paymentsPart(const Fs7Figures& f)
    {
        sectionHead(QStringLiteral("F1"), QStringLiteral("Payments Made to IRD During the Year"));
        const TextStyle head = kCell.withBold();
        m_s.text({xMonth(), m_y, 50, 16}, QStringLiteral("Month"), head);
        m_s.text({xReceipt(), m_y, 160, 16}, QStringLiteral("Receipt No."), head);
        m_s.text({xDate(), m_y, 90, 16}, QStringLiteral("Receipt Date"), head);
        m_s.text({xTax(), m_y, kAmountWidth, 16}, QStringLiteral("Tax (%1)").arg(m_unit), head.right());
        m_s.text({xNi(), m_y, kAmountWidth, 16}, QStringLiteral("Social Security (%1)").arg(m_unit), head.right());
        m_y += 16;
        m_s.line(m_left, m_y, m_right, m_y, 0.5);
        // Month names come from the English locale whatever the system locale is.
        const QLocale english(QLocale::English);
        // All twelve months print; a month with no stored return still gets its row, with an empty
        // receipt number.
        for (int m = 0; m < 12; ++m) {
            const MonthPaid& p = f.months[std::size_t(m)];
            const qreal h = 15;
            m_s.text({xMonth(), m_y, 50, h}, english.standaloneMonthName(m + 1, QLocale::ShortFormat), kCell);
            m_s.text({xReceipt(), m_y, 160, h}, p.receiptNo, kCell);
            m_s.text({xDate(), m_y, 90, h}, Format::date(p.receiptDate), kCell);
            m_s.text({xTax(), m_y, kAmountWidth, h}, cents(p.tax), kCell.right());
            m_s.text({xNi(), m_y, kAmountWidth, h}, cents(p.ni), kCell.right());
            m_y += h;
        }
        // The rule under the last month is drawn just below it before the totals start.
        m_s.line(m_left, m_y + 1, m_right, m_y + 1, 0.75);
        m_y += 4;
        totalRow(QStringLiteral("F2"), QStringLiteral("TOTAL PAID JAN - DEC"), f.paidTax, f.paidNi);
        totalRow(QStringLiteral("F3"), QStringLiteral("TOTAL DUE AS PER ABOVE (D4, E1)"), f.d4, f.e1);
        // This rule spans only the amount columns, marking F2 and F3 as what the last row is taken
        // from.
        m_s.line(xTax(), m_y + 1, m_right, m_y + 1, 0.75);
        m_y += 3;
        // The last row has no code; its amounts are paid less due, so a positive figure is an
        // overpayment and a negative one an underpayment.
        totalRow(QString(), QStringLiteral("AMOUNT UNDERPAID/OVERPAID"), f.taxDifference(), f.niDifference());
        m_y += 12;
    }

    // The principal's declaration and the printer's line.
    void declaration()
    {
        // Two rows of fields, name and position then signature and date, in two halves, boxed
        // together once m_y is known.
        const qreal top = m_y, h = 18, half = m_width / 2;
        m_s.text({m_left + 6, m_y + 4, 110, h}, QStringLiteral("Principal's Full Name"), kLabel);
        m_s.text({m_left + 116, m_y + 4, half - 120, h}, m_payer.principal, kValue);
        m_s.text({m_left + half + 6, m_y + 4, 100, h}, QStringLiteral("Principal's Position"), kLabel);
        m_s.text({m_left + half + 106, m_y + 4, half - 110, h}, m_payer.position, kValue);
        m_y += h + 12;
        m_s.text({m_left + 6, m_y, 110, h}, QStringLiteral("Signature"), kLabel);
        m_s.line(m_left + 116, m_y + h - 2, m_left + half - 10, m_y + h - 2, 0.5);
        m_s.text({m_left + half + 6, m_y, 100, h}, QStringLiteral("Date"), kLabel);
        m_s.line(m_left + half + 106, m_y + h - 2, m_right - 10, m_y + h - 2, 0.5);
        m_y += h + 6;
        m_s.box({m_left, top, m_width, m_y - top});
        m_y += 8;
        m_s.text({m_left, m_y, m_width, 12}, QStringLiteral("Printed by LARK Payroll - Zevev & Viravidu Radurizazadi"),
                 TextStyle().withSize(6.5).withItalic().centred());
    }

private:
    // The tax column runs from 330 in from the left and the contributions column ends 10 before
    // the right margin, since it starts 150 before it and is 140 wide.
    static constexpr qreal kAmountWidth = 140;
    qreal xMonth() const { return m_left + 6; }
    qreal xReceipt() const { return m_left + 60; }
    qreal xDate() const { return m_left + 230; }
    qreal xTax() const { return m_left + 330; }
    qreal xNi() const { return m_right - 150; }

    // A shaded 18-high bar holding the letter and the title; every part except the heading and the
    // declaration starts with one.
    void sectionHead(const QString& letter, const QString& title)
    {
        m_s.box({m_left, m_y, m_width, 18}, 0.75, kShade);
        m_s.text({m_left + 6, m_y, 26, 18}, letter, kHeading);
        m_s.text({m_left + 32, m_y, m_width - 38, 18}, title, kHeading);
        m_y += 18;
    }

    void boxRow(const QString& code, const QString& caption, const QString& value, bool withUnit)
    {
        const qreal valueWidth = 140, codeWidth = 28, h = 24;
        m_s.box({m_left, m_y, m_width, h});
        // From the right the row keeps, in turn, 36 for the unit, a 140-wide value box, 28 for the
        // code and gaps; the caption gets the rest.
        m_s.text({m_left + 6, m_y, m_width - valueWidth - codeWidth - 60, h}, caption, kCaption);
        m_s.text({m_right - valueWidth - codeWidth - 40, m_y, codeWidth, h}, code, kHeading.centred());
        // The value box is inset 3 above and below inside the 24-high row, with its text 4 in from
        // each side.
        m_s.box({m_right - valueWidth - 40, m_y + 3, valueWidth, h - 6});
        m_s.text({m_right - valueWidth - 36, m_y + 3, valueWidth - 8, h - 6}, value, kValue.right());
        if (withUnit)
            m_s.text({m_right - 36, m_y, 32, h}, m_unit, kLabel);
        m_y += h;
    }

    void totalRow(const QString& code, const QString& caption, Money tax, Money ni)
    {
        const qreal h = 20;
        // The code may be empty, as on the difference row.
        m_s.text({xMonth(), m_y, 24, h}, code, kHeading);
        m_s.text({xMonth() + 26, m_y, xTax() - xMonth() - 26, h}, caption, kValue.withSize(8.5));
        m_s.text({xTax(), m_y, kAmountWidth, h}, cents(tax), kValue.right());
        m_s.text({xNi(), m_y, kAmountWidth, h}, cents(ni), kValue.right());
        m_y += h;
    }

    // All drawing goes through this sheet made on the page passed in.
    Sheet m_s;
    const fs3::PayerDetails& m_payer;
    const qreal m_left, m_right, m_width;
    const QString m_unit;
    // The running line starts 10 mm from the top; every part draws at it and moves it down.
    qreal m_y = mm(10);
};

}  // namespace

PageModel buildFs7Form(const Fs7Figures& f, const fs3::PayerDetails& payer, const QDate& printedOn)
{
    PageModel model;
    model.title = QStringLiteral("FS7 Report");
    Page page;
    page.size = QPageSize(QPageSize::A4);
    {
        Fs7Drawing form(page, payer);
        form.heading(f.year, printedOn);
        form.payerPart();
        form.figureParts(f);
        form.paymentsPart(f);
        form.declaration();
    }
    model.pages.push_back(std::move(page));
    return model;
}

}  // namespace lark::fs7
