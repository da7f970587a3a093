/*
 * Fills the records table of a single table file through one prepared INSERT. open must succeed
 * first; after it each record is a round of binds followed by insert, and commit ends the run and
 * closes the connection. The connection and its statement sit together in Connection, which keeps
 * SQLite types out of the header.
 */
#include "host/store/folder/folderbulkwriter.h"

#include <QStringList>

#include "host/store/folder/internal/database.h"
#include "host/store/folder/internal/tablefile.h"

namespace host {

bool createFolderTable(const QString& path, const TableStructure& structure, Status* error) {
  return TableFile::create(path, structure, error);
}

class FolderBulkWriter::Connection {
 public:
  // Declared before insert so that it is destroyed after it: the statement has to go while its
  // connection still exists.
  Database db;
  Statement insert;
};

FolderBulkWriter::FolderBulkWriter() : connection_(std::make_unique<Connection>()) {}
FolderBulkWriter::~FolderBulkWriter() = default;

bool FolderBulkWriter::open(const QString& path, int fieldCount, Status* error) {
  Database& db = connection_->db;
  if (!db.open(path, Database::Mode::ReadWrite, error)) return false;
  // With the journal off SQLite cannot roll back, so a file whose filling broke off midway is not
  // to be relied on.
  if (!db.exec(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;"), error)) return false;
  QStringList marks;
  // Three fields give VALUES(?,?,?). The INSERT names no columns, so a fieldCount other than the
  // table's column count makes the prepare fail.
  for (int i = 0; i < fieldCount; ++i) marks << QStringLiteral("?");
  connection_->insert =
      Statement(db, QStringLiteral("INSERT INTO records VALUES(%1)").arg(marks.join(QLatin1Char(','))));
  if (!connection_->insert.isValid()) {
    *error = db.lastStatus();
    return false;
  }
  return true;
}

void FolderBulkWriter::bindText(int position, const std::string& text) {
  sqlite3_stmt* insert = connection_->insert.handle();
  if (text.empty()) {
    sqlite3_bind_null(insert, position);
  } else {
    sqlite3_bind_text(insert, position, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }
}

void FolderBulkWriter::bindText(int position, const QString& text) {
  connection_->insert.bind(position, text.isEmpty() ? QVariant() : text);
}

void FolderBulkWriter::bindNumber(int position, qint64 number) {
  sqlite3_bind_int64(connection_->insert.handle(), position, number);
}

bool FolderBulkWriter::insert(Status* error) {
  Statement& insert = connection_->insert;
  insert.step();
  // An INSERT yields no row, so done() and not the result of step() tells whether the record went
  // in.
  const bool ok = insert.done();
  if (!ok) *error = connection_->db.lastStatus();
  insert.reset();
  return ok;
}

bool FolderBulkWriter::commit(Status* error) {
  // A statement still prepared would keep SQLite from fully closing the connection below.
  connection_->insert = Statement();
  const bool ok = connection_->db.exec(QStringLiteral("COMMIT;"), error);
  connection_->db.close();
  return ok;
}

}  // namespace host
