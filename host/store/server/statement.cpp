/*
 * Runs one SQL text repeatedly through libpq, preparing it lazily. bind() fills a value list that
 * run() passes on; both forms of run() end in the same prepare-then-execute path, and errors are
 * recorded on the connection as well as in the Result.
 */
#include "host/store/server/statement.h"

#include <libpq-fe.h>

#include "host/store/server/boundvalues.h"
#include "host/store/server/connection.h"

namespace host::server {

Statement::Statement(Connection& connection, const QString& sql) : connection_(connection), sql_(sql.toUtf8()) {}

Statement::~Statement() {
  if (!name_.isEmpty() && connection_.isOpen())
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
  PGconn* handle = connection_.handle();
  if (!handle) {
    connection_.fail({StatusCode::Io, QStringLiteral("Not connected to the server")});
    return Result(nullptr, connection_.lastError());
  }
  const BoundValues bound(values);
  if (name_.isEmpty()) {
    const QByteArray name = connection_.nextStatementName();
    PGresult* prepared = PQprepare(handle, name.constData(), sql_.constData(), bound.count(), bound.types.data());
    Status status = connection_.statusOf(prepared);
    if (!status.isOk()) {
      connection_.fail(status);
      return Result(prepared, std::move(status));
    }
    PQclear(prepared);
    // The name is kept only after a successful prepare, so a failed one is tried again on the next
    // run and the destructor has nothing to free.
    name_ = name;
  }
  PGresult* raw = PQexecPrepared(handle, name_.constData(), bound.count(), bound.pointers.data(), nullptr, nullptr, 0);
  Status status = connection_.statusOf(raw);
  if (!status.isOk()) connection_.fail(status);
  return Result(raw, std::move(status));
}

}  // namespace host::server
