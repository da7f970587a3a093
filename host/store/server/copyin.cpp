#include "host/store/server/copyin.h"

#include <libpq-fe.h>

#include "host/store/server/connection.h"

namespace host::server {

namespace {

constexpr qsizetype kSendAt = 256 * 1024;  // bytes gathered before they go to the server

// The escapes COPY's text format needs; every other byte of UTF-8 stands as it is.
const char* escapeOf(char byte) {
  switch (byte) {
    case '\\':
      return "\\\\";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    default:
      return nullptr;
  }
}

// Appends value to line as COPY's text format writes it.
void appendValue(const QVariant& value, QByteArray* line) {
  if (!value.isValid() || value.isNull()) {
    line->append("\\N");
    return;
  }
  if (value.metaType().id() != QMetaType::QString) {
    line->append(QByteArray::number(value.toLongLong()));
    return;
  }
  const QByteArray text = value.toString().toUtf8();
  qsizetype plain = 0;  // start of the run of bytes not yet appended
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (const char* escape = escapeOf(text[i])) {
      line->append(text.constData() + plain, i - plain);
      line->append(escape);
      plain = i + 1;
    }
  }
  line->append(text.constData() + plain, text.size() - plain);
}

}  // namespace

CopyIn::~CopyIn() { abandon(); }

bool CopyIn::failWith(const Status& status) {
  connection_.fail(status);  // without passwords, as every message of the store
  error_ = connection_.lastError();
  return false;
}

bool CopyIn::begin(const QString& qualifiedTable, const QString& columns) {
  error_ = {};
  PGconn* handle = connection_.handle();
  if (!handle) return failWith({StatusCode::Io, QStringLiteral("Not connected to the server")});
  buffer_.clear();
  PGresult* started =
      PQexec(handle, QStringLiteral("COPY %1(%2) FROM STDIN").arg(qualifiedTable, columns).toUtf8().constData());
  const bool copying = started && PQresultStatus(started) == PGRES_COPY_IN;
  const Status why = copying ? Status::ok() : connection_.statusOf(started);
  PQclear(started);
  if (!copying) return failWith(why);
  open_ = true;
  return true;
}

bool CopyIn::add(const QVariantList& values) {
  error_ = {};
  if (!open_) return failWith({StatusCode::WrongMode, QStringLiteral("No copy is open")});
  for (const QVariant& value : values) {
    if (value.metaType().id() == QMetaType::QString && value.toString().contains(QChar(0)))
      return failWith({StatusCode::InvalidValue, QStringLiteral("a text holds a NUL character, which the server "
                                                                "cannot keep")});
  }
  for (qsizetype i = 0; i < values.size(); ++i) {
    if (i > 0) buffer_.append('\t');
    appendValue(values[i], &buffer_);
  }
  buffer_.append('\n');
  return buffer_.size() < kSendAt || send();
}

bool CopyIn::send() {
  PGconn* handle = connection_.handle();
  // What the server has said meanwhile is read first: a refusal ends the copy early
  // rather than after the whole stream.
  if (PQconsumeInput(handle) == 0 || PQputCopyData(handle, buffer_.constData(), int(buffer_.size())) != 1) {
    open_ = false;
    buffer_.clear();
    return takeResult(nullptr);
  }
  buffer_.clear();
  return true;
}

bool CopyIn::finish(qint64* rows) {
  error_ = {};
  if (!open_) return failWith({StatusCode::WrongMode, QStringLiteral("No copy is open")});
  if (!buffer_.isEmpty() && !send()) return false;
  open_ = false;
  if (PQputCopyEnd(connection_.handle(), nullptr) != 1) return takeResult(nullptr);
  return takeResult(rows);
}

bool CopyIn::takeResult(qint64* rows) {
  PGconn* handle = connection_.handle();
  bool ok = false;
  Status why{StatusCode::Io, QStringLiteral("The server ended the copy without a word: %1")
                                 .arg(QString::fromUtf8(PQerrorMessage(handle)).trimmed())};
  bool decided = false;
  while (PGresult* result = PQgetResult(handle)) {
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_COPY_IN) {
      // The server still waits for data the client could not send: end it.
      PQputCopyEnd(handle, "the client could not send the rest");
    } else if (!decided) {
      decided = true;
      if (status == PGRES_COMMAND_OK) {
        ok = true;
        if (rows) *rows = QByteArray(PQcmdTuples(result)).toLongLong();
      } else {
        why = connection_.statusOf(result);
        // Which row and which value, as the server tells them.
        const QString detail = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL)).trimmed();
        if (!detail.isEmpty()) why = {why.code(), why.message() + QStringLiteral(" (") + detail + QLatin1Char(')')};
      }
    }
    PQclear(result);
  }
  if (ok && rows) return true;
  if (ok) why = {StatusCode::Io, QStringLiteral("The copy ended early")};
  return failWith(why);
}

void CopyIn::abandon() {
  if (!open_) return;
  open_ = false;
  buffer_.clear();
  PGconn* handle = connection_.handle();
  if (!handle) return;
  PQputCopyEnd(handle, "the copy was given up");
  while (PGresult* result = PQgetResult(handle)) PQclear(result);
}

}  // namespace host::server
