#include "host/store/server/servertablewriter.h"

#include <algorithm>

#include "host/store/recordrules.h"
#include "host/store/server/servertable.h"
#include "host/store/server/transaction.h"

namespace host::server {

// Uncommitted records are given up here, while connection_ is still open; insert_, declared after
// connection_, is then destroyed before it.
ServerTableWriter::~ServerTableWriter() { rollback(); }

bool ServerTableWriter::fail(const Status& status) {
  error_ = status;
  return false;
}

bool ServerTableWriter::open(const QString& tableName) {
  error_ = {};
  if (!store_.resolve(tableName, &table_, &error_)) return false;
  if (!connection_.open(store_.target(), &error_)) return false;
  const TableStructure& structure = table_.table.structure;
  const QStringList places(structure.fields.size(), QStringLiteral("?"));
  insert_ = std::make_unique<Statement>(
      connection_, numberedParameters(QStringLiteral("INSERT INTO %1(%2) VALUES (%3) ON CONFLICT DO NOTHING "
                                                     "RETURNING quennet_row")
                                          .arg(table_.qualified, columnList(store_.serverDialect(), structure),
                                               places.join(QStringLiteral(", ")))));
  if (!connection_.exec(QStringLiteral("BEGIN"))) return fail(connection_.lastError());
  inTransaction_ = true;
  // A batch binds at most 65 535 values, the protocol's limit.
  const int batch = int(std::min<qsizetype>(1000, 65535 / structure.fields.size()));
  const bool unique = structure.keyKind == KeyKind::Unique;
  numberKey_ = unique && structure.keyFieldCount == 1 && structure.fields[0].type != FieldType::Alpha;
  // With 20 fields the limit allows 3276 records, so the batch is 1000; with 100 fields it is 655,
  // which binds 65 500 values.
  batchRows_ = unique && !numberKey_ ? 1 : batch;
  keys_.clear();
  if (numberKey_) {
    // The keys taken, read once: a taken key is then refused at once without a
    // round trip, and the records can go in batches too.
    const Result taken =
        connection_.query(QStringLiteral("SELECT %1 FROM %2")
                              .arg(connection_.quoteIdentifier(structure.fields[0].name), table_.qualified));
    if (!taken.isOk()) {
      rollback();
      return fail(taken.status());
    }
    keys_.reserve(taken.rowCount());
    for (int row = 0; row < taken.rowCount(); ++row) keys_.insert(taken.integer(row, 0));
  }
  return true;
}

bool ServerTableWriter::flush() {
  if (pending_.isEmpty()) return true;
  const TableStructure& structure = table_.table.structure;
  QStringList rows;
  QVariantList values;
  int next = 0;
  // Parameters are numbered through the whole statement: with two fields the first record takes $1
  // and $2, the second $3 and $4.
  for (const QVariantList& record : pending_) {
    QStringList places;
    for (const QVariant& value : record) {
      places << QStringLiteral("$%1").arg(++next);
      values << value;
    }
    rows << QLatin1Char('(') + places.join(QStringLiteral(", ")) + QLatin1Char(')');
  }
  pending_.clear();
  // Without ON CONFLICT here, one taken key fails the whole batch instead of being skipped, so on
  // success each queued record has its row number returned.
  const Result inserted = connection_.query(
      QStringLiteral("INSERT INTO %1(%2) VALUES %3 RETURNING quennet_row")
          .arg(table_.qualified, columnList(store_.serverDialect(), structure), rows.join(QStringLiteral(", "))),
      values);
  if (!inserted.isOk()) {
    inTransaction_ = false;
    connection_.execQuietly(QStringLiteral("ROLLBACK"));
    // The rollback removed the earlier batches too, so their numbers must not reach undo() or
    // added().
    rows_.clear();
    return fail({inserted.status().code(),
                 QStringLiteral("Cannot write %1: %2").arg(table_.displayName, inserted.status().message())});
  }
  for (int row = 0; row < inserted.rowCount(); ++row) rows_ << inserted.integer(row, 0);
  return true;
}

bool ServerTableWriter::insert(const QVariantList& values) {
  error_ = {};
  if (!inTransaction_) return fail({StatusCode::WrongMode, QStringLiteral("No table is open for writing")});
  const TableStructure& structure = table_.table.structure;
  QVariantList stored;
  for (int i = 0; i < structure.fields.size(); ++i) {
    const QVariant value = values.value(i);
    if (Status check = structure.checkValue(i, value); !check.isOk())
      return fail(refusedForWrite(table_.displayName, check));
    stored << structure.storedValue(i, value);
  }
  if (const int blank = blankKeyField(structure, stored); blank >= 0)
    return fail(refusedForWrite(table_.displayName, blankKeyViolation(structure, blank)));
  if (const Status date = impossibleDate(structure, stored); !date.isOk())
    return fail(refusedForWrite(table_.displayName, date));
  if (numberKey_) {
    const qint64 key = stored[0].toLongLong();
    if (keys_.contains(key)) return fail(keyHeldForWrite(table_.displayName, stored[0]));
    keys_.insert(key);
  }
  if (batchRows_ > 1) {
    pending_ << stored;
    return pending_.size() < batchRows_ || flush();
  }
  const Result inserted = insert_->run(stored);
  if (!inserted.isOk()) {
    inTransaction_ = false;  // the server has given up the transaction
    connection_.execQuietly(QStringLiteral("ROLLBACK"));
    rows_.clear();
    return fail({inserted.status().code(),
                 QStringLiteral("Cannot write %1: %2").arg(table_.displayName, inserted.status().message())});
  }
  if (inserted.rowCount() == 0) return fail(keyHeldForWrite(table_.displayName, stored[0]));
  rows_ << inserted.integer(0, 0);
  return true;
}

bool ServerTableWriter::commit() {
  error_ = {};
  if (!inTransaction_)
    return fail({StatusCode::WrongMode, QStringLiteral("No write of %1 to commit").arg(table_.displayName)});
  // The last records seldom fill a batch and are still queued, so they must be sent before COMMIT.
  if (!flush()) return false;
  inTransaction_ = false;
  if (!connection_.exec(QStringLiteral("COMMIT"))) {
    rows_.clear();
    return fail(connection_.lastError());
  }
  store_.noteWrite(table_.table.oid);
  return true;
}

void ServerTableWriter::rollback() {
  // After a commit this does nothing, so rows_ stays for undo().
  if (!inTransaction_) return;
  inTransaction_ = false;
  connection_.execQuietly(QStringLiteral("ROLLBACK"));
  rows_.clear();
  pending_.clear();
}

// Works on committed records with one DELETE. The numbers travel as a single bound list, so their
// count does not meet the limit on parameters. If it fails, rows_ is kept and the call can be
// repeated.
bool ServerTableWriter::undo() {
  error_ = {};
  if (rows_.isEmpty()) return true;
  QVariantList numbers;
  for (qint64 row : rows_) numbers << row;
  const Result deleted =
      connection_.query(QStringLiteral("DELETE FROM %1 WHERE quennet_row = ANY($1)").arg(table_.qualified),
                        {store_.serverDialect().boundList(numbers)});
  if (!deleted.isOk()) return fail(deleted.status());
  rows_.clear();
  store_.noteWrite(table_.table.oid);
  return true;
}

}  // namespace host::server
