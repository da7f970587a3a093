#include "host/store/server/servertable.h"

#include "host/store/recordrules.h"
#include "host/store/server/lateindexfill.h"
#include "host/store/server/transaction.h"
#include "host/store/setwisesql.h"

namespace host::server {

namespace {

int fieldPosition(const TableStructure& structure, const QString& name, Status* error) {
  const int index = structure.fieldIndex(name);
  if (index < 0) *error = {StatusCode::NotFound, QStringLiteral("No field %1").arg(name)};
  return index;
}

// ON CONFLICT DO NOTHING leaves out a record whose key the target holds already. Only
// a unique key can refuse one (quennet_row never does), and the clause makes every
// row a speculative insertion, so a target without a unique key goes without it
// (100 000 IDs into the hit table: 340 ms with it, 200 ms without).
QString leavingOutTakenKeys(const TableStructure& target) {
  return target.keyKind == KeyKind::Unique && target.keyFieldCount > 0 ? QStringLiteral(" ON CONFLICT DO NOTHING")
                                                                       : QString();
}

// True when no two records of source can give the same target key, field for field
// in their order: source's unique key covers no more than the target's key fields,
// of the same types. Then an empty target needs no ON CONFLICT clause, which makes
// each row a speculative insertion.
bool keysCannotRepeat(const TableStructure& source, const TableStructure& target) {
  if (source.keyKind != KeyKind::Unique || target.keyKind != KeyKind::Unique) return false;
  if (source.keyFieldCount <= 0 || source.keyFieldCount > target.keyFieldCount) return false;
  for (int i = 0; i < target.keyFieldCount; ++i) {
    if (i >= source.fields.size() || i >= target.fields.size()) return false;
    if (source.fields[i].type != target.fields[i].type) return false;
  }
  return true;
}

}  // namespace

QString columnList(const ServerDialect& dialect, const TableStructure& structure, const QString& qualifier) {
  QStringList columns;
  for (const FieldDef& field : structure.fields) columns << qualifier + dialect.quoteIdentifier(field.name);
  return columns.join(QStringLiteral(", "));
}

QStringList orderTerms(const ServerDialect& dialect, const TableStructure& structure, const QString& qualifier) {
  QStringList terms;
  if (structure.keyKind == KeyKind::Unique) {
    for (int i = 0; i < structure.keyFieldCount && i < structure.fields.size(); ++i) {
      // Text in byte order, as the folder store's SQLite compares it.
      const FieldDef& field = structure.fields[i];
      terms << qualifier + dialect.quoteIdentifier(field.name) +
                   (field.type == FieldType::Alpha ? QStringLiteral(" COLLATE \"C\"") : QString());
    }
  }
  terms << qualifier + QStringLiteral("quennet_row");
  return terms;
}

bool ServerTableOperations::resolveFor(const QString& name, bool writing, ResolvedTable* out) {
  if (store_.resolve(name, out, &error_, writing ? ServerStore::Deferred::Make : ServerStore::Deferred::InPlace))
    return true;
  // The place is named: a copy between the catalogue and the private schema must say
  // which one lacks the table, as the folder store names the folder.
  if (error_.code() == StatusCode::NotFound)
    error_ = {StatusCode::NotFound, error_.message() + QStringLiteral(" in ") + store_.placeOf(name)};
  failedTable_ = name;
  failedWriting_ = writing && error_.code() != StatusCode::NotFound;
  return false;
}

bool ServerTableOperations::refuseReadOnly(const ResolvedTable& target) {
  const Result writable = store_.connection().query(
      QStringLiteral("SELECT pg_catalog.has_table_privilege(CAST($1 AS oid), 'INSERT')"), {qint64(target.table.oid)});
  if (writable.isOk() && writable.boolean(0, 0)) return true;
  error_ = writable.isOk() ? readOnlyRefusal(target.displayName, target.priv) : writable.status();
  return false;
}

bool ServerTableOperations::copy(const QString& targetName) {
  error_ = {};
  ResolvedTable source;
  if (!resolveFor(name_, false, &source)) return false;
  Connection& db = store_.connection();
  Transaction transaction(db);
  if (!transaction.begun(&error_)) return false;
  ResolvedTable old;
  Status ignored;
  if (store_.resolve(targetName, &old, &ignored, ServerStore::Deferred::Leave) && old.table.oid == source.table.oid)
    return true;
  ResolvedTable target;
  if (!store_.replaceTable(targetName, source.table.structure, &target, &error_)) {
    failedTable_ = targetName;
    failedWriting_ = true;
    return false;
  }
  const ServerDialect& dialect = store_.serverDialect();
  const QString columns = columnList(dialect, source.table.structure);
  // In the order the records were added, so that the new row numbers keep it.
  const Result copied = db.query(QStringLiteral("INSERT INTO %1(%2) SELECT %2 FROM %3 ORDER BY quennet_row")
                                     .arg(target.qualified, columns, source.qualified));
  if (!copied.isOk() || !transaction.commit(&error_)) {
    if (!copied.isOk()) error_ = copied.status();
    failedTable_ = targetName;
    failedWriting_ = true;
    return false;
  }
  store_.noteWrite(target.table.oid);
  return true;
}

bool ServerTableOperations::copyDeferred(const QString& targetName) {
  error_ = {};
  if (!targetName.trimmed().startsWith(QStringLiteral(":PRIV:"), Qt::CaseInsensitive)) return copy(targetName);
  ResolvedTable source;
  if (!resolveFor(name_, false, &source)) return false;
  // A private source has no change log to tell whether it changed meanwhile.
  if (source.priv) return copy(targetName);
  if (store_.deferCopy(name_, source, targetName, &error_)) return true;
  failedTable_ = targetName;
  failedWriting_ = true;
  return false;
}

bool ServerTableOperations::makeDeferredCopy() {
  error_ = {};
  ResolvedTable target;
  return resolveFor(name_, true, &target);
}

bool ServerTableOperations::isEmpty() {
  error_ = {};
  ResolvedTable table;
  bool empty = false;
  return resolveFor(name_, false, &table) && isEmptyTable(table, &empty) && empty;
}

bool ServerTableOperations::recordCount(qint64* records) {
  error_ = {};
  ResolvedTable table;
  if (!resolveFor(name_, false, &table)) return false;
  const Result counted = store_.connection().query(QStringLiteral("SELECT count(*) FROM %1").arg(table.qualified));
  if (!counted.isOk()) {
    error_ = {counted.status().code(),
              QStringLiteral("Cannot read %1: %2").arg(table.displayName, counted.status().message())};
    return false;
  }
  *records = counted.integer(0, 0);
  return true;
}

bool ServerTableOperations::replaceByField(const QString& targetName, const QString& field, qint64* appended) {
  error_ = {};
  Transaction transaction(store_.connection());
  if (!transaction.begun(&error_)) return false;
  ServerTableOperations target(store_, targetName);
  if (!target.emptyWhole()) {
    error_ = target.lastError();
    failedTable_ = targetName;
    failedWriting_ = true;
    return false;
  }
  if (!appendField(targetName, field, appended)) return false;
  if (transaction.commit(&error_)) return true;
  failedTable_ = targetName;
  failedWriting_ = true;
  return false;
}

bool ServerTableOperations::exists() const {
  ResolvedTable table;
  Status why;
  const bool found = store_.resolve(name_, &table, &why, ServerStore::Deferred::Leave);
  if (!found && why.code() != StatusCode::NotFound) error_ = why;
  return found;
}

bool ServerTableOperations::create(const TableStructure& structure) {
  error_ = {};
  return store_.createTable(name_, structure, &error_);
}

bool ServerTableOperations::structure(TableStructure* out) {
  error_ = {};
  ResolvedTable table;
  if (!resolveFor(name_, false, &table)) return false;
  *out = table.table.structure;
  return true;
}

bool ServerTableOperations::emptyWhole() {
  error_ = {};
  ResolvedTable table;
  // Emptied before anything wanted it, a deferred copy is never made.
  if (!store_.resolve(name_, &table, &error_, ServerStore::Deferred::Leave)) {
    failedTable_ = name_;
    failedWriting_ = false;
    return false;
  }
  store_.forgetDeferred(table.table.oid);
  failedTable_ = name_;
  failedWriting_ = true;
  if (!refuseReadOnly(table)) return false;
  bool empty = false;
  // A private table that is empty already is left as it is: a TRUNCATE would cost a
  // new file and a commit that waits for the disk.
  if (table.priv && !isEmptyTable(table, &empty)) return false;
  if (!empty && !(table.priv && truncateUnused(table))) {
    const Result emptied = store_.connection().query(QStringLiteral("DELETE FROM %1").arg(table.qualified));
    if (!emptied.isOk()) {
      error_ = emptied.status();
      return false;
    }
  }
  store_.forgetLocks(table.table.oid);
  store_.noteWrite(table.table.oid);
  failedTable_.clear();
  failedWriting_ = false;
  return true;
}

bool ServerTableOperations::truncateUnused(const ResolvedTable& table) {
  Connection& db = store_.connection();
  Transaction transaction(db);
  Status ignored;
  if (!transaction.begun(&ignored)) return false;
  // NOWAIT: a scan of this process reads the table on a connection of its own, and
  // waiting for its lock would wait for ourselves; such a table is emptied by DELETE.
  if (db.exec(QStringLiteral("SAVEPOINT quennet_truncate; LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE NOWAIT; "
                             "TRUNCATE %1; RELEASE SAVEPOINT quennet_truncate")
                  .arg(table.qualified)))
    return transaction.commit(&ignored);
  db.execQuietly(QStringLiteral("ROLLBACK TO SAVEPOINT quennet_truncate; RELEASE SAVEPOINT quennet_truncate"));
  return false;
}

bool ServerTableOperations::measureFill(const ResolvedTable& target, const ResolvedTable& source, bool* empty,
                                        bool* large) {
  // Building the indexes afresh costs a few milliseconds; it pays from some thousand
  // rows on, which a source table under 256 kB cannot give.
  const Result found =
      store_.connection().query(QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM %1), "
                                               "pg_catalog.pg_relation_size(CAST($1 AS bigint)::oid) >= 262144")
                                    .arg(target.qualified),
                                {qint64(source.table.oid)});
  if (!found.isOk()) {
    error_ = found.status();
    return false;
  }
  *empty = found.boolean(0, 0);
  *large = target.priv && *empty && found.boolean(0, 1);
  return true;
}

