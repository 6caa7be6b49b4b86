/*
 * Builds the demonstration report. demoRows makes a repeatable list of synthetic employees from
 * fixed name and department tables and sorts it by department. demoReport wires that list into a
 * BandedReport: page header, title, four columns drawn by the default painters, a department group
 * with header and footer, a summary and a page footer. The rows travel as a shared_ptr copied into
 * each value lambda, so they stay alive as long as the builder does.
 */
#include "reports/DemoReport.h"

#include "core/Format.h"

#include <algorithm>
#include <cmath>

namespace lark::reports {

std::vector<DemoRow> demoRows(int count)
{
    static const char* const first[] = {"Ġużeppi", "Ħelena", "Żaren", "Marija", "Pawlu", "Carmen",
                                        "Joseph \"Joe\"", "Rita", "Anton", "Doris", "Mark", "Josette"};
    static const char* const last[] = {"Borg", "Camilleri", "Farrugia", "Vella", "Żammit", "Galea", "Grech",
                                       "Micallef", "Mifsud", "Ellul", "Azzopardi", "Cassar", "Debono"};
    static const char* const departments[] = {"Administration", "Finance, Payroll", "Maintenance",
                                              "Production",     "Sales",            "Warehouse"};
    std::vector<DemoRow> rows;
    // A negative count would turn into a huge size_t; max(0, ...) prevents that, and the loop then
    // adds nothing.
    rows.reserve(std::size_t(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        DemoRow r;
        r.employeeNumber = QString::number(1001 + i);
        // Every index depends only on i, so each call gives the same rows. For example, i = 13
        // takes first[1] and last[(91 + 1) % 13] = last[1].
        r.name = QString::fromUtf8(first[i % 12]) + u' ' + QString::fromUtf8(last[(i * 7 + i / 12) % 13]);
        r.department = QString::fromUtf8(departments[(i * 5 + i / 7) % 6]);
        // Rows with i % 37 == 36 get a negative amount: i = 36 gives -(1000 + 1116) = -2116 cents.
        // The other rows land in 40000..299999 cents, and i = 1 gives 144729.
        r.amount = i % 37 == 36 ? Money::fromCents(-(1000 + (i * 31) % 9000))
                                : Money::fromCents(40000 + (qint64(i) * 104729) % 260000);
        rows.push_back(std::move(r));
    }
    // The group needs equal departments to sit next to each other. A stable sort keeps employee
    // numbers ascending inside each department.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const DemoRow& a, const DemoRow& b) { return a.department < b.department; });
    return rows;
}

BandedReport demoReport(std::shared_ptr<const std::vector<DemoRow>> rows, const QDate& printedOn,
                        const PageSetup& setup)
{
    BandedReport r(setup);
    r.title = QStringLiteral("Employees by department");
    r.setRows(int(rows->size()));
    const int amount = r.addSum(QStringLiteral("amount"), [rows](int i) { return (*rows)[std::size_t(i)].amount; });

    const TextStyle body;
    const TextStyle bold = body.withBold();
    // Number and amount keep their width; name and department share the rest.
    const qreal width = r.setup.reportPageSizeUnits().width() - r.setup.margins.left() - r.setup.margins.right();
    const qreal amountWidth = 110;
    const qreal amountLeft = width - amountWidth;
    const qreal nameLeft = 80;
    const qreal nameWidth = std::round((amountLeft - nameLeft - 20) * 0.55);
    const qreal departmentLeft = nameLeft + nameWidth + 10;

    r.pageHeader = {26, [printedOn](BandContext& c) {
                        c.text({0, 0, c.width() / 2, 18}, QStringLiteral("LARK demonstration company"),
                               TextStyle().withSize(10).withBold());
                        c.text({c.width() / 2, 0, c.width() / 2, 18},
                                QStringLiteral("Printed %1").arg(Format::date(printedOn)), TextStyle().right());
                        c.hline(21, {0.5});
                    }};
    r.titleBand = {60, [](BandContext& c) {
                       c.text({0, 8, c.width(), 26}, QStringLiteral("Employees by department"),
                              TextStyle().withSize(16).withBold());
                       c.text({0, 32, c.width(), 16},
                              QStringLiteral("%1 employees, amounts in euro").arg(c.reportCount()),
                              TextStyle().withItalic());
                   }};

    // Turns a pointer to a DemoRow QString member into a column text function. Each copy holds its
    // own reference to the shared rows.
    auto text = [rows](QString DemoRow::*field) {
        return [rows, field](int i) { return (*rows)[std::size_t(i)].*field; };
    };
    r.columns = {
        {QStringLiteral("Emp. No."), 0, 70, Qt::AlignLeft, text(&DemoRow::employeeNumber)},
        {QStringLiteral("Name"), nameLeft, nameWidth, Qt::AlignLeft, text(&DemoRow::name)},
        {QStringLiteral("Department"), departmentLeft, amountLeft - 10 - departmentLeft, Qt::AlignLeft,
         text(&DemoRow::department)},
        Column::money(QStringLiteral("Amount"), amountLeft, amountWidth,
                      [rows](int i) { return (*rows)[std::size_t(i)].amount; }),
    };
    r.columnTextStyle = body.withOverflow(Overflow::Elide);
    // Only a height is set, with no painter, so the default detail painter draws the columns and
    // elides overflowing text.
    r.detail.height = 17;
    r.alternateRowFill = QColor(0xf2, 0xf2, 0xf2);

    GroupLevel& department = r.addGroup(text(&DemoRow::department));
    // A department that spills onto another page gets its header again there, with continued()
    // true.
    department.repeatHeader = true;
    department.header = {26, [bold](BandContext& c) {
                             c.box({0, 4, c.width(), 20}, Stroke::none(), QColor(0xdd, 0xe4, 0xee));
                             const QString key = c.groupKey();
                             c.text({6, 4, c.width() - 12, 20},
                                    c.continued() ? QStringLiteral("%1 (continued)").arg(key) : key, bold);
                         }};
    // The lambda copies amount and the column positions because they are locals that end when this
    // function returns.
    department.footer = {30, [=](BandContext& c) {
                             c.line({amountLeft, 2}, {c.width(), 2}, {0.75});
                             c.text({nameLeft, 4, amountLeft - nameLeft - 10, 18},
                                    QStringLiteral("%1: %2 employees").arg(c.groupKey()).arg(c.groupCount()), bold);
                             c.money({amountLeft, 4, amountWidth, 18}, c.groupSum(amount), bold.right());
                         }};

    r.summary = {40, [=](BandContext& c) {
                     c.line({amountLeft, 6}, {c.width(), 6}, {0.75});
                     // Together with the line above, this forms a double rule 2.5 units apart over
                     // the grand total.
                     c.line({amountLeft, 8.5}, {c.width(), 8.5}, {0.75});
                     c.text({0, 12, amountLeft - 10, 20},
                            QStringLiteral("Grand total: %1 employees").arg(c.reportCount()),
                            bold.withSize(10));
                     c.money({amountLeft, 12, amountWidth, 20}, c.reportSum(amount), bold.withSize(10).right());
                 }};

    r.pageFooter = {24, [](BandContext& c) {
                        c.hline(4, {0.5});
                        c.text({0, 6, c.width() / 2, 16}, QStringLiteral("LARK payroll"),
                               TextStyle().withSize(8).withColor(Qt::darkGray));
                        c.pageNumberText({c.width() / 2, 6, c.width() / 2, 16}, TextStyle().withSize(8).right());
                    }};
    return r;
}

PageModel buildDemoReport(int count, const QDate& printedOn)
{
    // The rows from demoRows move into the shared allocation. build() runs while the temporary
    // report is still alive.
    return demoReport(std::make_shared<const std::vector<DemoRow>>(demoRows(count)), printedOn).build();
}

}  // namespace lark::reports
