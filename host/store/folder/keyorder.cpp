#include "host/store/folder/internal/keyorder.h"

namespace host {

namespace {

QString orderTerm(const FieldDef& field) {
  const QString column = quoteIdentifier(field.name);
  return field.type == FieldType::Alpha ? column + QStringLiteral(" COLLATE NOCASE") : column;
}

QString indexName(const TableStructure& structure, const QList<int>& fields) {
  QStringList names;
  for (int field : fields) names << structure.fields[field].name;
  return QStringLiteral("quennet_order_") + names.join(QLatin1Char('_'));
}

// The terms of the index and of ORDER BY: the fields, then the key, so that both
// agree term for term and SQLite can walk the index instead of sorting.
QString orderTerms(const TableStructure& structure, const QList<int>& fields) {
  QStringList terms;
  for (int field : fields) terms << orderTerm(structure.fields[field]);
  terms << quoteIdentifier(structure.fields[0].name);
  return terms.join(QStringLiteral(", "));
}

bool readKeys(const Database& db, const QString& sql, const QVariantList& parameters, std::vector<qint64>* keys,
              Status* error) {
  Statement statement(db, sql);
  if (!statement.isValid()) {
    *error = db.lastStatus();
    return false;
  }
  for (int i = 0; i < parameters.size(); ++i) statement.bind(i + 1, parameters[i]);
  keys->clear();
  while (statement.step()) keys->push_back(statement.integer(0));
  if (!statement.done()) {
    *error = db.lastStatus();
    return false;
  }
  return true;
}

}  // namespace

bool KeyOrder::ensureIndex(const QString& path, const TableStructure& structure, const QList<int>& fields,
                           Status* error) {
  const QString name = indexName(structure, fields);
  Database db;
  if (!db.open(path, Database::Mode::ReadWrite, error)) return false;
  {
    Statement exists(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
    exists.bind(1, name);
    if (exists.step()) return true;
  }
  return db.exec(QStringLiteral("PRAGMA temp_store=FILE;"), error) &&
         db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON records(%2)")
                     .arg(quoteIdentifier(name), orderTerms(structure, fields)),
                 error);
}

bool KeyOrder::ordered(const Database& db, const TableStructure& structure, const QList<int>& fields,
                       const QString& where, const QVariantList& parameters, std::vector<qint64>* keys, Status* error) {
  const QString sql = QStringLiteral("SELECT %1 FROM records%2 ORDER BY %3")
                          .arg(quoteIdentifier(structure.fields[0].name), where, orderTerms(structure, fields));
  return readKeys(db, sql, parameters, keys, error);
}

bool KeyOrder::grouped(const Database& db, const TableStructure& structure, int field, const QString& separator,
                       const QString& where, const QVariantList& parameters, std::vector<qint64>* keys, Status* error) {
  const QString key = quoteIdentifier(structure.fields[0].name);
  // The subquery hands the rows over in key and rowid order, so each group joins its
  // values in the order the records were added, as a frame of them shows them.
  const QString sql =
      QStringLiteral(
          "SELECT k FROM (SELECT %1 AS k, group_concat(v, ?) AS joined FROM "
          "(SELECT %1, %2 AS v FROM records%3 ORDER BY %1, rowid) GROUP BY %1) ORDER BY joined COLLATE NOCASE, k")
          .arg(key, quoteIdentifier(structure.fields[field].name), where);
  QVariantList all = parameters;
  all.prepend(separator);
  return readKeys(db, sql, all, keys, error);
}

}  // namespace host
