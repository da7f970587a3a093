#include "host/tables/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "host/tables/changelog.h"
#include "host/tables/database.h"
#include "host/tables/privatefolder.h"
#include "host/tables/tablefile.h"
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
  return true;
}

// Copies source into a new file at path with SQLite's backup interface.
bool backupInto(Database& source, const QString& path, bool scratch, Status* error) {
  Database target;
  if (!target.open(path, Database::Mode::Create, error)) return false;
  Status ignored;
  target.exec(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=%1;")
                  .arg(scratch ? QStringLiteral("OFF") : QStringLiteral("FULL")),
              &ignored);
  sqlite3_backup* backup = sqlite3_backup_init(target.handle(), "main", source.handle(), "main");
  if (!backup) {
    *error = target.lastStatus();
    return false;
  }
  const int result = sqlite3_backup_step(backup, -1);
  sqlite3_backup_finish(backup);
  if (result != SQLITE_DONE) {
    *error = {StatusCode::Io, QString::fromUtf8(sqlite3_errstr(result))};
    return false;
  }
  // Locks name records of the source, not of the copy; the copy starts in rollback
  // mode, and its first user turns WAL on. Its change log is its own from now on, so
  // that no map of the source, or of the file it replaces, catches up from it.
  if (!ChangeLog::renew(target, !scratch, error)) return false;
  if (!target.exec(QStringLiteral("DELETE FROM quennet_locks; PRAGMA journal_mode=DELETE;"), error)) return false;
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
  if (!backupInto(db, temporary, target.scratch, &status)) {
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
  return true;
}

bool Table::isEmpty() {
  error_ = {};
  Database db;
  if (!openExisting(locateTable(name_), &db, &error_)) return true;
  Statement statement(db, QStringLiteral("SELECT 1 FROM records LIMIT 1"));
  if (!statement.isValid()) {
    error_ = {StatusCode::Io, QStringLiteral("%1 is not a table: %2").arg(name_, db.lastStatus().message())};
    return true;
  }
  if (statement.step()) return false;
  if (!statement.done()) error_ = db.lastStatus();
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
