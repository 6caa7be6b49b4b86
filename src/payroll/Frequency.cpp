#include "payroll/Frequency.h"

namespace lark::payroll {

QString frequencyCode(Frequency f)
{
    switch (f) {
    case Frequency::Monthly:
        return QStringLiteral("M");
    case Frequency::Fortnightly:
        return QStringLiteral("F");
    case Frequency::Weekly:
        return QStringLiteral("W");
    case Frequency::FourWeekly:
        return QStringLiteral("K");
    }
    return {};
}

QString frequencyName(Frequency f)
{
    switch (f) {
    case Frequency::Monthly:
        return QStringLiteral("Monthly");
    case Frequency::Fortnightly:
        return QStringLiteral("Fortnightly");
    case Frequency::Weekly:
        return QStringLiteral("Weekly");
    case Frequency::FourWeekly:
        return QStringLiteral("4-Weekly");
    }
    return {};
}

std::optional<Frequency> frequencyFromCode(QStringView code)
{
    const QString c = code.trimmed().toString().toUpper();
    for (Frequency f : kFrequencies)
        if (frequencyCode(f) == c)
            return f;
    return std::nullopt;
}

QStringList frequencyNames()
{
    QStringList out;
    for (Frequency f : kFrequencies)
        out << frequencyName(f);
    return out;
}

}  // namespace lark::payroll
