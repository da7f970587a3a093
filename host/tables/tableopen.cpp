#include "host/tables/tableopen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "host/tables/scratchwrites.h"
#include "host/tables/tablefile.h"
#include "host/tables/tableregistry.h"

namespace host {

bool openExistingTable(const TableLocation& location, Database* db, Status* error) {
  if (!location.exists) {
    // The folder is named: a copy between two folders must say which one lacks it.
    *error = {StatusCode::NotFound,
              QStringLiteral("Table %1 does not exist in %2")
                  .arg(location.displayName, QDir::toNativeSeparators(QFileInfo(location.path).absolutePath()))};
    return false;
  }
  if (!db->open(location.path, Database::Mode::ReadWrite, error) &&
      !db->open(location.path, Database::Mode::ReadOnly, error)) {
    return false;
  }
  if (!TableFile::configure(*db, location.scratch, error)) return false;
  // Opening committed the grouped posts of any cursor on the file; when they (or an
  // earlier group) were lost, this operation reads without them and so fails.
  if (ScratchWrites::instance().takeFailure(location.path, error)) return false;
  return true;
}

bool replaceTableFile(const QString& newFile, const TableLocation& target, Status* error) {
  TableRegistry::instance().beforeReplace(target.path);
  QFile::remove(target.path + QStringLiteral("-wal"));
  QFile::remove(target.path + QStringLiteral("-shm"));
  // A rollback journal that a crashed writer left would be played back into the new
  // file by its first reader.
  QFile::remove(target.path + QStringLiteral("-journal"));
  // Renaming over an existing file makes some file systems (ext4's auto_da_alloc)
  // write the new file out at once, as a sync would: 40-60 ms for the candidate
  // table at 100 000 documents. A private work table needs no atomic replace (the
  // work tables are rebuilt from their templates when damaged), so its old file
  // goes first; a shared table keeps the replace in one step.
  if (target.scratch) QFile::remove(target.path);
  if (std::rename(QFile::encodeName(newFile).constData(), QFile::encodeName(target.path).constData()) != 0) {
    QFile::remove(newFile);
    *error = {StatusCode::Io, QStringLiteral("Cannot write %1 (%2)").arg(target.displayName, target.path)};
    return false;
  }
  // Posts lost from the old file no longer matter: the new file is the whole table.
  Status replaced;
  ScratchWrites::instance().takeFailure(target.path, &replaced);
  return true;
}

}  // namespace host
