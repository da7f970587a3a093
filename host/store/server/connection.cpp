#include "host/store/server/connection.h"

#include <libpq-fe.h>
#include <poll.h>

#include <QThread>

#include "host/store/server/boundvalues.h"
#include "host/store/server/connectiontarget.h"

namespace host::server {

namespace {

// Server notices (a table already there, a name cut short) would go to standard
// error by default; the store says what matters through its own Status.
void ignoreNotice(void*, const char*) {}

// libpq ends its messages with a newline and gives null for an absent error field; trimmed, either
// can stand inside a sentence.
QString trimmedMessage(const char* text) { return QString::fromUtf8(text ? text : "").trimmed(); }

}  // namespace

Connection::~Connection() { close(); }

Connection::Connection(Connection&& other) noexcept
    : connection_(other.connection_),
      identity_(std::move(other.identity_)),
      role_(std::move(other.role_)),
      lastError_(std::move(other.lastError_)),
      statements_(other.statements_),
      target_(std::move(other.target_)),
      keeper_(std::move(other.keeper_)),
      lost_(other.lost_),
      transactionLost_(other.transactionLost_),
      triedSinceLoss_(other.triedSinceLoss_),
      idle_(other.idle_),
      generation_(other.generation_) {
  other.connection_ = nullptr;
}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    close();
    connection_ = other.connection_;
    identity_ = std::move(other.identity_);
    role_ = std::move(other.role_);
    lastError_ = std::move(other.lastError_);
    statements_ = other.statements_;
    target_ = std::move(other.target_);
    keeper_ = std::move(other.keeper_);
    lost_ = other.lost_;
    transactionLost_ = other.transactionLost_;
    triedSinceLoss_ = other.triedSinceLoss_;
    idle_ = other.idle_;
    generation_ = other.generation_;
    other.connection_ = nullptr;
  }
  return *this;
}

bool Connection::open(const QString& target, Status* error) { return open(target, ClientIdentity::self(), error); }

bool Connection::open(const QString& target, const ClientIdentity& identity, Status* error) {
  close();
  identity_ = identity;
  lastError_ = Status::ok();
  const QString trimmed = target.trimmed();
  const bool service = !isServerTarget(trimmed);
  if (!service && !checkTarget(trimmed, &lastError_)) {
    if (error) *error = lastError_;
    return false;
  }
  target_ = trimmed;
  if (connect()) return true;
  if (error) *error = lastError_;
  return false;
}

bool Connection::connect() {
  const QString& trimmed = target_;
  const bool service = !isServerTarget(trimmed);
  const QByteArray targetText = trimmed.toUtf8();
  const QByteArray applicationName = identity_.applicationName().toLatin1();
  // Earlier keywords are defaults that the target may override; the ones after it
  // are the store's own: who is connecting, and the encoding its texts are in.
  const char* keywords[] = {"connect_timeout", service ? "service" : "dbname", "application_name", "client_encoding",
                            nullptr};
  const char* values[] = {"10", targetText.constData(), applicationName.constData(), "UTF8", nullptr};
  connection_ = PQconnectdbParams(keywords, values, service ? 0 : 1);
  if (!connection_ || PQstatus(connection_) != CONNECTION_OK) {
    const QString why = connection_ ? trimmedMessage(PQerrorMessage(connection_)) : QStringLiteral("out of memory");
    // A connection that failed before libpq knew the database (an unknown service, a
    // file it could not read) is named as the user named it.
    QString place = describe();
    if (place.isEmpty()) place = trimmed;
    const QString known = connection_ ? QString::fromUtf8(PQpass(connection_)) : QString();
    PQfinish(connection_);
    connection_ = nullptr;
    lastError_ = {
        StatusCode::Io,
        withoutPasswords(QStringLiteral("Cannot connect to the server catalogue %1: %2").arg(place, why), known)};
    return false;
  }
  idle_ = true;
  PQsetNoticeProcessor(connection_, ignoreNotice, nullptr);
  // Names are never looked up along a search path that another role could put a
  // table or function of its own on.
  // Directly on the handle: a failure here is the connect's, never a loss to recover.
  PGresult* raw = PQexec(connection_, "SELECT pg_catalog.set_config('search_path', '', false), current_user");
  Status sessionStatus = statusOf(raw);
  Result session(raw, std::move(sessionStatus));
  if (!session.isOk()) {
    const Status why = session.status();
    PQfinish(connection_);
    connection_ = nullptr;
    lastError_ = why;
    return false;
  }
  role_ = session.text(0, 1);
  return true;
}

