#include "addins/fs3/Fs3Report.h"

#include "core/Format.h"

#include <algorithm>
#include <iterator>
#include <tuple>

namespace lark::fs3 {

using namespace lark::reports;

PayerDetails PayerDetails::load(db::Database& db)
{
    PayerDetails p;
    db::Query q = db.query(QStringLiteral("select * from tblCmp order by CmpId"));
    q.exec();
    if (!q.next())
        return p;
    p.name = q.text(QStringLiteral("CmpName"));
    p.address = q.text(QStringLiteral("Address"));
    p.street = q.text(QStringLiteral("Street"));
    p.location = q.text(QStringLiteral("Location"));
    p.postcode = q.text(QStringLiteral("Postcode"));
    p.tel = q.text(QStringLiteral("Tel"));
    p.peNo = q.text(QStringLiteral("PENo"));
    p.principal = q.text(QStringLiteral("PrincipleNam"));
    p.position = q.text(QStringLiteral("PrinciplePos"));
    p.eurState = q.isNull(QStringLiteral("Eur_State")) ? 0 : q.integer(QStringLiteral("Eur_State"));
    while (q.next()) {
    }
    return p;
}

QString PayerDetails::currency() const { return eurState > 0 ? QStringLiteral("\u20ac") : QStringLiteral("Lm"); }

std::vector<PrintedStatement> printedStatements(db::Database& db, int year, int from, int to)
{
    std::vector<PrintedStatement> out;
    for (StoredStatement& s : storedStatements(db, year, from, to))
        out.push_back({std::move(s), {}});
    db::Query q = db.query(QStringLiteral("select address, street, Locality, Country, PostCode, Tel from tblEmp "
                                          "where EmpNo = ?"));
    for (PrintedStatement& p : out) {
        q.bind(p.statement.empNo).exec();
        if (q.next())
            p.payee = {q.text(QStringLiteral("address")), q.text(QStringLiteral("street")),
                       q.text(QStringLiteral("Locality")), q.text(QStringLiteral("Country")),
                       q.text(QStringLiteral("PostCode")), q.text(QStringLiteral("Tel"))};
        while (q.next()) {
        }
    }
    // By surname and first name as a clerk files them; the key keeps
    // namesakes in a fixed order.
    std::stable_sort(out.begin(), out.end(), [](const PrintedStatement& a, const PrintedStatement& b) {
        const int bySurname = a.statement.surname.compare(b.statement.surname, Qt::CaseInsensitive);
        if (bySurname != 0)
            return bySurname < 0;
        const int byName = a.statement.name.compare(b.statement.name, Qt::CaseInsensitive);
        if (byName != 0)
            return byName < 0;
        return a.statement.id < b.statement.id;
    });
    return out;
}

Money liriValue(Money m) { return roundUnitsHalfUp(m.mul(Money::fromRaw(4293))); }

namespace {

using Sheet = PageSheet;

const TextStyle kLabel = TextStyle().withSize(7.5);
const TextStyle kCaption = TextStyle().withSize(7);
const TextStyle kValue = TextStyle().withSize(9).withBold();
const TextStyle kHeading = TextStyle().withSize(9.5).withBold();
const TextStyle kCell = TextStyle().withSize(7.5);
// The long captions of the boxes, on two lines where need be.
const TextStyle kBoxCaption = [] {
    TextStyle t = TextStyle().withSize(6.5);
    t.wrap = true;
    return t;
}();
const QColor kShade(0xe8, 0xe8, 0xe8);

QString whole(Money m) { return Format::amount(m, 0, true); }
QString cents(Money m) { return Format::amount(m, 2, true); }
QString joined(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return a + b;
    return a + QStringLiteral("  ") + b;
}

Page newPage()
{
    Page page;
    page.size = QPageSize(QPageSize::A4);
    return page;
}

// The columns of the social-security table: left edge and width.
struct Column {
    const char* head;
    qreal width;
    bool right;
};
constexpr Column kSsColumns[] = {
    {"Basic Wkly Zevev", 100, true}, {"No.", 28, true},      {"Cat.", 28, false},
    {"Employee", 84, true},          {"Employer", 84, true}, {"Total", 80, true},
    {"From", 84, false},             {"To", 84, false},      {"No.", 0, true},
};

}  // namespace

namespace {

// The pages of one statement, part by part down the page; the
// social-security table goes on to a further page when it does not fit.
class StatementPages {
public:
    StatementPages(PageModel& model, const PayerDetails& payer, const PrintedStatement& printed)
        : m_model(model), m_payer(payer), m_printed(printed), m_st(printed.statement), m_unit(payer.currency()),
          m_sheet(m_page)
    {
        m_left = mm(14);
        m_right = m_page.sizeUnits().width() - mm(14);
        m_width = m_right - m_left;
        m_bottom = m_page.sizeUnits().height() - mm(12);
    }

