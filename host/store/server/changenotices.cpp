/*
 * Sends a notice with a table's oid when a statement changes it, and gathers such notices on a
 * listening connection. After listen(), take() polls the socket and lets collect() sort what
 * arrived: own notices, other channels and unwatched tables drop out, and each oid is kept once. A
 * broken connection is recorded on the shared Connection as well as returned.
 */
#include "host/store/server/changenotices.h"

#include <libpq-fe.h>
#include <poll.h>

#include <QElapsedTimer>

#include "host/store/server/connection.h"

namespace host::server {

QString ChangeNotices::triggerFunctionSql(const Connection& connection, const QString& schema) {
  return QStringLiteral(
             "CREATE OR REPLACE FUNCTION %1.quennet_notify_change() RETURNS trigger "
             "LANGUAGE plpgsql SET search_path = '' AS $body$ BEGIN "
             "PERFORM pg_catalog.pg_notify('%2', TG_RELID::text); RETURN NULL; END $body$;")
      .arg(connection.quoteIdentifier(schema), QLatin1String(kChannel));
}

QString ChangeNotices::triggerSql(const Connection& connection, const QString& functionsSchema,
                                  const QString& qualifiedTable) {
  return QStringLiteral(
             "CREATE TRIGGER quennet_changed AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON %1 "
             "FOR EACH STATEMENT EXECUTE FUNCTION %2.quennet_notify_change();")
      .arg(qualifiedTable, connection.quoteIdentifier(functionsSchema));
}

QString ChangeNotices::reshapedPayload(quint32 table) { return QStringLiteral("%1 reshaped").arg(table); }

bool ChangeNotices::listen(Status* error) {
  // The channel name stands unquoted, which folds it to lower case, while pg_notify() takes it as
  // written; kChannel must therefore stay in lower case.
  if (connection_.exec(QStringLiteral("LISTEN %1").arg(QLatin1String(kChannel)))) return true;
  *error = connection_.lastError();
  return false;
}

int ChangeNotices::socket() const { return connection_.handle() ? PQsocket(connection_.handle()) : -1; }

bool ChangeNotices::collect(QList<quint32>* tables, QList<quint32>* reshaped) {
  PGconn* handle = connection_.handle();
  if (PQconsumeInput(handle) == 0) return false;
  const int self = PQbackendPID(handle);
  while (PGnotify* notice = PQnotifies(handle)) {
    if (notice->be_pid != self && qstrcmp(notice->relname, kChannel) == 0) {
      QByteArray payload(notice->extra);
      const bool reshape = payload.endsWith(" reshaped");
      // Nine characters are the suffix with its space: "16432 reshaped" leaves "16432".
      if (reshape) payload.chop(9);
      bool ok = false;
      const quint32 table = payload.toUInt(&ok);
      if (ok && (watched_.isEmpty() || watched_.contains(table))) {
        if (!tables->contains(table)) tables->append(table);
        if (reshape && reshaped && !reshaped->contains(table)) reshaped->append(table);
      }
    }
    PQfreemem(notice);
  }
  return true;
}

bool ChangeNotices::take(int waitMs, QList<quint32>* tables, Status* error, QList<quint32>* reshaped) {
  tables->clear();
  if (reshaped) reshaped->clear();
  const auto lost = [&] {
    connection_.fail({StatusCode::Io, QStringLiteral("The connection to the server was lost: %1")
                                          .arg(QString::fromUtf8(PQerrorMessage(connection_.handle())).trimmed())});
    *error = connection_.lastError();
    return false;
  };
  if (!connection_.handle()) return lost();
  // Comes before any wait, since libpq may have read notices along with an earlier query's answer,
  // and poll() would not report those.
  if (!collect(tables, reshaped)) return lost();
  QElapsedTimer clock;
  clock.start();
  while (tables->isEmpty() && clock.elapsed() < waitMs) {
    pollfd watch{PQsocket(connection_.handle()), POLLIN, 0};
    const int ready = ::poll(&watch, 1, int(waitMs - clock.elapsed()));
    // A signal interrupts the wait without harm, so EINTR just goes round the loop again.
    if (ready < 0 && errno != EINTR) return lost();
    // Data may arrive without a notice that counts, so the loop goes on until tables has an entry
    // or the time is up.
    if (ready > 0 && !collect(tables, reshaped)) return lost();
  }
  return true;
}

}  // namespace host::server
