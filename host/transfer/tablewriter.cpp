/*
 * Adds records to an existing table inside one SQLite transaction, so an import is either wholly
 * in the table or not there at all. open() finds the table, reads its structure, begins the
 * transaction and prepares the INSERT that insert() reuses for each record. commit() makes the
 * records permanent; rollback(), which the destructor also calls, discards them while the
 * transaction is open. The rowids gathered by insert() outlive the commit, so undo() can still
 * delete those records afterwards.
 */
#include "host/transfer/tablewriter.h"

#include "host/tables/tablefile.h"
#include "host/tables/tablelocation.h"
#include "host/tables/tableregistry.h"

namespace host {

TableWriter::~TableWriter() { rollback(); }

// Takes the reason from the connection's last status, so call it before anything else runs on db_.
bool TableWriter::fail(const QString& what) {
  const Status status = db_.lastStatus();
  error_ = {status.code(), QStringLiteral("%1 %2: %3").arg(what, displayName_, status.message())};
  return false;
}

bool TableWriter::open(const QString& tableName) {
  error_ = {};
  const TableLocation location = locateTable(tableName);
  displayName_ = location.displayName;
  path_ = location.path;
  if (!location.exists) {
    error_ = {StatusCode::NotFound, QStringLiteral("Table %1 does not exist").arg(displayName_)};
    return false;
  }
  if (!db_.open(path_, Database::Mode::ReadWrite, &error_)) return false;
  if (!TableFile::configure(db_, location.scratch, &error_)) return false;
  if (!TableFile::readStructure(db_, &structure_, &error_)) return false;
  Status status;
  // IMMEDIATE takes the write lock now, so another writer in the way shows up here and not at the
  // first insert.
  if (!db_.exec(QStringLiteral("BEGIN IMMEDIATE"), &status)) return fail(QStringLiteral("Cannot write"));
  inTransaction_ = true;
  QStringList marks;
  for (int i = 0; i < structure_.fields.size(); ++i) marks << QStringLiteral("?");
  insert_ = Statement(db_, QStringLiteral("INSERT INTO records VALUES(%1)").arg(marks.join(QLatin1Char(','))));
  if (!insert_.isValid()) return fail(QStringLiteral("Cannot write"));
  return true;
}

bool TableWriter::insert(const QVariantList& values) {
  // The table's own rules hold for every value, as for a cursor's post.
  for (int i = 0; i < structure_.fields.size(); ++i) {
    const Status check = structure_.checkValue(i, values.value(i));
    if (!check.isOk()) {
      error_ = {check.code(), QStringLiteral("%1: %2").arg(displayName_, check.message())};
      return false;
    }
  }
  // Binding starts only when every value has passed its check; SQLite counts parameters from 1,
  // fields count from 0.
  for (int i = 0; i < structure_.fields.size(); ++i) insert_.bind(i + 1, values.value(i));
  insert_.step();
  const int result = insert_.lastResult();
  if (result != SQLITE_DONE) {
    // The low byte is the primary result code: an extended code such as 1555 gives 1555 & 0xff =
    // 19, SQLITE_CONSTRAINT.
    if ((result & 0xff) == SQLITE_CONSTRAINT)
      error_ = {
          StatusCode::KeyViolation,
          QStringLiteral("%1 holds a record with the key %2 already").arg(displayName_, values.value(0).toString())};
    else
      fail(QStringLiteral("Cannot write"));
    insert_.reset();
    return false;
  }
  insert_.reset();
  rowids_.push_back(sqlite3_last_insert_rowid(db_.handle()));
  return true;
}

bool TableWriter::commit() {
  insert_ = Statement();
  Status status;
  // When COMMIT fails, inTransaction_ stays true, so a later rollback() or the destructor still
  // ends the transaction.
  if (!db_.exec(QStringLiteral("COMMIT"), &status)) return fail(QStringLiteral("Cannot write"));
  inTransaction_ = false;
  TableRegistry::instance().noteWrite(path_);
  return true;
}

void TableWriter::rollback() {
  insert_ = Statement();
  if (!inTransaction_) return;
  Status ignored;
  db_.exec(QStringLiteral("ROLLBACK"), &ignored);
  inTransaction_ = false;
  rowids_.clear();
}

bool TableWriter::undo() {
  if (inTransaction_) {
    rollback();
    return true;
  }
  if (rowids_.empty()) return true;
  Status status;
  if (!db_.exec(QStringLiteral("BEGIN IMMEDIATE"), &status)) return fail(QStringLiteral("Cannot undo the import into"));
  Statement remove(db_, QStringLiteral("DELETE FROM records WHERE rowid = ?"));
  bool ok = remove.isValid();
  for (size_t i = 0; ok && i < rowids_.size(); ++i) {
    remove.bind(1, rowids_[i]);
    remove.step();
    ok = remove.done();
    remove.reset();
  }
  remove = Statement();
  if (!ok || !db_.exec(QStringLiteral("COMMIT"), &status)) {
    // The reason is read before ROLLBACK runs and replaces the connection's status; rowids_ is
    // kept, as the records are still in the table.
    fail(QStringLiteral("Cannot undo the import into"));
    db_.exec(QStringLiteral("ROLLBACK"), &status);
    return false;
  }
  TableRegistry::instance().noteWrite(path_);
  rowids_.clear();
  return true;
}

}  // namespace host
