#include "host/store/folder/internal/cursorlocks.h"

#include "host/store/folder/internal/recordlock.h"
#include "host/store/folder/internal/tableregistry.h"

namespace host {

CursorLocks::CursorLocks(TableConnection& connection, TransactionPolicy& transactions, const void* owner)
    : connection_(connection), transactions_(transactions), owner_(owner) {}

bool CursorLocks::acquire(qint64 record, Status* error) {
  transactions_.beforeWrite();
  const bool ok = acquireRecordLock(connection_.database(), path_, record, owner_, error);
  // Reached after a failed attempt too, so each beforeWrite is paired with an afterWrite.
  transactions_.afterWrite();
  return ok;
}

bool CursorLocks::heldInThisProcess(qint64 record) const {
  const void* holder = TableRegistry::instance().lockOwner(path_, record);
  return holder && holder != owner_;
}

bool CursorLocks::release(qint64 record, Status* error) {
  transactions_.beforeWrite();
  const bool ok = releaseRecordLock(connection_.database(), path_, record, owner_, error);
  transactions_.afterWrite();
  return ok;
}

bool CursorLocks::releaseEvery(const std::set<qint64>& records, Status* error) {
  // An empty set succeeds without involving the transaction policy.
  if (records.empty()) return true;
  bool ok = true;
  transactions_.beforeWrite();
  // The call stands left of && so that a failure cannot skip later releases: if the first of three
  // fails, the other two are still tried and the result stays false.
  for (qint64 record : records) ok = releaseRecordLock(connection_.database(), path_, record, owner_, error) && ok;
  transactions_.afterWrite();
  return ok;
}

}  // namespace host
