/*
 * Finds the values of one field in the records whose key equals a given number, at little cost
 * when keys are asked for in ascending order. open prepares one walk over the records sorted by
 * key and must succeed before values is called. values moves that walk forward through next, which
 * keeps the current row in hasRow_ and rowKey_, so the position carries over from one call to the
 * next.
 */
#include "host/store/folder/internal/folderdetaillookup.h"

#include "host/store/folder/internal/tablefile.h"
#include "host/store/folder/internal/tablelocation.h"

namespace host {

bool FolderDetailLookup::open(const QString& table, const QString& keyField, const QString& valueField, Status* error) {
  const TableLocation location = locateTable(table);
  if (!location.exists) {
    *error = {StatusCode::NotFound, QStringLiteral("Table %1 does not exist").arg(location.displayName)};
    return false;
  }
  if (!db_.open(location.path, Database::Mode::ReadWrite, error)) return false;
  if (!TableFile::configure(db_, location.scratch, error)) return false;
  TableStructure structure;
  if (!TableFile::readStructure(db_, &structure, error)) return false;
  const int key = structure.fieldIndex(keyField);
  const int value = structure.fieldIndex(valueField);
  if (key < 0 || value < 0) {
    *error = {StatusCode::NotFound,
              QStringLiteral("Table %1 has no field %2").arg(location.displayName, key < 0 ? keyField : valueField)};
    return false;
  }
  // One snapshot for the whole run, and no read transaction per lookup.
  if (!db_.exec(QStringLiteral("BEGIN"), error)) return false;
  const QString keyColumn = quoteIdentifier(structure.fields[key].name);
  // Using >= lets one statement both seek a key and run on to the keys after it; rowid gives
  // records with equal keys a fixed order.
  walk_ = Statement(db_, QStringLiteral("SELECT %1, %2 FROM records WHERE %1 >= ? ORDER BY %1, rowid")
                             .arg(keyColumn, quoteIdentifier(structure.fields[value].name)));
  if (!walk_.isValid()) {
    *error = db_.lastStatus();
    return false;
  }
  name_ = location.displayName;
  return true;
}

bool FolderDetailLookup::values(qint64 key, QStringList* out, Status* error) {
  out->clear();
  // The last call left the walk past the records of lastKey_, so the same key or a lower one needs
  // a new seek.
  if (started_ && key <= lastKey_) started_ = false;
  lastKey_ = key;
  int skipped = 0;
  // Standing on key 12 and asked for 15, with 13 and 16 next, the walk steps to 16 and stops: the
  // list stays empty and row 16 waits for a later call. A gap of more than kStepsBeforeSeek rows
  // is crossed by a seek instead. Once the rows have run out, higher keys get an empty list
  // without reading.
  while (!started_ || (hasRow_ && rowKey_ < key)) {
    if (!started_ || ++skipped > kStepsBeforeSeek) {
      walk_.reset();
      walk_.bind(1, key);
      started_ = true;
      skipped = 0;
    }
    if (!next(error)) return false;
  }
  while (hasRow_ && rowKey_ == key) {
    // Blank values are left out, so a key with nothing but blanks looks the same as a key with no
    // records.
    if (sqlite3_column_type(walk_.handle(), 1) != SQLITE_NULL) out->append(walk_.text(1));
    if (!next(error)) return false;
  }
  return true;
}

FolderDetailLookup::~FolderDetailLookup() {
  // An unfinished SELECT would hold its read lock beyond the COMMIT. That COMMIT fails if open
  // stopped before its BEGIN, which does no harm here.
  walk_ = Statement();
  Status ignored;
  if (db_.isOpen()) db_.exec(QStringLiteral("COMMIT"), &ignored);
}

bool FolderDetailLookup::next(Status* error) {
  hasRow_ = walk_.step();
  if (hasRow_) {
    rowKey_ = walk_.integer(0);
    return true;
  }
  // step() is false both at the end and on failure; reaching the end counts as success, with
  // hasRow_ false.
  if (!walk_.done()) {
    *error = {StatusCode::Io, QStringLiteral("Cannot read %1: %2").arg(name_, db_.lastStatus().message())};
    return false;
  }
  return true;
}

}  // namespace host
