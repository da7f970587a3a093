#pragma once
// A thin owner of one SQLite connection to one table file, with the SQL functions
// that the host's comparisons need registered on it. Internal to the folder store:
// nothing above it sees SQLite.
//
// Functions registered on every connection:
//   quennet_fold(text)            the text case-folded for all of Unicode, in full: "ß" and
//                                 "SS" fold alike; then normalized to NFC (null stays null)
//   quennet_match(text, pattern)  1 when text matches a pattern in which ".." stands for
//                                 any run of characters, comparing case-folded; else 0

#include <sqlite3.h>

#include <QString>
#include <QVariant>

#include "host/status.h"

namespace host {

class Database {
 public:
  enum class Mode { ReadWrite, ReadOnly, Create };

  Database() = default;
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  Database(Database&& other) noexcept;
  Database& operator=(Database&& other) noexcept;

  // Opens the file; Create makes it when missing. Sets a busy handler so that writes
  // of other processes are waited for (a few seconds at most, looking again every
  // few milliseconds) rather than failing at once. The open
  // observer, when set, is told first (grouped work-table writes commit then).
  // ReadWrite opens read-only when the file or its folder cannot be written (see
  // isReadOnly()); a WAL file in a read-only folder is read as an unchanging file,
  // since the folder cannot hold the -shm file that SQLite would need otherwise. A
  // file that a stopped writer left half-changed (its rollback -journal) is put right
  // first when it may be written, else refused.
  bool open(const QString& path, Mode mode, Status* error);
  // True when the connection can only read: opened ReadOnly, or the file or its
  // folder is write-protected.
  bool isReadOnly() const;

  using OpenObserver = void (*)(const QString& path);
  static void setOpenObserver(OpenObserver observer);
  void close();
  bool isOpen() const { return db_ != nullptr; }
  sqlite3* handle() const { return db_; }
  const QString& path() const { return path_; }

  // Runs statements that return no rows.
  bool exec(const QString& sql, Status* error);

  // The last SQLite error of this connection as a Status.
  Status lastStatus(StatusCode code = StatusCode::Io) const;

 private:
  bool openWith(const QByteArray& name, int flags, Status* error);

  sqlite3* db_ = nullptr;
  QString path_;
};

// A prepared statement with bind-by-position from QVariant and typed reads.
class Statement {
 public:
  Statement() = default;
  Statement(const Database& db, const QString& sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;

  bool isValid() const { return statement_ != nullptr; }
  // Binds 1-based; a null QVariant binds NULL, integers bind as integers, the rest as text.
  void bind(int position, const QVariant& value);
  // Steps once: true while a row is available. False at the end or on error (see done()).
  bool step();
  // True when the last step() ended the statement without an error.
  bool done() const { return lastResult_ == SQLITE_DONE; }
  int lastResult() const { return lastResult_; }
  void reset();

  int columnCount() const;
  QVariant value(int column) const;  // null, qint64 or QString
  qint64 integer(int column) const;
  QString text(int column) const;
  sqlite3_stmt* handle() const { return statement_; }

 private:
  sqlite3_stmt* statement_ = nullptr;
  int lastResult_ = SQLITE_OK;
};

// Quotes an identifier for SQL ("Title" -> "\"Title\""), doubling inner quotes.
QString quoteIdentifier(const QString& name);

// A URI that opens the file read-only (for ATTACH); the path is percent-encoded, so
// "?" or "#" in a folder name stay part of the path.
QString readOnlyUri(const QString& path);

// Registers quennet_fold and quennet_match on a connection (done by Database::open).
void registerTextFunctions(sqlite3* db);

}  // namespace host
