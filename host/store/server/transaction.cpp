/*
 * Wraps BEGIN, COMMIT and ROLLBACK on a shared connection: construct, check begun(), work, then
 * commit().
 */
#include "host/store/server/transaction.h"

#include "host/store/server/connection.h"

namespace host::server {

Transaction::Transaction(Connection& connection) : connection_(connection) {
  nested_ = connection_.inTransaction();
  open_ = nested_ || connection_.exec(QStringLiteral("BEGIN"));
}

Transaction::~Transaction() {
  if (open_ && !nested_) connection_.execQuietly(QStringLiteral("ROLLBACK"));
}

bool Transaction::begun(Status* error) const {
  if (!open_) *error = connection_.lastError();
  return open_;
}

bool Transaction::commit(Status* error) {
  if (!open_) {
    *error = {StatusCode::Io, QStringLiteral("No transaction to commit")};
    return false;
  }
  // Cleared before COMMIT is sent, so the destructor sends no ROLLBACK afterwards, even when
  // COMMIT fails, and a second commit() is refused.
  open_ = false;
  if (nested_) return true;
  if (connection_.exec(QStringLiteral("COMMIT"))) return true;
  *error = connection_.lastError();
  return false;
}

}  // namespace host::server
