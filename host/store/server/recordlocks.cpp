#include "host/store/server/recordlocks.h"

#include <QDateTime>
#include <QDebug>

#include "host/store/lockholder.h"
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

QVariantList lockValues(quint32 table, qint64 record) {
  return keys(table, record) + QVariantList{QVariant::fromValue<qint64>(table)};
}

// The refusal for the holder a lockStatement() found: from our application_name,
// or for another program its role and where it connects from; since when, if noted.
QString holderMessage(const Result& result) {
  ClientIdentity identity;
  if (!ClientIdentity::fromApplicationName(result.text(0, 1), &identity)) {
    const QString address = result.text(0, 3);
    identity = {result.text(0, 2), address.isEmpty() ? QStringLiteral("the server's machine") : address};
  }
  LockHolder holder{identity.user, identity.machine, 0, {}};
  if (!result.isNull(0, 4)) holder.since = QDateTime::fromSecsSinceEpoch(result.integer(0, 4));
  return holder.lockedMessage();
}

}  // namespace

QString RecordLocks::catalogueSql(const Connection& connection, const QString& schema) {
  return QStringLiteral(
             "CREATE TABLE %1.quennet_lock_times(table_oid oid NOT NULL, record bigint NOT NULL, "
             "pid integer NOT NULL, since timestamptz NOT NULL, PRIMARY KEY (table_oid, record));")
      .arg(connection.quoteIdentifier(schema));
}

bool RecordLocks::notesTimes() {
  if (schema_.isEmpty()) return false;
  if (notesTimes_ < 0) {
    const Result found = connection_.query(
        QStringLiteral("SELECT coalesce(pg_catalog.has_table_privilege(c.oid, 'INSERT, UPDATE'), false) FROM "
                       "(SELECT pg_catalog.to_regclass(pg_catalog.quote_ident($1) || '.quennet_lock_times') AS oid) c"),
        {schema_});
    notesTimes_ = found.isOk() && found.boolean(0, 0) ? 1 : 0;
  }
  return notesTimes_ == 1;
}

void RecordLocks::noteTime(quint32 table, qint64 record) {
  // The time is no data anyone would miss after a crash of the server: its commit
  // does not wait for the disk, which would hold the lock (the counter's above all)
  // for a flush each time.
  if (!connection_.exec(QStringLiteral("BEGIN; SET LOCAL synchronous_commit TO off; "
                                       "INSERT INTO %1.quennet_lock_times VALUES (%2::bigint::oid, %3, "
                                       "pg_catalog.pg_backend_pid(), pg_catalog.clock_timestamp()) "
                                       "ON CONFLICT (table_oid, record) DO UPDATE SET pid = excluded.pid, "
                                       "since = excluded.since; COMMIT")
                            .arg(connection_.quoteIdentifier(schema_))
                            .arg(table)
                            .arg(record)) &&
      connection_.inTransaction())
    connection_.execQuietly(QStringLiteral("ROLLBACK"));
}

