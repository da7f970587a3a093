#include "host/store/recordrules.h"

#include <QStringList>

#include "host/values/documentdate.h"

namespace host {

QString displayValue(const QVariant& value) {
  if (value.isNull()) return QStringLiteral("(blank)");
  return value.toString();
}

// With the key ID, Name and the values 7, null the result is 1; if changed marks only ID it is -1.
// A values list that is too short counts as blank at its missing places, and a short changed list
// as unmarked.
int blankKeyField(const TableStructure& structure, const QVariantList& values, const QList<bool>* changed) {
  if (structure.keyKind != KeyKind::Unique) return -1;
  for (int i = 0; i < structure.keyFieldCount && i < structure.fields.size(); ++i)
    if ((!changed || changed->value(i)) && values.value(i).isNull()) return i;
  return -1;
}

// An index outside the fields, -1 included, gives a message with an empty name.
Status blankKeyViolation(const TableStructure& structure, int field) {
  return {StatusCode::KeyViolation,
          QStringLiteral("Key violation: the key field %1 is blank").arg(structure.fields.value(field).name)};
}

Status takenKeyViolation(const TableStructure& structure, const QVariantList& values) {
  QStringList parts;
  for (int i = 0; i < structure.keyFieldCount && i < structure.fields.size(); ++i)
    parts << QStringLiteral("%1 %2").arg(structure.fields[i].name, displayValue(values.value(i)));
  return {StatusCode::KeyViolation,
          QStringLiteral("Key violation: a record with %1 exists").arg(parts.join(QStringLiteral(", ")))};
}

// The code of why is kept, so callers can still tell the kinds of refusal apart.
Status refusedForWrite(const QString& displayName, const Status& why) {
  return {why.code(), QStringLiteral("%1: %2").arg(displayName, why.message())};
}

Status keyHeldForWrite(const QString& displayName, const QVariant& key) {
  return {StatusCode::KeyViolation,
          QStringLiteral("%1 holds a record with the key %2 already").arg(displayName, key.toString())};
}

namespace {

// The positions of a document date's month, day and year; false when the table
// carries no document date (one of the three is missing).
bool documentDateFields(const TableStructure& structure, int* month, int* day, int* year) {
  *month = structure.fieldIndex(QStringLiteral("DateMon"));
  *day = structure.fieldIndex(QStringLiteral("DateDay"));
  *year = structure.fieldIndex(QStringLiteral("DateYear"));
  return *month >= 0 && *day >= 0 && *year >= 0;
}

}  // namespace

Status impossibleDate(const TableStructure& structure, const QVariantList& values, const QList<bool>* changed,
                      int* field) {
  int month, day, year;
  if (!documentDateFields(structure, &month, &day, &year)) return Status::ok();
  if (changed && !changed->value(month) && !changed->value(day) && !changed->value(year)) return Status::ok();
  const DateParts parts{values.value(month).toInt(), values.value(day).toInt(), values.value(year).toInt()};
  DateParts::Part part = DateParts::Year;
  const QString reason = checkDateParts(parts, &part);
  if (reason.isEmpty()) return Status::ok();
  const int wrong = part == DateParts::Month ? month : part == DateParts::Day ? day : year;
  if (field) *field = wrong;
  return {StatusCode::InvalidValue, structure.fields[wrong].name + QStringLiteral(": ") + reason};
}

bool isDocumentDatePart(const TableStructure& structure, int field) {
  int month, day, year;
  return documentDateFields(structure, &month, &day, &year) && (field == month || field == day || field == year);
}

Status readOnlyRefusal(const QString& displayName, bool privateTable) {
  return {StatusCode::ReadOnly, privateTable ? QStringLiteral("Table %1 is read-only").arg(displayName)
                                             : QStringLiteral("The catalogue is read-only")};
}

Status readOnlyRoleRefusal() {
  return {StatusCode::ReadOnly, QStringLiteral("You may read this catalogue but not change it")};
}

}  // namespace host
