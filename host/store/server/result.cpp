#include "host/store/server/result.h"

#include <libpq-fe.h>

namespace host::server {

namespace {

// Type oids of the server's built-in types (pg_type), fixed across versions.
constexpr Oid kBoolOid = 16;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kOidOid = 26;

}  // namespace

Result::Result(pg_result* result, Status failure) : result_(result), status_(std::move(failure)) {}

Result::~Result() { PQclear(result_); }

// The source's pointer is nulled, so one object alone clears the PGresult; PQclear() takes null,
// which lets the emptied source be destroyed.
Result::Result(Result&& other) noexcept : result_(other.result_), status_(std::move(other.status_)) {
  other.result_ = nullptr;
}

Result& Result::operator=(Result&& other) noexcept {
  // Without this test a self-move would free the result and then keep the dangling pointer.
  if (this != &other) {
    PQclear(result_);
    result_ = other.result_;
    status_ = std::move(other.status_);
    other.result_ = nullptr;
  }
  return *this;
}

QString Result::sqlState() const {
  if (!result_ || isOk()) return {};
  return QString::fromLatin1(PQresultErrorField(result_, PG_DIAG_SQLSTATE));
}

bool Result::privilegeRefused() const { return sqlState() == QLatin1String("42501"); }

int Result::rowCount() const { return result_ && isOk() ? PQntuples(result_) : 0; }

int Result::columnCount() const { return result_ && isOk() ? PQnfields(result_) : 0; }

// PQcmdTuples() gives text, empty for a command that counts no rows, which converts to 0.
qint64 Result::affectedRows() const { return result_ ? QByteArray(PQcmdTuples(result_)).toLongLong() : 0; }

bool Result::isNull(int row, int column) const { return !result_ || PQgetisnull(result_, row, column) == 1; }

QString Result::text(int row, int column) const {
  if (isNull(row, column)) return {};
  return QString::fromUtf8(PQgetvalue(result_, row, column), PQgetlength(result_, row, column));
}

qint64 Result::integer(int row, int column) const {
  return isNull(row, column) ? 0 : QByteArray(PQgetvalue(result_, row, column)).toLongLong();
}

bool Result::boolean(int row, int column) const {
  return !isNull(row, column) && PQgetvalue(result_, row, column)[0] == 't';
}

QVariant Result::value(int row, int column) const {
  if (isNull(row, column)) return {};
  switch (PQftype(result_, column)) {
    case kInt2Oid:
    case kInt4Oid:
    case kInt8Oid:
    case kOidOid:
      return QVariant::fromValue<qint64>(integer(row, column));
    case kBoolOid:
      return boolean(row, column);
    default:
      return text(row, column);
  }
}

StatusCode statusCodeFor(const QString& sqlState) {
  if (sqlState == QLatin1String("23505")) return StatusCode::KeyViolation;
  // Check violations (a text past its size), too long, out of range, bad number.
  if (sqlState == QLatin1String("23514") || sqlState == QLatin1String("22001") || sqlState == QLatin1String("22003") ||
      sqlState == QLatin1String("22P02") || sqlState == QLatin1String("23502"))
    return StatusCode::InvalidValue;
  if (sqlState == QLatin1String("55P03")) return StatusCode::Locked;
  if (sqlState == QLatin1String("40001") || sqlState == QLatin1String("40P01")) return StatusCode::Conflict;
  if (sqlState == QLatin1String("42501") || sqlState == QLatin1String("25006")) return StatusCode::ReadOnly;
  if (sqlState == QLatin1String("42P01") || sqlState == QLatin1String("42703") || sqlState == QLatin1String("3F000"))
    return StatusCode::NotFound;
  if (sqlState == QLatin1String("42601")) return StatusCode::Syntax;
  // An empty SQLSTATE, as sqlState() gives when there is no result, ends here too.
  return StatusCode::Io;
}

}  // namespace host::server
