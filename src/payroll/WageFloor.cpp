#include "payroll/WageFloor.h"

#include "core/Format.h"
#include "payroll/DefaultRateFiles.h"
#include "payroll/Engine.h"
#include "payroll/EmploymentType.h"

namespace lark::payroll {

std::optional<Money> WageFloor::minimumFor(int age) const
{
    if (age >= 18)
        return adult;
    return age == 17 ? age17 : under17;
}

std::optional<WageFloor> parseWageFloor(const QString& text, QString* error)
{
    QStringList lines;
    for (const QString& l : text.split(u'\n'))
        if (!l.trimmed().isEmpty())
            lines << l.trimmed();
    if (lines.size() < 2 || lines.front() != u"LarkMinWage") {
        *error = QString::fromLatin1(kInvalidFileFormat);
        return std::nullopt;
    }
    WageFloor w;
    const auto date = Format::parseDate(lines.at(1));
    if (!date) {
        *error = QStringLiteral("Line 2: \"%1\" is not a date (dd/mm/yyyy).").arg(lines.at(1));
        return std::nullopt;
    }
    w.from = *date;
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList f = lines.at(i).split(u'#');
        const auto amount = f.size() == 2 ? Money::parse(f.at(1).trimmed()) : std::nullopt;
        std::optional<Money>* slot = nullptr;
        const QString key = f.value(0).trimmed();
        if (key.compare(u"Adult", Qt::CaseInsensitive) == 0)
            slot = &w.adult;
        else if (key.compare(u"Age17", Qt::CaseInsensitive) == 0)
            slot = &w.age17;
        else if (key.compare(u"Under17", Qt::CaseInsensitive) == 0)
            slot = &w.under17;
        else if (key.compare(u"COLA", Qt::CaseInsensitive) == 0)
            slot = &w.cola;
        if (!slot || !amount || amount->isNegative()) {
            *error = QStringLiteral("Line %1: \"%2\" is not Adult, Age17, Under17 or COLA # an amount.")
                         .arg(i + 1)
                         .arg(lines.at(i));
            return std::nullopt;
        }
        *slot = *amount;
    }
    return w;
}

std::optional<WageFloor> wageFloorOf(int year)
{
    const QString path = locateDefaultsFile(QString::fromLatin1(kWageFloorFileName), year);
    if (path.isEmpty())
        return std::nullopt;
    QString error;
    const auto text = readRateFile(path, &error);
    if (!text)
        return std::nullopt;
    auto w = parseWageFloor(*text, &error);
    if (!w || w->from.year() != year)
        return std::nullopt;
    return w;
}

int ageOn(const QDate& dob, const QDate& day)
{
    if (!dob.isValid() || day < dob)
        return 0;
    int age = day.year() - dob.year();
    if (day < dob.addYears(age))
        --age;
    return age;
}

QStringList minimumWageWarnings(db::Database& db, int year, const QString& frq, const QDate& from, const QDate& to)
{
    const auto floor = wageFloorOf(year);
    if (!floor)
        return {};
    QStringList out;
    db::Query q = db.query(
        QStringLiteral("select e.EmpNo, e.Name, e.Surname, e.DOB, e.TypId, "
                       "(select s.ASal from tblSalaries s where s.EmpNo = e.EmpNo and s.EDate <= ? "
                       "order by s.EDate desc, s.Id desc limit 1) as Sal "
                       "from tblEmp e where %1 order by e.EmpNo")
            .arg(QString::fromLatin1(kRunMembership)));
    q.bind(to).bind(to).bind(from).bind(frq).exec();
    while (q.next()) {
        const int type = q.integer(QStringLiteral("TypId"));
        if (!isFullTime(type) || isStudent(type) || isReducedHours(type) || q.isNull(QStringLiteral("Sal")))
            continue;
        const Money annual = q.money(QStringLiteral("Sal"));
        if (annual.isZero() || annual.isNegative())
            continue;  // paid by the hour
        const int age = ageOn(q.date(QStringLiteral("DOB")), to);
        const auto minimum = floor->minimumFor(age);
        const Money weekly = annual.div(52).roundCents();
        if (!minimum || weekly >= *minimum)
            continue;
        out << QStringLiteral("Employee No. %1 - %2: basic weekly wage %3 is below the minimum wage of %4 (%5 %6).")
                   .arg(q.integer(QStringLiteral("EmpNo")))
                   .arg((q.text(QStringLiteral("Name")).trimmed() + u' ' + q.text(QStringLiteral("Surname")).trimmed())
                            .trimmed(),
                        Format::amount(weekly, 2))
                   .arg(year)
                   .arg(Format::amount(*minimum, 2),
                        age >= 18 ? QStringLiteral("at 18 and over")
                                  : (age == 17 ? QStringLiteral("at 17") : QStringLiteral("under 17")));
    }
    return out;
}

}  // namespace lark::payroll
