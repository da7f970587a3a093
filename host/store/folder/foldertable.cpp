#include "host/store/folder/internal/foldertable.h"

#include "host/store/folder/internal/database.h"
#include "host/store/folder/internal/deferredcopies.h"
#include "host/store/folder/internal/tablefile.h"
#include "host/store/folder/internal/tablefilecopy.h"
#include "host/store/folder/internal/tablelocation.h"
#include "host/store/folder/internal/tableopen.h"

namespace host {

bool FolderTable::copy(const QString& targetName) {
  error_ = {};
  return copyTableWhole(locateTable(name_), locateTable(targetName), &error_);
}

bool FolderTable::copyDeferred(const QString& targetName) {
  error_ = {};
  const TableLocation source = locateTable(name_);
  const TableLocation target = locateTable(targetName);
  // Only an existing scratch target with an existing source can wait. Until the copy is made the
  // target's file does not hold the new records, so readers must go through DeferredCopies to find
  // them.
  if (!target.scratch || !target.exists || !source.exists) return copyTableWhole(source, target, &error_);
  return DeferredCopies::instance().defer(source, target, &error_);
}

// Called on the target, not the source. False also when no copy is pending for it, and error_ is
// left as it was.
bool FolderTable::deferredSourceUnchanged() const {
  return DeferredCopies::instance().sourceUnchanged(locateTable(name_).path);
}

// Pending copies are kept by target path, so this too is called on the target; with none pending
// it succeeds and does nothing.
bool FolderTable::makeDeferredCopy() {
  error_ = {};
  return DeferredCopies::instance().make(locateTable(name_).path, &error_);
}

bool FolderTable::isEmpty() {
  error_ = {};
  Database db;
  // A table that stands for a deferred copy is as empty as its source.
  if (!openExistingTable(DeferredCopies::instance().readLocation(locateTable(name_)), &db, &error_)) return false;
  Statement statement(db, QStringLiteral("SELECT 1 FROM records LIMIT 1"));
  if (!statement.isValid()) {
    const QString form = isAccessFailure(sqlite3_errcode(db.handle())) ? QStringLiteral("Cannot read %1: %2")
                                                                       : QStringLiteral("%1 is not a table: %2");
    error_ = {StatusCode::Io, form.arg(name_, db.lastStatus().message())};
    return false;
  }
  if (statement.step()) return false;
  if (!statement.done()) {
    error_ = {StatusCode::Io, QStringLiteral("Cannot read %1: %2").arg(name_, db.lastStatus().message())};
    return false;
  }
  return true;
}

bool FolderTable::recordCount(qint64* records) {
  error_ = {};
  *records = 0;
  Database db;
  if (!openExistingTable(DeferredCopies::instance().readLocation(locateTable(name_)), &db, &error_)) return false;
  Statement statement(db, QStringLiteral("SELECT count(*) FROM records"));
  if (!statement.isValid() || !statement.step()) {
    error_ = {StatusCode::Io, QStringLiteral("Cannot read %1: %2").arg(name_, db.lastStatus().message())};
    return false;
  }
  *records = statement.integer(0);
  return true;
}

bool FolderTable::exists() const { return locateTable(name_).exists; }

bool FolderTable::create(const TableStructure& structure) {
  error_ = {};
  const TableLocation location = locateTable(name_);
  if (location.exists) {
    error_ = {StatusCode::Io, QStringLiteral("Table %1 exists already").arg(location.displayName)};
    return false;
  }
  return TableFile::create(location.path, structure, &error_);
}

// Asks for the table's own file, where isEmpty and recordCount ask for a pending copy's source.
bool FolderTable::structure(TableStructure* out) {
  error_ = {};
  Database db;
  if (!openExistingTable(locateTable(name_), &db, &error_)) return false;
  return TableFile::readStructure(db, out, &error_);
}

}  // namespace host
