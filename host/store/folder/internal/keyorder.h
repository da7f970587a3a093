#pragma once
// KeyOrder: the statements behind tCursor::orderedKeys and orderedGroupKeys, which
// give a list (for example a result list sorted by a column) the record keys in the
// order of other fields without reading the records into memory.
//
// Both read one integer first field ("ID") over the records a condition lets
// through, in one statement. Text orders ignoring letter case (SQLite's NOCASE,
// which folds ASCII letters only) and blank before any value; ties go by the key.
//
// ordered(): the order of some fields of each record. The table may keep an index
// on (fields, key) named quennet_order_FIELDS, made by ensureIndex: the statement
// then reads the index instead of sorting the records. The index uses only SQLite's
// own collation, so any connection, ours or not, can still write the file.
//
// grouped(): each key once, in the order of the values of one field of its records
// joined in record order (a detail table's values of a document, "A; B"). Internal
// to the host.

#include <QList>
#include <QString>
#include <QVariantList>
#include <vector>

#include "host/status.h"
#include "host/store/folder/internal/database.h"
#include "host/store/tablestructure.h"

namespace host {

class KeyOrder {
 public:
  // Makes the index for ordered() on fields (indexes into structure) in the table
  // file at path unless it has it, on a connection of its own that sorts in
  // temporary files (the sort of a million values stays out of memory). False, with
  // the reason, when it cannot (a read-only file, a writer that holds the file too
  // long); ordered() then sorts without it.
  static bool ensureIndex(const QString& path, const TableStructure& structure, const QList<int>& fields,
                          Status* error);

  // The first field's values of the records that `where` (" WHERE ..." with
  // parameters, or "") lets through, in the order of fields, then of the key.
  static bool ordered(const Database& db, const TableStructure& structure, const QList<int>& fields,
                      const QString& where, const QVariantList& parameters, std::vector<qint64>* keys, Status* error);

  // The distinct first-field values of those records, in the order of field's values
  // of their records joined by separator in rowid order, then of the value itself.
  static bool grouped(const Database& db, const TableStructure& structure, int field, const QString& separator,
                      const QString& where, const QVariantList& parameters, std::vector<qint64>* keys, Status* error);
};

}  // namespace host
