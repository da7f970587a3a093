#pragma once
// The matching of FolderTable::appendMatchingKeys done by reading each input once
// in its record order, instead of looking up every outer record's entries: for a
// large outer table a scan of the whole detail table and a sort of the matches in
// memory cost less than the lookups and the sort of the join. It appends what the
// join would, in the same order (value, outer record, detail record). Internal to
// the folder store.

#include <QString>
#include <QStringList>

#include "host/status.h"
#include "host/store/folder/internal/database.h"

namespace host {

struct KeyMatchScan {
  QString outerKeys;      // SELECT key FROM the outer table, in its record order
  QString detailEntries;  // SELECT key, entry FROM the detail table, in its record order
  QString insert;         // INSERT ... VALUES(?) into the target, one key at a time
  QStringList values;     // as entered; folded here
  bool contains = false;  // the entry contains the value (else equals it), ignoring case
};

// Runs the scan on db, inside the caller's transaction. *usable false (and nothing
// written): a key that is not an integer, which only the join compares as SQL does;
// the caller runs the join instead. False with *error when a statement fails.
bool appendMatchesByScan(Database& db, const KeyMatchScan& scan, qint64* appended, bool* usable, Status* error);

}  // namespace host
