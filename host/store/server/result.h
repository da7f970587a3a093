#pragma once
// The outcome of one statement on the server: its rows with typed reads, or the
// reason it failed as a Status (code from the SQLSTATE, message without passwords).
// Owns its PGresult; move-only.

#include <QString>
#include <QVariant>

#include "host/status.h"

struct pg_result;

namespace host::server {

class Result {
 public:
  Result() = default;
  // Takes ownership of result (may be null: the connection failed). When the result
  // is an error, `failure` is the Status it reads as.
  Result(pg_result* result, Status failure);
  ~Result();
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  Result(Result&& other) noexcept;
  Result& operator=(Result&& other) noexcept;

  bool isOk() const { return status_.isOk(); }
  const Status& status() const { return status_; }
  // The server's SQLSTATE ("23505"), empty when the statement succeeded.
  QString sqlState() const;
  // The server refused the statement for the role's rights (42501).
  bool privilegeRefused() const;

  int rowCount() const;
  int columnCount() const;
  // Rows changed by INSERT, UPDATE or DELETE.
  qint64 affectedRows() const;

  bool isNull(int row, int column) const;
  QString text(int row, int column) const;
  qint64 integer(int row, int column) const;
  bool boolean(int row, int column) const;
  // null, qint64 for smallint, integer, bigint and oid, bool for boolean, QString
  // otherwise.
  QVariant value(int row, int column) const;

 private:
  pg_result* result_ = nullptr;
  Status status_;
};

// The StatusCode that an SQLSTATE reads as: KeyViolation for a unique violation,
// InvalidValue for a refused value, Locked, Conflict, ReadOnly for a privilege the
// role lacks, NotFound for a missing table or column, Io for the rest.
StatusCode statusCodeFor(const QString& sqlState);

}  // namespace host::server
