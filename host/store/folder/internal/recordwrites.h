#pragma once
// The writes that posting makes to one table file: a record inserted, the changed
// fields of a record updated, a record deleted, each by one prepared statement run
// through the cursor's transaction policy (transactionpolicy.h), so that it commits
// when the call returns, or joins the grouped write of a work table. The cursor
// keeps the current record and the position map; this class only writes.
//
// A false return keeps the reason in *error: KeyViolation naming the key (a blank
// key field, or another record with the same key), NotFound when the record to
// change is no longer there, Io with SQLite's message otherwise. Internal to the
// folder store.

#include <QList>
#include <QString>
#include <QVariantList>

#include "host/status.h"
#include "host/store/folder/internal/tableconnection.h"
#include "host/store/folder/internal/transactionpolicy.h"
#include "host/store/tablestructure.h"

namespace host {

class RecordWrites {
 public:
  RecordWrites(TableConnection& connection, TransactionPolicy& transactions);
  RecordWrites(const RecordWrites&) = delete;
  RecordWrites& operator=(const RecordWrites&) = delete;

  // The table the connection is on (structure lives as long as this).
  void setTable(const TableStructure& structure, const QString& displayName);

  // False with KeyViolation when a key field of values is blank under a unique key
  // (only those that changed marks, when given).
  bool keyFilled(const QVariantList& values, const QList<bool>* changed, Status* error) const;
  // Inserts every field of values (stored values); *rowid is the new record's.
  bool insert(const QVariantList& values, qint64* rowid, Status* error);
  // Writes the fields of values that changed marks into record rowid. *wrote false:
  // no field was marked, nothing was written.
  bool update(qint64 rowid, const QVariantList& values, const QList<bool>& changed, bool* wrote, Status* error);
  bool remove(qint64 rowid, Status* error);

 private:
  Status keyViolation(const QVariantList& values) const;
  // Runs statement (bound already) as a write; its SQLite result code.
  int run(Statement* statement, int* changes = nullptr);
  bool failed(int result, const QVariantList& values, const QString& what, Status* error) const;

  TableConnection& connection_;
  TransactionPolicy& transactions_;
  const TableStructure* structure_ = nullptr;
  QString displayName_;
  QString insertSql_;  // INSERT of every field
};

}  // namespace host
