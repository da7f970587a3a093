#pragma once
// LinkedDelete: deletes one record of a master table together with the records of
// other tables that are linked to it by a field (a document and its manufacturer,
// keyword and name entries), as one change: other users see all of it or none.
//
// Each table is a file of its own. One connection opens the master's file, ATTACHes
// every linked table's file and takes the write lock of each file before it reads
// anything. So a file that cannot be written (read only, missing, or held by another
// connection's write transaction for longer than the busy timeout) refuses the whole
// deletion before anything changes, and between the checks and the commit no other
// user can take a record lock, post a change or add a linked record. The checks: the
// record is still as the caller read it (else NotFound, "Another user changed or
// deleted this record of T"), and nobody else holds the lock of the record or of one
// of its linked records (else Locked, naming the holder as edit mode does).
//
// Crashes. SQLite commits the WAL files of one transaction one after the other, the
// master's file first, so a crash or a failed write during that commit could leave
// the master record gone and linked records still there. The master's file therefore
// takes, in the same commit as the deletion, a note of the linked records that go
// with it (table quennet_linked_deletes: file, field, value), and the note is cleared
// once the linked files have committed. A note that a crash or a failed commit left
// is carried out by finishInterrupted(), which run() calls first and a form calls
// when it opens its master. What a crash leaves is thus nothing deleted or, once the
// note is carried out, everything; a linked record left over meanwhile belongs to no
// record that any user can see. In a network folder the files have rollback journals
// (journalmode.h), and SQLite then commits them as one through a super-journal
// ("NAME-mjXXXXXXXX" beside the master's file, gone after the commit); the note is
// kept there too and costs one row.
//
// Table names as tCursor takes them. One user-interface thread.

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

#include "host/status.h"

namespace host {

class DeleteConnection;

struct LinkedRecords {
  QString table;   // the linked table ("TAVOKEYS.DB")
  QString field;   // its field that holds the master record's value ("ID")
  QVariant value;  // the master record's value of that field; a blank one links nothing
};

class LinkedDelete {
 public:
  // record: every field of the master record in field order, as a cursor read it.
  LinkedDelete(QString masterTable, QVector<QVariant> record, QList<LinkedRecords> linked);

  // Looks without writing: true when the record is there as read and no other
  // process holds its lock or a linked record's, with the number of linked records
  // in *linkedCount. Locks of this process do not count here (the caller's own
  // pending change may hold one); run() counts them. False as run() would be.
  bool check(qint64* linkedCount);
  // Deletes the record and its linked records as described above. False when
  // refused or failed: nothing was deleted then, unless the commit failed after the
  // master's file had committed; lastError() then says that the record was deleted
  // and which linked records are still to go (the next finishInterrupted() removes
  // them).
  bool run();
  Status lastError() const { return error_; }

  // Carries out the notes that an interrupted deletion left in the master table's
  // file. True when none is left, also when there was none or the table is missing.
  static bool finishInterrupted(const QString& masterTable, Status* error);

 private:
  bool fail(StatusCode code, const QString& message);
  bool findFree(DeleteConnection& connection, bool write, qint64* rowid);

  QString masterTable_;
  QVector<QVariant> record_;
  QList<LinkedRecords> linked_;
  Status error_;
};

}  // namespace host
