#pragma once
// tCursor: a cursor on one table, the way every module reads and writes tables.
//
// A cursor is open on at most one table. It has a current record (none when the
// table, or the part its filter lets through, is empty) and a record number: the
// position of the current record among the visible records in record order (key
// order for a keyed table, the order of adding otherwise), counting from 1.
//
// Edit mode. Inserting, writing fields, locking and copyRecord need edit mode
// (edit()). A changed or inserted record is "pending" until it is posted; a pending
// record is posted by updateRecord(), endEdit(), the next insertRecord(), any move
// off it, and close(). cancelRecord() withdraws it. A post that the table refuses (a
// duplicate key, a blank key, a value too long or out of range) returns false, keeps
// the record pending with the values the caller gave, and keeps the reason in
// lastError(); nothing is cut or lost. A move whose post fails does not move.
//
// Every operation that returns bool returns false on failure and keeps the reason in
// lastError() until the next operation; so do the questions isEmpty() and atLast(),
// whose false is then "cannot tell", never an answer. nRecords() and recNo() return
// 0 on failure: a caller that must tell a failure from "no record" asks lastError().
//
// Writes to shared tables are committed when the call returns. Posts to a work table
// of the private folder (":PRIV:") are grouped and committed before anyone else in
// the process reads the table and when the event loop next turns. When that commit
// fails (a full disk) the posts since the last commit are lost, although each one
// returned true: the reason is shown on the status line (host::message) and is the
// error of the next operation on that table (this cursor's, another cursor's, or a
// whole-table operation's), which fails with it once. The cursor then stands on what
// the table holds.
//
// Threads: a cursor is used only on the thread that opened it, the user-interface
// thread (the engine's registries of files, locks and grouped writes are not shared
// between threads). Debug builds assert it.
//
// Further promises:
// - A pending insert is not yet among the records: nRecords() does not count it and
//   recNo() is nRecords() + 1. Once posted it takes its place in record order and
//   stays current; a posted record that the filter does not let through leaves the
//   cursor where it stood before the insert (a change: on the record that now holds
//   its position).
// - home(), end() and the moves return false when no record is visible.
// - Edit-mode locking: on a shared table (not under :PRIV:) the first change of an
//   existing record (setFieldValue, copyRecord, deleteRecord) takes that record's
//   lock and re-reads the record; when another user holds it the change is refused
//   with Locked ("Record is locked by USER on HOST") and nothing changes. The lock is
//   freed when the change is posted or withdrawn. A post writes only changed fields.
// - open() on an open cursor closes it first; a pending record that cannot be posted
//   then is dropped, so a cursor is never stuck on a refused record.
// - empty() drops a pending record and every record lock of the table.
// - A table on a read-only file or folder opens and reads as any other. Every change
//   (insertRecord, setFieldValue, copyRecord, deleteRecord, lockRecord, empty) is
//   refused at once with ReadOnly: "The catalogue is read-only" for a shared table,
//   "Table :PRIV:NAME.DB is read-only" for a work table. edit() is allowed.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "host/status.h"
#include "host/store/tablestructure.h"

namespace host {

class StoreCursor;

// A filter description: field name -> QBE criterion ("12 OR 57 OR 103"). Empty = no filter.
using GenFilter = QMap<QString, QString>;

class tCursor {
 public:
  tCursor();
  // Closes, and so posts a pending record; a refused post is lost only here. Grouped
  // posts that cannot be committed then are told as the header's top says.
  ~tCursor();
  tCursor(const tCursor&) = delete;
  tCursor& operator=(const tCursor&) = delete;

  // Opens the table (":PRIV:" alias allowed; bare name gets ".DB"; any case). An open
  // cursor is closed first. Stands on the first record, no filter, not in edit mode.
  // False when no table of that name exists or the file is not a readable table.
  bool open(const QString& tableName);
  // Posts a pending record, leaves edit mode, frees this cursor's locks and closes.
  // False in two cases, told apart by isOpen(): the pending record cannot be posted
  // (the cursor stays open, in edit mode, on that record, still pending with the
  // values given, so the caller can mend it or cancelRecord() and close again); or
  // the cursor closed but something could not be written (grouped posts to a work
  // table that could not be committed and are lost, a lock that could not be freed).
  bool close();
  bool isOpen() const;
  QString tableName() const;  // as given to open()
  const TableStructure& structure() const;

  bool edit();
  bool endEdit();  // posts a pending record; false (and still in edit mode) if refused
  bool isEdit() const;
  // True when the open table can be changed. False with ReadOnly and the reason in
  // lastError() when it lies on a read-only file or folder, so that a form can refuse
  // what a user types before it holds any of it.
  bool checkWritable();

