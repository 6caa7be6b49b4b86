#pragma once
// The description of the databases of the suite: the payroll database of a
// company, the registry database that lists the companies, the clockings
// database of the time-and-attendance system and the attendance product's
// database (its simulator creates it). Every table,
// column, key and named index is declared once (SchemaText.inc); the DDL of
// both backends, the template, the checks and the upgrades are made from it.

#include <QString>
#include <QStringList>

#include <vector>

namespace lark::db {

enum class ColType { AutoInc, Integer, SmallInt, Text, Money, Float, Bool, Date, DateTime, Blob };

struct ColumnDef {
    QString name;
    ColType type = ColType::Integer;
    int length = 0;  // Text only: the most characters it holds
    bool required = false;
};

struct IndexDef {
    QString name;  // as the programs name it; stored as <table>_<name>
    QStringList columns;
    bool unique = false;
    QString storedName(const QString& table) const { return table + u'_' + name; }
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
    std::vector<IndexDef> indexes;
    const ColumnDef* column(const QString& name) const;  // case-insensitive
};

enum class DatabaseKind { Payroll, Registry, Clockings, TimeSpace };

struct Schema {
    DatabaseKind kind;
    int version;  // the layout this build writes
    std::vector<TableDef> tables;
    const TableDef* table(const QString& name) const;  // case-insensitive
};

const Schema& payrollSchema();
const Schema& registrySchema();
const Schema& clockingsSchema();
const Schema& timeSpaceSchema();
const Schema& schemaFor(DatabaseKind kind);

// Parses the table lines of a schema text (see SchemaText.inc); throws
// std::invalid_argument naming the line on a mistake.
std::vector<TableDef> parseSchemaText(const QString& text);

}  // namespace lark::db