void Connection::close() {
  if (connection_) PQfinish(connection_);
  connection_ = nullptr;
  role_.clear();
  lost_ = transactionLost_ = triedSinceLoss_ = false;
  idle_ = true;
}

QString Connection::lostReason() {
  return QStringLiteral(
      "no connection to the server (the connection to the server was lost; Quennet reconnects as soon as the server "
      "answers again)");
}

void Connection::noteLost(bool inTransaction) {
  if (inTransaction) transactionLost_ = true;
  if (lost_) return;
  lost_ = true;
  triedSinceLoss_ = false;
  if (keeper_.lost) keeper_.lost();
}

bool Connection::reconnect() {
  static constexpr int kOneTry[] = {0};
  const bool round = !triedSinceLoss_;
  triedSinceLoss_ = true;
  const int* delays = round ? kReconnectDelaysMs : kOneTry;
  const size_t tries = round ? std::size(kReconnectDelaysMs) : 1;
  pg_conn* old = connection_;
  const QString role = role_;
  for (size_t i = 0; i < tries; ++i) {
    if (delays[i] > 0) QThread::msleep(ulong(delays[i]));
    connection_ = nullptr;
    if (connect()) {
      PQfinish(old);
      lost_ = false;
      ++generation_;
      if (keeper_.restored) keeper_.restored();
      return true;
    }
  }
  // Kept, so that the connection still reads as open and lost until it is made again.
  connection_ = old;
  role_ = role;
  lastError_ = {StatusCode::Io, lostReason()};
  return false;
}

namespace {

// True when the server has ended this idle session: what it sent meanwhile (its
// farewell, then the end of the stream) is read without waiting, as long as more is
// there to read.
bool sessionEnded(pg_conn* handle) {
  for (int reads = 0; reads < 8; ++reads) {
    pollfd socket{PQsocket(handle), POLLIN, 0};
    if (socket.fd < 0) return true;
    if (::poll(&socket, 1, 0) <= 0) break;
    if (!PQconsumeInput(handle)) return true;
    if (PQstatus(handle) == CONNECTION_BAD) return true;
  }
  return PQstatus(handle) == CONNECTION_BAD;
}

}  // namespace

pg_result* Connection::run(const std::function<pg_result*(pg_conn*)>& send, bool endsTransaction) {
  if (!connection_) return nullptr;
  if (transactionLost_) {
    // The transaction died with the connection: nothing of it runs on a new one.
    if (endsTransaction) transactionLost_ = false;
    return nullptr;
  }
  // A session the server ended between statements (a restart) has left its farewell
  // and the closed socket behind: read them before sending, so that the statement
  // goes to a new session and is never sent twice. Only outside a transaction: one
  // that was open died with the session and must say so.
  if (!lost_ && idle_ && sessionEnded(connection_)) noteLost(false);
  if (lost_ && !reconnect()) return nullptr;
  const bool wasIdle = idle_;
  pg_result* result = send(connection_);
  if (PQstatus(connection_) != CONNECTION_BAD) {
    idle_ = PQtransactionStatus(connection_) == PQTRANS_IDLE;
    return result;
  }
  // Lost while the statement ran: the server may have carried it out before it went,
  // so it is not sent again; it fails with the reason and the next one reconnects.
  PQclear(result);
  noteLost(!wasIdle && !endsTransaction);
  return nullptr;
}

QString Connection::scrub(const QString& text) const {
  return withoutPasswords(text, connection_ ? QString::fromUtf8(PQpass(connection_)) : QString());
}

bool Connection::fail(const Status& status) {
  lastError_ = {status.code(), scrub(status.message())};
  return false;
}

