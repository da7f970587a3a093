#pragma once
// One connection to a PostgreSQL server, over libpq. It opens from a connection
// string, a URI or a service name (connectiontarget.h), takes its password only from
// libpq's own sources, and tells the server who is on it (clientidentity.h) as its
// application_name. sslmode and the rest stay as the target gives them.
//
// Every statement it runs has its values bound as parameters; identifiers are
// quoted with quoteIdentifier(). After a false return or a failed Result,
// lastError() says why; no text it keeps or returns holds a password. The search
// path is empty: every name this store writes is schema-qualified. Move-only.

#include <QString>
#include <QVariantList>

#include "host/status.h"
#include "host/store/server/clientidentity.h"
#include "host/store/server/result.h"

struct pg_conn;

namespace host::server {

class Connection {
 public:
  Connection() = default;
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;

  // Opens target: a connection string or URI as libpq reads it, or a bare word as a
  // service name. False when the target holds a password (InvalidValue) or the
  // server cannot be reached or refuses the login (Io).
  bool open(const QString& target, Status* error = nullptr);
  bool open(const QString& target, const ClientIdentity& identity, Status* error = nullptr);
  void close();
  bool isOpen() const { return connection_ != nullptr; }
  // True while a transaction is open on the connection (BEGIN without its end).
  bool inTransaction() const;

  // Runs statements that take no values and return no rows (schema changes, BEGIN).
  bool exec(const QString& sql);
  // Runs a statement for clean-up after a failure (ROLLBACK, DEALLOCATE): lastError()
  // keeps the failure that called for it.
  void execQuietly(const QString& sql);
  // Runs one statement with values bound to $1, $2, ... in order: a null QVariant
  // binds NULL, integers bind as bigint, bools as boolean, doubles as double
  // precision, everything else as text that the server reads as the type the
  // statement needs.
  Result query(const QString& sql, const QVariantList& values = {});

  // name as an SQL identifier ("Title" -> "\"Title\""), quoted by libpq for the
  // connection's encoding.
  QString quoteIdentifier(const QString& name) const;

  const Status& lastError() const { return lastError_; }
  const ClientIdentity& identity() const { return identity_; }
  // The role the connection logged in as.
  const QString& role() const { return role_; }
  // The server process of this connection (pg_backend_pid()).
  int serverProcess() const;
  // "quennet_test on /tmp/x:5432 as alice", for messages; never a password. Empty
  // while libpq knows no database (a failed connection that never got that far).
  QString describe() const;

  // The libpq handle, for the store's own parts (notices, statements).
  pg_conn* handle() const { return connection_; }
  // Keeps a failure as lastError() with passwords removed; returns false.
  bool fail(const Status& status);
  // The Status a failed statement reads as, from the connection's last message.
  Status statusOf(struct pg_result* result) const;
  // A name for a new prepared statement on this connection.
  QByteArray nextStatementName();

 private:
  QString scrub(const QString& text) const;

  pg_conn* connection_ = nullptr;
  ClientIdentity identity_;
  QString role_;
  Status lastError_;
  int statements_ = 0;
};

}  // namespace host::server
