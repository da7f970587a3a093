#include "host/store/folder/internal/foldertable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "host/store/folder/internal/database.h"
#include "host/store/folder/internal/privatefolder.h"
#include "host/store/folder/internal/scratchwrites.h"
#include "host/store/folder/internal/tablefile.h"
#include "host/store/folder/internal/tablefilecopy.h"
#include "host/store/folder/internal/tablelocation.h"
#include "host/store/folder/internal/tableopen.h"
#include "host/store/folder/internal/tableregistry.h"

namespace host {

bool FolderTable::copy(const QString& targetName) {
  error_ = {};
  const TableLocation source = locateTable(name_);
  const TableLocation target = locateTable(targetName);
  Database db;
  if (!openExistingTable(source, &db, &error_)) return false;
  TableStructure structure;
  if (!TableFile::readStructure(db, &structure, &error_)) return false;
  if (QFileInfo(source.path).canonicalFilePath() == QFileInfo(target.path).canonicalFilePath()) return true;

  const QString temporary = target.path + temporarySuffix(QStringLiteral("copy"));
  QFile::remove(temporary);
  Status status;
  if (!copyTableFile(db, temporary, target.scratch, &status)) {
    QFile::remove(temporary);
    QFile::remove(temporary + QStringLiteral("-journal"));
    error_ = {StatusCode::Io,
              QStringLiteral("Cannot copy %1 to %2: %3").arg(source.displayName, target.displayName, status.message())};
    return false;
  }
  db.close();
  return replaceTableFile(temporary, target, &error_);
}

bool FolderTable::isEmpty() {
  error_ = {};
  Database db;
  if (!openExistingTable(locateTable(name_), &db, &error_)) return false;
  Statement statement(db, QStringLiteral("SELECT 1 FROM records LIMIT 1"));
  if (!statement.isValid()) {
    error_ = {StatusCode::Io, QStringLiteral("%1 is not a table: %2").arg(name_, db.lastStatus().message())};
    return false;
  }
  if (statement.step()) return false;
  if (!statement.done()) {
    error_ = {StatusCode::Io, QStringLiteral("Cannot read %1: %2").arg(name_, db.lastStatus().message())};
    return false;
  }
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

bool FolderTable::structure(TableStructure* out) {
  error_ = {};
  Database db;
  if (!openExistingTable(locateTable(name_), &db, &error_)) return false;
  return TableFile::readStructure(db, out, &error_);
}

}  // namespace host
