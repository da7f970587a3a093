#pragma once
// The record locks one cursor holds on its table, as every store counts them:
// explicit ones (lockRecord) until unlockRecord or close, and the implicit one of
// edit mode until the change is posted or withdrawn. A record may be held both
// ways; it stays locked until neither holds it. A store says how a lock is taken
// and freed (acquire, release, releaseEvery); this class keeps which are held and
// frees each once.
//
// A lock that another session holds is tried again for a short, bounded time
// (lockwait.h) before it is refused: a lock held for a moment is waited for. One held
// by another cursor of this process is refused at once, as no wait here can free it.
//
// A false return keeps the reason in *error: Locked naming the holder when another
// user holds the record, Io when the lock cannot be written.

#include <set>

#include "host/status.h"

namespace host {

class RecordLockSet {
 public:
  RecordLockSet() = default;
  RecordLockSet(const RecordLockSet&) = delete;
  RecordLockSet& operator=(const RecordLockSet&) = delete;
  virtual ~RecordLockSet() = default;

  bool holds(qint64 record) const { return explicit_.count(record) > 0 || implicit_ == record; }
  bool holdsExplicitly(qint64 record) const { return explicit_.count(record) > 0; }

  // The implicit lock of edit mode on record; true at once when it is held already.
  bool takeImplicit(qint64 record, Status* error);
  // Lets go of the implicit lock; the record stays locked while held explicitly.
  void releaseImplicit();
  // An explicit lock on record: the implicit one becomes explicit, else it is taken.
  // *taken: the lock was newly taken (the caller reads the record again and gives
  // it back with releaseExplicit when that fails).
  bool takeExplicit(qint64 record, bool* taken, Status* error);
  // Frees an explicit lock on record; true when none was held.
  bool releaseExplicit(qint64 record, Status* error);
  // The record was deleted: whichever lock this cursor held on it goes.
  void releaseDeleted(qint64 record);
  // Frees every lock; false with the reason of the last lock that could not be freed.
  bool releaseAll(Status* error);
  // The table was emptied or replaced: its locks went with the records.
  void forget();

 protected:
  virtual bool acquire(qint64 record, Status* error) = 0;
  virtual bool release(qint64 record, Status* error) = 0;
  // Frees the explicit locks in records (the implicit one is freed before);
  // records may be empty.
  virtual bool releaseEvery(const std::set<qint64>& records, Status* error) = 0;
  // False when the locks cannot be reached just now (the folder store's connection
  // is closed): a withdrawn implicit lock is then only forgotten.
  virtual bool reachable() const { return true; }
  // True when another cursor of this process holds the lock on record.
  virtual bool heldInThisProcess(qint64 record) const = 0;

 private:
  // acquire(), tried again while another session holds the lock and the wait lasts.
  bool acquireWaiting(qint64 record, Status* error);

  std::set<qint64> explicit_;
  qint64 implicit_ = 0;
};

}  // namespace host
