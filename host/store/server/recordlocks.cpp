#include "host/store/server/recordlocks.h"

#include "host/store/server/connection.h"

namespace host::server {

namespace {

constexpr qint64 kLargestRecord = 2147483647;

// The lock's two keys as the server's two-integer advisory locks take them; the
// table oid is an unsigned 32-bit number that pg_locks shows again as classid.
QVariantList keys(quint32 table, qint64 record) {
  return {QVariant::fromValue<qint64>(static_cast<qint32>(table)), QVariant::fromValue<qint64>(record)};
}

bool keyFits(qint64 record, Status* error) {
  if (record >= 1 && record <= kLargestRecord) return true;
  *error = {StatusCode::InvalidValue, QStringLiteral("Record %1 cannot be locked on the server").arg(record)};
  return false;
}

}  // namespace

bool RecordLocks::acquire(quint32 table, qint64 record, Status* error) {
  if (holds(table, record)) return true;
  if (!keyFits(record, error)) return false;
  // The holder may free the lock between a refusal and the look at who holds it;
  // one more try then tells "free now" from "held".
  for (int attempt = 0; attempt < 2; ++attempt) {
    const Result taken = connection_.query(
        QStringLiteral("SELECT pg_catalog.pg_try_advisory_lock($1::integer, $2::integer)"), keys(table, record));
    if (!taken.isOk()) {
      *error = {StatusCode::Io, QStringLiteral("Cannot lock the record: %1").arg(taken.status().message())};
      return false;
    }
    if (taken.boolean(0, 0)) {
      held_.insert({table, record});
      return true;
    }
    ClientIdentity identity;
    Status why;
    if (holder(table, record, &identity, &why)) {
      *error = {StatusCode::Locked, identity.lockedMessage()};
      return false;
    }
    if (!why.isOk()) {
      *error = why;
      return false;
    }
  }
  *error = {StatusCode::Locked, QStringLiteral("Record is locked by another user")};
  return false;
}

bool RecordLocks::release(quint32 table, qint64 record, Status* error) {
  if (!holds(table, record)) return true;
  const Result freed = connection_.query(
      QStringLiteral("SELECT pg_catalog.pg_advisory_unlock($1::integer, $2::integer)"), keys(table, record));
  if (!freed.isOk()) {
    *error = {StatusCode::Io, QStringLiteral("Cannot free the record lock: %1").arg(freed.status().message())};
    return false;
  }
  held_.remove({table, record});
  return true;
}

bool RecordLocks::releaseAll(Status* error) {
  if (held_.isEmpty()) return true;
  if (!connection_.exec(QStringLiteral("SELECT pg_catalog.pg_advisory_unlock_all()"))) {
    *error = {StatusCode::Io,
              QStringLiteral("Cannot free the record locks: %1").arg(connection_.lastError().message())};
    return false;
  }
  held_.clear();
  return true;
}

bool RecordLocks::holder(quint32 table, qint64 record, ClientIdentity* identity, Status* error) {
  const Result found =
      connection_.query(QStringLiteral("SELECT a.application_name, a.usename, pg_catalog.host(a.client_addr) "
                                       "FROM pg_catalog.pg_locks l JOIN pg_catalog.pg_stat_activity a ON a.pid = l.pid "
                                       "WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 2 "
                                       "AND l.database = (SELECT oid FROM pg_catalog.pg_database "
                                       "WHERE datname = pg_catalog.current_database()) "
                                       "AND l.classid = $1::bigint::oid AND l.objid = $2::bigint::oid "
                                       "AND l.pid <> pg_catalog.pg_backend_pid() LIMIT 1"),
                        {QVariant::fromValue<qint64>(table), QVariant::fromValue<qint64>(record)});
  if (!found.isOk()) {
    *error = {StatusCode::Io, QStringLiteral("Cannot tell who holds the record: %1").arg(found.status().message())};
    return false;
  }
  if (found.rowCount() == 0) return false;
  if (!ClientIdentity::fromApplicationName(found.text(0, 0), identity)) {
    // Another program on the catalogue: its role, and where it connects from.
    const QString address = found.text(0, 2);
    *identity = {found.text(0, 1), address.isEmpty() ? QStringLiteral("the server's machine") : address};
  }
  return true;
}

}  // namespace host::server
