#pragma once
// FolderTableWriter: the folder store's bulk append (store.h, StoreTableWriter). It
// adds many records to one table file in one write transaction, for
// an import: nothing of it is seen by others until commit(), and rollback() (or
// dropping the writer) leaves the table as it was. After a commit, undo() takes
// the records it added out again, in one transaction of its own: what an import
// does when a later table of the same import cannot be committed.
//
// Each value is checked against its field as a cursor's post checks it; a value
// that does not fit is refused, never cut. Other users' posts to the table wait while the transaction is open. Every
// false return keeps the reason in lastError(). Internal to the folder store.

#include <QString>
#include <QVariantList>
#include <vector>

#include "host/status.h"
#include "host/store/folder/internal/database.h"
#include "host/store/store.h"
#include "host/store/tablestructure.h"

namespace host {

class FolderTableWriter final : public StoreTableWriter {
 public:
  FolderTableWriter() = default;
  ~FolderTableWriter() override;
  FolderTableWriter(const FolderTableWriter&) = delete;
  FolderTableWriter& operator=(const FolderTableWriter&) = delete;

  // Opens the table (a name as modules give it) and begins the write transaction.
  bool open(const QString& tableName) override;
  const TableStructure& structure() const override { return structure_; }
  const QString& displayName() const override { return displayName_; }

  // Adds one record: values by field position, as stored (null for blank, qint64 or
  // QString). False, with nothing added, when a value does not fit or the key is taken.
  bool insert(const QVariantList& values) override;
  bool commit() override;
  void rollback() override;
  bool undo() override;

  qint64 added() const override { return qint64(rowids_.size()); }
  Status lastError() const override { return error_; }

 private:
  bool fail(const QString& what);

  Database db_;
  Statement insert_;
  TableStructure structure_;
  QString path_;
  QString displayName_;
  bool inTransaction_ = false;
  std::vector<qint64> rowids_;
  Status error_;
};

}  // namespace host
