#pragma once
// The one result type inside the host: a code and a message. Host operations that
// modules call return bool; the object that failed keeps its last Status so a caller
// can ask why (lastError()). A default Status is success.

#include <QString>

namespace host {

enum class StatusCode {
  Ok,
  NotFound,      // no such table, field, record, form or file
  KeyViolation,  // a second record with the same key
  Locked,        // a record or table lock held by someone else
  Conflict,      // another user changed or deleted a record after it was read
  Syntax,        // a query or criterion text that does not parse
  InvalidValue,  // a value too long for its field, out of range, or of the wrong kind
  WrongMode,     // the operation needs edit mode, an open cursor, a current record...
  Io,            // the disk or SQLite refused: full, damaged file
  ReadOnly,      // a read-only file or folder: the table can be read, not changed
};

class Status {
 public:
  Status() = default;
  Status(StatusCode code, QString message) : code_(code), message_(std::move(message)) {}

  static Status ok() { return {}; }
  bool isOk() const { return code_ == StatusCode::Ok; }
  StatusCode code() const { return code_; }
  const QString& message() const { return message_; }

 private:
  StatusCode code_ = StatusCode::Ok;
  QString message_;
};

}  // namespace host