// One statement that first runs `attempt` (a boolean: true when the lock is now
// ours) and then, only when it is false, finds who holds the lock keyed ($1, $2) on
// another connection: columns taken, application_name, role, client address,
// since (seconds since the epoch) when noted, and whether the holder's role may
// write the table (the last five null when nobody else holds it). Advisory locks
// are open to every session, so a lock counts only when its holder may INSERT or
// UPDATE the table: a role that may only read cannot stop the writers. $3 is the table oid as pg_locks shows it,
// unsigned. LATERAL makes the look at pg_locks follow the attempt.
QString RecordLocks::lockStatement(const QString& attempt) {
  const QString since = notesTimes()
                            ? QStringLiteral(
                                  "(SELECT pg_catalog.date_part('epoch', n.since)::bigint FROM %1.quennet_lock_times n "
                                  "WHERE n.table_oid = $3::bigint::oid AND n.record = $2::bigint AND n.pid = l.pid "
                                  "AND n.since >= a.backend_start)")
                                  .arg(connection_.quoteIdentifier(schema_))
                            : QStringLiteral("NULL::bigint");
  return QStringLiteral(
             "SELECT t.taken, h.application_name, h.role, h.address, h.since, h.writer FROM (SELECT %1 AS taken) t "
             "LEFT JOIN LATERAL (SELECT a.application_name, a.usename::text AS role, "
             "pg_catalog.host(a.client_addr) AS address, %2 AS since, "
             "coalesce(pg_catalog.has_table_privilege(a.usesysid, l.classid, 'INSERT, UPDATE'), true) AS writer "
             "FROM pg_catalog.pg_locks l JOIN pg_catalog.pg_stat_activity a ON a.pid = l.pid "
             "WHERE NOT t.taken AND l.locktype = 'advisory' AND l.granted AND l.objsubid = 2 "
             "AND l.database = (SELECT oid FROM pg_catalog.pg_database "
             "WHERE datname = pg_catalog.current_database()) "
             "AND l.classid = $3::bigint::oid AND l.objid = $2::bigint::oid "
             "AND l.pid <> pg_catalog.pg_backend_pid() ORDER BY writer DESC LIMIT 1) h ON true")
      .arg(attempt, since);
}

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
      // Since when, for a refusal to name; a time that cannot be noted only goes
      // unsaid (the row then names another process and is passed over). Inside a
      // transaction it is not noted: its row would stay locked until the commit,
      // and a failure would undo the transaction.
      if (!connection_.inTransaction() && notesTimes()) noteTime(table, record);
      return true;
    }
    if (!taken.isNull(0, 1)) {
      if (!taken.boolean(0, 5)) {
        // The record counts as free for us; the server's lock stays the reader's,
        // so there is nothing of ours to free later.
        qWarning().noquote() << QStringLiteral(
                                    "Record %1 of table %2 is locked by role %3, which may not write the table: "
                                    "the lock is ignored")
                                    .arg(record)
                                    .arg(table)
                                    .arg(taken.text(0, 2));
        held_.insert({table, record});
        unheld_.insert({table, record});
        return true;
      }
      *error = {StatusCode::Locked, holderMessage(taken)};
      return false;
    }
  }
  *error = {StatusCode::Locked, QStringLiteral("Record is locked by another user")};
  return false;
}

bool RecordLocks::release(quint32 table, qint64 record, Status* error) {
  if (!holds(table, record)) return true;
  if (unheld_.remove({table, record})) {
    held_.remove({table, record});
    return true;
  }
  const Result freed = connection_.query(
      QStringLiteral("SELECT pg_catalog.pg_advisory_unlock($1::integer, $2::integer)"), keys(table, record));
  // A lost connection took its server session's locks with it.
  if (!freed.isOk() && !connection_.isLost()) {
    *error = {StatusCode::Io, QStringLiteral("Cannot free the record lock: %1").arg(freed.status().message())};
    return false;
  }
  held_.remove({table, record});
  return true;
}

bool RecordLocks::releaseAll(Status* error) {
  if (held_.size() == unheld_.size()) {
    held_.clear();
    unheld_.clear();
    return true;
  }
  if (!connection_.exec(QStringLiteral("SELECT pg_catalog.pg_advisory_unlock_all()")) && !connection_.isLost()) {
    *error = {StatusCode::Io,
              QStringLiteral("Cannot free the record locks: %1").arg(connection_.lastError().message())};
    return false;
  }
  held_.clear();
  unheld_.clear();
  return true;
}

bool RecordLocks::holder(quint32 table, qint64 record, QString* message, Status* error) {
  const Result found = connection_.query(lockStatement(QStringLiteral("false")), lockValues(table, record));
  if (!found.isOk()) {
    *error = {StatusCode::Io, QStringLiteral("Cannot tell who holds the record: %1").arg(found.status().message())};
    return false;
  }
  if (found.isNull(0, 1) || !found.boolean(0, 5)) return false;
  *message = holderMessage(found);
  return true;
}

}  // namespace host::server