    void build()
    {
        heading();
        payee();
        period();
        emoluments();
        tax();
        socialSecurity();
        payerPart();
        if (m_payer.eurState > 0)
            liri();
        m_sheet.text({m_left, m_y, m_width, 12}, QStringLiteral("Printed by LARK Payroll - Zevev & Viravidu Radurizazadi"),
                     TextStyle().withSize(6.5).withItalic().centred());
        m_model.pages.push_back(std::move(m_page));
    }

private:
    void nextPage()
    {
        m_model.pages.push_back(std::move(m_page));
        m_page = newPage();
        m_sheet.use(m_page);
        m_y = mm(12);
    }

    void sectionHead(const QString& letter, const QString& title)
    {
        m_sheet.box({m_left, m_y, m_width, 18}, 0.75, kShade);
        m_sheet.text({m_left + 6, m_y, 20, 18}, letter, kHeading);
        m_sheet.text({m_left + 26, m_y, m_width - 32, 18}, title, kHeading);
        m_y += 18;
    }

    // A boxed figure at `x`, `w` wide: caption, box code, value and currency.
    void figure(qreal x, qreal w, const QString& code, const QString& caption, const QString& value)
    {
        const qreal h = 24, valueWidth = 90, codeWidth = 26;
        m_sheet.box({x, m_y, w, h});
        m_sheet.text({x + 4, m_y, w - valueWidth - codeWidth - 30, h}, caption, kBoxCaption);
        m_sheet.text({x + w - valueWidth - codeWidth - 24, m_y, codeWidth, h}, code, kHeading.centred());
        m_sheet.box({x + w - valueWidth - 24, m_y + 3, valueWidth, h - 6});
        m_sheet.text({x + w - valueWidth - 20, m_y + 3, valueWidth - 8, h - 6}, value, kValue.right());
        m_sheet.text({x + w - 22, m_y, 20, h}, m_unit, kLabel);
    }

    void heading()
    {
        m_y = mm(10);
        m_sheet.box({m_left, m_y, 80, 54}, 1.5);
        m_sheet.text({m_left, m_y, 80, 54}, QStringLiteral("FS3"), TextStyle().withSize(26).withBold().centred());
        m_sheet.text({m_left + 90, m_y, m_width - 180, 20}, QStringLiteral("Final Settlement System (FSS)"),
                     TextStyle().withSize(13).withBold().centred());
        m_sheet.text({m_left + 90, m_y + 20, m_width - 180, 18}, QStringLiteral("Payees Statement of Earnings"),
                     TextStyle().withSize(11).centred());
        m_sheet.text({m_right - 140, m_y, 140, 18}, QStringLiteral("Year Ended 31 December"), kLabel.right());
        m_sheet.box({m_right - 60, m_y + 20, 60, 24}, 1.0);
        m_sheet.text({m_right - 60, m_y + 20, 60, 24}, QString::number(m_st.year), kValue.withSize(12).centred());
        m_y += 64;
    }

