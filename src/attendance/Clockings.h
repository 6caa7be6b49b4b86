#pragma once
// The clockings database of the time-and-attendance system, reached like a
// company's: a data source name (datasources.ini) leads to a SQLite file or a
// PostgreSQL database. Its password, where it has one, comes from the data
// source layer (~/.pgpass for PostgreSQL), never from a program's settings.

#include "database/DataSources.h"
#include "database/Database.h"

#include <memory>

namespace lark::attendance {

// The data source name of the clockings database when a setting names none.
inline constexpr const char* kDefaultClockingsSource = "taclocks";

// Opens the clockings database of data source `name` and checks that it is
// one (TblEmp and tblClocks). Throws db::DbError with the reason.
std::unique_ptr<db::Database> openClockings(const QString& name, const db::DataSourceRegistry& sources);
std::unique_ptr<db::Database> openClockings(const db::ConnectionSpec& location);

// Creates an empty clockings database (a new SQLite file, or an empty
// PostgreSQL database): for new sites, the demonstration and tests.
std::unique_ptr<db::Database> createClockings(const db::ConnectionSpec& location);

// The clockings' employee reference: attendance EmpId + "#" + payroll number.
QString clockingsEmployeeRef(int attendanceId, int payrollEmpNo);

}  // namespace lark::attendance
