#include "host/store/server/schematables.h"

#include "host/store/server/changelog.h"
#include "host/store/server/changenotices.h"
#include "host/store/server/connection.h"
#include "host/store/server/transaction.h"

namespace host::server {

namespace {

// find() joins the registry name to pg_class.relname by equality, so a name the server had cut
// short would no longer match its registry row.
constexpr int kLongestName = 63;  // bytes: the server cuts longer names short

// Sets the error and gives false in one expression, so that a failing path is a single return.
// error is written without a test, so callers must pass a real Status.
bool failWith(Status* error, const Status& status) {
  *error = status;
  return false;
}

Status nameProblem(const QString& what, const QString& name) {
  if (name.trimmed().isEmpty()) return {StatusCode::InvalidValue, QStringLiteral("A %1 needs a name").arg(what)};
  // The limit counts UTF-8 bytes, not characters: 31 two-byte letters make 62 bytes and pass, 32
  // make 64 and are refused.
  if (name.toUtf8().size() > kLongestName)
    return {StatusCode::InvalidValue, QStringLiteral("%1 name %2 is too long for the server: at most %3 bytes of UTF-8")
                                          .arg(what.at(0).toUpper() + what.mid(1), name)
                                          .arg(kLongestName)};
  // libpq takes statement text as a C string, which a NUL inside a quoted name would end early.
  if (name.contains(QChar(0)))
    return {StatusCode::InvalidValue, QStringLiteral("The %1 name %2 holds a NUL character").arg(what, name)};
  return Status::ok();
}

// What the change log records of a row: the one integer key field that orders a
// table with a unique key, else the row number, as the folder store's log does.
QString logKey(const TableStructure& structure) {
  // A key is made of the first keyFieldCount fields, so a key of one field is fields.first(). A
  // unique key on one integer field logs that field; the same key on an Alpha field, or a key of
  // two fields, logs quennet_row.
  if (structure.keyKind == KeyKind::Unique && structure.keyFieldCount == 1 &&
      structure.fields.first().type != FieldType::Alpha)
    return structure.fields.first().name;
  return QStringLiteral("quennet_row");
}

// Alpha is text with a CHECK rather than varchar(n), which would cut trailing blanks
// silently where the folder store refuses the value.
QString lengthCheck(const QString& column, const FieldDef& field) {
  // char_length counts characters, so a size of 10 admits ten two-byte letters although they take
  // 20 bytes. A NULL passes, since a CHECK refuses only what is false.
  return QStringLiteral("CHECK (pg_catalog.char_length(%1) <= %2)").arg(column).arg(field.size);
}

}  // namespace

SchemaTables::SchemaTables(Connection& connection, QString schema, QString functionsSchema, bool shared,
                           QString ownerRole)
    : connection_(connection),
      schema_(std::move(schema)),
      functions_(std::move(functionsSchema)),
      shared_(shared),
      ownerRole_(std::move(ownerRole)) {}

// Gives the SQL that makes the registry. quennet_fold must exist in functionsSchema beforehand,
// because both unique indexes are built on it. Those indexes refuse two names that fold to the
// same text, and create() and registerFields() turn that key violation into a message of their
// own. Deleting a quennet_tables row takes its quennet_fields rows with it, which drop() relies
// on.
QString SchemaTables::registrySql(const Connection& connection, const QString& schema, const QString& functionsSchema) {
  return QStringLiteral(
             "CREATE TABLE %1.quennet_tables(name text PRIMARY KEY, "
             "key_kind text NOT NULL CHECK (key_kind IN ('none', 'unique', 'index')), "
             "key_fields integer NOT NULL DEFAULT 0);"
             "CREATE UNIQUE INDEX quennet_tables_folded ON %1.quennet_tables (%2.quennet_fold(name));"
             "CREATE TABLE %1.quennet_fields(table_name text NOT NULL REFERENCES %1.quennet_tables(name) "
             "ON DELETE CASCADE, position integer NOT NULL, name text NOT NULL, "
             "type text NOT NULL CHECK (type IN ('A', 'S', 'I')), size integer NOT NULL, "
             "PRIMARY KEY (table_name, position));"
             "CREATE UNIQUE INDEX quennet_fields_folded ON %1.quennet_fields (table_name, %2.quennet_fold(name));")
      .arg(connection.quoteIdentifier(schema), connection.quoteIdentifier(functionsSchema));
}

QString SchemaTables::qualified(const ServerTable& table) const {
  return connection_.quoteIdentifier(table.schema) + QLatin1Char('.') + connection_.quoteIdentifier(table.name);
}

// create() and reshape() run this before they open a transaction, so a structure refused here
// costs no round trip. The SQL builders count on it: they index fields up to keyFieldCount without
// a test of their own.
Status SchemaTables::checkStructure(const QString& name, const TableStructure& structure) const {
  if (Status problem = nameProblem(QStringLiteral("table"), name); !problem.isOk()) return problem;
  if (structure.fields.isEmpty())
    return {StatusCode::InvalidValue, QStringLiteral("Table %1 needs at least one field").arg(name)};
  for (int i = 0; i < structure.fields.size(); ++i) {
    const FieldDef& field = structure.fields[i];
    if (Status problem = nameProblem(QStringLiteral("field"), field.name); !problem.isOk()) return problem;
    // The prefix is kept for quennet_row and for the quennet_spare_N names that reshape() gives to
    // columns; a field called so could collide with them.
    if (field.name.startsWith(QStringLiteral("quennet_"), Qt::CaseInsensitive))
      return {StatusCode::InvalidValue,
              QStringLiteral("Field name %1: names beginning quennet_ are the store's own").arg(field.name)};
    // Of two fields with the same name the lookup can give only one position, so the other field
    // fails this test. Names that differ here but fold alike on the server are refused later, in
    // registerFields().
    if (structure.fieldIndex(field.name) != i)
      return {StatusCode::InvalidValue, QStringLiteral("Table %1 names field %2 twice").arg(name, field.name)};
    if (field.type == FieldType::Alpha && field.size < 1)
      return {StatusCode::InvalidValue, QStringLiteral("Alpha field %1 needs a size of 1 or more").arg(field.name)};
  }
  // A table of 3 fields may have a key of 1, 2 or 3 fields. Without a key the count is not looked
  // at, and the registry gets 0.
  if (structure.keyKind != KeyKind::None &&
      (structure.keyFieldCount < 1 || structure.keyFieldCount > structure.fields.size()))
    return {StatusCode::InvalidValue,
            QStringLiteral("Table %1: its key needs 1 to %2 fields").arg(name).arg(structure.fields.size())};
  return Status::ok();
}

// Field order counts, and names must match exactly, without folding. The field counts are compared
// first, so the loop can index both lists.
bool sameStructure(const TableStructure& a, const TableStructure& b) {
  if (a.keyKind != b.keyKind || a.keyFieldCount != b.keyFieldCount || a.fields.size() != b.fields.size()) return false;
  for (int i = 0; i < a.fields.size(); ++i) {
    const FieldDef& x = a.fields[i];
    const FieldDef& y = b.fields[i];
    if (x.name != y.name || x.type != y.type || x.size != y.size) return false;
  }
  return true;
}

// The size of an Alpha field is not part of the type; lengthCheck() carries it, so wherever an
// Alpha column is made or retyped its check must be added too.
QString columnType(const FieldDef& field) {
  switch (field.type) {
    case FieldType::Short:
      return QStringLiteral("smallint");
    case FieldType::LongInteger:
      return QStringLiteral("integer");
    case FieldType::Alpha:
      break;
  }
  return QStringLiteral("text");
}

// Gives an empty string when there is no key, so callers append the result without a test. With
// fields A, B, C and a unique key of 2 it makes a UNIQUE index on A and B in that order. The index
// is left unnamed and the server picks a name, which is why reshape() has to look it up before
// dropping it.
QString SchemaTables::keyIndexSql(const QString& relation, const TableStructure& structure) const {
  const int keyFields = structure.keyKind == KeyKind::None ? 0 : structure.keyFieldCount;
  if (keyFields == 0) return {};
  QStringList keyColumns;
  for (int i = 0; i < keyFields; ++i) keyColumns << connection_.quoteIdentifier(structure.fields[i].name);
  return QStringLiteral("CREATE %1INDEX ON %2(%3);")
      .arg(structure.keyKind == KeyKind::Unique ? QStringLiteral("UNIQUE ") : QString(), relation,
           keyColumns.join(QStringLiteral(", ")));
}

// Private tables get no triggers. For shared ones the log trigger is built around logKey(), so it
// depends on the structure and must be made anew when the key changes.
QString SchemaTables::triggersSql(const QString& relation, const TableStructure& structure) const {
  if (!shared_) return {};
  return ChangeNotices::triggerSql(connection_, functions_, relation) +
         ServerChangeLog::triggerSql(connection_, functions_, relation, logKey(structure));
}

// Runs inside the caller's transaction, after the table's quennet_tables row exists, since the
// foreign key needs it. Positions are stored from 1, so field 0 gets position 1, and a size is
// stored only for Alpha fields, 0 for the others.
bool SchemaTables::registerFields(const QString& name, const TableStructure& structure, Status* error) {
  const QString s = connection_.quoteIdentifier(schema_);
  for (int i = 0; i < structure.fields.size(); ++i) {
    const FieldDef& field = structure.fields[i];
    const Result added = connection_.query(
        QStringLiteral("INSERT INTO %1.quennet_fields(table_name, position, name, type, size) "
                       "VALUES ($1, $2, $3, $4, $5)")
            .arg(s),
        {name, i + 1, field.name, fieldTypeCode(field.type), field.type == FieldType::Alpha ? field.size : 0});
    if (!added.isOk()) {
      // The positions in the loop are distinct, so for a table with no field rows yet this
      // violation comes from two field names that fold to the same text.
      if (added.status().code() == StatusCode::KeyViolation)
        return failWith(
            error, {StatusCode::InvalidValue, QStringLiteral("Table %1 names field %2 twice").arg(name, field.name)});
      return failWith(error, added.status());
    }
  }
  return true;
}

bool SchemaTables::mayChangeStructure(const QString& name, quint32 oid, Status* error) {
  if (!shared_) return true;
  // A new table needs the right to create in the schema, a change of one the right
  // to act as its owner: in a catalogue with an owner role, that role's alone.
  const Result allowed =
      oid == 0 ? connection_.query(QStringLiteral("SELECT pg_catalog.has_schema_privilege($1, 'CREATE')"), {schema_})
               : connection_.query(QStringLiteral("SELECT pg_catalog.pg_has_role(relowner, 'USAGE') FROM "
                                                  "pg_catalog.pg_class WHERE oid = $1::bigint::oid"),
                                   {QVariant::fromValue<qint64>(oid)});
  if (!allowed.isOk()) return failWith(error, allowed.status());
  if (allowed.rowCount() == 1 && allowed.boolean(0, 0)) return true;
  return failWith(error, {StatusCode::ReadOnly,
                          QStringLiteral("Changing the structure of shared table %1 needs the catalogue's owner role; "
                                         "a team member may read and write its records only")
                              .arg(name)});
}

bool SchemaTables::create(const QString& name, const TableStructure& structure, Status* error) {
  if (Status problem = checkStructure(name, structure); !problem.isOk()) return failWith(error, problem);
  if (!mayChangeStructure(name, 0, error)) return false;
  const int keyFields = structure.keyKind == KeyKind::None ? 0 : structure.keyFieldCount;
  Transaction transaction(connection_);
  if (!transaction.begun(error)) return false;
  const QString s = connection_.quoteIdentifier(schema_);
  const Result registered = connection_.query(
      QStringLiteral("INSERT INTO %1.quennet_tables(name, key_kind, key_fields) VALUES ($1, $2, $3)").arg(s),
      {name, keyKindCode(structure.keyKind), keyFields});
  if (!registered.isOk()) {
    if (registered.status().code() == StatusCode::KeyViolation)
      return failWith(error, {StatusCode::KeyViolation, QStringLiteral("Table %1 exists already").arg(name)});
    return failWith(error, registered.status());
  }
  if (!registerFields(name, structure, error)) return false;
  ServerTable table{schema_, name, 0, structure};
  QStringList columns{QStringLiteral("quennet_row bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")};
  for (const FieldDef& field : structure.fields) {
    const QString column = connection_.quoteIdentifier(field.name);
    columns << column + QLatin1Char(' ') + columnType(field) +
                   (field.type == FieldType::Alpha ? QLatin1Char(' ') + lengthCheck(column, field) : QString());
  }
  const QString relation = qualified(table);
  // A private work table is the user's scratch: unlogged, so that filling it writes
  // no WAL (a third of the time of a large INSERT ... SELECT); after a server crash
  // it comes back empty, as the next WORKPREP would leave it.
  QString sql =
      QStringLiteral("CREATE %1TABLE %2(%3);")
          .arg(shared_ ? QString() : QStringLiteral("UNLOGGED "), relation, columns.join(QStringLiteral(", ")));
  sql += keyIndexSql(relation, structure);
  sql += triggersSql(relation, structure);
  if (shared_ && !ownerRole_.isEmpty()) {
    // A catalogue with an owner role gives the table to it and the team its rows;
    // one made before that gives the table to the team.
    const Result owner =
        connection_.query(QStringLiteral("SELECT value FROM %1.quennet_catalogue WHERE name = 'owner_role'")
                              .arg(connection_.quoteIdentifier(schema_)));
    if (!owner.isOk()) return failWith(error, owner.status());
    const QString team = connection_.quoteIdentifier(ownerRole_);
    if (owner.rowCount() == 0)
      sql += QStringLiteral("ALTER TABLE %1 OWNER TO %2;").arg(relation, team);
    else
      sql += QStringLiteral("ALTER TABLE %1 OWNER TO %2; GRANT SELECT, INSERT, UPDATE, DELETE, TRUNCATE ON %1 TO %3;")
                 .arg(relation, connection_.quoteIdentifier(owner.text(0, 0)), team);
  }
  if (!connection_.exec(sql)) return failWith(error, connection_.lastError());
  return transaction.commit(error);
}

bool SchemaTables::reshape(const ServerTable& table, const TableStructure& structure, Status* error) {
  if (Status problem = checkStructure(table.name, structure); !problem.isOk()) return failWith(error, problem);
  if (!mayChangeStructure(table.name, table.oid, error)) return false;
  Transaction transaction(connection_);
  if (!transaction.begun(error)) return false;
  const QString relation = qualified(table);
  const QVariantList oid{QVariant::fromValue<qint64>(table.oid)};
  // The columns as they stand (fields and spares, in their order), the length
  // checks and the key index: everything the structure gave the table.
  const Result columns = connection_.query(
      QStringLiteral("SELECT attname FROM pg_catalog.pg_attribute WHERE attrelid = $1::bigint::oid AND attnum > 0 "
                     "AND NOT attisdropped AND attname <> 'quennet_row' ORDER BY attnum"),
      oid);
  const Result checks = connection_.query(
      QStringLiteral("SELECT conname FROM pg_catalog.pg_constraint WHERE conrelid = $1::bigint::oid AND contype = 'c'"),
      oid);
  const Result indexes = connection_.query(
      QStringLiteral("SELECT c.relname FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class c ON c.oid = i.indexrelid "
                     "WHERE i.indrelid = $1::bigint::oid AND NOT i.indisprimary"),
      oid);
  for (const Result* read : {&columns, &checks, &indexes})
    if (!read->isOk()) return failWith(error, read->status());
  // Emptied first (other users' position maps read that from the change log), so
  // that every change of type below has no rows to convert.
  QString sql = QStringLiteral("TRUNCATE %1;").arg(relation);
  for (int row = 0; row < checks.rowCount(); ++row)
    sql += QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2;")
               .arg(relation, connection_.quoteIdentifier(checks.text(row, 0)));
  for (int row = 0; row < indexes.rowCount(); ++row)
    sql += QStringLiteral("DROP INDEX %1.%2;")
               .arg(connection_.quoteIdentifier(table.schema), connection_.quoteIdentifier(indexes.text(row, 0)));
  if (shared_) {
    for (const char* trigger : {"quennet_changed", "quennet_logged_insert", "quennet_logged_update",
                                "quennet_logged_delete", "quennet_logged_truncate"})
      sql += QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2;").arg(QLatin1String(trigger), relation);
  }
  // Each column gets its spare name first, so that no new name meets an old one,
  // then the name and type of the field in its place.
  const auto spare = [](int position) { return QStringLiteral("quennet_spare_%1").arg(position + 1); };
  for (int i = 0; i < columns.rowCount(); ++i) {
    if (columns.text(i, 0) != spare(i))
      sql += QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3;")
                 .arg(relation, connection_.quoteIdentifier(columns.text(i, 0)), spare(i));
  }
  QStringList changes;
  for (int i = 0; i < structure.fields.size(); ++i) {
    const FieldDef& field = structure.fields[i];
    const QString column = connection_.quoteIdentifier(field.name);
    if (i < columns.rowCount()) {
      sql += QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3;").arg(relation, spare(i), column);
      changes << QStringLiteral("ALTER COLUMN %1 TYPE %2 USING NULL").arg(column, columnType(field));
    } else {
      changes << QStringLiteral("ADD COLUMN %1 %2").arg(column, columnType(field));
    }
    if (field.type == FieldType::Alpha) changes << QStringLiteral("ADD ") + lengthCheck(column, field);
  }
  sql += QStringLiteral("ALTER TABLE %1 %2;").arg(relation, changes.join(QStringLiteral(", ")));
  sql += keyIndexSql(relation, structure);
  sql += triggersSql(relation, structure);
  if (!connection_.exec(sql)) return failWith(error, connection_.lastError());
  const QString s = connection_.quoteIdentifier(schema_);
  const Result registered = connection_.query(
      QStringLiteral("UPDATE %1.quennet_tables SET key_kind = $2, key_fields = $3 WHERE name = $1; ").arg(s),
      {table.name, keyKindCode(structure.keyKind), structure.keyKind == KeyKind::None ? 0 : structure.keyFieldCount});
  if (!registered.isOk()) return failWith(error, registered.status());
  const Result cleared =
      connection_.query(QStringLiteral("DELETE FROM %1.quennet_fields WHERE table_name = $1").arg(s), {table.name});
  if (!cleared.isOk()) return failWith(error, cleared.status());
  if (!registerFields(table.name, structure, error)) return false;
  if (shared_) {
    // Other users' cursors read the table's structure again when this commits.
    const Result told =
        connection_.query(QStringLiteral("SELECT pg_catalog.pg_notify($1, $2)"),
                          {QString::fromLatin1(ChangeNotices::kChannel), ChangeNotices::reshapedPayload(table.oid)});
    if (!told.isOk()) return failWith(error, told.status());
  }
  return transaction.commit(error);
}

// Looks the table up by folded name and returns the stored spelling, which may differ from the one
// asked for. The joins are inner, so a registered name without a relation in this schema, or
// without field rows, counts as not existing. *table is written only on success.
bool SchemaTables::find(const QString& name, ServerTable* table, Status* error) {
  const QString s = connection_.quoteIdentifier(schema_);
  const Result found =
      connection_.query(QStringLiteral("SELECT t.name, t.key_kind, t.key_fields, c.oid, f.name, f.type, f.size "
                                       "FROM %1.quennet_tables t "
                                       "JOIN pg_catalog.pg_class c ON c.relname = t.name AND c.relnamespace = "
                                       "(SELECT oid FROM pg_catalog.pg_namespace WHERE nspname = $2) "
                                       "JOIN %1.quennet_fields f ON f.table_name = t.name "
                                       "WHERE %3.quennet_fold(t.name) = %3.quennet_fold($1) ORDER BY f.position")
                            .arg(s, connection_.quoteIdentifier(functions_)),
                        {name, schema_});
  if (!found.isOk()) return failWith(error, found.status());
  if (found.rowCount() == 0)
    return failWith(error, {StatusCode::NotFound, QStringLiteral("Table %1 does not exist").arg(name)});
  ServerTable result;
  result.schema = schema_;
  // The result has one row per field, and the table's own columns repeat in each of them, so row 0
  // is enough here. ORDER BY position puts the fields in the order that keyFieldCount counts in.
  result.name = found.text(0, 0);
  result.structure.keyKind = keyKindFromCode(found.text(0, 1));
  result.structure.keyFieldCount = int(found.integer(0, 2));
  result.oid = quint32(found.integer(0, 3));
  for (int row = 0; row < found.rowCount(); ++row)
    result.structure.fields << FieldDef{found.text(row, 4), fieldTypeFromCode(found.text(row, 5)),
                                        int(found.integer(row, 6))};
  *table = result;
  return true;
}

bool SchemaTables::drop(const QString& name, Status* error) {
  ServerTable table;
  if (!find(name, &table, error)) return false;
  if (!mayChangeStructure(table.name, table.oid, error)) return false;
  Transaction transaction(connection_);
  if (!transaction.begun(error)) return false;
  if (!connection_.exec(QStringLiteral("DROP TABLE %1").arg(qualified(table))))
    return failWith(error, connection_.lastError());
  const Result removed = connection_.query(
      QStringLiteral("DELETE FROM %1.quennet_tables WHERE name = $1").arg(connection_.quoteIdentifier(schema_)),
      {table.name});
  if (!removed.isOk()) return failWith(error, removed.status());
  return transaction.commit(error);
}

bool SchemaTables::names(QStringList* names, Status* error) {
  const Result found =
      connection_.query(QStringLiteral("SELECT name FROM %1.quennet_tables ORDER BY %2.quennet_fold(name)")
                            .arg(connection_.quoteIdentifier(schema_), connection_.quoteIdentifier(functions_)));
  if (!found.isOk()) return failWith(error, found.status());
  // The caller's list is emptied only once the query has succeeded, so a failure leaves it as it
  // was.
  names->clear();
  for (int row = 0; row < found.rowCount(); ++row) names->append(found.text(row, 0));
  return true;
}

// Values match the structure's fields by position and may be fewer: with 3 fields and 2 values the
// third column is not named and becomes NULL, as do spare columns left by reshape(). Too many
// values are refused before anything is sent.
bool SchemaTables::insert(const ServerTable& table, const QVariantList& values, qint64* row, Status* error) {
  const TableStructure& structure = table.structure;
  if (values.size() > structure.fields.size())
    return failWith(error, {StatusCode::InvalidValue, QStringLiteral("Table %1 has %2 fields, not %3")
                                                          .arg(table.name)
                                                          .arg(structure.fields.size())
                                                          .arg(values.size())});
  QStringList columns;
  QStringList places;
  QVariantList stored;
  for (int i = 0; i < values.size(); ++i) {
    // Each value is checked before storedValue() turns it into what is sent, so a bad one is
    // refused without a statement and no part of the row is stored.
    if (Status problem = structure.checkValue(i, values[i]); !problem.isOk()) return failWith(error, problem);
    columns << connection_.quoteIdentifier(structure.fields[i].name);
    places << QStringLiteral("$%1").arg(i + 1);
    stored << structure.storedValue(i, values[i]);
  }
  // An empty column list is not valid SQL, so a row without values needs the DEFAULT VALUES form.
  // Either form returns the number the server gave the row.
  const QString sql =
      columns.isEmpty()
          ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING quennet_row").arg(qualified(table))
          : QStringLiteral("INSERT INTO %1(%2) VALUES (%3) RETURNING quennet_row")
                .arg(qualified(table), columns.join(QStringLiteral(", ")), places.join(QStringLiteral(", ")));
  const Result inserted = connection_.query(sql, stored);
  if (!inserted.isOk()) return failWith(error, inserted.status());
  // A caller that does not need the row number may pass null.
  if (row) *row = inserted.integer(0, 0);
  return true;
}

}  // namespace host::server