bool ServerTableOperations::isEmptyTable(const ResolvedTable& table, bool* empty) {
  const Result found = store_.connection().query(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(table.qualified));
  if (!found.isOk()) {
    error_ = found.status();
    return false;
  }
  *empty = found.rowCount() == 0;
  return true;
}

bool ServerTableOperations::append(const ResolvedTable& target, const QString& sql, const QVariantList& values,
                                   qint64* appended, bool lateIndexes, bool rowsMeetChecks) {
  if (!refuseReadOnly(target)) {
    failedTable_ = target.displayName;
    failedWriting_ = true;
    return false;
  }
  const auto failedWrite = [&](const Status& why) {
    error_ = {why.code() == StatusCode::ReadOnly ? StatusCode::ReadOnly : StatusCode::Io,
              QStringLiteral("Cannot write %1: %2").arg(target.displayName, why.message())};
    failedWriting_ = true;
    return false;
  };
  if (lateIndexes) {
    bool used = false;
    qint64 rows = 0;
    Status why;
    if (!fillWithLateIndexes(store_.connection(), target, numberedParameters(sql), values, rowsMeetChecks, &used, &rows,
                             &why))
      return failedWrite(why);
    if (used) {
      store_.noteWrite(target.table.oid);
      if (appended) *appended = rows;
      return true;
    }
  }
  const Result inserted = store_.connection().query(numberedParameters(sql), values);
  if (!inserted.isOk()) return failedWrite(inserted.status());
  store_.noteWrite(target.table.oid);
  if (appended) *appended = inserted.affectedRows();
  return true;
}

