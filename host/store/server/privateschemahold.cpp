#include "host/store/server/privateschemahold.h"

#include <QRegularExpression>

#include "host/store/server/clientidentity.h"
#include "host/store/server/result.h"
#include "host/store/server/schematables.h"
#include "host/store/server/textfolding.h"
#include "host/store/server/transaction.h"

namespace host::server {

namespace {

// The hold's advisory lock: one bigint key, "QUNN" in its upper half and the schema's
// oid in the lower, so that it meets neither the record locks (two integer keys) nor
// the one-integer locks of catalogue set-up.
const QString kKey = QStringLiteral("(1364545102::bigint * 4294967296 + %1::bigint)");
const QString kSessionInfix = QStringLiteral("_session_");
// The server's longest name in bytes (max_identifier_length), as built by default.
constexpr int kLongestName = 63;

// The start of name that takes at most bytes bytes of UTF-8, cut between code points:
// the server counts a name's length in bytes and would cut a longer one itself.
QString leftInBytes(const QString& name, qsizetype bytes) {
  QString kept;
  for (const char32_t codePoint : name.toUcs4()) {
    const QString next = QString::fromUcs4(&codePoint, 1);
    if ((kept + next).toUtf8().size() > bytes) break;
    kept += next;
  }
  return kept;
}

bool failWith(Status* error, const Status& status) {
  *error = status;
  return false;
}

// Who holds the lock on the schema of this oid: what its holder wrote in
// quennet_holder, or, before it did, what its connection says of itself.
LockHolder holderOf(Connection& connection, const QString& schema, qint64 oid) {
  LockHolder holder{QStringLiteral("another user"), QStringLiteral("another machine"), 0, {}};
  const Result lock =
      connection.query(QStringLiteral("SELECT l.pid, a.application_name FROM pg_catalog.pg_locks l "
                                      "JOIN pg_catalog.pg_stat_activity a ON a.pid = l.pid "
                                      "WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 1 "
                                      "AND l.database = (SELECT oid FROM pg_catalog.pg_database "
                                      "WHERE datname = pg_catalog.current_database()) "
                                      "AND l.classid = 1364545102::bigint::oid AND l.objid = $1::bigint::oid LIMIT 1"),
                       {oid});
  if (!lock.isOk() || lock.rowCount() == 0) return holder;
  ClientIdentity identity;
  if (ClientIdentity::fromApplicationName(lock.text(0, 1), &identity))
    holder = {identity.user, identity.machine, 0, {}};
  const QString table = connection.quoteIdentifier(schema) + QStringLiteral(".quennet_holder");
  const Result exists = connection.query(QStringLiteral("SELECT pg_catalog.to_regclass($1) IS NOT NULL"), {table});
  if (!exists.isOk() || !exists.boolean(0, 0)) return holder;
  const Result named = connection.query(
      QStringLiteral("SELECT username, machine, process FROM %1 WHERE backend = $1").arg(table), {lock.integer(0, 0)});
  if (named.isOk() && named.rowCount() > 0) holder = {named.text(0, 0), named.text(0, 1), named.integer(0, 2), {}};
  return holder;
}

}  // namespace

PrivateSchemaHold::~PrivateSchemaHold() { release(); }

bool PrivateSchemaHold::connect(const QString& target, Status* error) {
  release();
  return connection_.open(target, error);
}

PrivateSchemaHold::Outcome PrivateSchemaHold::take(const QString& schema, LockHolder* holder, Status* error) {
  const Result taken = connection_.query(QStringLiteral("SELECT n.oid::bigint, pg_catalog.pg_try_advisory_lock(%1) "
                                                        "FROM pg_catalog.pg_namespace n WHERE n.nspname = $1")
                                             .arg(kKey.arg(QStringLiteral("n.oid"))),
                                         {schema});
  if (!taken.isOk() || taken.rowCount() == 0) {
    *error = taken.isOk() ? Status{StatusCode::NotFound, QStringLiteral("Schema %1 does not exist").arg(schema)}
                          : taken.status();
    return Outcome::Failed;
  }
  if (!taken.boolean(0, 1)) {
    *holder = holderOf(connection_, schema, taken.integer(0, 0));
    return Outcome::HeldElsewhere;
  }
  const QString table = connection_.quoteIdentifier(schema) + QStringLiteral(".quennet_holder");
  const LockHolder& self = LockHolder::self();
  Transaction transaction(connection_);
  if (!transaction.begun(error)) return Outcome::Failed;
  if (!connection_.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (backend integer, username text, machine text, "
                                       "process bigint); DELETE FROM %1")
                            .arg(table))) {
    *error = connection_.lastError();
    return Outcome::Failed;
  }
  const Result named =
      connection_.query(QStringLiteral("INSERT INTO %1 VALUES (pg_catalog.pg_backend_pid(), $1, $2, $3)").arg(table),
                        {self.user, self.host, self.pid});
  if (!named.isOk()) {
    *error = named.status();
    return Outcome::Failed;
  }
  if (!transaction.commit(error)) return Outcome::Failed;
  held_ = schema;
  return Outcome::Held;
}

