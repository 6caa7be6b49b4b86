#include "shell/MainState.h"

#include <algorithm>
#include <QDir>
#include <QFileInfo>

#include "core/Format.h"
#include "payroll/Frequency.h"
#include "payroll/PayrollCalendar.h"

namespace lark::shell {

QStringList currentRunLines(db::Database& db)
{
    static const std::pair<const char*, const char*> frequencies[] = {
        {"M", "Monthly   : "}, {"F", "F/Nightly : "}, {"W", "Weekly    : "}, {"K", "4-Weekly  : "}};
    QStringList lines;
    db::Query q = db.query(QStringLiteral("select RYear, RunNo, Datefrom, Dateto, Decoy from tblPayrun "
                                          "where FRQ = ? and not Final and RYear > 2007 "
                                          "order by RYear, RunNo limit 1"));
    for (const auto& [code, prefix] : frequencies) {
        q.bind(QString::fromLatin1(code)).exec();
        if (!q.next() || q.isNull(QStringLiteral("RYear"))) {
            // Every run final: the frequency does not vanish from the panel;
            // it says what comes next.
            const auto f = payroll::frequencyFromCode(QString::fromLatin1(code));
            const auto last = f ? payroll::PayrunRepository(db).runToUndo(*f) : std::nullopt;
            if (last && last->year > 2007)
                lines << QString::fromLatin1(prefix) + QStringLiteral("%1 all final - initialise %2 (Setup Files -> "
                                                                      "Initialise Payroll Year)")
                                                           .arg(last->year)
                                                           .arg(last->year + 1);
            continue;
        }
        QString line = QString::fromLatin1(prefix) + QString::number(q.integer(QStringLiteral("RYear"))) +
                       QStringLiteral(" Process ") + QString::number(q.integer(QStringLiteral("RunNo"))) +
                       QStringLiteral(" (") + Format::date(q.date(QStringLiteral("Datefrom"))) + QStringLiteral(" - ") +
                       Format::date(q.date(QStringLiteral("Dateto"))) + u')';
        if (!q.boolean(QStringLiteral("Decoy")))
            line += QStringLiteral(" Pending");
        lines << line;
    }
    if (lines.isEmpty())
        lines << QStringLiteral("<< No Current Run >> ");
    return lines;
}

QString firstExisting(const QString& name, const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QString nextStepHint(const QStringList& runLines)
{
    // No run at all, or every frequency's year all final.
    const bool nothingOpen = runLines == QStringList{QStringLiteral("<< No Current Run >> ")} ||
                             std::all_of(runLines.begin(), runLines.end(), [](const QString& l) {
                                 return l.contains(QStringLiteral(" all final - initialise "));
                             });
    if (!nothingOpen || runLines.isEmpty())
        return {};
    return QStringLiteral("Next step: Setup Files \u2192 Initialise Payroll Year");
}

QString versionText(const QDate& today)
{
    const int year = today <= QDate(2008, 7, 31)   ? 2007
                     : today <= QDate(2009, 1, 15) ? 2008
                                                   : std::clamp(today.year(), 2009, kLawYear);
    return QStringLiteral("LARK (%1) Version %2 Build %3")
        .arg(year)
        .arg(QString::fromLatin1(kVersion), QString::fromLatin1(kBuild));
}

void fixBonusRates(db::Database& db)
{
    db::Transaction tx(db);
    db.exec(QStringLiteral("update tblBonuses set BonRate = ? where BonRate = ?"),
            {db::moneyValue(Money::fromRaw(46600)), db::moneyValue(Money::fromUnits(2))});
    db.exec(QStringLiteral("update tblBonuses set BonRate = ? where BonRate = ?"),
            {db::moneyValue(Money::fromRaw(1351000)), db::moneyValue(Money::fromUnits(58))});
    tx.commit();
}

QPoint centrePanelPosition(QSize window, QSize panel, int toolBarHeight)
{
    // Integer halves truncated toward zero, as the layout always did.
    return {window.width() / 2 - panel.width() / 2,
            window.height() / 2 + toolBarHeight - panel.height() / 2 - 80};
}

QSize minimumMainWindowSize(QSize panel) { return {panel.width() + 50, panel.height() + 255}; }

double screenFontRatio(double logicalDpi)
{
    if (logicalDpi <= 0)
        return 1.0;
    return logicalDpi / 96.0;
}

CompanyHeading readCompanyHeading(db::Database& db)
{
    CompanyHeading h;
    db::Query q = db.query(QStringLiteral("select CmpName, Eur_State from tblCmp order by CmpId limit 1"));
    q.exec();
    if (q.next()) {
        h.name = q.text(QStringLiteral("CmpName"));
        const QVariant state = q.value(QStringLiteral("Eur_State"));
        if (state.isValid() && !state.isNull())
            h.eurState = state.toInt();
    }
    return h;
}

}  // namespace lark::shell