    void payee()
    {
        sectionHead(QStringLiteral("A"), QStringLiteral("Payee Information"));
        const PayeeAddress& a = m_printed.payee;
        const qreal top = m_y, h = 16, half = m_width / 2;
        const std::pair<QString, QString> rows[] = {
            {QStringLiteral("Surname"), m_st.surname},
            {QStringLiteral("First Name"), m_st.name},
            {QStringLiteral("Address"), joined(a.address, a.street)},
            {QString(), joined(a.locality, a.country)},
            {QStringLiteral("Post Code"), a.postcode},
            {QStringLiteral("Telephone"), a.tel},
        };
        for (const auto& [label, value] : rows) {
            m_sheet.text({m_left + 6, m_y, 70, h}, label, kLabel);
            m_sheet.text({m_left + 76, m_y, half - 80, h}, value, kValue.withOverflow(Overflow::Elide));
            m_y += h;
        }
        const bool spouse = showsSpouse(m_st.status, m_st.taxComputation);
        const std::tuple<QString, QString, QString> ids[] = {
            {QStringLiteral("A1"), QStringLiteral("Payee's ID Card / IT Reg. No."), m_st.idNo},
            {QStringLiteral("A2"), QStringLiteral("Social Security No."), m_st.niNo},
            {QStringLiteral("A3"), QStringLiteral("Spouse's ID Card / IT Reg. No."),
             spouse ? m_st.spouseId.toUpper() : QString()},
            {QStringLiteral("A4"), QStringLiteral("Tax Status"), m_st.status},
            {QString(), QStringLiteral("Tax Computation"), m_st.taxComputation},
        };
        qreal ry = top + 4;
        for (const auto& [code, label, value] : ids) {
            m_sheet.text({m_left + half + 6, ry, 22, 20}, code, kHeading);
            m_sheet.text({m_left + half + 28, ry, 150, 20}, label, kCaption);
            m_sheet.box({m_left + half + 178, ry + 2, half - 184, 16});
            m_sheet.text({m_left + half + 182, ry + 2, half - 192, 16}, value, kValue);
            ry += 19;
        }
        m_y = std::max(m_y, ry) + 4;
        m_sheet.box({m_left, top, m_width, m_y - top});
        m_sheet.line(m_left + half, top, m_left + half, m_y);
        m_y += 6;
    }

    void period()
    {
        sectionHead(QStringLiteral("B"), QStringLiteral("Period"));
        const qreal h = 24, half = m_width / 2;
        m_sheet.box({m_left, m_y, m_width, h});
        const std::tuple<QString, QString, QDate> ends[] = {{QStringLiteral("B1"), QStringLiteral("From"), m_st.from},
                                                            {QStringLiteral("B2"), QStringLiteral("To"), m_st.to}};
        qreal x = m_left;
        for (const auto& [code, label, date] : ends) {
            m_sheet.text({x + 6, m_y, 24, h}, code, kHeading);
            m_sheet.text({x + 32, m_y, 40, h}, label, kLabel);
            m_sheet.box({x + 74, m_y + 3, 100, h - 6});
            m_sheet.text({x + 74, m_y + 3, 100, h - 6}, Format::date(date), kValue.centred());
            x += half;
        }
        m_y += h + 6;
    }

    void emoluments()
    {
        sectionHead(QStringLiteral("C"), QStringLiteral("Gross Emoluments and Fringe Benefits"));
        const qreal half = m_width / 2;
        m_sheet.text({m_left + half + 4, m_y - 18, half - 10, 18}, QStringLiteral("Taxable Fringe Benefits"),
                     kLabel.withBold().right());
        const std::tuple<QString, QString, Money> leftBoxes[] = {
            {QStringLiteral("C1"), QStringLiteral("Gross Emoluments (FSS Main or FSS Other deduction method applies)"),
             m_st.grossFt},
            {QStringLiteral("C2"), QStringLiteral("Gross Emoluments (FSS Part-time deduction method applies)"), m_st.grossPt},
            {QStringLiteral("C3"), QStringLiteral("Taxable Fringe Benefits (Total of Boxes (C5+C6+C7)-C8)"), m_st.totfbv},
            {QStringLiteral("C4"), QStringLiteral("Total Gross Emoluments and Fringe Benefits"), m_st.totgrossfbv},
        };
        const std::tuple<QString, QString, Money> rightBoxes[] = {
            {QStringLiteral("C5"), QStringLiteral("Cat 1"), m_st.fbva},
            {QStringLiteral("C6"), QStringLiteral("Cat 2"), m_st.fbvb},
            {QStringLiteral("C7"), QStringLiteral("Cat 3"), m_st.fbvc},
            {QStringLiteral("C8"),
             m_payer.eurState > 0
                 ? QStringLiteral("Non-Taxable Car Cash Allowance (50% of Allowances up to a maximum of \u20ac1170)")
                 : QStringLiteral("Non-Taxable Car Cash Allowance (50% of Allowances up to a maximum of Lm 500)"),
             m_st.exfbv},
        };
        for (std::size_t i = 0; i < 4; ++i) {
            const auto& [lc, lcap, lv] = leftBoxes[i];
            const auto& [rc, rcap, rv] = rightBoxes[i];
            figure(m_left, half, lc, lcap, whole(lv));
            figure(m_left + half, half, rc, rcap, whole(rv));
            m_y += 24;
        }
        m_y += 6;
    }

