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
//
// A connection the server ends (a restart, a lost network) is noticed at the
// statement that finds it so: the connection opens again to the same target, with a
// bounded back-off (kReconnectDelaysMs on the first loss, one try at each later
// statement while the server stays away). A statement that found it lost outside a
// transaction is run again on the new one; inside a transaction the transaction is
// gone, so every statement up to its end (ROLLBACK, COMMIT) fails with the reason.
// While there is no connection every statement fails with lostReason(). The keeper,
// when set, hears of the loss once and puts the session back after each reconnect.

#include <QString>
#include <QVariantList>
#include <functional>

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

  // The reason every statement fails with while the connection is lost.
  static QString lostReason();
  // The waits before each try to connect again on the first loss; the total bounds how
  // long one statement waits for the server.
  static constexpr int kReconnectDelaysMs[] = {0, 250, 500, 1000, 2000};
  // What the owner of the connection does when it is lost (said once per loss) and
  // after it is made again (re-applies its session: settings, LISTEN, locks).
  struct Keeper {
    std::function<void()> lost;
    std::function<void()> restored;
  };
  void setKeeper(Keeper keeper) { keeper_ = std::move(keeper); }
  // True from the loss until a new connection is made.
  bool isLost() const { return lost_; }
  // Moves on with every new server session of this connection: what was prepared on
  // an older one is gone.
  quint64 generation() const { return generation_; }
  // Runs send on the libpq handle with the loss handling above; the result, or null
  // when there is no connection (statusOf then says why).
  struct pg_result* run(const std::function<struct pg_result*(pg_conn*)>& send, bool endsTransaction = false);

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
  // Makes the libpq connection to target_ and sets the session up. False with the
  // reason in lastError_.
  bool connect();
  // Opens the connection again after a loss: a round of tries with the back-off on
  // the first loss, one try afterwards. True when connected again.
  bool reconnect();
  void noteLost(bool inTransaction);

  pg_conn* connection_ = nullptr;
  ClientIdentity identity_;
  QString role_;
  Status lastError_;
  int statements_ = 0;
  QString target_;
  Keeper keeper_;
  bool lost_ = false;
  bool transactionLost_ = false;  // the loss ended a transaction that has not been ended here
  bool triedSinceLoss_ = false;
  bool idle_ = true;  // no transaction open after the last statement
  quint64 generation_ = 0;
};

}  // namespace host::server
