#include "host/store/server/changelog.h"

#include "host/store/server/connection.h"

namespace host::server {

QString ServerChangeLog::catalogueSql(const Connection& connection, const QString& schema) {
  const QString s = connection.quoteIdentifier(schema);
  return QStringLiteral(
             "CREATE TABLE %1.quennet_changes(seq bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
             "table_oid oid NOT NULL, key bigint, op smallint NOT NULL);"
             "CREATE INDEX quennet_changes_table ON %1.quennet_changes (table_oid, seq);"
             "CREATE TABLE %1.quennet_change_marks(table_oid oid PRIMARY KEY, pruned_through bigint NOT NULL);"
             "CREATE OR REPLACE FUNCTION %1.quennet_log_change() RETURNS trigger "
             "LANGUAGE plpgsql SET search_path = '' AS $body$ "
             "DECLARE old_key bigint; new_key bigint; newest bigint; "
             "BEGIN "
             // The table's oid as the signed first key of a two-integer advisory lock.
             "PERFORM pg_catalog.pg_advisory_xact_lock((CASE WHEN TG_RELID::bigint > 2147483647 "
             "THEN TG_RELID::bigint - 4294967296 ELSE TG_RELID::bigint END)::integer, 0); "
             "IF TG_OP = 'TRUNCATE' THEN "
             "INSERT INTO %1.quennet_changes(table_oid, key, op) VALUES (TG_RELID, NULL, 0) RETURNING seq INTO newest; "
             "ELSE "
             "IF TG_OP IN ('DELETE', 'UPDATE') THEN old_key := (pg_catalog.to_jsonb(OLD) ->> TG_ARGV[0])::bigint; END "
             "IF; "
             "IF TG_OP IN ('INSERT', 'UPDATE') THEN new_key := (pg_catalog.to_jsonb(NEW) ->> TG_ARGV[0])::bigint; END "
             "IF; "
             "IF old_key IS NOT DISTINCT FROM new_key THEN RETURN NULL; END IF; "
             "IF old_key IS NOT NULL THEN INSERT INTO %1.quennet_changes(table_oid, key, op) "
             "VALUES (TG_RELID, old_key, 2) RETURNING seq INTO newest; END IF; "
             "IF new_key IS NOT NULL THEN INSERT INTO %1.quennet_changes(table_oid, key, op) "
             "VALUES (TG_RELID, new_key, 1) RETURNING seq INTO newest; END IF; "
             "END IF; "
             // Now and then, keep only the newest entries of the table.
             "IF newest % 256 = 0 THEN "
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
  return QStringLiteral(
             "CREATE TRIGGER quennet_logged AFTER INSERT OR UPDATE OR DELETE ON %1 "
             "FOR EACH ROW EXECUTE FUNCTION %2('%3');"
             "CREATE TRIGGER quennet_logged_truncate AFTER TRUNCATE ON %1 "
             "FOR EACH STATEMENT EXECUTE FUNCTION %2('%3');")
      .arg(qualifiedTable, function, column);
}

bool ServerChangeLog::newest(quint32 table, qint64* seq, Status* error) {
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
