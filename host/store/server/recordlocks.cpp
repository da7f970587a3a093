#include "host/store/server/recordlocks.h"

#include "host/store/server/connection.h"

namespace host::server {

namespace {

constexpr qint64 kLargestRecord = 2147483647;
constexpr int kAttempts = 5;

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

// One statement that first runs `attempt` (a boolean: true when the lock is now
// ours) and then, only when it is false, finds who holds the lock keyed ($1, $2) on
// another connection: columns taken, application_name, role, client address (the
// last three null when nobody else holds it). $3 is the table oid as pg_locks shows
// it, unsigned. LATERAL makes the look at pg_locks follow the attempt.
QString lockStatement(const QString& attempt) {
  return QStringLiteral(
             "SELECT t.taken, h.application_name, h.role, h.address FROM (SELECT %1 AS taken) t "
             "LEFT JOIN LATERAL (SELECT a.application_name, a.usename::text AS role, "
             "pg_catalog.host(a.client_addr) AS address "
             "FROM pg_catalog.pg_locks l JOIN pg_catalog.pg_stat_activity a ON a.pid = l.pid "
             "WHERE NOT t.taken AND l.locktype = 'advisory' AND l.granted AND l.objsubid = 2 "
             "AND l.database = (SELECT oid FROM pg_catalog.pg_database "
             "WHERE datname = pg_catalog.current_database()) "
             "AND l.classid = $3::bigint::oid AND l.objid = $2::bigint::oid "
             "AND l.pid <> pg_catalog.pg_backend_pid() LIMIT 1) h ON true")
      .arg(attempt);
}

QVariantList lockValues(quint32 table, qint64 record) {
  return keys(table, record) + QVariantList{QVariant::fromValue<qint64>(table)};
}

// The holder a lockStatement() found: from our application_name, or for another
// program its role and where it connects from.
ClientIdentity holderOf(const Result& result) {
  ClientIdentity identity;
  if (ClientIdentity::fromApplicationName(result.text(0, 1), &identity)) return identity;
  const QString address = result.text(0, 3);
  return {result.text(0, 2), address.isEmpty() ? QStringLiteral("the server's machine") : address};
}

}  // namespace

bool RecordLocks::acquire(quint32 table, qint64 record, Status* error) {
  if (holds(table, record)) return true;
  if (!keyFits(record, error)) return false;
  // One round trip tries the lock and, when it is refused, reads who holds it. The
  // holder may free it between the two; then the lock is tried again, a few times,
  // so that a refusal names someone.
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const Result taken =
        connection_.query(lockStatement(QStringLiteral("pg_catalog.pg_try_advisory_lock($1::integer, $2::integer)")),
                          lockValues(table, record));
    if (!taken.isOk()) {
      *error = {StatusCode::Io, QStringLiteral("Cannot lock the record: %1").arg(taken.status().message())};
      return false;
    }
    if (taken.boolean(0, 0)) {
      held_.insert({table, record});
      return true;
    }
    if (!taken.isNull(0, 1)) {
      *error = {StatusCode::Locked, holderOf(taken).lockedMessage()};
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
  const Result found = connection_.query(lockStatement(QStringLiteral("false")), lockValues(table, record));
  if (!found.isOk()) {
    *error = {StatusCode::Io, QStringLiteral("Cannot tell who holds the record: %1").arg(found.status().message())};
    return false;
  }
  if (found.isNull(0, 1)) return false;
  *identity = holderOf(found);
  return true;
}

}  // namespace host::server
