#include "host/store/recordlockset.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>

#include "host/store/lockwait.h"

namespace host {

bool RecordLockSet::acquireWaiting(qint64 record, Status* error) {
  if (acquire(record, error)) return true;
  if (error->code() != StatusCode::Locked || heldInThisProcess(record)) return false;
  const int wait = recordLockWaitMs();
  QElapsedTimer waited;
  waited.start();
  // Short pauses at first, as the counter's lock is held for a millisecond or two;
  // longer ones later, so that a lock really held costs little to watch.
  int pause = 1;
  while (waited.elapsed() < wait) {
    QThread::msleep(ulong(std::min<qint64>(pause, wait - waited.elapsed())));
    pause = std::min(pause * 2, 25);
    if (acquire(record, error)) return true;
    if (error->code() != StatusCode::Locked) return false;
  }
  return false;
}

bool RecordLockSet::takeImplicit(qint64 record, Status* error) {
  if (holds(record)) return true;
  if (!acquireWaiting(record, error)) return false;
  implicit_ = record;
  return true;
}

void RecordLockSet::releaseImplicit() {
  if (implicit_ == 0) return;
  const qint64 record = implicit_;
  implicit_ = 0;
  if (explicit_.count(record) || !reachable()) return;
  Status ignored;
  release(record, &ignored);
}

bool RecordLockSet::takeExplicit(qint64 record, bool* taken, Status* error) {
  *taken = false;
  if (explicit_.count(record)) return true;
  if (implicit_ == record) {
    implicit_ = 0;
    explicit_.insert(record);
    return true;
  }
  if (!acquireWaiting(record, error)) return false;
  explicit_.insert(record);
  *taken = true;
  return true;
}

bool RecordLockSet::releaseExplicit(qint64 record, Status* error) {
  // The record leaves the set before the store is asked, so it counts as unheld even when release
  // fails.
  if (!explicit_.erase(record)) return true;
  return release(record, error);
}

void RecordLockSet::releaseDeleted(qint64 record) {
  if (!explicit_.erase(record) && implicit_ != record) return;
  implicit_ = 0;
  Status ignored;
  release(record, &ignored);
}

bool RecordLockSet::releaseAll(Status* error) {
  releaseImplicit();
  const bool ok = releaseEvery(explicit_, error);
  explicit_.clear();
  return ok;
}

void RecordLockSet::forget() {
  explicit_.clear();
  implicit_ = 0;
}

}  // namespace host
