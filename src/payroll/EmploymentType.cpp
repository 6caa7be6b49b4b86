#include "payroll/EmploymentType.h"

namespace lark::payroll {

std::optional<EmploymentType> employmentType(int typId)
{
    if (typId < int(EmploymentType::FullTime) || typId > int(EmploymentType::FullTimeReduced))
        return std::nullopt;
    return EmploymentType(typId);
}

QString employmentTypeName(int typId)
{
    const auto type = employmentType(typId);
    if (!type)
        return QString::number(typId);
    switch (*type) {
    case EmploymentType::FullTime: return QStringLiteral("Full-Time");
    case EmploymentType::PartTime: return QStringLiteral("Part-Time");
    case EmploymentType::FullTimeStudent: return QStringLiteral("Full-Time Student");
    case EmploymentType::PartTimeStudent: return QStringLiteral("Part-Time Student");
    case EmploymentType::FullTimeReduced: return QStringLiteral("Full-Time (Reduced)");
    }
    return QString::number(typId);
}

bool isPartTime(int typId)
{
    const auto type = employmentType(typId);
    return type == EmploymentType::PartTime || type == EmploymentType::PartTimeStudent;
}

bool isFullTime(int typId)
{
    const auto type = employmentType(typId);
    return type == EmploymentType::FullTime || type == EmploymentType::FullTimeStudent ||
           type == EmploymentType::FullTimeReduced;
}

bool isStudent(int typId)
{
    const auto type = employmentType(typId);
    return type == EmploymentType::FullTimeStudent || type == EmploymentType::PartTimeStudent;
}

bool isReducedHours(int typId) { return employmentType(typId) == EmploymentType::FullTimeReduced; }

}  // namespace lark::payroll
