/*
 * Writes one record at a time through a cursor separate from the view's, and refuses to overwrite
 * values the view has not seen. begin or beginNew starts a change, a successful post ends it, and
 * cancel ends it unwritten. For an existing record, lock finds it, locks it and reads current_,
 * which post compares with original_ before it sets a field. A failed post leaves state_ as it
 * was, so the caller can correct the values and post again, or cancel.
 */
#include "host/forms/recordwriter.h"

#include "host/forms/recordseek.h"
#include "host/forms/tableframemodel.h"

namespace host {

bool RecordWriter::open(const QString& tableName) {
  cancel();
  if (cursor_.open(tableName)) return true;
  error_ = cursor_.lastError();
  return false;
}

void RecordWriter::close() {
  cancel();
  cursor_.close();
}

bool RecordWriter::checkWritable() { return cursor_.checkWritable() || failFrom(cursor_); }

bool RecordWriter::setFilter(const GenFilter& filter) {
  if (cursor_.genFilter() == filter) return true;
  return cursor_.setGenFilter(filter) || failFrom(cursor_);
}

// Copies the cursor's reason, so callers do this before cancelRecord or unlockRecord, which could
// leave another one. An OK status becomes an Io error, so that a false result comes with a reason.
bool RecordWriter::failFrom(const tCursor& cursor) {
  error_ = cursor.lastError();
  if (error_.isOk()) error_ = Status(StatusCode::Io, QStringLiteral("%1 refused the record").arg(cursor.tableName()));
  return false;
}

namespace {

// "Title: typed by B" for each field whose value differs, the first few of them.
QString changedFields(const TableStructure& structure, const QVector<QVariant>& before,
                      const QVector<QVariant>& after) {
  constexpr int kShown = 6;
  constexpr int kLength = 60;
  QStringList lines;
  int changed = 0;
  for (int i = 0; i < structure.fields.size() && i < after.size(); ++i) {
    if (after[i] == before.value(i)) continue;
    // Counting goes on past the limit for the closing line: eight changed fields give six lines
    // and "and 2 more".
    if (++changed > kShown) continue;
    QString value = displayText(after[i]).simplified();
    if (value.isEmpty()) value = QStringLiteral("(blank)");
    if (value.size() > kLength) value = value.left(kLength) + QStringLiteral("...");
    lines << QStringLiteral("%1: %2").arg(structure.fields[i].name, value);
  }
  if (changed > kShown) lines << QStringLiteral("and %1 more").arg(changed - kShown);
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

bool RecordWriter::conflict(bool gone) {
  const QString table = cursor_.tableName();
  QString message;
  if (!gone) {
    // The user is told what the other user wrote, which his post would replace.
    error_ = Status(StatusCode::Conflict,
                    QStringLiteral("Another user changed this record of %1 since it was shown; it now holds that "
                                   "user's values:\n")
                            .arg(table) +
                        changedFields(cursor_.structure(), original_, current_));
    return false;
  }
  if (hasUniqueKey(cursor_.structure())) {
    message = QStringLiteral("Another user deleted this record of %1");
  } else {
    // Without a key a changed record cannot be told from a deleted one.
    message = QStringLiteral("Another user changed or deleted this record of %1");
  }
  error_ = Status(StatusCode::Conflict, message.arg(table));
  return false;
}

bool RecordWriter::begin(const QVector<QVariant>& original, qint64 position) {
  cancel();
  // The state is set before the lock is tried: when lock fails, the change stays begun with
  // locked_ false, and post calls lock again.
  state_ = State::Changing;
  original_ = original;
  position_ = position;
  return lock();
}

void RecordWriter::beginNew() {
  cancel();
  state_ = State::New;
}

bool RecordWriter::lock() {
  error_ = Status();
  // Emptied first, so that a failed attempt leaves nothing for takeCurrent to accept.
  current_.clear();
  if (!cursor_.isEdit() && !cursor_.edit()) return failFrom(cursor_);
  if (!followRecord(cursor_, original_, position_)) return conflict(true);
  if (!cursor_.lockRecord()) return failFrom(cursor_);
  locked_ = true;
  // The lock re-read the record: these are its values on disk, which no one else
  // can change while the lock is held.
  current_ = readRecord(cursor_);
  return true;
}

bool RecordWriter::post(const QVector<QVariant>& values) {
  error_ = Status();
  if (state_ == State::Idle) return true;
  if (!cursor_.isEdit() && !cursor_.edit()) return failFrom(cursor_);
  if (state_ == State::New) {
    if (!cursor_.insertRecord()) return failFrom(cursor_);
    for (int i = 0; i < values.size(); ++i) {
      // A null is not set, so the field keeps what insertRecord gave it.
      if (values[i].isNull()) continue;
      if (!cursor_.setFieldValue(i + 1, values[i])) {
        failFrom(cursor_);
        cursor_.cancelRecord();
        return false;
      }
    }
  } else {
    if (!locked_ && !lock()) return false;
    // The lock stays held after this conflict, which is what lets takeCurrent adopt current_.
    if (current_ != original_) return conflict(false);
    for (int i = 0; i < values.size(); ++i) {
      // With original_ (7, A, 10) and values (7, B, 10) only field 2 is set; the cursor counts
      // fields from 1.
      if (values[i] == original_.value(i)) continue;
      if (!cursor_.setFieldValue(i + 1, values[i])) {
        failFrom(cursor_);
        cursor_.cancelRecord();
        return false;
      }
    }
  }
  if (!cursor_.updateRecord()) {
    failFrom(cursor_);
    cursor_.cancelRecord();
    // The table was emptied under the lock, which drops every lock with it.
    if (error_.code() == StatusCode::NotFound && state_ == State::Changing) return conflict(true);
    return false;
  }
  written_ = values;
  if (locked_) cursor_.unlockRecord();
  locked_ = false;
  state_ = State::Idle;
  current_.clear();
  return true;
}

bool RecordWriter::takeCurrent() {
  if (state_ != State::Changing || !locked_ || current_.isEmpty()) return false;
  // The next post then finds current_ equal to original_ and writes the fields that differ from
  // the other user's values.
  original_ = current_;
  return true;
}

void RecordWriter::cancel() {
  // The pending record is withdrawn while its lock is still held.
  if (cursor_.isOpen() && cursor_.hasPendingRecord()) cursor_.cancelRecord();
  if (locked_) cursor_.unlockRecord();
  locked_ = false;
  state_ = State::Idle;
  current_.clear();
  error_ = Status();
}

bool RecordWriter::remove(const QVector<QVariant>& record, qint64 position) {
  cancel();
  if (!cursor_.isEdit() && !cursor_.edit()) return failFrom(cursor_);
  if (!followRecord(cursor_, record, position)) return conflict(true);
  // This lock is not noted in locked_, so cancel would not free it: each failure below unlocks the
  // record itself.
  if (!cursor_.lockRecord()) return failFrom(cursor_);
  if (readRecord(cursor_) != record) {
    cursor_.unlockRecord();
    return conflict(false);
  }
  if (!cursor_.deleteRecord()) {
    failFrom(cursor_);
    cursor_.unlockRecord();
    return false;
  }
  return true;
}

}  // namespace host
