#include "host/store/folder/internal/tablefilecopy.h"

#include <QFile>
#include <QFileInfo>

#include "host/store/folder/internal/changelog.h"
#include "host/store/folder/internal/fulltextcatalogue.h"
#include "host/store/folder/internal/privatefolder.h"
#include "host/store/folder/internal/tablefile.h"
#include "host/store/folder/internal/tableopen.h"

namespace host {

bool copyTableFile(Database& source, const QString& path, bool scratch, Status* error) {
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
    *error = {StatusCode::Io, failureReason(result, sqlite3_system_errno(target.handle()), path,
                                            QString::fromUtf8(sqlite3_errstr(result)))};
    return false;
  }
  // Locks name records of the source, not of the copy; the copy starts in rollback
  // mode, and its first user turns WAL on. Its change log is its own from now on, so
  // that no map of the source, or of the file it replaces, catches up from it.
  if (!ChangeLog::renew(target, !scratch, error)) return false;
  // The copy is not the file the full-text index took in: a shared copy makes the
  // index build again; a work table follows no index at all.
  if (!FullTextCatalogue::forget(target, !scratch, error)) return false;
  if (!target.exec(QStringLiteral("DELETE FROM quennet_locks; PRAGMA journal_mode=DELETE;"), error)) return false;
  return true;
}

bool copyTableWhole(const TableLocation& source, const TableLocation& target, Status* error) {
  Database db;
  if (!openExistingTable(source, &db, error)) return false;
  TableStructure structure;
  if (!TableFile::readStructure(db, &structure, error)) return false;
  if (QFileInfo(source.path).canonicalFilePath() == QFileInfo(target.path).canonicalFilePath()) return true;

  const QString temporary = target.path + temporarySuffix(TemporaryKind::Copy);
  QFile::remove(temporary);
  Status status;
  if (!copyTableFile(db, temporary, target.scratch, &status)) {
    QFile::remove(temporary);
    QFile::remove(temporary + QStringLiteral("-journal"));
    *error = {StatusCode::Io,
              QStringLiteral("Cannot copy %1 to %2: %3").arg(source.displayName, target.displayName, status.message())};
    return false;
  }
  db.close();
  return replaceTableFile(temporary, target, error);
}

}  // namespace host
