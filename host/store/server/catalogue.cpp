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

// Returns false in every case, so that a refusal is a single return statement.
bool failWith(Status* error, StatusCode code, const QString& message) {
  *error = {code, message};
  return false;
}

bool run(Connection& connection, const QString& sql, Status* error) {
  if (connection.exec(sql)) return true;
  *error = connection.lastError();
  return false;
}

constexpr int kLongestName = 63;  // bytes: the server cuts longer names short

// Makes the owner role when it is missing and lets this role act as it, so that the
// statements of catalogueRightsSql may hand it the catalogue.
bool takeOwnerRole(Connection& connection, const QString& owner, Status* error) {
  const Result found = connection.query(
      QStringLiteral("SELECT pg_catalog.pg_has_role(current_user, r.oid, 'MEMBER') FROM pg_catalog.pg_roles r "
                     "WHERE r.rolname = $1"),
      {owner});
  if (!found.isOk()) return failWith(error, found.status().code(), found.status().message());
  if (found.rowCount() == 1 && found.boolean(0, 0)) return true;
  const QString o = connection.quoteIdentifier(owner);
  QString sql = found.rowCount() == 0 ? QStringLiteral("CREATE ROLE %1 NOLOGIN;").arg(o) : QString();
  sql += QStringLiteral("GRANT %1 TO CURRENT_USER;").arg(o);
  if (connection.exec(sql)) return true;
  return failWith(
      error, StatusCode::ReadOnly,
      QStringLiteral("The catalogue's tables belong to role %1, which role %2 cannot %3: a role with "
                     "CREATEROLE (or a superuser) is needed, or an administrator makes %1 (NOLOGIN) and "
                     "grants it to %2 (%4)")
          .arg(owner, connection.role(), found.rowCount() == 0 ? QStringLiteral("make") : QStringLiteral("act as"),
               connection.lastError().message()));
}

}  // namespace

QString catalogueOwnerRole(const QString& schema) { return schema + QStringLiteral("_owner"); }

QString catalogueRightsSql(const Connection& connection, const QString& schema, const QString& teamRole) {
  const QString s = connection.quoteIdentifier(schema);
  const QString team = connection.quoteIdentifier(teamRole);
  const QString owner = connection.quoteIdentifier(catalogueOwnerRole(schema));
  // The schema name is letters, digits and _ only (createCatalogue), so it stands
  // in the block's text as it is.
  return QStringLiteral(
             "ALTER SCHEMA %1 OWNER TO %3;"
             "DO $rights$ DECLARE item record; BEGIN "
             // What a member may have attached to a shared table while the team owned it.
             "FOR item IN SELECT t.tgname, c.relname FROM pg_catalog.pg_trigger t "
             "JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
             "WHERE n.nspname = '%4' AND NOT t.tgisinternal AND t.tgname NOT LIKE 'quennet\\_%' LOOP "
             "EXECUTE pg_catalog.format('DROP TRIGGER %I ON %I.%I', item.tgname, '%4', item.relname); END LOOP; "
             "FOR item IN SELECT rulename, tablename FROM pg_catalog.pg_rules WHERE schemaname = '%4' LOOP "
             "EXECUTE pg_catalog.format('DROP RULE %I ON %I.%I', item.rulename, '%4', item.tablename); END LOOP; "
             "FOR item IN SELECT policyname, tablename FROM pg_catalog.pg_policies WHERE schemaname = '%4' LOOP "
             "EXECUTE pg_catalog.format('DROP POLICY %I ON %I.%I', item.policyname, '%4', item.tablename); END LOOP; "
             "FOR item IN SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
             "ON n.oid = c.relnamespace WHERE n.nspname = '%4' AND c.relkind IN ('r', 'p') LOOP "
             "EXECUTE pg_catalog.format('ALTER TABLE %I.%I OWNER TO %I', '%4', item.relname, '%5');"
             "EXECUTE pg_catalog.format('ALTER TABLE %I.%I NO FORCE ROW LEVEL SECURITY', '%4', item.relname);"
             "EXECUTE pg_catalog.format('ALTER TABLE %I.%I DISABLE ROW LEVEL SECURITY', '%4', item.relname); END LOOP; "
             "FOR item IN SELECT p.oid::regprocedure AS f FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n "
             "ON n.oid = p.pronamespace WHERE n.nspname = '%4' LOOP "
             "EXECUTE pg_catalog.format('ALTER FUNCTION %s OWNER TO %I', item.f, '%5');"
             "EXECUTE pg_catalog.format('ALTER FUNCTION %s SECURITY INVOKER', item.f); END LOOP; "
             "END $rights$;"
             "REVOKE ALL ON SCHEMA %1 FROM PUBLIC, %2; GRANT USAGE ON SCHEMA %1 TO %2;"
             "REVOKE ALL ON ALL TABLES IN SCHEMA %1 FROM PUBLIC, %2;"
             "REVOKE ALL ON ALL SEQUENCES IN SCHEMA %1 FROM PUBLIC, %2;"
             "GRANT SELECT, INSERT, UPDATE, DELETE, TRUNCATE ON ALL TABLES IN SCHEMA %1 TO %2;"
             "GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %1 TO %2;"
             "REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON %1.quennet_catalogue FROM %2;"
             "ALTER DEFAULT PRIVILEGES FOR ROLE %3 IN SCHEMA %1 "
             "GRANT SELECT, INSERT, UPDATE, DELETE, TRUNCATE ON TABLES TO %2;"
             "ALTER DEFAULT PRIVILEGES FOR ROLE %3 IN SCHEMA %1 GRANT USAGE, SELECT ON SEQUENCES TO %2;"
             "INSERT INTO %1.quennet_catalogue VALUES ('owner_role', '%5') "
             "ON CONFLICT (name) DO UPDATE SET value = excluded.value;")
      .arg(s, team, owner, schema, catalogueOwnerRole(schema));
}