bool ServerTableOperations::appendField(const QString& targetName, const QString& field, qint64* appended) {
  error_ = {};
  if (appended) *appended = 0;
  ResolvedTable source, target;
  if (!resolveFor(targetName, true, &target) || !resolveFor(name_, false, &source)) return false;
  const int from = fieldPosition(source.table.structure, field, &error_);
  const int to = fieldPosition(target.table.structure, field, &error_);
  if (from < 0 || to < 0) {
    failedTable_ = name_;
    failedWriting_ = false;
    return false;
  }
  failedTable_ = targetName;
  const ServerDialect& dialect = store_.serverDialect();
  const QString value = dialect.quoteIdentifier(source.table.structure.fields[from].name);
  const QString filter =
      to < target.table.structure.keyFieldCount ? keyNotBlank(target.table.structure, {value}) : QString();
  const QString conflicts = leavingOutTakenKeys(target.table.structure);
  bool empty = false, large = false;
  if (conflicts.isEmpty() && !measureFill(target, source, &empty, &large)) return false;
  return append(
      target,
      QStringLiteral("INSERT INTO %1(%2) SELECT %3 FROM %4 WHERE TRUE%5 ORDER BY %6")
              .arg(target.qualified, dialect.quoteIdentifier(target.table.structure.fields[to].name), value,
                   source.qualified, filter, orderTerms(dialect, source.table.structure).join(QStringLiteral(", "))) +
          conflicts,
      {}, appended, large);
}

