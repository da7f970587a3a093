#pragma once
// The record locks one cursor holds on its table: explicit ones (lockRecord) until
// unlockRecord or close, and the implicit one of edit mode until the change is
// posted or withdrawn. A record may be held both ways; it stays locked until
// neither holds it. Taking or freeing a lock is a short write of the table's lock
// table (recordlock.h), made outside any read transaction of the cursor
// (transactionpolicy.h), so it commits at once and other processes see it.
//
// A false return keeps the reason in *error: Locked naming the holder when another
// user holds the record, Io when the lock table cannot be written. Internal to the
// folder store.

#include <QString>
#include <set>

#include "host/status.h"
#include "host/store/folder/internal/tableconnection.h"
#include "host/store/folder/internal/transactionpolicy.h"

namespace host {

class CursorLocks {
 public:
  // owner tells this cursor's locks apart from those of other cursors of the process.
  CursorLocks(TableConnection& connection, TransactionPolicy& transactions, const void* owner);
  CursorLocks(const CursorLocks&) = delete;
  CursorLocks& operator=(const CursorLocks&) = delete;

  void setTable(const QString& path) { path_ = path; }

  bool holds(qint64 record) const { return explicit_.count(record) > 0 || implicit_ == record; }
  bool holdsExplicitly(qint64 record) const { return explicit_.count(record) > 0; }

  // The implicit lock of edit mode on record; true at once when it is held already.
  bool takeImplicit(qint64 record, Status* error);
  // Lets go of the implicit lock; the record stays locked while held explicitly.
  void releaseImplicit();
  // An explicit lock on record: the implicit one becomes explicit, else it is taken.
  // *taken: the lock was newly taken from the lock table (the caller reads the
  // record again and gives it back with releaseExplicit when that fails).
  bool takeExplicit(qint64 record, bool* taken, Status* error);
  // Frees an explicit lock on record; true when none was held.
  bool releaseExplicit(qint64 record, Status* error);
  // The record was deleted: whichever lock this cursor held on it goes.
  void releaseDeleted(qint64 record);
  // Frees every lock; false with the reason of the last lock that could not be freed.
  bool releaseAll(Status* error);
  // The table was emptied or replaced: its lock table went with the records.
  void forget();

 private:
  bool take(qint64 record, Status* error);
  bool release(qint64 record, Status* error);

  TableConnection& connection_;
  TransactionPolicy& transactions_;
  const void* owner_;
  QString path_;
  std::set<qint64> explicit_;
  qint64 implicit_ = 0;
};

}  // namespace host
