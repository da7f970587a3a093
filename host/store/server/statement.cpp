#include "host/store/server/statement.h"

#include <libpq-fe.h>

#include "host/store/server/boundvalues.h"
#include "host/store/server/connection.h"

namespace host::server {

Statement::Statement(Connection& connection, const QString& sql) : connection_(connection), sql_(sql.toUtf8()) {}

Statement::~Statement() {
  // A statement prepared on an older server session went with it.
  if (!name_.isEmpty() && connection_.isOpen() && preparedOn_ == connection_.generation())
    connection_.execQuietly(QStringLiteral("DEALLOCATE %1").arg(QString::fromLatin1(name_)));
}

// Skipped positions are filled with null values: bind(3, x) on an empty list leaves $1 and $2 null
// and stores x at index 2.
void Statement::bind(int position, const QVariant& value) {
  while (values_.size() < position) values_.append(QVariant());
  values_[position - 1] = value;
}

Result Statement::run() { return run(values_); }

Result Statement::run(const QVariantList& values) {
  if (!connection_.handle()) {
    connection_.fail({StatusCode::Io, QStringLiteral("Not connected to the server")});
    return Result(nullptr, connection_.lastError());
  }
  const BoundValues bound(values);
  // Prepared on first use, and again on a new server session after a reconnect.
  PGresult* raw = connection_.run([&](PGconn* handle) -> PGresult* {
    if (name_.isEmpty() || preparedOn_ != connection_.generation()) {
      const QByteArray name = connection_.nextStatementName();
      PGresult* prepared = PQprepare(handle, name.constData(), sql_.constData(), bound.count(), bound.types.data());
      if (PQresultStatus(prepared) != PGRES_COMMAND_OK) return prepared;
      PQclear(prepared);
      name_ = name;
      preparedOn_ = connection_.generation();
    }
    return PQexecPrepared(handle, name_.constData(), bound.count(), bound.pointers.data(), nullptr, nullptr, 0);
  });
  Status status = connection_.statusOf(raw);
  if (!status.isOk()) connection_.fail(status);
  return Result(raw, std::move(status));
}

}  // namespace host::server
