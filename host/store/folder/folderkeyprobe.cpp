/*
 * Tells whether a key is taken and which is the highest, through two statements that open prepares
 * once and each question resets. error_ is cleared at every question, so it speaks of the latest
 * one only.
 */
#include "host/store/folder/internal/folderkeyprobe.h"

#include "host/store/folder/internal/tablelocation.h"

namespace host {

bool FolderKeyProbe::open(const QString& tableName, const QString& keyField, Status* error) {
  const TableLocation location = locateTable(tableName);
  if (!db_.open(location.path, Database::Mode::ReadWrite, error)) return false;
  const QString key = quoteIdentifier(keyField);
  used_ = Statement(db_, QStringLiteral("SELECT 1 FROM records WHERE %1 = ?").arg(key));
  highest_ = Statement(db_, QStringLiteral("SELECT max(%1) FROM records").arg(key));
  if (!used_.isValid() || !highest_.isValid()) {
    *error = db_.lastStatus();
    return false;
  }
  return true;
}

// One transaction around the probes spares each its own; they also work without it, so a failure
// is ignored.
void FolderKeyProbe::beginReading() {
  Status ignored;
  db_.exec(QStringLiteral("BEGIN"), &ignored);
}

bool FolderKeyProbe::used(qint64 key) {
  error_ = {};
  used_.reset();
  used_.bind(1, key);
  if (used_.step()) return true;
  if (used_.done()) return false;
  error_ = db_.lastStatus();
  // A failed read counts as used, so that the key is not taken for free; error_ tells the cases
  // apart.
  return true;
}

qint64 FolderKeyProbe::highest() {
  error_ = {};
  highest_.reset();
  // max() yields a row even for an empty table, so no row means failure.
  if (highest_.step()) return highest_.integer(0);
  error_ = db_.lastStatus();
  return 0;
}

}  // namespace host
