#include "host/searches/searchtables.h"

#include <QDateTime>

#include "host/tables/table.h"

namespace host {

QString searchKindCode(SearchKind kind) {
  return kind == SearchKind::Criteria ? QStringLiteral("criteria") : QStringLiteral("anywhere");
}

bool searchKindFromCode(const QString& code, SearchKind* kind) {
  if (code == QLatin1String("criteria")) {
    *kind = SearchKind::Criteria;
  } else if (code == QLatin1String("anywhere")) {
    *kind = SearchKind::Anywhere;
  } else {
    return false;
  }
  return true;
}

TableStructure searchLogStructure() {
  TableStructure structure;
  structure.fields = {
      {QStringLiteral("SeqNo"), FieldType::LongInteger, 0}, {QStringLiteral("User"), FieldType::Alpha, 64},
      {QStringLiteral("Machine"), FieldType::Alpha, 64},    {QStringLiteral("Time"), FieldType::Alpha, 25},
      {QStringLiteral("Kind"), FieldType::Alpha, 10},       {QStringLiteral("Search"), FieldType::Alpha, 10000},
      {QStringLiteral("Found"), FieldType::LongInteger, 0}, {QStringLiteral("Digest"), FieldType::Alpha, 64}};
  structure.keyKind = KeyKind::Unique;
  structure.keyFieldCount = 1;
  return structure;
}

TableStructure savedSearchStructure() {
  TableStructure structure;
  structure.fields = {
      {QStringLiteral("Name"), FieldType::Alpha, 80},    {QStringLiteral("Owner"), FieldType::Alpha, 64},
      {QStringLiteral("Kind"), FieldType::Alpha, 10},    {QStringLiteral("Search"), FieldType::Alpha, 10000},
      {QStringLiteral("SavedBy"), FieldType::Alpha, 64}, {QStringLiteral("SavedAt"), FieldType::Alpha, 25}};
  structure.keyKind = KeyKind::Index;
  structure.keyFieldCount = 1;
  return structure;
}

bool ensureSearchTable(const QString& name, Status* error) {
  Table table(name);
  if (table.exists()) return true;
  const TableStructure structure = name == kSearchLogTable ? searchLogStructure() : savedSearchStructure();
  if (table.create(structure)) return true;
  // Another user's first search may have made it meanwhile.
  if (table.exists()) return true;
  *error = table.lastError();
  return false;
}

bool checkSearchTable(const TableStructure& found, const QString& name, Status* error) {
  const TableStructure wanted = name == kSearchLogTable ? searchLogStructure() : savedSearchStructure();
  for (const FieldDef& field : wanted.fields) {
    if (found.fieldIndex(field.name) < 0) {
      *error = {StatusCode::InvalidValue,
                QStringLiteral("%1 is not a table of searches: it has no field %2").arg(name, field.name)};
      return false;
    }
  }
  return true;
}

bool ensureSearchTables(Status* error) {
  return ensureSearchTable(kSearchLogTable, error) && ensureSearchTable(kSavedSearchTable, error);
}

QString searchTimeNow() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODate); }

}  // namespace host
