/*
 * Builds the argument list of the control's employee calls, pads badges, and makes the
 * installation's client: the simulator over the LarkSpica data source.
 */
#include "attendance/TimeSpaceClient.h"

#include "attendance/TimeSpaceSimulator.h"

namespace lark::attendance {

QVariantList employeeArguments(const TimeSpaceEmployee& e, bool update)
{
    // Twenty-one entries; the badge is at index 11 and the employee number, as text, at 14,
    // matching kArgumentBadge and kArgumentEmpNo.
    return {e.surname,
            e.name,
            3,
            0,
            0,
            e.email,
            update ? 0 : 1,
            0,
            e.section,
            e.department,
            e.companyName,
            e.badge,
            e.position,
            e.dateOfBirth,
            QString::number(e.empNo),
            0,
            e.mobile,
            e.telephone,
            e.country,
            e.locality,
            e.address};
}

QString paddedBadge(const QString& badge)
{
    // rightJustified pads on the left: "42" becomes "000042"; "1234567" is kept whole.
    return badge.length() >= 6 ? badge : badge.rightJustified(6, u'0');
}

std::unique_ptr<TimeSpaceClient> openTimeSpace(const db::DataSourceRegistry& sources)
{
    const auto source = sources.find(QString::fromLatin1(kTimeSpaceSource));
    if (!source)
        throw AttendanceError(QStringLiteral("No data source \"%1\" is defined for Time & Space.")
                                  .arg(QString::fromLatin1(kTimeSpaceSource)));
    return std::make_unique<TimeSpaceSimulator>(source->location);
}

}  // namespace lark::attendance
