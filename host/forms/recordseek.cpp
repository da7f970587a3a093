#include "host/forms/recordseek.h"

namespace host {

QVector<QVariant> readRecord(const tCursor& cursor) {
  QVector<QVariant> record(cursor.structure().fields.size());
  for (int i = 0; i < record.size(); ++i) record[i] = cursor.fieldValue(i + 1);
  return record;
}

bool hasUniqueKey(const TableStructure& structure) {
  return structure.keyKind == KeyKind::Unique && structure.keyFieldCount > 0;
}

bool seekRecord(tCursor& cursor, const QVector<QVariant>& record, qint64 hint) {
  if (hint > 0 && cursor.moveToRecord(hint) && readRecord(cursor) == record) return true;
  // Another user's post moved it: look for the record itself.
  qint64 found = 0;
  cursor.scan([&] {
    if (readRecord(cursor) != record) return true;
    found = cursor.recNo();
    return false;
  });
  return found > 0 && cursor.moveToRecord(found);
}

bool followRecord(tCursor& cursor, const QVector<QVariant>& record, qint64 hint) {
  const TableStructure& structure = cursor.structure();
  if (!hasUniqueKey(structure)) return seekRecord(cursor, record, hint);
  if (record.size() < structure.keyFieldCount || record.first().isNull()) return false;
  // locate compares text without regard to case; the key's own values, the later
  // fields too, tell the record apart from others that match.
  auto sameKey = [&] {
    for (int i = 0; i < structure.keyFieldCount; ++i) {
      if (cursor.fieldValue(i + 1) != record[i]) return false;
    }
    return true;
  };
  if (!cursor.locate(1, record.first())) return false;
  do {
    if (sameKey()) return true;
  } while (cursor.locateNext(1, record.first()));
  return false;
}

}  // namespace host
