/*
 * Builds the SQL by which the server logs key changes per table, and reads that log back.
 * catalogueSql() makes the log, the marks and one trigger function for the schema; triggerSql()
 * ties a table to that function and passes the key column as its argument. A reader takes newest()
 * along with its keys, later calls since() with that number and goes on from *last. The trigger
 * records in quennet_change_marks how far it pruned, and since() compares the reader's number with
 * that.
 */
#include "host/store/server/changelog.h"

#include "host/store/server/connection.h"

namespace host::server {

// The trigger function takes its lock before it draws a sequence number. Advisory keys are signed,
// so an oid above 2147483647 is wrapped: 3000000000 becomes -1294967296. An update that turns key
// 5 into 7 logs 5 with op 2 and then 7 with op 1; one that leaves the keys alone logs nothing.
QString ServerChangeLog::catalogueSql(const Connection& connection, const QString& schema) {
  // The quoted name also lands inside the string literals given to format(), where an apostrophe
  // or percent sign would break the statement; a catalogue's name is limited to letters, digits
  // and _.
  const QString s = connection.quoteIdentifier(schema);
  // Pruning runs when integer division by 256 differs before and after the statement: newest 515
  // with 5 logged gives 2 against 1 and prunes, 511 with 5 gives 1 against 1 and does not. OFFSET
  // skips the kKeep newest entries; with a kKeep of 3 and entries 10 to 14 the cut is 11, so 10
  // and 11 go. With no more than kKeep entries there is no cut and the mark stays as it was.
  return QStringLiteral(
             "CREATE TABLE %1.quennet_changes(seq bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
             "table_oid oid NOT NULL, key bigint, op smallint NOT NULL);"
             "CREATE INDEX quennet_changes_table ON %1.quennet_changes (table_oid, seq);"
             "CREATE TABLE %1.quennet_change_marks(table_oid oid PRIMARY KEY, pruned_through bigint NOT NULL);"
             // A statement trigger with the rows it changed as transition tables: one
             // INSERT ... SELECT a statement, not a call for every row.
             "CREATE OR REPLACE FUNCTION %1.quennet_log_change() RETURNS trigger "
             "LANGUAGE plpgsql SET search_path = '' AS $body$ "
             "DECLARE logged bigint; newest bigint; "
             "BEGIN "
             // The table's oid as the signed first key of a two-integer advisory lock.
             "PERFORM pg_catalog.pg_advisory_xact_lock((CASE WHEN TG_RELID::bigint > 2147483647 "
             "THEN TG_RELID::bigint - 4294967296 ELSE TG_RELID::bigint END)::integer, 0); "
             "IF TG_OP = 'TRUNCATE' THEN "
             "INSERT INTO %1.quennet_changes(table_oid, key, op) VALUES (TG_RELID, NULL, 0); "
             "ELSIF TG_OP = 'INSERT' THEN "
             "EXECUTE pg_catalog.format('INSERT INTO %1.quennet_changes(table_oid, key, op) "
             "SELECT $1, %I, 1 FROM new_rows WHERE %I IS NOT NULL', TG_ARGV[0], TG_ARGV[0]) USING TG_RELID; "
             "ELSIF TG_OP = 'DELETE' THEN "
             "EXECUTE pg_catalog.format('INSERT INTO %1.quennet_changes(table_oid, key, op) "
             "SELECT $1, %I, 2 FROM old_rows WHERE %I IS NOT NULL', TG_ARGV[0], TG_ARGV[0]) USING TG_RELID; "
             "ELSE "
             // Keys an update took away, then keys it brought; a key in both is unchanged.
             "EXECUTE pg_catalog.format('INSERT INTO %1.quennet_changes(table_oid, key, op) "
             "SELECT $1, key, 2 FROM (SELECT %I AS key FROM old_rows EXCEPT SELECT %I FROM new_rows) k "
             "WHERE key IS NOT NULL', TG_ARGV[0], TG_ARGV[0]) USING TG_RELID; "
             "EXECUTE pg_catalog.format('INSERT INTO %1.quennet_changes(table_oid, key, op) "
             "SELECT $1, key, 1 FROM (SELECT %I AS key FROM new_rows EXCEPT SELECT %I FROM old_rows) k "
             "WHERE key IS NOT NULL', TG_ARGV[0], TG_ARGV[0]) USING TG_RELID; "
             "END IF; "
             "GET DIAGNOSTICS logged = ROW_COUNT; "
             // Each time the table's log passes a multiple of 256 entries, keep only
             // the newest.
             "SELECT max(seq) INTO newest FROM %1.quennet_changes WHERE table_oid = TG_RELID; "
             "IF logged > 0 AND newest / 256 <> (newest - logged) / 256 THEN "
             "WITH cut AS (SELECT seq FROM %1.quennet_changes WHERE table_oid = TG_RELID "
             "ORDER BY seq DESC OFFSET %2 LIMIT 1) "
             "INSERT INTO %1.quennet_change_marks SELECT TG_RELID, seq FROM cut "
             "ON CONFLICT (table_oid) DO UPDATE SET pruned_through = EXCLUDED.pruned_through; "
             "DELETE FROM %1.quennet_changes WHERE table_oid = TG_RELID AND seq <= "
             "(SELECT pruned_through FROM %1.quennet_change_marks WHERE table_oid = TG_RELID); "
             "END IF; "
             "RETURN NULL; END $body$;")
      .arg(s, QString::number(kKeep));
}

QString ServerChangeLog::triggerSql(const Connection& connection, const QString& schema, const QString& qualifiedTable,
                                    const QString& keyColumn) {
  const QString function = connection.quoteIdentifier(schema) + QStringLiteral(".quennet_log_change");
  QString column = keyColumn;
  column.replace(QLatin1Char('\''), QStringLiteral("''"));
  // PostgreSQL allows transition tables only on a trigger for a single event, and not for
  // TRUNCATE, so each event has a trigger of its own.
  return QStringLiteral(
             "CREATE TRIGGER quennet_logged_insert AFTER INSERT ON %1 REFERENCING NEW TABLE AS new_rows "
             "FOR EACH STATEMENT EXECUTE FUNCTION %2('%3');"
             "CREATE TRIGGER quennet_logged_update AFTER UPDATE ON %1 "
             "REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows "
             "FOR EACH STATEMENT EXECUTE FUNCTION %2('%3');"
             "CREATE TRIGGER quennet_logged_delete AFTER DELETE ON %1 REFERENCING OLD TABLE AS old_rows "
             "FOR EACH STATEMENT EXECUTE FUNCTION %2('%3');"
             "CREATE TRIGGER quennet_logged_truncate AFTER TRUNCATE ON %1 "
             "FOR EACH STATEMENT EXECUTE FUNCTION %2('%3');")
      .arg(qualifiedTable, function, column);
}

bool ServerChangeLog::newest(quint32 table, qint64* seq, Status* error) {
  // COALESCE makes an empty log yield a row with 0 rather than a null.
  const Result found = connection_.query(
      QStringLiteral("SELECT COALESCE(max(seq), 0) FROM %1.quennet_changes WHERE table_oid = $1::bigint::oid")
          .arg(connection_.quoteIdentifier(schema_)),
      {QVariant::fromValue<qint64>(table)});
  if (!found.isOk()) {
    *error = found.status();
    return false;
  }
  *seq = found.integer(0, 0);
  return true;
}

bool ServerChangeLog::since(quint32 table, qint64 seq, std::vector<Change>* changes, qint64* last, Status* error) {
  // One statement: the mark and the entries from one snapshot.
  const QString s = connection_.quoteIdentifier(schema_);
  const Result found =
      connection_.query(QStringLiteral("SELECT 0 AS kind, COALESCE((SELECT pruned_through FROM %1.quennet_change_marks "
                                       "WHERE table_oid = $1::bigint::oid), 0), NULL::bigint, NULL::smallint "
                                       "UNION ALL SELECT 1, seq, key, op FROM %1.quennet_changes "
                                       "WHERE table_oid = $1::bigint::oid AND seq > $2 ORDER BY 1, 2")
                            .arg(s),
                        {QVariant::fromValue<qint64>(table), seq});
  if (!found.isOk()) {
    *error = found.status();
    return false;
  }
  // Row 0 is the mark, as kind 0 sorts before kind 1. A mark equal to seq is fine, since the
  // reader has those entries already: with a mark of 100, seq 100 succeeds and seq 99 is a
  // Conflict.
  if (found.integer(0, 1) > seq) {
    *error = {StatusCode::Conflict, QStringLiteral("The change log no longer reaches back to %1").arg(seq)};
    return false;
  }
  changes->clear();
  *last = seq;
  for (int row = 1; row < found.rowCount(); ++row) {
    changes->push_back({found.integer(row, 2), int(found.integer(row, 3))});
    *last = found.integer(row, 1);
  }
  return true;
}

}  // namespace host::server
