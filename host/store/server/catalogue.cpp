#include "host/store/server/catalogue.h"

#include <QRegularExpression>

#include "host/store/server/changelog.h"
#include "host/store/server/changenotices.h"
#include "host/store/server/connection.h"
#include "host/store/server/recordlocks.h"
#include "host/store/server/schematables.h"
#include "host/store/server/textfolding.h"
#include "host/store/server/transaction.h"

namespace host::server {

namespace {

constexpr auto kVersion = "1";

bool failWith(Status* error, StatusCode code, const QString& message) {
  *error = {code, message};
  return false;
}

bool run(Connection& connection, const QString& sql, Status* error) {
  if (connection.exec(sql)) return true;
  *error = connection.lastError();
  return false;
}

}  // namespace

bool createCatalogue(Connection& connection, const QString& schema, const QString& teamRole, Status* error) {
  // The name also stands inside the text of the change log's dynamic statements.
  static const QRegularExpression simpleName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
  if (!simpleName.match(schema).hasMatch())
    return failWith(error, StatusCode::InvalidValue,
                    QStringLiteral("A catalogue's schema is named with letters, digits and _ only: %1").arg(schema));
  const Result encoding = connection.query(QStringLiteral("SELECT pg_catalog.current_setting('server_encoding')"));
  if (!encoding.isOk()) return failWith(error, encoding.status().code(), encoding.status().message());
  if (encoding.text(0, 0) != QLatin1String("UTF8"))
    return failWith(error, StatusCode::Io,
                    QStringLiteral("The database keeps its text as %1; a catalogue needs a UTF8 database")
                        .arg(encoding.text(0, 0)));
  Transaction transaction(connection);
  if (!transaction.begun(error)) return false;
  const Result existing = connection.query(
      QStringLiteral("SELECT pg_catalog.to_regclass(pg_catalog.quote_ident($1) || '.quennet_catalogue') IS NOT NULL"),
      {schema});
  if (!existing.isOk()) return failWith(error, existing.status().code(), existing.status().message());
  if (existing.boolean(0, 0))
    return failWith(error, StatusCode::KeyViolation, QStringLiteral("Schema %1 holds a catalogue already").arg(schema));
  const QString s = connection.quoteIdentifier(schema);
  QString sql = QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1; REVOKE ALL ON SCHEMA %1 FROM PUBLIC;").arg(s);
  sql += textFunctionsSql(connection, schema);
  sql += ChangeNotices::triggerFunctionSql(connection, schema);
  sql += ServerChangeLog::catalogueSql(connection, schema);
  sql += SchemaTables::registrySql(connection, schema, schema);
  sql += QStringLiteral("CREATE TABLE %1.quennet_catalogue(name text PRIMARY KEY, value text NOT NULL);").arg(s);
  sql += RecordLocks::catalogueSql(connection, schema);
  if (!teamRole.isEmpty()) {
    const QString team = connection.quoteIdentifier(teamRole);
    sql += QStringLiteral(
               "GRANT USAGE, CREATE ON SCHEMA %1 TO %2;"
               "ALTER TABLE %1.quennet_tables OWNER TO %2; ALTER TABLE %1.quennet_fields OWNER TO %2;"
               "ALTER TABLE %1.quennet_changes OWNER TO %2; ALTER TABLE %1.quennet_change_marks OWNER TO %2;"
               "ALTER TABLE %1.quennet_lock_times OWNER TO %2;"
               "GRANT SELECT ON %1.quennet_catalogue TO %2;")
               .arg(s, team);
  }
  if (!run(connection, sql, error)) return false;
  const Result settings = connection.query(
      QStringLiteral("INSERT INTO %1.quennet_catalogue VALUES ('version', $1), ('team_role', $2)").arg(s),
      {QString::fromLatin1(kVersion), teamRole});
  if (!settings.isOk()) return failWith(error, settings.status().code(), settings.status().message());
  return transaction.commit(error);
}

bool openCatalogue(Connection& connection, const QString& schema, QString* teamRole, Status* error) {
  const Result settings =
      connection.query(QStringLiteral("SELECT value FROM %1.quennet_catalogue WHERE name = 'team_role'")
                           .arg(connection.quoteIdentifier(schema)));
  if (!settings.isOk()) {
    const StatusCode code = settings.status().code();
    if (code == StatusCode::NotFound)
      return failWith(error, code,
                      QStringLiteral("There is no catalogue in schema %1 of %2").arg(schema, connection.describe()));
    return failWith(
        error, code,
        QStringLiteral("Cannot open the catalogue in schema %1: %2").arg(schema, settings.status().message()));
  }
  *teamRole = settings.rowCount() ? settings.text(0, 0) : QString();
  return true;
}

bool openPrivateSchema(Connection& connection, const QString& catalogueSchema, QString* schema, Status* error) {
  const QString role = connection.role();
  if (role.compare(catalogueSchema, Qt::CaseInsensitive) == 0)
    return failWith(
        error, StatusCode::ReadOnly,
        QStringLiteral("Role %1 has the catalogue's own name and so cannot have a private schema").arg(role));
  if (!openNamedPrivateSchema(connection, role, error)) return false;
  *schema = role;
  return true;
}

bool fitsServerName(Connection& connection, const QString& what, const QString& name, Status* error) {
  const Result limit = connection.query(QStringLiteral("SHOW max_identifier_length"));
  if (!limit.isOk()) return failWith(error, limit.status().code(), limit.status().message());
  const qsizetype longest = limit.text(0, 0).toLongLong();
  const qsizetype bytes = name.toUtf8().size();
  if (bytes <= longest) return true;
  return failWith(error, StatusCode::InvalidValue,
                  QStringLiteral("%1 %2 is %3 bytes long; the server takes names of at most %4 bytes")
                      .arg(what, name)
                      .arg(bytes)
                      .arg(longest));
}

bool openNamedPrivateSchema(Connection& connection, const QString& name, Status* error) {
  if (name.isEmpty()) return failWith(error, StatusCode::InvalidValue, QStringLiteral("A private schema needs a name"));
  // The server would cut a longer name and so open another schema than the one named.
  if (!fitsServerName(connection, QStringLiteral("The private schema's name"), name, error)) return false;
  Transaction transaction(connection);
  if (!transaction.begun(error)) return false;
  // Sessions given the same schema that start together make it once.
  const Result serialised = connection.query(
      QStringLiteral("SELECT pg_catalog.pg_advisory_xact_lock(pg_catalog.hashtext('quennet private ' || $1))"), {name});
  if (!serialised.isOk()) return failWith(error, serialised.status().code(), serialised.status().message());
  const Result found = connection.query(
      QStringLiteral("SELECT n.nspowner = r.oid, pg_catalog.pg_get_userbyid(n.nspowner), "
                     "(SELECT pg_catalog.string_agg(a.privilege_type || ' to ' || CASE WHEN a.grantee = 0 "
                     "THEN 'PUBLIC' ELSE pg_catalog.pg_get_userbyid(a.grantee)::text END, ', ' "
                     "ORDER BY a.grantee, a.privilege_type) "
                     "FROM pg_catalog.aclexplode(n.nspacl) a WHERE a.grantee <> n.nspowner), "
                     // Looked into only when it is the role's: another's may refuse the look.
                     "CASE WHEN n.nspowner = r.oid THEN pg_catalog.to_regclass(pg_catalog.quote_ident(n.nspname) "
                     "|| '.quennet_tables') IS NOT NULL ELSE false END "
                     "FROM pg_catalog.pg_namespace n, pg_catalog.pg_roles r "
                     "WHERE n.nspname = $1 AND r.rolname = current_user"),
      {name});
  if (!found.isOk()) return failWith(error, found.status().code(), found.status().message());
  const QString s = connection.quoteIdentifier(name);
  const QString role = connection.role();
  QString sql;
  if (found.rowCount() == 0) {
    sql = QStringLiteral("CREATE SCHEMA %1; REVOKE ALL ON SCHEMA %1 FROM PUBLIC;").arg(s);
  } else {
    // Work tables where another role can read them are not private: refused, never used.
    QString reason;
    if (!found.boolean(0, 0))
      reason = QStringLiteral("it belongs to role %1").arg(found.text(0, 1));
    else if (!found.isNull(0, 2))
      reason = QStringLiteral("it grants %1").arg(found.text(0, 2));
    if (!reason.isEmpty())
      return failWith(error, StatusCode::ReadOnly,
                      QStringLiteral("Schema %1 is not private to role %2: %3; an administrator must drop it or "
                                     "make it %2's alone")
                          .arg(name, role, reason));
  }
  // The schema has text functions of its own, so that it does not depend on any one
  // catalogue of the database: like the folder store's private folder, it is the
  // user's, whichever catalogue they open.
  if (found.rowCount() == 0 || !found.boolean(0, 3))
    sql += textFunctionsSql(connection, name) + SchemaTables::registrySql(connection, name, name);
  if (!sql.isEmpty() && !run(connection, sql, error)) return false;
  return transaction.commit(error);
}

}  // namespace host::server
