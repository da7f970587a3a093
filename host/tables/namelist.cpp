#include "host/tables/namelist.h"

#include "host/tables/tcursor.h"

namespace host {

bool readNameList(const QString& table, const QString& valueField, const QString& nameField,
                  QHash<QString, QString>* names, Status* error) {
  names->clear();
  tCursor list;
  if (!list.open(table)) {
    *error = list.lastError();
    return false;
  }
  const int valueIndex = list.structure().fieldIndex(valueField);
  const int nameIndex = list.structure().fieldIndex(nameField);
  if (valueIndex < 0 || nameIndex < 0) {
    *error = {StatusCode::NotFound,
              QStringLiteral("Table %1 has no field %2").arg(table, valueIndex < 0 ? valueField : nameField)};
    return false;
  }
  const bool read = list.scan([&] {
    const QString value = list.fieldValue(valueIndex + 1).toString().trimmed();
    const QString name = list.fieldValue(nameIndex + 1).toString().trimmed();
    if (!value.isEmpty() && !name.isEmpty()) names->insert(value.toUpper(), name);
    return true;
  });
  if (!read) *error = list.lastError();
  return read;
}

QString nameOrValue(const QString& value, const QHash<QString, QString>& names) {
  return names.value(value.toUpper(), value);
}

}  // namespace host
