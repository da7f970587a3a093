#include "host/tables/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "host/tables/database.h"
#include "host/tables/privatefolder.h"
#include "host/tables/scratchwrites.h"
#include "host/tables/tablefile.h"
#include "host/tables/tablefilecopy.h"
#include "host/tables/tablelocation.h"
#include "host/tables/tableregistry.h"

namespace host {

namespace {

// Opens an existing table file for reading (read-write when it can, so that a WAL
// file can be read while others write it).
bool openExisting(const TableLocation& location, Database* db, Status* error) {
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
  TableFile::configure(*db, location.scratch);
  // Opening committed the grouped posts of any cursor on the file; when they (or an
  // earlier group) were lost, this operation reads without them and so fails.
  if (ScratchWrites::instance().takeFailure(location.path, error)) return false;
  return true;
}

}  // namespace

bool Table::copy(const QString& targetName) {
  error_ = {};
  const TableLocation source = locateTable(name_);
  const TableLocation target = locateTable(targetName);
  Database db;
  if (!openExisting(source, &db, &error_)) return false;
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
  // Connections of this process on the old target let go of it first, and its -wal
  // and -shm go: they belong to the old file and must not be applied to the new one.
  TableRegistry::instance().beforeReplace(target.path);
  QFile::remove(target.path + QStringLiteral("-wal"));
  QFile::remove(target.path + QStringLiteral("-shm"));
  // rename() replaces the target in one step, so it is never half-written.
  if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target.path).constData()) != 0) {
    QFile::remove(temporary);
    error_ = {StatusCode::Io, QStringLiteral("Cannot write %1 (%2)").arg(target.displayName, target.path)};
    return false;
  }
  // Posts lost from the old target no longer matter: it is the whole copy now.
  Status replaced;
  ScratchWrites::instance().takeFailure(target.path, &replaced);
  return true;
}

bool Table::isEmpty() {
  error_ = {};
  Database db;
  if (!openExisting(locateTable(name_), &db, &error_)) return false;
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

bool Table::exists() const { return locateTable(name_).exists; }

bool Table::create(const TableStructure& structure) {
  error_ = {};
  const TableLocation location = locateTable(name_);
  if (location.exists) {
    error_ = {StatusCode::Io, QStringLiteral("Table %1 exists already").arg(location.displayName)};
    return false;
  }
  return TableFile::create(location.path, structure, &error_);
}

bool Table::structure(TableStructure* out) {
  error_ = {};
  Database db;
  if (!openExisting(locateTable(name_), &db, &error_)) return false;
  return TableFile::readStructure(db, out, &error_);
}

}  // namespace host
