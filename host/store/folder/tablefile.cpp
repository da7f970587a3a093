#include "host/store/folder/internal/tablefile.h"

#include <QFile>
#include <QFileInfo>

#include "host/store/folder/internal/journalmode.h"
#include "host/store/folder/internal/privatefolder.h"

namespace host {

namespace {

// The key is the first keyFieldCount fields: a count of 2 over ID, Name and City gives ID and
// Name. The second bound stops a count larger than the field list.
QString keyColumns(const TableStructure& structure) {
  QStringList columns;
  for (int i = 0; i < structure.keyFieldCount && i < structure.fields.size(); ++i) {
    columns << quoteIdentifier(structure.fields[i].name);
  }
  return columns.join(QStringLiteral(", "));
}

}  // namespace

QString TableFile::createSql(const TableStructure& structure, const QString& schema) {
  QStringList columns;
  for (const FieldDef& field : structure.fields) {
    columns << quoteIdentifier(field.name) +
                   (field.type == FieldType::Alpha ? QStringLiteral(" TEXT") : QStringLiteral(" INTEGER"));
  }
  const QString prefix = quoteIdentifier(schema) + QLatin1Char('.');
  // One arg call fills both places in a single pass, so a field name that itself contains %1 stays
  // as it is.
  QString sql = QStringLiteral("CREATE TABLE %1records(%2);").arg(prefix, columns.join(QStringLiteral(", ")));
  if (structure.keyKind != KeyKind::None && structure.keyFieldCount > 0) {
    // SQLite takes the schema on the index name; the table after ON is looked up in that same
    // schema and must not carry it.
    sql += QStringLiteral("CREATE %1INDEX %2records_key ON records(%3);")
               .arg(structure.keyKind == KeyKind::Unique ? QStringLiteral("UNIQUE ") : QString(), prefix,
                    keyColumns(structure));
  }
  return sql;
}

bool TableFile::create(const QString& path, const TableStructure& structure, Status* error, bool scratch) {
  if (QFileInfo::exists(path)) {
    if (error) *error = {StatusCode::Io, QStringLiteral("%1 already exists").arg(path)};
    return false;
  }
  // Named for this process, so that a leftover of a process killed part-way can be
  // told from a file that another process is making now (privatefolder.h).
  const QString temporary = path + temporarySuffix(TemporaryKind::New);
  QFile::remove(temporary);
  {
    Database db;
    if (!db.open(temporary, Database::Mode::Create, error)) return false;
    // A private work table is rebuilt from its template when damaged: its making
    // need not wait for the disk.
    QString sql = scratch ? QStringLiteral("PRAGMA synchronous=OFF;") : QString();
    sql += QStringLiteral(
        "PRAGMA journal_mode=DELETE;"
        "BEGIN;"
        "CREATE TABLE quennet_structure(position INTEGER PRIMARY KEY, name TEXT NOT NULL, type TEXT NOT NULL, size "
        "INTEGER NOT NULL);"
        "CREATE TABLE quennet_meta(name TEXT PRIMARY KEY, value TEXT);"
        "CREATE TABLE quennet_locks(record INTEGER PRIMARY KEY, user TEXT, host TEXT, pid INTEGER, taken TEXT);");
    sql += createSql(structure);
    for (int i = 0; i < structure.fields.size(); ++i) {
      const FieldDef& field = structure.fields[i];
      QString name = field.name;
      name.replace(QLatin1Char('\''), QStringLiteral("''"));
      sql += QStringLiteral("INSERT INTO quennet_structure VALUES(%1, '%2', '%3', %4);")
                 .arg(i + 1)
                 .arg(name, fieldTypeCode(field.type))
                 .arg(field.type == FieldType::Alpha ? field.size : 0);
    }
    sql += QStringLiteral("INSERT INTO quennet_meta VALUES('key_kind', '%1');").arg(keyKindCode(structure.keyKind));
    sql += QStringLiteral("INSERT INTO quennet_meta VALUES('key_fields', '%1');").arg(structure.keyFieldCount);
    sql += QStringLiteral("COMMIT;");
    if (!db.exec(sql, error)) {
      db.close();
      QFile::remove(temporary);
      return false;
    }
  }
  if (!QFile::rename(temporary, path)) {
    QFile::remove(temporary);
    if (error) *error = {StatusCode::Io, QStringLiteral("Cannot write %1").arg(path)};
    return false;
  }
  return true;
}

bool TableFile::readStructure(const Database& db, TableStructure* structure, Status* error) {
  TableStructure result;
  {
    Statement fields(db, QStringLiteral("SELECT name, type, size FROM quennet_structure ORDER BY position"));
    if (!fields.isValid()) {
      const QString form = isAccessFailure(sqlite3_errcode(db.handle())) ? QStringLiteral("Cannot read %1: %2")
                                                                         : QStringLiteral("%1 is not a table: %2");
      if (error) *error = {StatusCode::Io, form.arg(db.path(), db.lastStatus().message())};
      return false;
    }
    while (fields.step()) {
      FieldDef field;
      field.name = fields.text(0);
      field.type = fieldTypeFromCode(fields.text(1));
      field.size = static_cast<int>(fields.integer(2));
      result.fields << field;
    }
    if (!fields.done() || result.fields.isEmpty()) {
      if (error) *error = {StatusCode::Io, QStringLiteral("%1 is damaged: no field list").arg(db.path())};
      return false;
    }
  }
  Statement meta(db, QStringLiteral("SELECT name, value FROM quennet_meta"));
  while (meta.step()) {
    const QString name = meta.text(0);
    const QString value = meta.text(1);
    if (name == QLatin1String("key_kind")) {
      result.keyKind = keyKindFromCode(value);
    } else if (name == QLatin1String("key_fields")) {
      result.keyFieldCount = value.toInt();
    }
  }
  if (result.keyKind == KeyKind::None) result.keyFieldCount = 0;
  *structure = result;
  return true;
}

QString TableFile::orderBy(const TableStructure& structure, const QString& qualifier) {
  return orderColumns(structure, qualifier).join(QStringLiteral(", "));
}

// Only a unique key sorts the records; with another key kind, or none, rowid alone does. For a
// unique key on ID and the qualifier "r." the list is the quoted ID and then rowid, each after
// "r.".
QStringList TableFile::orderColumns(const TableStructure& structure, const QString& qualifier) {
  QStringList columns;
  if (structure.keyKind == KeyKind::Unique)
    for (int i = 0; i < structure.keyFieldCount && i < structure.fields.size(); ++i)
      columns << qualifier + quoteIdentifier(structure.fields[i].name);
  columns << qualifier + QStringLiteral("rowid");
  return columns;
}

bool TableFile::configure(Database& db, bool scratch, Status* error) {
  Status ignored;
  db.exec(QStringLiteral("PRAGMA secure_delete=OFF;"), &ignored);
  // A work table is filled in one grouped transaction; a page cache that holds it
  // spares spilling pages to the log before the commit. Pages are taken as needed.
  // Sync goes off before the switch to WAL, which would otherwise sync the file, its
  // journal and its folder each time a work table made anew is first opened.
  if (scratch) db.exec(QStringLiteral("PRAGMA synchronous=OFF; PRAGMA cache_size=-32768;"), &ignored);
  return applyJournalMode(db, error);
}

}  // namespace host
