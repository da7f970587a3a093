#pragma once
// LinkedDelete: deletes one record of a master table together with the records of
// other tables that are linked to it by a field (a document and its manufacturer,
// keyword and name entries), as one change: other users see all of it or none.
//
// Before anything changes it checks that the record is still as the caller read it
// (else NotFound, "Another user changed or deleted this record of T") and that
// nobody else holds the lock of the record or of one of its linked records (else
// Locked, naming the holder as edit mode does); a table that cannot be written
// refuses the whole deletion. A deletion that a crash or a failed commit interrupted
// is finished by finishInterrupted(), which run() calls first and a form calls when
// it opens its master, so what a crash leaves is nothing deleted or, once finished,
// everything. How the session's store keeps these promises: its linked deletion
// (the folder store: host/store/folder/internal/linkeddelete.h).
//
// Table names as tCursor takes them. One user-interface thread.

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

#include "host/status.h"
#include "host/store/store.h"

namespace host {

class LinkedDelete {
 public:
  // record: every field of the master record in field order, as a cursor read it.
  LinkedDelete(QString masterTable, QVector<QVariant> record, QList<LinkedRecords> linked);
  ~LinkedDelete();

  // Looks without writing: true when the record is there as read and no other
  // process holds its lock or a linked record's, with the number of linked records
  // in *linkedCount. Locks of this process do not count here (the caller's own
  // pending change may hold one); run() counts them. False as run() would be.
  bool check(qint64* linkedCount);
  // Deletes the record and its linked records. False when refused or failed:
  // nothing was deleted then, unless the commit failed part-way; lastError() then
  // says that the record was deleted and which linked records are still to go (the
  // next finishInterrupted() removes them).
  bool run();
  Status lastError() const;

  // Carries out what an interrupted deletion left to do in the master table. True
  // when nothing is left, also when there was nothing or the table is missing.
  static bool finishInterrupted(const QString& masterTable, Status* error);

 private:
  std::unique_ptr<StoreLinkedDelete> impl_;
};

}  // namespace host
