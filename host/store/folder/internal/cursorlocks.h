#pragma once
// The record locks one cursor holds on its table (recordlockset.h says which are
// held and when they go), kept in the table file. Taking or freeing a lock is a
// short write of the table's lock table (recordlock.h), made outside any read
// transaction of the cursor (transactionpolicy.h), so it commits at once and other
// processes see it.
//
// A false return keeps the reason in *error: Locked naming the holder when another
// user holds the record, Io when the lock table cannot be written. Internal to the
// folder store.

#include <QString>
#include <set>

#include "host/status.h"
#include "host/store/folder/internal/tableconnection.h"
#include "host/store/folder/internal/transactionpolicy.h"
#include "host/store/recordlockset.h"

namespace host {

class CursorLocks final : public RecordLockSet {
 public:
  // owner tells this cursor's locks apart from those of other cursors of the process.
  CursorLocks(TableConnection& connection, TransactionPolicy& transactions, const void* owner);

  void setTable(const QString& path) { path_ = path; }

 private:
  bool acquire(qint64 record, Status* error) override;
  bool release(qint64 record, Status* error) override;
  bool releaseEvery(const std::set<qint64>& records, Status* error) override;
  bool reachable() const override { return connection_.isOpen(); }
  bool heldInThisProcess(qint64 record) const override;

  TableConnection& connection_;
  TransactionPolicy& transactions_;
  const void* owner_;
  QString path_;
};

}  // namespace host