    void tax()
    {
        sectionHead(QStringLiteral("D"), QStringLiteral("Tax Deductions"));
        const qreal half = m_width / 2;
        figure(m_left, half, QStringLiteral("D1"),
               QStringLiteral("Tax Deductions (FSS Main or FSS Tax Deduction Method applies)"), cents(m_st.taxft));
        figure(m_left + half, half, QStringLiteral("D3"), QStringLiteral("Tax Arrears Deductions (as per amount on PCU2(A))"),
               cents(m_st.atax));
        m_y += 24;
        figure(m_left, half, QStringLiteral("D2"),
               QStringLiteral("Tax Deductions (FSS Part-time Tax Deduction method applies)"), cents(m_st.taxpt));
        figure(m_left + half, half, QStringLiteral("D4"), QStringLiteral("Total Tax Deductions"), cents(m_st.tottax));
        m_y += 30;
    }

    qreal columnLeft(std::size_t col) const
    {
        qreal x = m_left;
        for (std::size_t i = 0; i < col; ++i)
            x += kSsColumns[i].width;
        return x;
    }
    qreal columnRight(std::size_t col) const
    {
        return col + 1 < std::size(kSsColumns) ? columnLeft(col + 1) : m_right;
    }
    void cell(std::size_t col, qreal h, const QString& text, const TextStyle& style)
    {
        const qreal x = columnLeft(col);
        m_sheet.text({x + 3, m_y, columnRight(col) - x - 6, h}, text,
                     kSsColumns[col].right ? style.right() : style.left());
    }
    void socialSecurityHeader()
    {
        const qreal from = columnLeft(6);
        m_sheet.text({from, m_y, m_right - from, 14}, QStringLiteral("Weeks without pay"), kCell.withBold().centred());
        m_sheet.line(from + 4, m_y + 14, m_right - 4, m_y + 14, 0.5);
        m_y += 14;
        for (std::size_t i = 0; i < std::size(kSsColumns); ++i) {
            const QString head = QLatin1String(kSsColumns[i].head) +
                                 (i >= 3 && i <= 5 ? QStringLiteral(" (%1)").arg(m_unit) : QString());
            cell(i, 16, head, kCell.withBold().withSize(7));
        }
        m_y += 16;
        m_sheet.line(m_left, m_y, m_right, m_y, 0.5);
    }

    // What follows the table on its last page: its total row, part F, the
    // Lm lines and the credit.
    qreal tailHeight() const { return 24 + 18 + 82 + (m_payer.eurState > 0 ? 40 : 0) + 16; }

    void socialSecurity()
    {
        sectionHead(QStringLiteral("E"), QStringLiteral("Social Security Information"));
        socialSecurityHeader();
        const qreal rowH = 14;
        int weeks = 0;
        Money employee, employer;
        std::size_t row = 0;
        for (const StoredSsLine& l : m_st.ssLines) {
            const bool last = ++row == m_st.ssLines.size();
            if (m_y + rowH + (last ? tailHeight() : 0) > m_bottom) {
                nextPage();
                m_sheet.text({m_left, m_y, m_width, 18},
                             QStringLiteral("FS3 %1 - %2 %3 (continued)").arg(m_st.year).arg(m_st.name, m_st.surname),
                             kHeading);
                m_y += 24;
                socialSecurityHeader();
            }
            const bool ownLine = l.weeks == 0 && l.cat.isEmpty();  // a period without pay alone
            cell(0, rowH, l.basicPay.isZero() ? QString() : l.basicPay.toString(2), kCell);
            cell(1, rowH, ownLine ? QString() : QString::number(l.weeks), kCell);
            cell(2, rowH, l.cat, kCell);
            cell(3, rowH, cents(l.employee), kCell);
            cell(4, rowH, cents(l.employer), kCell);
            cell(5, rowH, cents(l.total), kCell);
            cell(6, rowH, Format::date(l.noPayFrom), kCell);
            cell(7, rowH, Format::date(l.noPayTo), kCell);
            cell(8, rowH, l.noPayWeeks ? QString::number(*l.noPayWeeks) : QString(), kCell);
            weeks += l.weeks;
            employee += l.employee;
            employer += l.employer;
            m_contributions += l.total;
            m_y += rowH;
        }
        if (m_y + tailHeight() > m_bottom)
            nextPage();
        m_sheet.line(m_left, m_y + 1, m_right, m_y + 1, 0.75);
        m_y += 3;
        const TextStyle bold = kCell.withBold();
        cell(0, 16, QStringLiteral("T O T A L"), bold.left());
        cell(1, 16, QString::number(weeks), bold);
        cell(3, 16, cents(employee), bold);
        cell(4, 16, cents(employer), bold);
        cell(5, 16, cents(m_contributions), bold);
        m_y += 22;
    }

