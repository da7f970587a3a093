#pragma once
// The change log of the shared tables on a server, so that a position map can catch
// up in O(changes) after a notice (changenotices.h) instead of reading every key
// again; the folder store keeps the same log inside each table file.
//
//   CATALOGUE.quennet_changes(seq bigint identity PRIMARY KEY,  -- commit order per table
//                             table_oid oid, key bigint,        -- the map entry
//                             op smallint)                      -- 1 added, 2 removed, 0 emptied
//   CATALOGUE.quennet_change_marks(table_oid oid PRIMARY KEY,
//                                  pruned_through bigint)       -- entries up to here are gone
//
// Statement triggers on each shared table (with the changed rows as transition
// tables) write the log in the transaction of the change, whoever makes it: one
// INSERT ... SELECT a statement. An update logs the keys it took away as removed and
// the keys it brought as added; TRUNCATE writes one Emptied entry. The key is the table's one
// integer key field when it has a unique key of one integer field, else quennet_row.
//
// Sequence numbers come from one identity for all tables, so they are not contiguous
// per table; and a number is drawn when a row changes, not when it commits. So that
// a reader never sees a later number of a table before an earlier one that commits
// after it, the trigger first takes the table's log lock (advisory, transaction
// scope, keyed (table oid, 0), which no record lock uses): writers of one table log
// in commit order. Past kKeep entries of a table the oldest are pruned, and the
// mark says how far, so a reader whose point is older knows to rebuild.

#include <QString>
#include <vector>

#include "host/status.h"
#include "host/store/tablechanges.h"

namespace host::server {

class Connection;

class ServerChangeLog : public TableChanges {
 public:
  // The statements that make the log tables and the trigger function in schema.
  static QString catalogueSql(const Connection& connection, const QString& schema);
  // The statements that put the log triggers on one table (quoted, qualified),
  // logging keyColumn (a field name, or "quennet_row").
  static QString triggerSql(const Connection& connection, const QString& schema, const QString& qualifiedTable,
                            const QString& keyColumn);

  ServerChangeLog(Connection& connection, QString schema) : connection_(connection), schema_(std::move(schema)) {}

  // The newest sequence number of the table's log (0 when it has none yet). Read it
  // in the same snapshot as the keys of a position map.
  bool newest(quint32 table, qint64* seq, Status* error);
  // The table's changes after seq, in order, from one snapshot; *last is the number
  // they reach (seq when there are none). False with Conflict when the log no longer
  // reaches back to seq: the caller rebuilds its map.
  bool since(quint32 table, qint64 seq, std::vector<Change>* changes, qint64* last, Status* error);

 private:
  Connection& connection_;
  QString schema_;
};

}  // namespace host::server
