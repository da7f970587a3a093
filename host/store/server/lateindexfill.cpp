/*
 * Fills a table while its indexes, and on request its checks, are away. The statements that remove
 * and restore them are first collected from the catalogue into two lists, then run around the
 * insert, all under one exclusive table lock. A lock that cannot be had is no failure: the
 * function returns true with *used false.
 */
#include "host/store/server/lateindexfill.h"

#include <QStringList>

#include "host/store/server/connection.h"
#include "host/store/server/serverstore.h"
#include "host/store/server/transaction.h"

namespace host::server {

bool fillWithLateIndexes(Connection& db, const ResolvedTable& target, const QString& insertSql,
                         const QVariantList& values, bool rowsMeetChecks, bool* used, qint64* rows, Status* error) {
  *used = false;
  *rows = 0;
  Transaction transaction(db);
  if (!transaction.begun(error)) return false;
  // ACCESS EXCLUSIVE conflicts even with a plain SELECT on another connection. Taking it up front
  // with NOWAIT keeps the drops below from waiting. The savepoint is there because a failed LOCK
  // aborts the transaction, and rolling back to it makes the transaction usable again.
  if (!db.exec(QStringLiteral("SAVEPOINT quennet_late_index; LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE NOWAIT")
                   .arg(target.qualified))) {
    db.execQuietly(QStringLiteral("ROLLBACK TO SAVEPOINT quennet_late_index; RELEASE SAVEPOINT quennet_late_index"));
    return true;
  }
  // The definitions have to be read now: once an index is dropped, pg_get_indexdef can no longer
  // give them.
  const Result indexes =
      db.query(QStringLiteral("SELECT c.relname, pg_catalog.pg_get_indexdef(i.indexrelid), i.indisprimary "
                              "FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class c ON c.oid = i.indexrelid "
                              "WHERE i.indrelid = CAST($1 AS bigint)::oid ORDER BY c.relname"),
               {qint64(target.table.oid)});
  if (!indexes.isOk()) {
    *error = indexes.status();
    return false;
  }
  const QString schema = db.quoteIdentifier(target.table.schema);
  QStringList drop, make;
  for (int row = 0; row < indexes.rowCount(); ++row) {
    const QString name = db.quoteIdentifier(indexes.text(row, 0));
    // The index goes into make before the constraint that adopts it. A primary key and one plain
    // index give two statements in drop and three in make.
    make << indexes.text(row, 1);
    if (indexes.boolean(row, 2)) {
      // The primary key is a constraint: dropped as one, and made again on the index
      // its definition gives.
      drop << QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(target.qualified, name);
      make << QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 PRIMARY KEY USING INDEX %2").arg(target.qualified, name);
    } else {
      drop << QStringLiteral("DROP INDEX %1.%2").arg(schema, name);
    }
  }
  if (rowsMeetChecks) {
    const Result checks = db.query(QStringLiteral("SELECT conname, pg_catalog.pg_get_constraintdef(oid) "
                                                  "FROM pg_catalog.pg_constraint "
                                                  "WHERE conrelid = CAST($1 AS bigint)::oid AND contype = 'c'"),
                                   {qint64(target.table.oid)});
    if (!checks.isOk()) {
      *error = checks.status();
      return false;
    }
    for (int row = 0; row < checks.rowCount(); ++row) {
      const QString name = db.quoteIdentifier(checks.text(row, 0));
      drop << QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(target.qualified, name);
      // NOT VALID spares the scan of the rows just written that adding a check would otherwise
      // cost.
      make << QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 %3 NOT VALID")
                  .arg(target.qualified, name, checks.text(row, 1));
    }
  }
  if (!drop.isEmpty() && !db.exec(drop.join(QStringLiteral("; ")))) {
    *error = db.lastError();
    return false;
  }
  const Result inserted = db.query(insertSql, values);
  if (!inserted.isOk()) {
    *error = inserted.status();
    return false;
  }
  if (!make.isEmpty() && !db.exec(make.join(QStringLiteral("; ")))) {
    *error = db.lastError();
    return false;
  }
  // Inside a caller's transaction the savepoint would otherwise stay behind after the fill.
  if (!db.exec(QStringLiteral("RELEASE SAVEPOINT quennet_late_index"))) {
    *error = db.lastError();
    return false;
  }
  // *used and *rows are set only after this succeeds, so a failure leaves them at false and 0.
  if (!transaction.commit(error)) return false;
  *used = true;
  *rows = inserted.affectedRows();
  return true;
}

}  // namespace host::server
