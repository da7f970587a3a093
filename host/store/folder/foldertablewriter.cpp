#include "host/store/folder/internal/foldertablewriter.h"

#include "host/store/folder/internal/tablefile.h"
#include "host/store/folder/internal/tablelocation.h"
#include "host/store/folder/internal/tableregistry.h"
#include "host/store/recordrules.h"

namespace host {

FolderTableWriter::~FolderTableWriter() { rollback(); }

// Reads the connection's last error, so it must run before another call on db_ replaces that
// error. The result is false in every case, which lets callers return it directly.
bool FolderTableWriter::fail(const QString& what) {
  const Status status = db_.lastStatus();
  error_ = {status.code(), QStringLiteral("%1 %2: %3").arg(what, displayName_, status.message())};
  return false;
}

bool FolderTableWriter::open(const QString& tableName) {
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
  // IMMEDIATE takes the write lock here, so a competing writer shows up now and not at the first
  // insert.
  if (!db_.exec(QStringLiteral("BEGIN IMMEDIATE"), &status)) return fail(QStringLiteral("Cannot write"));
  inTransaction_ = true;
  QStringList marks;
  // One placeholder per field in structure order: three fields give VALUES(?,?,?).
  for (int i = 0; i < structure_.fields.size(); ++i) marks << QStringLiteral("?");
  insert_ = Statement(db_, QStringLiteral("INSERT INTO records VALUES(%1)").arg(marks.join(QLatin1Char(','))));
  if (!insert_.isValid()) return fail(QStringLiteral("Cannot write"));
  return true;
}

bool FolderTableWriter::insert(const QVariantList& values) {
  // The table's own rules hold for every value, as for a cursor's post.
  for (int i = 0; i < structure_.fields.size(); ++i) {
    const Status check = structure_.checkValue(i, values.value(i));
    if (!check.isOk()) {
      error_ = refusedForWrite(displayName_, check);
      return false;
    }
  }
  QVariantList stored;
  for (int i = 0; i < structure_.fields.size(); ++i) stored << structure_.storedValue(i, values.value(i));
  if (const int blank = blankKeyField(structure_, stored); blank >= 0) {
    error_ = refusedForWrite(displayName_, blankKeyViolation(structure_, blank));
    return false;
  }
  if (const Status date = impossibleDate(structure_, stored); !date.isOk()) {
    error_ = refusedForWrite(displayName_, date);
    return false;
  }
  for (int i = 0; i < structure_.fields.size(); ++i) insert_.bind(i + 1, values.value(i));
  insert_.step();
  const int result = insert_.lastResult();
  if (result != SQLITE_DONE) {
    if ((result & 0xff) == SQLITE_CONSTRAINT)
      error_ = keyHeldForWrite(displayName_, values.value(0));
    else
      fail(QStringLiteral("Cannot write"));
    insert_.reset();
    return false;
  }
  insert_.reset();
  rowids_.push_back(sqlite3_last_insert_rowid(db_.handle()));
  return true;
}

bool FolderTableWriter::commit() {
  insert_ = Statement();
  Status status;
  if (!db_.exec(QStringLiteral("COMMIT"), &status)) return fail(QStringLiteral("Cannot write"));
  // Reached only on success; after a failed COMMIT the flag stays set, so rollback still ends the
  // transaction.
  inTransaction_ = false;
  TableRegistry::instance().noteWrite(path_);
  return true;
}

void FolderTableWriter::rollback() {
  insert_ = Statement();
  // After a commit this returns early and keeps rowids_ for undo.
  if (!inTransaction_) return;
  Status ignored;
  db_.exec(QStringLiteral("ROLLBACK"), &ignored);
  inTransaction_ = false;
  rowids_.clear();
}

bool FolderTableWriter::undo() {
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
    // A rowid that no longer exists also counts as done.
    ok = remove.done();
    remove.reset();
  }
  remove = Statement();
  if (!ok || !db_.exec(QStringLiteral("COMMIT"), &status)) {
    // Taken before ROLLBACK, which would overwrite the error.
    fail(QStringLiteral("Cannot undo the import into"));
    db_.exec(QStringLiteral("ROLLBACK"), &status);
    return false;
  }
  TableRegistry::instance().noteWrite(path_);
  rowids_.clear();
  return true;
}

}  // namespace host
