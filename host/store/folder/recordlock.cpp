#include "host/store/folder/internal/recordlock.h"

#include <QTimeZone>

#include "host/store/folder/internal/tableregistry.h"

namespace host {

namespace {

Status ioStatus(const Database& db, const QString& what) {
  return {StatusCode::Io, QStringLiteral("%1: %2").arg(what, db.lastStatus().message())};
}

}  // namespace

QDateTime lockTakenAt(const QString& text) {
  QDateTime taken = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  taken.setTimeZone(QTimeZone::utc());
  return taken;
}

bool acquireRecordLock(Database& db, const QString& path, qint64 record, const void* owner, Status* error) {
  TableRegistry& registry = TableRegistry::instance();
  const LockHolder& self = LockHolder::self();
  if (const void* holder = registry.lockOwner(path, record)) {
    if (holder == owner) return true;
    *error = {StatusCode::Locked, self.lockedMessage()};
    return false;
  }
  Status status;
  if (!db.exec(QStringLiteral("BEGIN IMMEDIATE"), &status)) {
    *error = {StatusCode::Io, QStringLiteral("Cannot lock the record: %1").arg(status.message())};
    return false;
  }
  bool ok = true;
  {
    Statement look(db, QStringLiteral("SELECT user, host, pid, taken FROM quennet_locks WHERE record = ?"));
    look.bind(1, record);
    if (look.step()) {
      LockHolder holder{look.text(0), look.text(1), look.integer(2), lockTakenAt(look.text(3))};
      // Our own process's row with no cursor of ours behind it is left over; a row of
      // a process that no longer runs here is stale. Both are taken over.
      if (holder.barsThisProcess()) {
        *error = {StatusCode::Locked, holder.lockedMessage()};
        ok = false;
      }
    } else if (!look.done()) {
      *error = ioStatus(db, QStringLiteral("Cannot read the record locks"));
      ok = false;
    }
  }
  if (ok) {
    Statement take(db, QStringLiteral("INSERT OR REPLACE INTO quennet_locks(record, user, host, pid, taken) "
                                      "VALUES(?, ?, ?, ?, datetime('now'))"));
    take.bind(1, record);
    take.bind(2, self.user);
    take.bind(3, self.host);
    take.bind(4, self.pid);
    if (take.step() || !take.done()) {
      *error = ioStatus(db, QStringLiteral("Cannot lock the record"));
      ok = false;
    }
  }
  if (!ok) {
    db.exec(QStringLiteral("ROLLBACK"), &status);
    return false;
  }
  if (!db.exec(QStringLiteral("COMMIT"), &status)) {
    db.exec(QStringLiteral("ROLLBACK"), &status);
    *error = {StatusCode::Io, QStringLiteral("Cannot lock the record: %1").arg(status.message())};
    return false;
  }
  registry.setLockOwner(path, record, owner);
  return true;
}

bool releaseRecordLock(Database& db, const QString& path, qint64 record, const void* owner, Status* error) {
  TableRegistry& registry = TableRegistry::instance();
  // An owner that does not hold the lock has nothing to free, and that counts as success.
  if (registry.lockOwner(path, record) != owner) return true;
  // Cleared before the delete: if that fails, the row left behind names this process and does not
  // keep it from locking the record again.
  registry.clearLockOwner(path, record);
  const LockHolder& self = LockHolder::self();
  // Host and pid are matched too, so a row that another process has since taken over stays.
  Statement free(db, QStringLiteral("DELETE FROM quennet_locks WHERE record = ? AND host = ? AND pid = ?"));
  free.bind(1, record);
  free.bind(2, self.host);
  free.bind(3, self.pid);
  if (free.step() || !free.done()) {
    *error = ioStatus(db, QStringLiteral("Cannot free the record lock"));
    return false;
  }
  return true;
}

}  // namespace host
