/*
 * Works on one table file given by its path, with no table name to resolve. open sets up the
 * single connection that the other methods share, so it comes first. The counting, reading and
 * checking methods report failure as a plain false, without a reason.
 */
#include "host/store/folder/foldertablefile.h"

#include "host/store/folder/internal/database.h"
#include "host/store/folder/internal/tablefile.h"
#include "host/store/folder/internal/tablefilecopy.h"

namespace host {

class FolderTableFile::Connection {
 public:
  Database db;
};

FolderTableFile::FolderTableFile() : connection_(std::make_unique<Connection>()) {}
FolderTableFile::~FolderTableFile() = default;

bool FolderTableFile::open(const QString& path, bool readOnly, Status* error) {
  Database& db = connection_->db;
  if (readOnly) return db.open(path, Database::Mode::ReadOnly, error);
  // A file that refuses writing is still opened for reading. *error may then hold the first
  // attempt's failure, so go by the return value.
  return db.open(path, Database::Mode::ReadWrite, error) || db.open(path, Database::Mode::ReadOnly, error);
}

bool FolderTableFile::readStructure(TableStructure* structure, Status* error) {
  return TableFile::readStructure(connection_->db, structure, error);
}

bool FolderTableFile::copyTo(const QString& target, Status* error) {
  return copyTableFile(connection_->db, target, false, error);
}

bool FolderTableFile::countRecords(qint64* count) {
  Statement statement(connection_->db, QStringLiteral("SELECT count(*) FROM records"));
  if (!statement.step()) return false;
  *count = statement.integer(0);
  return true;
}

// First means lowest rowid, not lowest value: rowids 1 and 2 holding 9 and 4 give 9. An empty
// table gives false and leaves *value untouched.
bool FolderTableFile::readFirstNumber(const QString& field, qint64* value) {
  Statement statement(connection_->db,
                      QStringLiteral("SELECT %1 FROM records ORDER BY rowid LIMIT 1").arg(quoteIdentifier(field)));
  if (!statement.step()) return false;
  *value = statement.integer(0);
  return true;
}

bool FolderTableFile::passesQuickCheck() {
  Statement check(connection_->db, QStringLiteral("PRAGMA quick_check"));
  // quick_check answers with the single row "ok" or with rows describing problems, so the first
  // row decides.
  return check.step() && check.text(0) == QLatin1String("ok");
}

}  // namespace host
