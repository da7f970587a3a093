#pragma once
// A statement prepared once on the server and run many times with new values, for
// the steps a cursor repeats (locate, fetch a record, post). Values bind to $1, $2,
// ... as Connection::query binds them. The statement is prepared on its first run
// (again after a reconnect) and freed with the object; it must not outlive its
// connection.

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include "host/store/server/result.h"

namespace host::server {

class Connection;

class Statement {
 public:
  Statement(Connection& connection, const QString& sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Binds value to $position (from 1) for the next run.
  void bind(int position, const QVariant& value);
  // Runs the statement with the values bound; they stay bound for the next run.
  Result run();
  // Runs it with these values in place of the bound ones.
  Result run(const QVariantList& values);

 private:
  Connection& connection_;
  QByteArray sql_;
  QByteArray name_;         // empty until prepared
  quint64 preparedOn_ = 0;  // the connection's generation it was prepared on
  QVariantList values_;
};

}  // namespace host::server
