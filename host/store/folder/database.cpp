#include "host/store/folder/internal/database.h"

#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <string>
#include <string_view>
#include <vector>

#include "host/store/boundkind.h"
#include "host/values/textfold.h"

namespace host {

namespace {
Database::OpenObserver openObserver = nullptr;
}

Database::~Database() { close(); }

void Database::setOpenObserver(OpenObserver observer) { openObserver = observer; }

Database::Database(Database&& other) noexcept : db_(other.db_), path_(std::move(other.path_)) { other.db_ = nullptr; }

Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    close();
    db_ = other.db_;
    path_ = std::move(other.path_);
    other.db_ = nullptr;
  }
  return *this;
}

namespace {

// Whether this process may change the file: the file and its folder are writable (a
// WAL file needs its -wal and -shm beside it, a rollback journal its -journal).
bool mayWrite(const QString& path) {
  const QByteArray file = QFile::encodeName(path);
  const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
  return ::access(file.constData(), W_OK) == 0 && ::access(folder.constData(), W_OK) == 0;
}

// A URI that opens the file read-only as a file nobody changes: SQLite then needs no
// -shm, which a read-only folder cannot hold. The path is percent-encoded, so "?" or
// "#" in a folder name stay part of it.
QByteArray immutableUri(const QString& path) {
  return (QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1")).toUtf8();
}

bool isReadOnlyFailure(int result) { return (result & 0xff) == SQLITE_READONLY || (result & 0xff) == SQLITE_CANTOPEN; }

const char kProbe[] = "SELECT count(*) FROM sqlite_schema";

// A read-only connection cannot undo what a writer that stopped part-way left in the
// file's rollback journal, and refuses to read; a connection that may write undoes it
// on its first read. True when that was done.
bool rollBackHotJournal(const QByteArray& file) {
  sqlite3* writer = nullptr;
  bool done = false;
  if (sqlite3_open_v2(file.constData(), &writer, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(writer, 2000);
    done = sqlite3_exec(writer, kProbe, nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  sqlite3_close(writer);
  return done;
}

bool holdsData(const QString& path) { return QFileInfo(path).size() > 0; }

// The busy handler of every connection. SQLite's own busy timeout looks again ever
// more rarely (every 100 ms after the first third of a second), so while several
// processes write the file by turns a waiter keeps missing the moments it is free and
// gives up, "database is locked", though no one held the file for long. This one
// looks again every few milliseconds (the pause varies, so waiters do not fall into
// step with a writer) until kBusyWaitMs have passed since the wait began.
constexpr qint64 kBusyWaitMs = 5000;

int waitWhileBusy(void*, int count) {
  thread_local QElapsedTimer waited;
  if (count == 0) waited.start();
  if (waited.elapsed() >= kBusyWaitMs) return 0;
  ::usleep(useconds_t(500 + (count * 379) % 2500));
  return 1;
}

}  // namespace

bool Database::openWith(const QByteArray& name, int flags, Status* error) {
  const int result = sqlite3_open_v2(name.constData(), &db_, flags, nullptr);
  if (result == SQLITE_OK) return true;
  if (error)
    *error = {StatusCode::Io,
              QStringLiteral("Cannot open %1: %2").arg(path_, QString::fromUtf8(sqlite3_errstr(result)))};
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  return false;
}

bool Database::open(const QString& path, Mode mode, Status* error) {
  close();
  if (openObserver) openObserver(path);
  path_ = path;
  if (mode != Mode::Create && !QFile::exists(path)) {
    if (error) *error = {StatusCode::NotFound, QStringLiteral("Table file %1 does not exist").arg(path)};
    return false;
  }
  // URI names let a connection ATTACH a table file read-only ("file:...?mode=ro"); the
  // paths the host opens are absolute, so they never read as URIs themselves.
  const int common = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
  const bool readOnly = mode == Mode::ReadOnly || (mode == Mode::ReadWrite && !mayWrite(path));
  int flags = common;
  if (readOnly)
    flags |= SQLITE_OPEN_READONLY;
  else
    flags |= mode == Mode::Create ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READWRITE;
  const QByteArray file = QFile::encodeName(path);
  if (!openWith(file, flags, error)) return false;
  if (readOnly || sqlite3_db_readonly(db_, "main") == 1) {
    // SQLite opened a write-protected file for reading. A WAL file read in a folder
    // that cannot hold its -shm fails on the first read.
    // Such a file is read as immutable, unless its -wal holds changes that only a
    // writer can apply (reading past them would show an older table) or its rollback
    // -journal holds a change that only a writer can undo.
    int probe = sqlite3_exec(db_, kProbe, nullptr, nullptr, nullptr);
    if (probe != SQLITE_OK && sqlite3_extended_errcode(db_) == SQLITE_READONLY_ROLLBACK && mayWrite(path) &&
        rollBackHotJournal(file))
      probe = sqlite3_exec(db_, kProbe, nullptr, nullptr, nullptr);
    if (isReadOnlyFailure(probe)) {
      sqlite3_close(db_);
      db_ = nullptr;
      // What a read-only reader of the file alone would miss: changes a writer has
      // not yet moved into it, or a change half-written into it that a writer undoes.
      const struct {
        const char* suffix;
        const char* waiting;
      } pending[] = {{"-wal", "changes not yet written into it wait in"},
                     {"-journal", "a change that was being written into it waits to be undone in"}};
      for (const auto& side : pending) {
        if (!holdsData(path + QLatin1String(side.suffix))) continue;
        if (error)
          *error = {StatusCode::ReadOnly, QStringLiteral("Cannot read %1: it is read-only, and %2 %1%3; open it once "
                                                         "where it can be written")
                                              .arg(path, QLatin1String(side.waiting), QLatin1String(side.suffix))};
        return false;
      }
      if (!openWith(immutableUri(path), common | SQLITE_OPEN_READONLY, error)) return false;
    }
  }
  sqlite3_busy_handler(db_, &waitWhileBusy, nullptr);
  sqlite3_extended_result_codes(db_, 1);
  registerTextFunctions(db_);
  return true;
}

bool Database::isReadOnly() const { return db_ && sqlite3_db_readonly(db_, "main") == 1; }

void Database::close() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool Database::exec(const QString& sql, Status* error) {
  char* message = nullptr;
  const int result = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message);
  if (result != SQLITE_OK) {
    if (error) {
      *error = {(result & 0xff) == SQLITE_CONSTRAINT ? StatusCode::KeyViolation
                : (result & 0xff) == SQLITE_READONLY ? StatusCode::ReadOnly
                                                     : StatusCode::Io,
                QString::fromUtf8(message ? message : sqlite3_errstr(result))};
    }
    sqlite3_free(message);
    return false;
  }
  return true;
}

Status Database::lastStatus(StatusCode code) const {
  if (!db_) return {code, QStringLiteral("No open table file")};
  return {code, QString::fromUtf8(sqlite3_errmsg(db_))};
}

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

Statement::Statement(Statement&& other) noexcept : statement_(other.statement_), lastResult_(other.lastResult_) {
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

void Statement::bind(int position, const QVariant& value) {
  switch (boundKind(value)) {
    case BoundKind::Null:
      sqlite3_bind_null(statement_, position);
      return;
    case BoundKind::Integer:
    case BoundKind::Boolean:
      sqlite3_bind_int64(statement_, position, value.toLongLong());
      return;
    case BoundKind::Real:  // bound as its text
    case BoundKind::Text: {
      const QByteArray text = value.toString().toUtf8();
      sqlite3_bind_text(statement_, position, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
  }
}

bool Statement::step() {
  if (!statement_) return false;
  lastResult_ = sqlite3_step(statement_);
  return lastResult_ == SQLITE_ROW;
}

void Statement::reset() {
  if (!statement_) return;
  sqlite3_reset(statement_);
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
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  const int bytes = sqlite3_column_bytes(statement_, column);
  return data ? QString::fromUtf8(data, bytes) : QString();
}

QString readOnlyUri(const QString& path) {
  return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro");
}

QString quoteIdentifier(const QString& name) {
  QString inner = name;
  inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + inner + QLatin1Char('"');
}

namespace {

void foldFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
  if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  thread_local std::string folded;
  const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
  foldUtf8(data, sqlite3_value_bytes(arguments[0]), &folded);
  sqlite3_result_text(context, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// The pattern is nearly always a bound parameter, the same for every row: it is folded
// and split once and kept as SQLite auxiliary data for the rest of the statement.
void matchFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
  if (sqlite3_value_type(arguments[0]) == SQLITE_NULL || sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
    sqlite3_result_int(context, 0);
    return;
  }
  const auto* kept = static_cast<const PatternPieces*>(sqlite3_get_auxdata(context, 1));
  PatternPieces made;
  if (!kept) {
    const auto* pattern = reinterpret_cast<const char*>(sqlite3_value_text(arguments[1]));
    made = foldedPattern(pattern, sqlite3_value_bytes(arguments[1]));
    // SQLite may drop the copy at once; this call goes on with `made`.
    sqlite3_set_auxdata(context, 1, new PatternPieces(made),
                        [](void* pieces) { delete static_cast<PatternPieces*>(pieces); });
    kept = &made;
  }
  thread_local std::string folded;
  const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
  foldUtf8(data, sqlite3_value_bytes(arguments[0]), &folded);
  sqlite3_result_int(context, matchesPieces(folded, *kept) ? 1 : 0);
}

}  // namespace

void registerTextFunctions(sqlite3* db) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  sqlite3_create_function_v2(db, "quennet_fold", 1, flags, nullptr, foldFunction, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "quennet_match", 2, flags, nullptr, matchFunction, nullptr, nullptr, nullptr);
}

}  // namespace host
