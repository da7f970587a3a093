#include "host/store/folder/internal/recordwrites.h"

#include <QStringList>

#include "host/store/recordrules.h"

namespace host {

RecordWrites::RecordWrites(TableConnection& connection, TransactionPolicy& transactions)
    : connection_(connection), transactions_(transactions) {}

void RecordWrites::setTable(const TableStructure& structure, const QString& displayName) {
  // Only the address is kept, so the structure must outlive its use here.
  structure_ = &structure;
  displayName_ = displayName;
  QStringList columns;
  for (const FieldDef& field : structure.fields) columns << quoteIdentifier(field.name);
  // One placeholder per field, in field order: three fields give VALUES(?,?,?).
  insertSql_ =
      QStringLiteral("INSERT INTO records(%1) VALUES(%2)")
          .arg(columns.join(QStringLiteral(", ")), QStringList(structure.fields.size(), QStringLiteral("?")).join(','));
}

bool RecordWrites::keyFilled(const QVariantList& values, const QList<bool>* changed, Status* error) const {
  const int blank = blankKeyField(*structure_, values, changed);
  if (blank < 0) return true;
  *error = blankKeyViolation(*structure_, blank);
  return false;
}

Status RecordWrites::keyViolation(const QVariantList& values) const { return takenKeyViolation(*structure_, values); }

int RecordWrites::run(Statement* statement, int* changes) {
  transactions_.beforeWrite(true);
  statement->step();
  // The result and the change count are read before reset() and afterWrite(), so that neither can
  // alter them.
  const int result = statement->lastResult();
  if (changes) *changes = sqlite3_changes(connection_.database().handle());
  // Reset first, so the statement is no longer running when the policy acts.
  statement->reset();
  transactions_.afterWrite();
  return result;
}

// Returns false in every case, so that callers can report the error and return in one line.
bool RecordWrites::failed(int result, const QVariantList& values, const QString& what, Status* error) const {
  // The low byte is the primary code: SQLITE_CONSTRAINT_UNIQUE is 2067, or 8 * 256 + 19, and the
  // mask leaves 19, SQLITE_CONSTRAINT.
  if ((result & 0xff) == SQLITE_CONSTRAINT) {
    *error = keyViolation(values);
  } else {
    *error = connection_.failure(what, displayName_);
  }
  return false;
}

bool RecordWrites::insert(const QVariantList& values, qint64* rowid, Status* error) {
  if (!keyFilled(values, nullptr, error)) return false;
  Statement* statement = connection_.prepared(insertSql_);
  if (!statement) {
    *error = connection_.failure(QStringLiteral("Cannot read"), displayName_);
    return false;
  }
  for (int i = 0; i < values.size(); ++i) statement->bind(i + 1, values[i]);
  const int result = run(statement);
  if (result != SQLITE_DONE) return failed(result, values, QStringLiteral("Cannot write the record"), error);
  *rowid = sqlite3_last_insert_rowid(connection_.database().handle());
  return true;
}

bool RecordWrites::update(qint64 rowid, const QVariantList& values, const QList<bool>& changed, bool* wrote,
                          Status* error) {
  *wrote = false;
  QStringList assignments;
  QVariantList written;
  for (int i = 0; i < values.size(); ++i) {
    // value() gives false past the end, so a field that a short list does not cover counts as
    // unchanged.
    if (!changed.value(i)) continue;
    assignments << quoteIdentifier(structure_->fields[i].name) + QStringLiteral(" = ?");
    written << values[i];
  }
  if (!keyFilled(values, &changed, error)) return false;
  // Nothing to write is a success, with *wrote left false.
  if (assignments.isEmpty()) return true;
  // The text names only the changed fields, so the connection caches one statement for each
  // combination of them.
  Statement* statement = connection_.prepared(
      QStringLiteral("UPDATE records SET %1 WHERE rowid = ?").arg(assignments.join(QStringLiteral(", "))));
  if (!statement) {
    *error = connection_.failure(QStringLiteral("Cannot read"), displayName_);
    return false;
  }
  for (int i = 0; i < written.size(); ++i) statement->bind(i + 1, written[i]);
  // The rowid follows the written values: with two changed fields it is parameter 3.
  statement->bind(written.size() + 1, rowid);
  int changes = 0;
  const int result = run(statement, &changes);
  if (result != SQLITE_DONE) return failed(result, values, QStringLiteral("Cannot write the record"), error);
  // The statement ran, but no row has this rowid any more.
  if (changes == 0) {
    *error = {StatusCode::NotFound, QStringLiteral("The record was deleted by another user; it was not written")};
    return false;
  }
  *wrote = true;
  return true;
}

bool RecordWrites::remove(qint64 rowid, Status* error) {
  Statement* statement = connection_.prepared(QStringLiteral("DELETE FROM records WHERE rowid = ?"));
  if (!statement) {
    *error = connection_.failure(QStringLiteral("Cannot read"), displayName_);
    return false;
  }
  statement->bind(1, rowid);
  int changes = 0;
  const int result = run(statement, &changes);
  if (result != SQLITE_DONE) {
    *error = connection_.failure(QStringLiteral("Cannot delete the record"), displayName_);
    return false;
  }
  if (changes == 0) {
    *error = {StatusCode::NotFound, QStringLiteral("The record was deleted by another user")};
    return false;
  }
  return true;
}

}  // namespace host
