#include "records/documentlists.h"

#include "host/status.h"
#include "host/tables/namelist.h"
#include "host/tables/tcursor.h"
#include "records/catalogue.h"

namespace records {

namespace {

// The second field of each record of a detail table whose ID is id.
bool readDetail(const QString& table, qint64 id, QStringList* entries, QString* error) {
  entries->clear();
  host::tCursor cursor;
  if (!cursor.open(table)) {
    *error = QStringLiteral("%1 cannot be read: %2").arg(table, cursor.errorText());
    return false;
  }
  bool found = cursor.locate(1, id);
  while (found) {
    const QString entry = cursor.fieldValue(2).toString().trimmed();
    if (!entry.isEmpty()) entries->append(entry);
    found = cursor.locateNext(1, id);
  }
  // Not finding one more is the end of the list; anything else is a failure.
  if (cursor.lastError().code() != host::StatusCode::Ok && cursor.lastError().code() != host::StatusCode::NotFound) {
    *error = QStringLiteral("%1 cannot be read: %2").arg(table, cursor.errorText());
    return false;
  }
  return true;
}

}  // namespace

QString manufacturerWithName(const QString& code, const QHash<QString, QString>& names) {
  const QString name = names.value(code.toUpper());
  return name.isEmpty() ? code : QStringLiteral("%1  %2").arg(code, name);
}

bool readDocumentLists(qint64 id, DocumentLists* lists, QString* error) {
  QStringList codes;
  QHash<QString, QString> names;
  if (!readDetail(kManufacturerTable, id, &codes, error) || !readDetail(kKeywordTable, id, &lists->keywords, error) ||
      !readDetail(kNameTable, id, &lists->names, error))
    return false;
  host::Status status;
  if (!host::readNameList(kManufacturerList, QStringLiteral("ManuAbbrev"), QStringLiteral("ManuName"), &names,
                          &status)) {
    *error = status.message();
    return false;
  }
  lists->manufacturers.clear();
  for (const QString& code : codes) lists->manufacturers.append(manufacturerWithName(code, names));
  return true;
}

}  // namespace records
