#include "addins/fs7/Fs7Report.h"

#include "core/Format.h"

#include <QLocale>

namespace lark::fs7 {

using namespace lark::reports;

QString plainNumber(Money m)
{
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

QString cents(Money m) { return m.toString(2); }

}  // namespace

PageModel buildFs7Form(const Fs7Figures& f, const fs3::PayerDetails& payer, const QDate& printedOn)
{
    PageModel model;
    model.title = QStringLiteral("FS7 Report");
    Page page;
    page.size = QPageSize(QPageSize::A4);
    const qreal left = mm(15), right = page.sizeUnits().width() - mm(15), width = right - left;
    Sheet s(page);
    const QString unit = payer.currency();

    qreal y = mm(10);
    s.box({left, y, 80, 56}, 1.5);
    s.text({left, y, 80, 56}, QStringLiteral("FS7"), TextStyle().withSize(26).withBold().centred());
    s.text({left + 90, y, width - 180, 20}, QStringLiteral("Final Settlement System (FSS)"),
           TextStyle().withSize(13).withBold().centred());
    s.text({left + 90, y + 20, width - 180, 18}, QStringLiteral("Payer's Annual Payment Advice"),
           TextStyle().withSize(11).centred());
    s.text({left + 90, y + 38, width - 180, 16}, QStringLiteral("For Year Ended 31 December %1").arg(f.year),
           TextStyle().withSize(9.5).withBold().centred());
    s.text({right - 90, y, 90, 16}, Format::date(printedOn), kLabel.right());
    y += 66;

    auto sectionHead = [&](const QString& letter, const QString& title) {
        s.box({left, y, width, 18}, 0.75, kShade);
        s.text({left + 6, y, 26, 18}, letter, kHeading);
        s.text({left + 32, y, width - 38, 18}, title, kHeading);
        y += 18;
    };
    const qreal valueWidth = 140, codeWidth = 28;
    auto boxRow = [&](const QString& code, const QString& caption, const QString& value, bool withUnit) {
        const qreal h = 24;
        s.box({left, y, width, h});
        s.text({left + 6, y, width - valueWidth - codeWidth - 60, h}, caption, kCaption);
        s.text({right - valueWidth - codeWidth - 40, y, codeWidth, h}, code, kHeading.centred());
        s.box({right - valueWidth - 40, y + 3, valueWidth, h - 6});
        s.text({right - valueWidth - 36, y + 3, valueWidth - 8, h - 6}, value, kValue.right());
        if (withUnit)
            s.text({right - 36, y, 32, h}, unit, kLabel);
        y += h;
    };

    // A: the payer.
    sectionHead(QStringLiteral("A"), QStringLiteral("Payer Information"));
    {
        const qreal top = y, h = 16, half = width / 2;
        const std::pair<QString, QString> rows[] = {
            {QStringLiteral("Business Name"), payer.name},
            {QStringLiteral("Address"), payer.address},
            {QString(), payer.street},
            {QString(), payer.location},
            {QStringLiteral("Post Code"), payer.postcode},
        };
        for (const auto& [label, value] : rows) {
            s.text({left + 6, y, 80, h}, label, kLabel);
            s.text({left + 86, y, half - 90, h}, value, kValue.withOverflow(Overflow::Elide));
            y += h;
        }
        const std::pair<QString, QString> rightRows[] = {
            {QStringLiteral("Telephone"), payer.tel},
            {QStringLiteral("P.E. Number"), payer.peNo},
        };
        qreal ry = top;
        for (const auto& [label, value] : rightRows) {
            s.text({left + half + 6, ry, 90, h}, label, kLabel);
            s.text({left + half + 96, ry, half - 100, h}, value, kValue);
            ry += h;
        }
        y += 4;
        s.box({left, top, width, y - top});
        s.line(left + half, top, left + half, y);
    }
    y += 6;

    sectionHead(QStringLiteral("B"), QStringLiteral("Number of Payees"));
    boxRow(QStringLiteral("B1"), QStringLiteral("Number of FSS FS3's Issued"), QString::number(f.b1), false);
    y += 6;
    sectionHead(QStringLiteral("C"), QStringLiteral("Gross Emoluments"));
    boxRow(QStringLiteral("C1"), QStringLiteral("Gross Emoluments (FSS Main or FSS Other applies)"), plainNumber(f.c1), true);
    boxRow(QStringLiteral("C2"), QStringLiteral("Gross Emoluments (FSS Part-time method applies)"), plainNumber(f.c2), true);
    boxRow(QStringLiteral("C3"),
           QStringLiteral("Taxable Fringe Benefits (Total of all Categories less any Non-Taxable Car Allowances)"),
           plainNumber(f.c3), true);
    boxRow(QStringLiteral("C4"), QStringLiteral("Total Gross Emoluments and Fringe Benefits"), plainNumber(f.c4), true);
    y += 6;
    sectionHead(QStringLiteral("D"), QStringLiteral("Tax Deductions"));
    boxRow(QStringLiteral("D1"), QStringLiteral("Tax Deductions (FSS Main or FSS Other applies)"), plainNumber(f.d1), true);
    boxRow(QStringLiteral("D2"), QStringLiteral("Tax Deductions (FSS Part-time method applies)"), plainNumber(f.d2), true);
    boxRow(QStringLiteral("D3"), QStringLiteral("Tax Arrears Deductions (as per amount on PCU2(A))"), plainNumber(f.d3), true);
    boxRow(QStringLiteral("D4"), QStringLiteral("Total Tax Deductions"), plainNumber(f.d4), true);
    y += 6;
    sectionHead(QStringLiteral("E"), QStringLiteral("Social Security Contributions"));
    boxRow(QStringLiteral("E1"), QStringLiteral("Social Security Contributions due to IRD as per FS3's attached"),
           cents(f.e1), true);
    y += 6;

    // F: the payments of the year, month by month.
    sectionHead(QStringLiteral("F1"), QStringLiteral("Payments Made to IRD During the Year"));
    const qreal xMonth = left + 6, xRec = left + 60, xDate = left + 230, xTax = left + 330, xNi = right - 150;
    const qreal amountW = 140;
    {
        const TextStyle head = kCell.withBold();
        s.text({xMonth, y, 50, 16}, QStringLiteral("Month"), head);
        s.text({xRec, y, 160, 16}, QStringLiteral("Receipt No."), head);
        s.text({xDate, y, 90, 16}, QStringLiteral("Receipt Date"), head);
        s.text({xTax, y, amountW, 16}, QStringLiteral("Tax (%1)").arg(unit), head.right());
        s.text({xNi, y, amountW, 16}, QStringLiteral("Social Security (%1)").arg(unit), head.right());
        y += 16;
        s.line(left, y, right, y, 0.5);
        const QLocale english(QLocale::English);
        for (int m = 0; m < 12; ++m) {
            const MonthPaid& p = f.months[std::size_t(m)];
            const qreal h = 15;
            s.text({xMonth, y, 50, h}, english.standaloneMonthName(m + 1, QLocale::ShortFormat), kCell);
            s.text({xRec, y, 160, h}, p.receiptNo, kCell);
            s.text({xDate, y, 90, h}, Format::date(p.receiptDate), kCell);
            s.text({xTax, y, amountW, h}, cents(p.tax), kCell.right());
            s.text({xNi, y, amountW, h}, cents(p.ni), kCell.right());
            y += h;
        }
        s.line(left, y + 1, right, y + 1, 0.75);
        y += 4;
    }
    auto totalRow = [&](const QString& code, const QString& caption, Money tax, Money ni) {
        const qreal h = 20;
        s.text({xMonth, y, 24, h}, code, kHeading);
        s.text({xMonth + 26, y, xTax - xMonth - 26, h}, caption, kValue.withSize(8.5));
        s.text({xTax, y, amountW, h}, cents(tax), kValue.right());
        s.text({xNi, y, amountW, h}, cents(ni), kValue.right());
        y += h;
    };
    totalRow(QStringLiteral("F2"), QStringLiteral("TOTAL PAID JAN - DEC"), f.paidTax, f.paidNi);
    totalRow(QStringLiteral("F3"), QStringLiteral("TOTAL DUE AS PER ABOVE (D4, E1)"), f.d4, f.e1);
    s.line(xTax, y + 1, right, y + 1, 0.75);
    y += 3;
    totalRow(QString(), QStringLiteral("AMOUNT UNDERPAID/OVERPAID"), f.taxDifference(), f.niDifference());
    y += 12;

    // The principal's declaration.
    {
        const qreal top = y, h = 18, half = width / 2;
        s.text({left + 6, y + 4, 110, h}, QStringLiteral("Principal's Full Name"), kLabel);
        s.text({left + 116, y + 4, half - 120, h}, payer.principal, kValue);
        s.text({left + half + 6, y + 4, 100, h}, QStringLiteral("Principal's Position"), kLabel);
        s.text({left + half + 106, y + 4, half - 110, h}, payer.position, kValue);
        y += h + 12;
        s.text({left + 6, y, 110, h}, QStringLiteral("Signature"), kLabel);
        s.line(left + 116, y + h - 2, left + half - 10, y + h - 2, 0.5);
        s.text({left + half + 6, y, 100, h}, QStringLiteral("Date"), kLabel);
        s.line(left + half + 106, y + h - 2, right - 10, y + h - 2, 0.5);
        y += h + 6;
        s.box({left, top, width, y - top});
    }
    y += 8;
    s.text({left, y, width, 12}, QStringLiteral("Printed by LARK Payroll - Zevev & Viravidu Radurizazadi"),
           TextStyle().withSize(6.5).withItalic().centred());
    model.pages.push_back(std::move(page));
    return model;
}

}  // namespace lark::fs7
