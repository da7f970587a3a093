#pragma once
// One COPY ... FROM STDIN on a connection: many records sent to the server as one
// stream, the fastest way in (a round trip per 256 KiB, not per record). Values go
// in COPY's text format, every one escaped here: NULL as \N, a backslash, tab,
// newline or carriage return in text by its escape, numbers as digits, text as
// UTF-8. The table and its columns are quoted by the caller, as everywhere.
//
// While a copy is open the connection runs nothing else. The server checks every
// row (types, CHECK constraints, unique keys) and refuses the whole statement at the
// first it cannot take; the refusal comes back from send() or finish(). A copy given
// up (abandon(), or the object destroyed while open) makes the server fail the
// statement, and so the transaction it is in. A false return keeps the reason in
// lastError().

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include "host/status.h"

namespace host::server {

class Connection;

class CopyIn {
 public:
  explicit CopyIn(Connection& connection) : connection_(connection) {}
  ~CopyIn();
  CopyIn(const CopyIn&) = delete;
  CopyIn& operator=(const CopyIn&) = delete;

  // Starts COPY qualifiedTable(columns) FROM STDIN. columns: quoted and joined.
  bool begin(const QString& qualifiedTable, const QString& columns);
  bool isOpen() const { return open_; }
  // Adds one record, values in column order: null, a whole number (qint64) or
  // text. InvalidValue for text holding a NUL character, which the server cannot
  // keep in text (nothing of the record is added then).
  bool add(const QVariantList& values);
  // Sends the rest and ends the copy; *rows gets the count the server took.
  bool finish(qint64* rows);
  // Ends an open copy as failed; the server rolls the statement back.
  void abandon();

  const Status& lastError() const { return error_; }

 private:
  bool send();
  bool failWith(const Status& status);
  // Reads the outcome of the statement once the copy has ended (or the server
  // refused it while it ran).
  bool takeResult(qint64* rows);

  Connection& connection_;
  QByteArray buffer_;
  bool open_ = false;
  Status error_;
};

}  // namespace host::server
