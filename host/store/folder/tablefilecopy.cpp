#include "host/store/folder/internal/tablefilecopy.h"

#include "host/store/folder/internal/changelog.h"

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

}  // namespace host