bool secureCatalogue(Connection& connection, const QString& schema, const QString& teamRole, Status* error) {
  if (teamRole.isEmpty()) return true;
  if (catalogueOwnerRole(schema).toUtf8().size() > kLongestName)
    return failWith(error, StatusCode::InvalidValue,
                    QStringLiteral("Schema name %1 is too long for a team catalogue: its owner role %2 would be "
                                   "longer than the server's %3 bytes")
                        .arg(schema, catalogueOwnerRole(schema))
                        .arg(kLongestName));
  if (!takeOwnerRole(connection, catalogueOwnerRole(schema), error)) return false;
  return run(connection, catalogueRightsSql(connection, schema, teamRole), error);
}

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
  if (!run(connection, sql, error)) return false;
  const Result settings = connection.query(
      QStringLiteral("INSERT INTO %1.quennet_catalogue VALUES ('version', $1), ('team_role', $2)").arg(s),
      {QString::fromLatin1(kVersion), teamRole});
  if (!settings.isOk()) return failWith(error, settings.status().code(), settings.status().message());
  if (!secureCatalogue(connection, schema, teamRole, error)) return false;
  return transaction.commit(error);
}

bool openCatalogue(Connection& connection, const QString& schema, QString* teamRole, Status* error) {
  const Result settings =
      connection.query(QStringLiteral("SELECT value FROM %1.quennet_catalogue WHERE name = 'team_role'")
                           .arg(connection.quoteIdentifier(schema)));
  if (!settings.isOk()) {
    const StatusCode code = settings.status().code();
    // A missing settings table or schema gets a message of its own; other failures keep the
    // server's words.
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

bool repairCatalogueRights(Connection& connection, const QString& schema, QString* teamRole, Status* error) {
  if (!openCatalogue(connection, schema, teamRole, error)) return false;
  if (teamRole->isEmpty())
    return failWith(error, StatusCode::InvalidValue,
                    QStringLiteral("The catalogue in schema %1 names no team role: it is its maker's alone, and "
                                   "there are no members' rights to repair")
                        .arg(schema));
  Transaction transaction(connection);
  if (!transaction.begun(error)) return false;
  if (!secureCatalogue(connection, schema, *teamRole, error)) return false;
  return transaction.commit(error);
}

bool catalogueRightsOpen(Connection& connection, const QString& schema, bool* open, Status* error) {
  // Open: the schema or a relation or function in it belongs to a role that can log
  // in or that has login members (the team role of a catalogue made before the owner
  // role), or a role other than the owner may create in the schema.
  const Result found = connection.query(
      QStringLiteral("WITH owners AS (SELECT nspowner AS owner FROM pg_catalog.pg_namespace WHERE nspname = $1 "
                     "UNION SELECT c.relowner FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
                     "ON n.oid = c.relnamespace WHERE n.nspname = $1 "
                     "UNION SELECT p.proowner FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n "
                     "ON n.oid = p.pronamespace WHERE n.nspname = $1) "
                     "SELECT EXISTS (SELECT 1 FROM owners o JOIN pg_catalog.pg_roles r ON r.oid = o.owner "
                     "WHERE r.rolname <> $2 OR r.rolcanlogin) "
                     "OR EXISTS (SELECT 1 FROM pg_catalog.pg_namespace n, pg_catalog.aclexplode(n.nspacl) a "
                     "WHERE n.nspname = $1 AND a.privilege_type = 'CREATE' AND a.grantee <> n.nspowner)"),
      {schema, catalogueOwnerRole(schema)});
  if (!found.isOk()) return failWith(error, found.status().code(), found.status().message());
  *open = found.boolean(0, 0);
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
