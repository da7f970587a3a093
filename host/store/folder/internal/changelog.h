#pragma once
// The change log of a shared table: which record keys were added and removed, in
// commit order, so that a cursor whose position map is at some point of the log can
// catch up in O(changes) instead of walking the whole key index again.
//
//   quennet_changes(seq INTEGER PRIMARY KEY AUTOINCREMENT,  -- commit order, never reused
//                   key INTEGER,                           -- the map entry (key value or rowid)
//                   op INTEGER)                            -- 1 added, 2 removed, 0 emptied
//   quennet_meta('change_log', ID)                         -- tells one log from another
//
// Triggers on `records` write the log in the same transaction as the change itself,
// whoever makes it (any cursor, process or statement), and keep only the last
// kKeep entries. A file copied whole gets a fresh log id (or, as a work table, no
// log), so a map of the old file never catches up from the log of another.
//
// The log is made on first use by a cursor on a shared table whose records are
// ordered by one integer key or by rowid. Internal to the folder store.

#include <QString>
#include <vector>

#include "host/status.h"
#include "host/store/folder/internal/database.h"
#include "host/store/folder/internal/keylist.h"
#include "host/store/tablechanges.h"
#include "host/store/tablestructure.h"

namespace host {

class ChangeLog : public TableChanges {
 public:
  // The log id of the file, making the log when it has none (one write
  // transaction). keyColumn is the quoted integer key field, or "rowid". Empty when
  // the file cannot have a log (read only, locked too long).
  static QString ensure(Database& db, const QString& keyColumn);
  // The log id, or empty when the file has none.
  static QString id(const Database& db);

  // The newest sequence number in the log (0 when empty).
  static bool newest(const Database& db, qint64* seq);
  // The changes after seq, in order, read in one statement (so from one snapshot);
  // *last is the sequence number they reach (seq when there are none). False when
  // the log no longer reaches back to seq (or cannot be read): the caller rebuilds.
  static bool since(const Database& db, qint64 seq, std::vector<Change>* changes, qint64* last);

  // Applies changes to keys. The outcome depends only on the last change of each
  // key, so a change the keys hold already does no harm.
  static void apply(const std::vector<Change>& changes, KeyList* keys);

  // For Table::copy: the copy of a shared table gets a log of its own; a work table
  // gets none (its writes are never read by another process).
  static bool renew(Database& db, bool keep, Status* error);

  // Empties records without a log entry per record: one Emptied entry instead.
  // Runs inside the caller's write transaction.
  static bool emptyRecords(Database& db, const QString& keyColumn, Status* error);
};

}  // namespace host
