#pragma once
// How a connection learns that another one changed a shared table: every table of
// the catalogue schema has a statement trigger that sends NOTIFY on one channel
// with the table's oid as payload. The server delivers it when the change commits,
// once per table and transaction, to every connection that listens; a connection's
// own notices are dropped here. A notice says only "this table changed": the
// listener re-reads what it shows.
//
// A table given another structure in place (SchemaTables::reshape) sends one notice
// more, "OID reshaped", so that listeners read its structure again.
//
// A listening connection should have no transaction open for long: notices reach
// it between transactions.

#include <QList>
#include <QSet>
#include <QString>

#include "host/status.h"

namespace host::server {

class Connection;

class ChangeNotices {
 public:
  static constexpr const char* kChannel = "quennet_changes";

  // The statements that make the trigger function quennet_notify_change in schema.
  static QString triggerFunctionSql(const Connection& connection, const QString& schema);
  // The statement that puts the trigger on one table (a quoted, qualified name).
  static QString triggerSql(const Connection& connection, const QString& functionsSchema,
                            const QString& qualifiedTable);

  // The payload of the notice that a table was given another structure.
  static QString reshapedPayload(quint32 table);

  explicit ChangeNotices(Connection& connection) : connection_(connection) {}

  // Starts listening on the connection.
  bool listen(Status* error);
  // Reports only changes of the tables watched (every table while none is): the
  // channel carries the changes of every catalogue in the database.
  void watch(quint32 table) { watched_.insert(table); }
  void unwatch(quint32 table) { watched_.remove(table); }
  // The oids of the tables that other connections changed since the last call,
  // each once, in the order their first notice came. Waits up to waitMs for the
  // first notice when none has come yet (0: does not wait). *reshaped, when given,
  // gets those of them given another structure. False when the connection fails.
  bool take(int waitMs, QList<quint32>* tables, Status* error, QList<quint32>* reshaped = nullptr);
  // The connection's socket, for a QSocketNotifier that calls take(0, ...).
  int socket() const;

 private:
  bool collect(QList<quint32>* tables, QList<quint32>* reshaped);

  Connection& connection_;
  QSet<quint32> watched_;
};

}  // namespace host::server
