#pragma once
// The on-disk format of one table: one SQLite database file per table.
//
//   quennet_structure(position INTEGER PRIMARY KEY,  -- field number from 1
//                     name TEXT, type TEXT,          -- type "A", "S" or "I" (Long Integer)
//                     size INTEGER)                  -- characters for "A", else 0
//   quennet_meta(name TEXT PRIMARY KEY, value TEXT)  -- "key_kind": none|unique|index,
//                                                    -- "key_fields": count of leading key fields
//   records(<one column per field, named as declared>)   -- the records; blank is NULL;
//                                                    -- the implicit rowid tells records apart
//   index records_key on the key fields: UNIQUE for a unique key, plain for an index
//   quennet_locks(record INTEGER PRIMARY KEY,        -- rowid of a locked record
//                 user TEXT, host TEXT, pid INTEGER, taken TEXT)
//   quennet_changes(...) and its triggers   -- shared tables only, made on first use:
//                                           -- the change log (changelog.h)
//   quennet_linked_deletes(file, field, value)  -- a master table, made on its first
//                                           -- deletion with linked records: those
//                                           -- still to delete (linkeddelete.h)
//
// Record order: by the key fields then rowid for a unique key, by rowid otherwise.
// Internal to the folder store.

#include <QString>

#include "host/status.h"
#include "host/store/folder/internal/database.h"
#include "host/store/tablestructure.h"

namespace host {

class TableFile {
 public:
  // Creates an empty table with this structure at path, replacing no existing file:
  // fails when path exists. The file appears whole or not at all. scratch: a private
  // work table, written without syncing to disk.
  static bool create(const QString& path, const TableStructure& structure, Status* error, bool scratch = false);

  // The SQL that makes the records table and its key index in a database (schema
  // "main" unless another is given); used by create and by code that writes answers.
  static QString createSql(const TableStructure& structure, const QString& schema = QStringLiteral("main"));

  // Reads the structure stored in an open table file.
  static bool readStructure(const Database& db, TableStructure* structure, Status* error);

  // ORDER BY clause (without the words) that gives record order, e.g. "\"ID\", rowid";
  // each column prefixed by qualifier ("d." for a table named d) when given.
  static QString orderBy(const TableStructure& structure, const QString& qualifier = {});
  // The columns of orderBy() one by one.
  static QStringList orderColumns(const TableStructure& structure, const QString& qualifier = {});

  // Settings for a connection to a table file: WAL on a local disk, a rollback
  // journal in a network folder (journalmode.h); for work tables (private, scratch)
  // synchronous off. Secure delete off everywhere. False only when a file in a network
  // folder stays in WAL mode: the connection must not be used then.
  static bool configure(Database& db, bool scratch, Status* error);
};

}  // namespace host