bool ServerTableOperations::appendDatedWithin(const QString& targetName, const DateFields& fields, const QDate& first,
                                              const QDate& last, qint64* appended) {
  error_ = {};
  if (appended) *appended = 0;
  ResolvedTable source, target;
  if (!resolveFor(targetName, true, &target) || !resolveFor(name_, false, &source)) return false;
  const TableStructure& from = source.table.structure;
  const int year = fieldPosition(from, fields.year, &error_);
  const int month = fieldPosition(from, fields.month, &error_);
  const int day = fieldPosition(from, fields.day, &error_);
  failedTable_ = name_;
  failedWriting_ = false;
  if (year < 0 || month < 0 || day < 0) return false;
  if (from.fields.size() != target.table.structure.fields.size()) {
    error_ = {StatusCode::InvalidValue, QStringLiteral("%1 and %2 differ in fields").arg(name_, targetName)};
    return false;
  }
  failedTable_ = targetName;
  bool emptyTarget = false, large = false;
  if (!measureFill(target, source, &emptyTarget, &large)) return false;
  // Without the conflict clause only when no two records can meet in the key.
  emptyTarget = emptyTarget && keysCannotRepeat(from, target.table.structure);
  const bool conflicts = !emptyTarget && !leavingOutTakenKeys(target.table.structure).isEmpty();
  const ServerDialect& dialect = store_.serverDialect();
  const auto column = [&](int index) { return dialect.quoteIdentifier(from.fields[index].name); };
  QStringList sourceColumns;
  for (int i = 0; i < from.fields.size(); ++i) sourceColumns << column(i);
  // The cheap test of the stored year first, then the date rule.
  return append(target,
                QStringLiteral("INSERT INTO %1(%2) SELECT %3 FROM %4 WHERE %5 AND %6 BETWEEN ? AND ?%7 ORDER BY %8")
                        .arg(target.qualified, columnList(dialect, target.table.structure),
                             sourceColumns.join(QStringLiteral(", ")), source.qualified, storedYearWithin(column(year)),
                             recordDateNumber(column(year), column(month), column(day)),
                             keyNotBlank(target.table.structure, sourceColumns),
                             orderTerms(dialect, from).join(QStringLiteral(", "))) +
                    (emptyTarget ? QString() : leavingOutTakenKeys(target.table.structure)),
                storedYearBounds(first, last) + QVariantList{dateNumber(first), dateNumber(last)}, appended,
                large && !conflicts, sameStructure(from, target.table.structure));
}