QString PrivateSchemaHold::retake() {
  if (held_.isEmpty() || !connection_.isOpen()) return {};
  // Taken again even when this connection kept its session: the server counts a lock
  // taken twice by one session as one hold.
  LockHolder holder;
  Status why;
  switch (take(held_, &holder, &why)) {
    case Outcome::Held:
      return {};
    case Outcome::HeldElsewhere:
      return QStringLiteral("the private schema %1 is now held by %2 on %3").arg(held_, holder.user, holder.host);
    case Outcome::Failed:
      break;
  }
  return QStringLiteral("the hold on the private schema %1 is lost: %2").arg(held_, why.message());
}

bool PrivateSchemaHold::makeSessionSchema(const QString& schema, QString* made, Status* error) {
  const QString suffix = kSessionInfix + QString::number(connection_.serverProcess());
  const QString name = leftInBytes(schema, kLongestName - suffix.size()) + suffix;
  const QString quoted = connection_.quoteIdentifier(name);
  Transaction transaction(connection_);
  if (!transaction.begun(error)) return false;
  // A schema of this name is of a connection that ended: server processes are unique
  // among live connections.
  if (!connection_.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1; "
                                       "REVOKE ALL ON SCHEMA %1 FROM PUBLIC;")
                            .arg(quoted) +
                        textFunctionsSql(connection_, name) + SchemaTables::registrySql(connection_, name, name)))
    return failWith(error, connection_.lastError());
  // Held before it is committed, so that no start sees it unheld.
  const Result held = connection_.query(
      QStringLiteral("SELECT pg_catalog.pg_advisory_lock(%1) FROM pg_catalog.pg_namespace n WHERE n.nspname = $1")
          .arg(kKey.arg(QStringLiteral("n.oid"))),
      {name});
  if (!held.isOk()) return failWith(error, held.status());
  if (!transaction.commit(error)) return false;
  sessionSchema_ = name;
  held_ = name;
  *made = name;
  return true;
}

QStringList PrivateSchemaHold::removeDeadSessions(const QString& schema) {
  QStringList removed;
  const Result found =
      connection_.query(QStringLiteral("SELECT n.nspname, n.oid::bigint FROM pg_catalog.pg_namespace n "
                                       "JOIN pg_catalog.pg_roles r ON r.oid = n.nspowner AND r.rolname = current_user "
                                       "WHERE pg_catalog.strpos(n.nspname, $1) > 0"),
                        {kSessionInfix});
  if (!found.isOk()) return removed;
  static const QRegularExpression digits(QStringLiteral("^\\d+$"));
  for (int row = 0; row < found.rowCount(); ++row) {
    const QString name = found.text(row, 0);
    if (name == sessionSchema_) continue;
    // "SCHEMA_session_N", the schema's name cut to fit as makeSessionSchema cuts it.
    const qsizetype infix = name.lastIndexOf(kSessionInfix);
    const QString number = name.mid(infix + kSessionInfix.size());
    if (!digits.match(number).hasMatch() ||
        name.left(infix) != leftInBytes(schema, kLongestName - kSessionInfix.size() - number.size()))
      continue;
    const QString key = kKey.arg(found.integer(row, 1));
    const Result free = connection_.query(QStringLiteral("SELECT pg_catalog.pg_try_advisory_lock(%1)").arg(key));
    if (!free.isOk() || !free.boolean(0, 0)) continue;
    if (connection_.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(connection_.quoteIdentifier(name))))
      removed << name;
    connection_.query(QStringLiteral("SELECT pg_catalog.pg_advisory_unlock(%1)").arg(key));
  }
  return removed;
}

void PrivateSchemaHold::release() {
  if (!connection_.isOpen()) return;
  if (!sessionSchema_.isEmpty()) {
    // A table of it still locked by a transaction elsewhere in this process: left for
    // the next start to drop rather than waited for.
    connection_.execQuietly(QStringLiteral("SET lock_timeout = '2s'"));
    connection_.execQuietly(
        QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(connection_.quoteIdentifier(sessionSchema_)));
    sessionSchema_.clear();
  }
  held_.clear();
  connection_.close();
}

}  // namespace host::server