  // Deletes every record (also outside edit mode). Lifts nothing else.
  bool empty();
  bool isEmpty();     // no visible record; false also when it cannot be read
  qint64 nRecords();  // visible records

  // Blank new record, current and pending. Needs edit mode. Posts a pending one first.
  bool insertRecord();
  // Writes the pending record (insert or change). True when nothing is pending.
  bool updateRecord();
  // Withdraws a pending insert or change; the cursor stays where it was before.
  bool cancelRecord();
  bool hasPendingRecord() const;
  // Deletes the current record. Needs edit mode.
  bool deleteRecord();

  // Field values of the current record, by name (any case) or number (from 1).
  // Reading: null QVariant for blank, qint64 for numbers, QString for text; an
  // unknown name reads as invalid QVariant and sets lastError().
  QVariant fieldValue(const QString& fieldName) const;
  QVariant fieldValue(int fieldNumber) const;
  // Writing needs edit mode and a current record; the value is checked against the
  // field's type and size at once (false and nothing changed when it does not fit).
  bool setFieldValue(const QString& fieldName, const QVariant& value);
  bool setFieldValue(int fieldNumber, const QVariant& value);

  // Moves. Each posts a pending record first.
  bool home();
  bool end();
  bool nextRecord();   // false at the last record (stays there)
  bool priorRecord();  // false at the first record
  bool atLast();       // current record is the last visible (or none); false on failure
  qint64 recNo();      // 1-based position, 0 when no current record
  bool moveToRecord(qint64 recordNumber);

  // First visible record (in record order) whose field equals value; false if none
  // (the cursor stays). Text compares ignoring case. locateNext continues after the
  // current record with the same field and value. A run of locates reads one
  // snapshot of the table (what other processes post is not seen) until the cursor
  // does anything else, another cursor of this process writes the table, the event
  // loop turns, or a locate comes more than a fifth of a second after the run began.
  bool locate(int fieldNumber, const QVariant& value);
  bool locateNext(int fieldNumber, const QVariant& value);

  // Visits each visible record once, in record order, with the cursor on it; body
  // returns false to stop early. All reads inside share one read transaction. The
  // cursor then stands on the last record visited. False when reading failed, or a
  // change that the body made could not be posted (the scan stops on that record).
  //
  // The body may read the fields, ask recNo(), nRecords(), isEmpty() and atLast(),
  // change, lock or delete the current record (a change is posted before the next
  // visit; a changed key does not make the record come round again), and use any
  // other cursor, on this table too. It may not move the scanned cursor (home, end,
  // nextRecord, priorRecord, moveToRecord, locate, locateNext), add a record through
  // it (insertRecord), empty it, change its filter, scan it again, or open or close
  // it: each of these is refused with WrongMode and changes nothing.
  bool scan(const std::function<bool()>& body);

  // Sorted key lists, for a list of many records sorted by a column: the records stay
  // in the table and only their keys come into memory. Both need a table whose first
  // field is a number, read one statement, leave the cursor where it stands, and
  // return false with the reason for an unknown field or another table.
  //
  // The first field's values of the visible records in the order of the fields named
  // (text ignoring letter case as far as ASCII letters go, blank first), then of the
  // first field. On a shared table the file keeps an index for each such order, made
  // on first use when the file can be written, so that the order is read from it.
  bool orderedKeys(const QStringList& fieldNames, std::vector<qint64>* keys);
  // Each first-field value of the visible records once, in the order of the values
  // of fieldName of its records joined by separator in record order (a detail table
  // of a document: its values as one text), then of the value itself.
  bool orderedGroupKeys(const QString& fieldName, const QString& separator, std::vector<qint64>* keys);

  // Record lock on the current record, held across processes until unlockRecord,
  // close, or the end of this process. Needs edit mode. False at once when another
  // holder (another process or cursor) has it; lastError() names the holder.
  bool lockRecord();
  // Writes the current record (if pending) and frees its lock.
  bool unlockRecord();

  // Takes the values of other's current record, field by field by position. Needs
  // edit mode and a current record here; the record becomes pending.
  bool copyRecord(const tCursor& other);

  // Replaces the filter: only records whose fields meet every criterion stay
  // visible; an empty filter lifts it. The cursor stands on the first visible record.
  // False (filter unchanged) when a criterion does not parse or names no field.
  bool setGenFilter(const GenFilter& filter);
  GenFilter genFilter() const;

  Status lastError() const;
  QString errorText() const { return lastError().message(); }

 private:
  std::unique_ptr<StoreCursor> impl_;
};

}  // namespace host
