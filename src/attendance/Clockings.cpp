/*
 * Opens and creates databases of the Clockings kind and builds the clockings' employee reference;
 * opening by name resolves the data source to a location, then takes the location overload.
 */
#include "attendance/Clockings.h"

#include "database/SchemaManager.h"

namespace lark::attendance {

std::unique_ptr<db::Database> openClockings(const QString& name, const db::DataSourceRegistry& sources)
{
    return openClockings(db::ConnectionText::resolve(db::ConnectionText::forDataSource(name), sources));
}

std::unique_ptr<db::Database> openClockings(const db::ConnectionSpec& location)
{
    return db::openDatabase(location, db::DatabaseKind::Clockings);
}

std::unique_ptr<db::Database> createClockings(const db::ConnectionSpec& location)
{
    return db::createDatabase(location, db::DatabaseKind::Clockings);
}

QString clockingsEmployeeRef(int attendanceId, int payrollEmpNo)
{
    // Example: 12 and 345 give "12#345".
    return QString::number(attendanceId) + u'#' + QString::number(payrollEmpNo);
}

}  // namespace lark::attendance
