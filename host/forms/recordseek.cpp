#include "host/forms/recordseek.h"

namespace host {

QVector<QVariant> readRecord(const tCursor& cursor) {
  QVector<QVariant> record(cursor.structure().fields.size());
  for (int i = 0; i < record.size(); ++i) record[i] = cursor.fieldValue(i + 1);
  return record;
}

bool seekRecord(tCursor& cursor, const QVector<QVariant>& record, qint64 hint) {
  if (cursor.moveToRecord(hint) && readRecord(cursor) == record) return true;
  // Another user's post moved it: look for the record itself.
  qint64 found = 0;
  cursor.scan([&] {
    if (readRecord(cursor) != record) return true;
    found = cursor.recNo();
    return false;
  });
  return found > 0 && cursor.moveToRecord(found);
}

}  // namespace host
