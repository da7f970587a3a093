#pragma once
// RecordWriter: the one way a form writes a record that its user changes, adds or
// deletes, shared by the record form's view (MasterView) and the table frames
// (TableFrameModel). The view reads through a cursor of its own; the writer keeps a
// second cursor on the same table, and for a change to an existing record it
//  - follows the record the view read by its key (followRecord), or by its values
//    near its record number where the table has no unique key, so that other
//    users' adds and removes never make it write another record;
//  - holds the record's lock from the first change (begin) until the change is
//    posted or withdrawn, so no other user writes it meanwhile;
//  - compares the record under the lock with the values the view read: a record
//    that another user changed or deleted since is never written over unseen. Such
//    a post fails with Conflict; the user may take the record as it now stands
//    (takeCurrent) and post again, or withdraw the change (cancel);
//  - writes only the fields whose values differ from those read.
// A refused post leaves the table as it was and the change begun, with the reason
// in lastError(). Internal to the forms runtime.

#include <QVariant>
#include <QVector>

#include "host/status.h"
#include "host/tables/tcursor.h"

namespace host {

class RecordWriter {
 public:
  // Opens the write cursor on the table; false with the reason in lastError().
  bool open(const QString& tableName);
  void close();
  bool isOpen() const { return cursor_.isOpen(); }
  // False, with ReadOnly in lastError(), when the table lies on a read-only file or
  // folder: a form refuses what is typed before it holds any of it.
  bool checkWritable();
  // The records among which a record without a unique key is looked for by its
  // record number: the view's filter, so that the numbers agree.
  bool setFilter(const GenFilter& filter);

  // Begins a change of the record that the view read as `original` (every field in
  // order), at record number `position` among the records the filter lets through,
  // and takes its lock. False when another user holds the lock (Locked) or the
  // record is no longer there (Conflict); the change is begun all the same, and
  // post() tries again.
  bool begin(const QVector<QVariant>& original, qint64 position);
  // Begins a new record: nothing to follow, lock or compare.
  void beginNew();
  bool isActive() const { return state_ != State::Idle; }
  bool isNew() const { return state_ == State::New; }
  // The values the change started from (what the view read, or the record as it
  // stood when the user chose to go on after a conflict).
  const QVector<QVariant>& original() const { return original_; }

  // Writes `values` (every field, as stored): the whole record when new, else the
  // fields whose values differ from original(). True: the change has ended, its
  // lock is freed, and written() holds the record as stored. False with the reason
  // in lastError() and nothing written: Conflict when another user changed the
  // record since it was read (current() then holds it as it now stands) or deleted
  // it; else what the table refused (a lock, a key, a value).
  bool post(const QVector<QVariant>& values);
  const QVector<QVariant>& written() const { return written_; }
  // The record as it stood under the lock: after a Conflict, the other user's values.
  // Empty when the record is gone or could not be had.
  const QVector<QVariant>& current() const { return current_; }
  // The user saw the conflict and goes on: the record as it now stands becomes the
  // values the change starts from, so the next post writes the user's changes over
  // it. False when there is no such record (deleted, or its lock not had).
  bool takeCurrent();
  // Ends the change without writing and frees the lock.
  void cancel();

  // Deletes the record that the view read as `record`, under its lock, while it
  // still holds those values; Conflict when another user changed or deleted it.
  bool remove(const QVector<QVariant>& record, qint64 position);

  Status lastError() const { return error_; }

 private:
  enum class State { Idle, Changing, New };
  bool lock();
  bool failFrom(const tCursor& cursor);
  bool conflict(bool gone);

  tCursor cursor_;
  State state_ = State::Idle;
  bool locked_ = false;
  qint64 position_ = 0;
  QVector<QVariant> original_;
  QVector<QVariant> current_;
  QVector<QVariant> written_;
  Status error_;
};

}  // namespace host
