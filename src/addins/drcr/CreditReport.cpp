#include "addins/drcr/CreditReport.h"

#include "core/General.h"
#include "reports/BandedReport.h"

namespace lark::drcr {

std::vector<ReportLine> loadReportLines(db::Database& db, payroll::Frequency f, int year, int runNo)
{
    db::Query q = db.query(QStringLiteral(
        "select tr.EmpNo as empno, te.Name as name, te.Surname as surname, te.BankAcNo as bankacno, te.Bank as bank, "
        "sum(tr.Amount) as amt "
        "from tblRuns tr left join tblEmp te on te.EmpNo = tr.EmpNo "
        "where tr.RunNo = ? and tr.RunYear = ? and tr.Frq = ? and tr.FieldCode = 'NET' "
        "and te.Bank <> '' and te.BankAcNo <> '' "
        "group by tr.EmpNo, te.Bank, te.Name, te.Surname, te.BankAcNo "
        "order by te.Bank, tr.EmpNo, te.BankAcNo"));
    q.bind(runNo).bind(year).bind(payroll::frequencyCode(f)).exec();
    std::vector<ReportLine> lines;
    while (q.next()) {
        lines.push_back({q.integer("empno"), q.text("name"), q.text("surname"), q.text("bankacno"), q.text("bank"),
                         q.money("amt")});
    }
    return lines;
}

QStringList bankSummary(const std::vector<ReportLine>& lines, const std::map<QString, QString>& bankNames)
{
    QStringList summary;
    for (std::size_t i = 0; i < lines.size();) {
        const QString bank = lines[i].bank;
        Money total;
        int count = 0;
        for (; i < lines.size() && lines[i].bank == bank; ++i, ++count)
            total += lines[i].amount;
        auto name = bankNames.find(bank);
        if (name == bankNames.end())
            name = bankNames.find(bank.left(2));
        const QString label = bank + QStringLiteral(": ") + (name == bankNames.end() ? QString() : name->second);
        summary << QStringLiteral("Bank Code ") + PadText(label, u' ', 15, false) + QStringLiteral("  \u20ac ")
                       + PadText(total.toString(2), u' ', 9, true) + QStringLiteral("  [ ")
                       + PadText(QString::number(count), u' ', 4, true) + QStringLiteral(" transactions]");
    }
    return summary;
}

reports::PageModel buildCreditReport(const std::vector<ReportLine>& lines, const QString& companyName,
                                     const QStringList& summary, const QDateTime& printed)
{
    using reports::BandContext;
    reports::BandedReport r;
    r.title = QStringLiteral("Direct Credits Report");
    r.setRows(int(lines.size()));
    const int amount = r.addSum("amount", [&](int i) { return lines[std::size_t(i)].amount; });
    const reports::TextStyle bold = reports::TextStyle().withBold();
    const reports::TextStyle mono = reports::TextStyle().withFixedPitch();
    r.titleBand = {48, [&](BandContext& c) {
                       c.text({0, 0, c.width(), 24}, QStringLiteral("Direct Credits Report"), bold.withSize(14));
                       c.text({0, 24, c.width() / 2, 18}, companyName, bold);
                       c.text({c.width() / 2, 24, c.width() / 2, 18}, printed.toString(QStringLiteral("dd/MM/yyyy hh:mm")),
                              reports::TextStyle().right());
                   }};
    r.columnHeader = {20, [](BandContext& c) {
                          const reports::TextStyle b = reports::TextStyle().withBold();
                          c.text({0, 0, 300, 18}, QStringLiteral("Employee"), b);
                          c.text({300, 0, 200, 18}, QStringLiteral("Account No."), b);
                          c.text({c.width() - 130, 0, 130, 18}, QStringLiteral("Amount (\u20ac)"), b.right());
                          c.hline(19);
                      }};
    auto& bank = r.addGroup([&](int i) { return lines[std::size_t(i)].bank; });
    bank.header = {22, [bold](BandContext& c) {
                       c.text({0, 2, c.width(), 18}, QStringLiteral("Bank Code ") + c.groupKey(), bold);
                   }};
    bank.footer = {24, [amount, bold](BandContext& c) {
                       c.hline(1);
                       c.text({0, 3, 300, 18}, QStringLiteral("Total for Bank Code ") + c.groupKey(), bold);
                       c.text({300, 3, 200, 18}, QStringLiteral("( %1 Employees )").arg(c.groupCount()));
                       c.text({c.width() - 130, 3, 130, 18}, c.groupSum(amount).toString(2), bold.right());
                   }};
    r.detail = {16, [&](BandContext& c) {
                    const ReportLine& l = lines[std::size_t(c.row())];
                    c.text({0, 0, 60, 16}, QString::number(l.empNo));
                    c.text({60, 0, 240, 16}, l.name + u' ' + l.surname);
                    c.text({300, 0, 200, 16}, l.account);
                    c.text({c.width() - 130, 0, 130, 16}, l.amount.toString(2), reports::TextStyle().right());
                }};
    r.summary = {40 + 16.0 * summary.size(), [&, amount, bold, mono](BandContext& c) {
                     c.hline(2);
                     c.text({0, 4, 300, 18}, QStringLiteral("Total Transfer Amount"), bold);
                     c.text({300, 4, 200, 18}, QStringLiteral("( %1 Employees )").arg(c.reportCount()));
                     c.text({c.width() - 130, 4, 130, 18}, c.reportSum(amount).toString(2), bold.right());
                     for (int i = 0; i < summary.size(); ++i)
                         c.text({0, 32 + 16.0 * i, c.width(), 16}, summary[i], mono);
                 }};
    return r.build();
}

}  // namespace lark::drcr
