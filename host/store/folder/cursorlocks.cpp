#include "host/store/folder/internal/cursorlocks.h"

#include "host/store/folder/internal/recordlock.h"

namespace host {

CursorLocks::CursorLocks(TableConnection& connection, TransactionPolicy& transactions, const void* owner)
    : connection_(connection), transactions_(transactions), owner_(owner) {}

bool CursorLocks::take(qint64 record, Status* error) {
  transactions_.beforeWrite();
  const bool ok = acquireRecordLock(connection_.database(), path_, record, owner_, error);
  transactions_.afterWrite();
  return ok;
}

bool CursorLocks::release(qint64 record, Status* error) {
  transactions_.beforeWrite();
  const bool ok = releaseRecordLock(connection_.database(), path_, record, owner_, error);
  transactions_.afterWrite();
  return ok;
}

bool CursorLocks::takeImplicit(qint64 record, Status* error) {
  if (holds(record)) return true;
  if (!take(record, error)) return false;
  implicit_ = record;
  return true;
}

void CursorLocks::releaseImplicit() {
  if (implicit_ == 0) return;
  const qint64 record = implicit_;
  implicit_ = 0;
  if (explicit_.count(record) || !connection_.isOpen()) return;
  Status ignored;
  release(record, &ignored);
}

bool CursorLocks::takeExplicit(qint64 record, bool* taken, Status* error) {
  *taken = false;
  if (explicit_.count(record)) return true;
  if (implicit_ == record) {
    implicit_ = 0;
    explicit_.insert(record);
    return true;
  }
  if (!take(record, error)) return false;
  explicit_.insert(record);
  *taken = true;
  return true;
}

bool CursorLocks::releaseExplicit(qint64 record, Status* error) {
  if (!explicit_.erase(record)) return true;
  return release(record, error);
}

void CursorLocks::releaseDeleted(qint64 record) {
  if (!explicit_.erase(record) && implicit_ != record) return;
  implicit_ = 0;
  Status ignored;
  release(record, &ignored);
}

bool CursorLocks::releaseAll(Status* error) {
  bool ok = true;
  releaseImplicit();
  if (!explicit_.empty()) {
    transactions_.beforeWrite();
    for (qint64 record : explicit_) {
      ok = releaseRecordLock(connection_.database(), path_, record, owner_, error) && ok;
    }
    transactions_.afterWrite();
  }
  explicit_.clear();
  return ok;
}

void CursorLocks::forget() {
  explicit_.clear();
  implicit_ = 0;
}

}  // namespace host