bool ServerTableOperations::appendMatchingKeys(const QString& targetName, const QString& keyField,
                                               const QString& detailName, const QString& entryField,
                                               const QStringList& values, TextMatch match, qint64* appended) {
  error_ = {};
  if (appended) *appended = 0;
  ResolvedTable outer, detail, target;
  if (!resolveFor(targetName, true, &target) || !resolveFor(name_, false, &outer) ||
      !resolveFor(detailName, false, &detail))
    return false;
  const TableStructure& o = outer.table.structure;
  const TableStructure& d = detail.table.structure;
  const int to = fieldPosition(target.table.structure, keyField, &error_);
  const int outerKey = fieldPosition(o, keyField, &error_);
  const int detailKey = fieldPosition(d, keyField, &error_);
  const int entry = fieldPosition(d, entryField, &error_);
  failedTable_ = name_;
  failedWriting_ = false;
  if (to < 0 || outerKey < 0 || detailKey < 0 || entry < 0) return false;
  failedTable_ = targetName;
  if (values.isEmpty()) return true;
  const ServerDialect& dialect = store_.serverDialect();
  const QString key = QStringLiteral("o.") + dialect.quoteIdentifier(o.fields[outerKey].name);
  // Each pair of a hit and one of its entries, the entry folded once, is compared
  // with every value; the order (value, hit, entry) is the one that a pass for each
  // value in turn would append in. OFFSET 0 keeps the pairs a subquery of their
  // own, so the fold is not repeated for every value.
  QStringList pairColumns{key + QStringLiteral(" AS k"),
                          QStringLiteral("%1 AS f").arg(
                              dialect.fold(QStringLiteral("d.") + dialect.quoteIdentifier(d.fields[entry].name)))};
  QStringList order{QStringLiteral("v.n")};
  const QStringList recordOrder =
      orderTerms(dialect, o, QStringLiteral("o.")) + orderTerms(dialect, d, QStringLiteral("d."));
  for (int i = 0; i < recordOrder.size(); ++i) {
    pairColumns << QStringLiteral("%1 AS r%2").arg(recordOrder[i]).arg(i);
    order << QStringLiteral("p.r%1").arg(i);
  }
  QVariantList texts;
  for (const QString& value : values) texts << value;
  const QString condition =
      match == TextMatch::Equal ? QStringLiteral("p.f = v.t") : QStringLiteral("pg_catalog.strpos(p.f, v.t) > 0");
  const QString filter =
      to < target.table.structure.keyFieldCount ? keyNotBlank(target.table.structure, {key}) : QString();
  const QString conflicts = leavingOutTakenKeys(target.table.structure);
  bool empty = false, large = false;
  if (conflicts.isEmpty() && !measureFill(target, detail, &empty, &large)) return false;
  const QString sql =
      QStringLiteral(
          "INSERT INTO %1(%2) SELECT p.k FROM (SELECT %3 FROM %4 o JOIN %5 d ON d.%6 = %7 WHERE TRUE%8 OFFSET 0) p "
          "CROSS JOIN (SELECT u.n, %9 AS t FROM pg_catalog.unnest(CAST(? AS text[])) WITH ORDINALITY AS u(v, n)) v "
          "WHERE %10 ORDER BY %11")
          .arg(target.qualified, dialect.quoteIdentifier(target.table.structure.fields[to].name),
               pairColumns.join(QStringLiteral(", ")), outer.qualified, detail.qualified,
               dialect.quoteIdentifier(d.fields[detailKey].name), key, filter, dialect.fold(QStringLiteral("u.v")))
          .arg(condition, order.join(QStringLiteral(", "))) +
      conflicts;
  return append(target, sql, {dialect.boundList(texts)}, appended, large);
}

}  // namespace host::server