    void payerPart()
    {
        sectionHead(QStringLiteral("F"), QStringLiteral("Payer Information"));
        QStringList parts;
        for (const QString& p : {m_payer.address, m_payer.street, m_payer.location})
            if (!p.trimmed().isEmpty())
                parts << p.trimmed();
        const qreal top = m_y, h = 16, half = m_width / 2;
        const std::pair<QString, QString> rows[] = {
            {QStringLiteral("Business Name"), m_payer.name},
            {QStringLiteral("Address"), parts.join(QStringLiteral(", "))},
            {QStringLiteral("Post Code"), m_payer.postcode},
            {QStringLiteral("Telephone"), m_payer.tel},
        };
        for (const auto& [label, value] : rows) {
            m_sheet.text({m_left + 6, m_y, 86, h}, label, kLabel);
            m_sheet.text({m_left + 92, m_y, half - 96, h}, value, kValue.withOverflow(Overflow::Elide));
            m_y += h;
        }
        const std::pair<QString, QString> rightRows[] = {
            {QStringLiteral("P.E. Number"), m_payer.peNo},
            {QStringLiteral("Principal's Name"), m_payer.principal},
            {QStringLiteral("Position"), m_payer.position},
        };
        qreal ry = top;
        for (const auto& [label, value] : rightRows) {
            m_sheet.text({m_left + half + 6, ry, 90, h}, label, kLabel);
            m_sheet.text({m_left + half + 96, ry, half - 100, h}, value, kValue.withOverflow(Overflow::Elide));
            ry += h;
        }
        m_sheet.text({m_left + half + 6, ry + 2, 60, h}, QStringLiteral("Signature"), kLabel);
        m_sheet.line(m_left + half + 96, ry + h, m_right - 10, ry + h, 0.5);
        m_y += 6;
        m_sheet.box({m_left, top, m_width, m_y - top});
        m_sheet.line(m_left + half, top, m_left + half, m_y);
        m_y += 8;
    }

    void liri()
    {
        m_sheet.text({m_left, m_y, m_width, 14}, QStringLiteral("* These Lm values are for information only:"),
                     kLabel.withItalic());
        m_y += 15;
        const std::pair<QString, Money> values[] = {
            {QStringLiteral("C4 Lm"), liriValue(m_st.totgrossfbv)},
            {QStringLiteral("D4 Lm"), liriValue(m_st.tottax)},
            {QStringLiteral("E1 Lm"), liriValue(m_contributions)},
        };
        qreal x = m_left;
        for (const auto& [label, value] : values) {
            m_sheet.text({x, m_y, 40, 16}, label, kLabel.withBold());
            m_sheet.box({x + 40, m_y, 90, 16});
            m_sheet.text({x + 44, m_y, 82, 16}, value.toString(2), kValue.withSize(8).right());
            x += 150;
        }
        m_sheet.text({x, m_y, m_right - x, 16}, QStringLiteral("(\u20ac1 = Lm0.4293)"), kLabel);
        m_y += 24;
    }

    PageModel& m_model;
    const PayerDetails& m_payer;
    const PrintedStatement& m_printed;
    const StoredStatement& m_st;
    const QString m_unit;
    Page m_page = newPage();
    Sheet m_sheet;
    qreal m_left = 0, m_right = 0, m_width = 0, m_bottom = 0, m_y = 0;
    Money m_contributions;
};

}  // namespace

PageModel buildFs3Forms(const std::vector<PrintedStatement>& statements, const PayerDetails& payer)
{
    PageModel model;
    model.title = QStringLiteral("FS3 Report");
    for (const PrintedStatement& printed : statements)
        StatementPages(model, payer, printed).build();
    return model;
}

}  // namespace lark::fs3
