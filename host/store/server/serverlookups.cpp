/*
 * Answers many small look-ups with few statements by keeping rows in memory. The key probe loads a
 * whole key column when beginReading is called and otherwise asks the server for each key. The
 * detail lookup keeps one range of keys with their values and reads a new range when a key falls
 * outside it. Both need a successful open first, which resolves the table and quotes the field
 * names used in the SQL.
 */
#include "host/store/server/serverlookups.h"

#include <limits>

#include "host/store/server/servertable.h"

namespace host::server {

namespace {

// The quoted name is taken from the table's structure, not from the caller's spelling, since
// quoted identifiers are case-sensitive in PostgreSQL.
bool fieldOf(const ResolvedTable& table, const QString& name, const ServerDialect& dialect, QString* quoted,
             Status* error) {
  const int index = table.table.structure.fieldIndex(name);
  if (index < 0) {
    *error = {StatusCode::NotFound, QStringLiteral("%1 has no field %2").arg(table.displayName, name)};
    return false;
  }
  *quoted = dialect.quoteIdentifier(table.table.structure.fields[index].name);
  return true;
}

}  // namespace

bool ServerKeyProbe::open(const QString& tableName, const QString& keyField, Status* error) {
  // Forgotten before the table is resolved, so a reopened probe cannot answer from the keys of the
  // table before.
  loaded_ = false;
  keys_.clear();
  return store_.resolve(tableName, &table_, error) && fieldOf(table_, keyField, store_.serverDialect(), &key_, error);
}

// The set shows the table as it was at this query; keys written later are not in it until the next
// call.
void ServerKeyProbe::beginReading() {
  const Result found =
      store_.connection().query(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL").arg(key_, table_.qualified));
  loaded_ = found.isOk();
  keys_.clear();
  if (!loaded_) return;  // each look-up then asks the server
  keys_.reserve(found.rowCount());
  for (int row = 0; row < found.rowCount(); ++row) keys_.insert(found.integer(row, 0));
}

bool ServerKeyProbe::used(qint64 key) {
  error_ = {};
  if (loaded_) return keys_.contains(key);
  const Result found = store_.connection().query(
      QStringLiteral("SELECT 1 FROM %1 WHERE %2 = $1 LIMIT 1").arg(table_.qualified, key_), {key});
  // A look-up that cannot be answered counts the key as used: an import then refuses it
  // rather than write a second record with it.
  if (!found.isOk()) error_ = found.status();
  return !found.isOk() || found.rowCount() > 0;
}

// Asks the server even when the keys are loaded. An empty table and a failed query both give 0;
// lastError tells them apart.
qint64 ServerKeyProbe::highest() {
  const Result found =
      store_.connection().query(QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2").arg(key_, table_.qualified));
  error_ = found.isOk() ? Status() : found.status();
  return found.isOk() ? found.integer(0, 0) : 0;
}

bool ServerDetailLookup::open(const QString& table, const QString& keyField, const QString& valueField, Status* error) {
  batch_.clear();
  // From 1 to 0 is an empty range, so the first look-up has to read.
  first_ = 1;
  last_ = 0;
  const ServerDialect& dialect = store_.serverDialect();
  return store_.resolve(table, &table_, error) && fieldOf(table_, keyField, dialect, &key_, error) &&
         fieldOf(table_, valueField, dialect, &value_, error);
}

bool ServerDetailLookup::values(qint64 key, QStringList* out, Status* error) {
  out->clear();
  if (key < first_ || key > last_) {
    // The rows of the next keys from this one, whole keys only: the last key of a
    // full batch may have more rows, so the batch reaches only to the key before it.
    const Result found =
        store_.connection().query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 >= $1 AND %2 IS NOT NULL AND %2 <> '' "
                                                 "ORDER BY %1, quennet_row LIMIT %4")
                                      .arg(key_, value_, table_.qualified)
                                      .arg(kBatch),
                                  {key});
    if (!found.isOk()) {
      *error = {found.status().code(),
                QStringLiteral("Cannot read %1: %2").arg(table_.displayName, found.status().message())};
      return false;
    }
    batch_.clear();
    const int rows = found.rowCount();
    // If 2000 rows come back and the last has key 57, the range ends at 56 and the rows of 57 are
    // left for a later read. Fewer than 2000 rows means nothing lies beyond them, so any higher
    // key is answered as empty without a query.
    qint64 through = rows < kBatch ? std::numeric_limits<qint64>::max() : found.integer(rows - 1, 0) - 1;
    if (through < key) through = key;  // one key with a batch of rows or more: read it whole below
    for (int row = 0; row < rows && found.integer(row, 0) <= through; ++row)
      batch_[found.integer(row, 0)] << found.text(row, 1);
    // Asking for 40 with a last row of key 41 also gives through = 40, but then all rows of 40 are
    // in hand. Only a last row of key 40 itself means some may have been cut off.
    if (rows == kBatch && through == key && found.integer(rows - 1, 0) == key) {
      const Result all = store_.connection().query(
          QStringLiteral("SELECT %2 FROM %3 WHERE %1 = $1 AND %2 IS NOT NULL AND %2 <> '' ORDER BY quennet_row")
              .arg(key_, value_, table_.qualified),
          {key});
      if (!all.isOk()) {
        *error = {all.status().code(),
                  QStringLiteral("Cannot read %1: %2").arg(table_.displayName, all.status().message())};
        return false;
      }
      QStringList& values = batch_[key];
      // The loop above has already put the first 2000 values here; they would appear twice.
      values.clear();
      for (int row = 0; row < all.rowCount(); ++row) values << all.text(row, 0);
    }
    first_ = key;
    last_ = through;
  }
  *out = batch_.value(key);
  // A key in the range without rows gives an empty list and still counts as success.
  return true;
}

}  // namespace host::server
