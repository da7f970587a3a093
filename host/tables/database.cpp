/*
 * Wraps SQLite connections and prepared statements in movable owners, and adds two SQL functions
 * for folding and matching text without regard to case. Opening a connection registers those
 * functions on it, so statements prepared afterwards can call them. A statement takes its values
 * through bind, then step returns true for as long as there is a row to read, and reset readies it
 * for new values. The SQL functions run the same folding and matching code as C++ callers, so both
 * sides agree.
 */
#include "host/tables/database.h"

#include <QFile>

namespace host {

Database::~Database() { close(); }

Database::Database(Database&& other) noexcept : db_(other.db_), path_(std::move(other.path_)) {
  other.db_ = nullptr;
}

Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    close();
    db_ = other.db_;
    path_ = std::move(other.path_);
    other.db_ = nullptr;
  }
  return *this;
}

// Any earlier connection is closed first, so a failed open leaves the object without one. The path
// is replaced only on success.
bool Database::open(const QString& path, Mode mode, Status* error) {
  close();
  // NOMUTEX turns off SQLite's own locking per connection, so two threads must not use one
  // connection at the same time.
  int flags = SQLITE_OPEN_NOMUTEX;
  switch (mode) {
    case Mode::ReadOnly:
      flags |= SQLITE_OPEN_READONLY;
      break;
    case Mode::ReadWrite:
      flags |= SQLITE_OPEN_READWRITE;
      break;
    case Mode::Create:
      flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
      break;
  }
  // Checked ahead of SQLite so that a missing file is reported as NotFound and not as a general Io
  // error.
  if (mode != Mode::Create && !QFile::exists(path)) {
    if (error) *error = {StatusCode::NotFound, QStringLiteral("Table file %1 does not exist").arg(path)};
    return false;
  }
  const QByteArray file = QFile::encodeName(path);
  const int result = sqlite3_open_v2(file.constData(), &db_, flags, nullptr);
  if (result != SQLITE_OK) {
    if (error) *error = {StatusCode::Io, QStringLiteral("Cannot open %1: %2").arg(path, QString::fromUtf8(sqlite3_errstr(result)))};
    // SQLite usually hands back a handle even when opening fails, and it still has to be closed.
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  path_ = path;
  sqlite3_busy_timeout(db_, 2000);
  sqlite3_extended_result_codes(db_, 1);
  registerTextFunctions(db_);
  return true;
}

void Database::close() {
  // The v2 call puts off the real close until the last statement is finalized, so a Statement may
  // outlive its Database.
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool Database::exec(const QString& sql, Status* error) {
  char* message = nullptr;
  const int result = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message);
  // Extended result codes are on, so the low byte is masked out to get the basic code: a unique
  // violation is 2067 (0x813), and 0x13 is 19, SQLITE_CONSTRAINT.
  if (result != SQLITE_OK) {
    if (error) {
      *error = {(result & 0xff) == SQLITE_CONSTRAINT ? StatusCode::KeyViolation : StatusCode::Io,
                QString::fromUtf8(message ? message : sqlite3_errstr(result))};
    }
    sqlite3_free(message);
    return false;
  }
  return true;
}

// SQLite keeps only the message of the latest call on the connection, so ask before making another
// one.
Status Database::lastStatus(StatusCode code) const {
  if (!db_) return {code, QStringLiteral("No open table file")};
  return {code, QString::fromUtf8(sqlite3_errmsg(db_))};
}

// If preparing fails, the statement stays null, lastResult_ holds the reason and step returns
// false.
Statement::Statement(const Database& db, const QString& sql) {
  const QByteArray text = sql.toUtf8();
  lastResult_ = sqlite3_prepare_v3(db.handle(), text.constData(), static_cast<int>(text.size()),
                                   SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
  if (lastResult_ != SQLITE_OK) {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
  }
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement::Statement(Statement&& other) noexcept
    : statement_(other.statement_), lastResult_(other.lastResult_) {
  other.statement_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(statement_);
    statement_ = other.statement_;
    lastResult_ = other.lastResult_;
    other.statement_ = nullptr;
  }
  return *this;
}

// Positions count from 1, while the columns read back count from 0. SQLite refuses to bind on a
// statement that has been stepped and not reset.
void Statement::bind(int position, const QVariant& value) {
  if (!value.isValid() || value.isNull()) {
    sqlite3_bind_null(statement_, position);
    return;
  }
  switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::Bool:
      sqlite3_bind_int64(statement_, position, value.toLongLong());
      return;
    default: {
      const QByteArray text = value.toString().toUtf8();
      // TRANSIENT makes SQLite copy the bytes, which is needed because the array dies at the end
      // of this block.
      sqlite3_bind_text(statement_, position, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
  }
}

// False means either that the rows ran out or that the step failed; lastResult_ tells SQLITE_DONE
// from an error.
bool Statement::step() {
  if (!statement_) return false;
  lastResult_ = sqlite3_step(statement_);
  return lastResult_ == SQLITE_ROW;
}

void Statement::reset() {
  if (!statement_) return;
  sqlite3_reset(statement_);
  // sqlite3_reset keeps the old values, so they are cleared here; a parameter not bound again is
  // then NULL.
  sqlite3_clear_bindings(statement_);
  lastResult_ = SQLITE_OK;
}

int Statement::columnCount() const { return statement_ ? sqlite3_column_count(statement_) : 0; }

QVariant Statement::value(int column) const {
  switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_NULL:
      return QVariant();
    case SQLITE_INTEGER:
      return QVariant::fromValue<qint64>(sqlite3_column_int64(statement_, column));
    case SQLITE_FLOAT:
      return QVariant(sqlite3_column_double(statement_, column));
    default:
      return text(column);
  }
}

qint64 Statement::integer(int column) const { return sqlite3_column_int64(statement_, column); }

QString Statement::text(int column) const {
  // The text must be fetched before its size, since this call may convert the value to UTF-8 and
  // change the byte count.
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  const int bytes = sqlite3_column_bytes(statement_, column);
  return data ? QString::fromUtf8(data, bytes) : QString();
}

// Doubles inner quotes, so a"b becomes "a""b".
QString quoteIdentifier(const QString& name) {
  QString inner = name;
  inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString foldText(const QString& text) { return text.toCaseFolded(); }

// Two dots stand for any run of characters, even none. With "ab..c..ef" and "ABxCyEF", the start
// leaves at = 2, "c" is found at 3 so at = 4, and the 3 characters left can hold "ef".
bool matchesPattern(const QString& text, const QString& pattern) {
  const QString value = foldText(text);
  const QStringList pieces = foldText(pattern).split(QStringLiteral(".."));
  // pieces[0] must start the text, the last piece must end it, the rest appear in order.
  if (pieces.size() == 1) return value == pieces[0];
  qsizetype at = 0;
  if (!value.startsWith(pieces.first())) return false;
  at = pieces.first().size();
  for (qsizetype i = 1; i + 1 < pieces.size(); ++i) {
    if (pieces[i].isEmpty()) continue;
    // Taking the earliest find leaves the most text for later pieces, so no backtracking is
    // needed.
    const qsizetype found = value.indexOf(pieces[i], at);
    if (found < 0) return false;
    at = found + pieces[i].size();
  }
  const QString& last = pieces.last();
  // The length test stops the last piece from reusing matched characters: "a..a" does not match
  // "a".
  return value.size() - at >= last.size() && value.endsWith(last);
}

namespace {

QString argumentText(sqlite3_value* value) {
  const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(value));
  return QString::fromUtf8(data, sqlite3_value_bytes(value));
}

void foldFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
  if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  const QByteArray folded = foldText(argumentText(arguments[0])).toUtf8();
  sqlite3_result_text(context, folded.constData(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// NULL on either side gives 0 and not NULL, so a negated match is true for such rows.
void matchFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
  if (sqlite3_value_type(arguments[0]) == SQLITE_NULL || sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
    sqlite3_result_int(context, 0);
    return;
  }
  sqlite3_result_int(context, matchesPattern(argumentText(arguments[0]), argumentText(arguments[1])) ? 1 : 0);
}

}  // namespace

void registerTextFunctions(sqlite3* db) {
  // DETERMINISTIC lets SQLite use the functions in indexes, so folding must keep giving the same
  // result for the same text.
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  sqlite3_create_function_v2(db, "quennet_fold", 1, flags, nullptr, foldFunction, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "quennet_match", 2, flags, nullptr, matchFunction, nullptr, nullptr, nullptr);
}

}  // namespace host