Status Connection::statusOf(pg_result* result) const {
  if (!connection_) return {StatusCode::Io, QStringLiteral("Not connected to the server")};
  if (!result && (lost_ || transactionLost_)) return {StatusCode::Io, lostReason()};
  if (!result) return {StatusCode::Io, scrub(trimmedMessage(PQerrorMessage(connection_)))};
  const ExecStatusType status = PQresultStatus(result);
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return Status::ok();
  const QString state = QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
  QString message = trimmedMessage(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
  if (message.isEmpty()) message = trimmedMessage(PQresultErrorMessage(result));
  if (PQstatus(connection_) != CONNECTION_OK)
    message = QStringLiteral("The connection to the server was lost: %1").arg(message);
  return {statusCodeFor(state), scrub(message)};
}

bool Connection::inTransaction() const {
  return connection_ && (transactionLost_ || (!lost_ && PQtransactionStatus(connection_) != PQTRANS_IDLE));
}

namespace {

bool endsTransaction(const QString& sql) {
  const QString word = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
  return word == QLatin1String("COMMIT") || word == QLatin1String("ROLLBACK") || word == QLatin1String("END");
}

}  // namespace

bool Connection::exec(const QString& sql) {
  if (!connection_) return fail({StatusCode::Io, QStringLiteral("Not connected to the server")});
  const QByteArray text = sql.toUtf8();
  PGresult* raw = run([&](pg_conn* handle) { return PQexec(handle, text.constData()); }, endsTransaction(sql));
  const Status status = statusOf(raw);
  PQclear(raw);
  if (!status.isOk()) return fail(status);
  return true;
}

void Connection::execQuietly(const QString& sql) {
  // Clean-up never waits for a server that is away: a lost connection holds nothing
  // to clean up.
  if (transactionLost_ && endsTransaction(sql)) transactionLost_ = false;
  if (!connection_ || lost_) return;
  PQclear(PQexec(connection_, sql.toUtf8().constData()));
  if (PQstatus(connection_) == CONNECTION_BAD)
    noteLost(false);
  else
    idle_ = PQtransactionStatus(connection_) == PQTRANS_IDLE;
}

Result Connection::query(const QString& sql, const QVariantList& values) {
  if (!connection_) {
    fail({StatusCode::Io, QStringLiteral("Not connected to the server")});
    return Result(nullptr, lastError_);
  }
  const BoundValues bound(values);
  const QByteArray text = sql.toUtf8();
  PGresult* raw = run([&](pg_conn* handle) {
    return PQexecParams(handle, text.constData(), bound.count(), bound.types.data(), bound.pointers.data(), nullptr,
                        nullptr, 0);
  });
  Status status = statusOf(raw);
  if (!status.isOk()) lastError_ = status;
  return Result(raw, std::move(status));
}

QString Connection::quoteIdentifier(const QString& name) const {
  const QByteArray text = name.toUtf8();
  if (connection_) {
    // Null means libpq could not quote the name, for instance because its bytes are invalid in the
    // connection's encoding. The lines below then quote by hand, as they do without a connection:
    // a"b becomes "a""b".
    if (char* quoted = PQescapeIdentifier(connection_, text.constData(), size_t(text.size()))) {
      const QString result = QString::fromUtf8(quoted);
      PQfreemem(quoted);
      return result;
    }
  }
  QString inner = name;
  inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + inner + QLatin1Char('"');
}

int Connection::serverProcess() const { return connection_ ? PQbackendPID(connection_) : 0; }

QString Connection::describe() const {
  const QString database = connection_ ? QString::fromUtf8(PQdb(connection_)) : QString();
  if (database.isEmpty()) return {};
  const QString host = QString::fromUtf8(PQhost(connection_));
  const QString port = QString::fromUtf8(PQport(connection_));
  const QString user = QString::fromUtf8(PQuser(connection_));
  // One arg() call with all four values fills the markers in a single pass, so a "%3" inside a
  // database name stays as it is. An empty port or user loses its separator too, down to "cases on
  // localhost".
  return QStringLiteral("%1 on %2%3%4")
      .arg(database, host.isEmpty() ? QStringLiteral("localhost") : host,
           port.isEmpty() ? QString() : QLatin1Char(':') + port,
           user.isEmpty() ? QString() : QStringLiteral(" as ") + user);
}

// Counts up before use, so the first name is quennet_1. close() leaves the counter alone, and
// names do not repeat when the object is opened again.
QByteArray Connection::nextStatementName() { return "quennet_" + QByteArray::number(++statements_); }

}  // namespace host::server
