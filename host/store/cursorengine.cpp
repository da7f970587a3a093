#include "host/store/cursorengine.h"

#include <algorithm>

#include "host/store/recordrules.h"

namespace host {

// ---------------------------------------------------------------------------
// Operations and failures

bool CursorEngine::enter(unsigned needs) {
  error_ = {};
  if ((needs & NeedOpen) && !open_) return fail(StatusCode::WrongMode, QStringLiteral("No table is open"));
  if (!refresh(needs)) return false;
  if (staleCurrent_ && hasCurrent_ && pending_ == Pending::None && loadRow(rowid_)) staleCurrent_ = false;
  error_ = {};
  if ((needs & NeedEdit) && !edit_) return fail(StatusCode::WrongMode, QStringLiteral("Not in edit mode"));
  if ((needs & NeedWrite) && readOnly_) {
    // Refused before anything is begun, so no lock is taken and nothing is half-done.
    error_ = readOnlyRefusal(displayName(), isScratch());
    return false;
  }
  return true;
}

bool CursorEngine::fail(StatusCode code, const QString& message) const {
  error_ = {code, message};
  return false;
}

// Joins the filter and the extra conditions with AND. With neither there is no WHERE at all, so
// the result can be appended to a statement as it is.
QString CursorEngine::where(const QStringList& extra) const {
  QStringList parts;
  if (filtered()) parts << filterCondition();
  parts << extra;
  if (parts.isEmpty()) return {};
  return QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

bool CursorEngine::openOnFirst() {
  // NotFound only means that there is no record to stand on, so an empty table still opens. Any
  // other failure gives the table up, and its status is put back after abandon().
  if (!loadFirst(false) && error_.code() != StatusCode::NotFound) {
    const Status failure = error_;
    abandon();
    error_ = failure;
    return false;
  }
  error_ = {};
  return true;
}

bool CursorEngine::firstAfterFilter() {
  if (!loadFirst(false) && error_.code() == StatusCode::NotFound) error_ = {};
  return error_.isOk();
}

// Returns true when the operation is refused, the opposite sense of fail(), so that callers can
// test it directly.
bool CursorEngine::refusedInScan(const char* operation) const {
  if (scanDepth() == 0) return false;
  fail(StatusCode::WrongMode, QStringLiteral("%1 is not allowed while a scan visits the records of %2")
                                  .arg(QLatin1String(operation), displayName()));
  return true;
}

// ---------------------------------------------------------------------------
// Current record and positions

bool CursorEngine::loadAt(qint64 position) {
  if (!loadRecordAt(position)) return false;
  // The position is stored with the map's stamp so that currentPosition can tell whether it still
  // holds. lastPosition_ is a second copy that clearCurrent leaves alone, for finding a neighbour
  // later.
  position_ = position;
  positionStamp_ = mapStamp();
  lastPosition_ = position;
  return true;
}

// An empty table is a success with no current record; false means that the map or the record could
// not be read.
bool CursorEngine::standNear(qint64 position) {
  if (!ensureMap()) {
    clearCurrent();
    return false;
  }
  if (mapSize() == 0) {
    clearCurrent();
    lastPosition_ = 1;
    return true;
  }
  return loadAt(std::clamp<qint64>(position, 1, mapSize()));
}

void CursorEngine::clearCurrent() {
  dropRow();
  hasCurrent_ = false;
  staleCurrent_ = false;
  rowid_ = 0;
  entry_ = 0;
  values_.resize(structure().fields.size());
  for (QVariant& value : values_) value = QVariant();
  dirty_.fill(false);
  positionStamp_ = 0;
}

bool CursorEngine::reloadCurrent() {
  if (!hasCurrent_) return true;
  return loadRow(rowid_);
}

// Uses the cached position while the map is unchanged, and otherwise looks the record up by
// entry_. This can move the cursor, so callers must look at hasCurrent_ again afterwards. A result
// of 0 means no record or a failed read, and error_ tells which.
qint64 CursorEngine::currentPosition() {
  if (!hasCurrent_) return 0;
  if (!ensureMap()) return 0;
  if (positionStamp_ == mapStamp() && position_ > 0) return position_;
  const qint64 position = mapPositionOf(entry_);
  if (position == 0) {
    // The record left the table (or the view) meanwhile: stand on its neighbour.
    if (!standNear(lastPosition_)) return 0;
    return hasCurrent_ ? position_ : 0;
  }
  position_ = position;
  positionStamp_ = mapStamp();
  lastPosition_ = position;
  return position;
}

// Appends to *fields name by name, so after a failure it may already hold the indexes of the names
// before the unknown one.
bool CursorEngine::orderFields(const QStringList& names, QList<int>* fields) {
  const TableStructure& structure = this->structure();
  if (structure.fields.isEmpty() || structure.fields[0].type == FieldType::Alpha) {
    return fail(StatusCode::WrongMode, QStringLiteral("%1 has no number as its first field").arg(displayName()));
  }
  for (const QString& name : names) {
    const int index = fieldIndex(name);
    if (index < 0) return fail(StatusCode::NotFound, QStringLiteral("%1 has no field %2").arg(displayName(), name));
    fields->append(index);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Edit mode and posting

bool CursorEngine::edit() {
  if (!enter(NeedOpen)) return false;
  edit_ = true;
  return true;
}

bool CursorEngine::endEdit() {
  if (!enter(NeedOpen)) return false;
  // A failed post leaves edit mode on, so the caller can correct the record or cancel it.
  if (!post()) return false;
  edit_ = false;
  return true;
}

bool CursorEngine::post() {
  if (pending_ == Pending::None) return true;
  // A shared table keeps only dates that can exist, whoever writes them (a form, a
  // grid, a handler). The user's own work tables take what is copied into them.
  if (!isScratch()) {
    materialize();
    const Status date = impossibleDate(structure(), values_, pending_ == Pending::Change ? &dirty_ : nullptr);
    if (!date.isOk()) {
      error_ = date;
      return false;
    }
  }
  return pending_ == Pending::Insert ? postInsert() : postChange();
}

// Finishes an insert that the store has accepted. A visible record becomes the current one; its
// position is unknown, so the stamp is reset and the next currentPosition looks it up.
bool CursorEngine::insertPosted(qint64 rowid, bool visible) {
  pending_ = Pending::None;
  if (visible) {
    // values_ hold the stored values (checked and converted on assignment), which
    // is what reading the record back would give.
    rowid_ = rowid;
    hasCurrent_ = true;
    entry_ = entryOf(rowid, values_);
    dirty_.fill(false);
    positionStamp_ = 0;
    error_ = {};
    return true;
  }
  // Posted, but the filter does not let it through: back to where the cursor stood.
  if (!savedHasCurrent_ || !loadRow(savedRowid_)) standNear(savedPosition_);
  // The record is already stored, so trouble in finding the old place again must not make the
  // insert look failed.
  error_ = {};
  return true;
}

bool CursorEngine::changePosted(bool visible, qint64 oldPosition) {
  pending_ = Pending::None;
  locks().releaseImplicit();
  if (visible) {
    loadRow(rowid_);
  } else {
    hasCurrent_ = false;
    // The changed record no longer passes the filter, so the cursor takes what now stands at its
    // old position: if record 3 drops out, the former record 4 is there.
    standNear(oldPosition);
  }
  error_ = {};
  return true;
}

bool CursorEngine::nothingToPost() {
  pending_ = Pending::None;
  locks().releaseImplicit();
  return true;
}

bool CursorEngine::ensureChangeLock() {
  // No lock is needed for a scratch table or when there is no current record. With something
  // pending the work has already begun, and rereading the row now would lose the values assigned
  // so far.
  if (isScratch() || pending_ != Pending::None || !hasCurrent_) return true;
  RecordLockSet& held = locks();
  if (held.holds(rowid_)) return true;
  Status status;
  if (!held.takeImplicit(rowid_, &status)) {
    error_ = status;
    return false;
  }
  // Change what the table holds now, not what was read before the lock was had.
  if (!reloadCurrent()) {
    // Kept aside so that the caller sees why the reread failed, whatever happens while the lock is
    // given back.
    const Status failure = error_;
    held.releaseImplicit();
    error_ = failure;
    return false;
  }
  return true;
}

bool CursorEngine::releaseAllLocks() {
  Status status;
  const bool ok = locks().releaseAll(&status);
  if (!ok) error_ = status;
  return ok;
}

// ---------------------------------------------------------------------------
// Records

bool CursorEngine::empty() {
  if (!enter(NeedOpen | NeedWrite)) return false;
  // Pending work is dropped rather than posted, since the whole table is about to be emptied. Edit
  // mode is not required here, only a writable table.
  pending_ = Pending::None;
  locks().releaseImplicit();
  if (!emptyTable()) return false;
  clearCurrent();
  lastPosition_ = 1;
  return true;
}

// 0 stands for an empty table and for a failure alike; the last error tells them apart.
qint64 CursorEngine::nRecords() {
  if (!enter(NeedOpen)) return 0;
  if (!ensureMap()) return 0;
  return mapSize();
}

bool CursorEngine::insertRecord() {
  if (!enter(NeedOpen | NeedEdit | NeedWrite)) return false;
  if (!post()) return false;
  // Remembers the place to return to when the insert is cancelled or the filter hides the new
  // record. The position comes first because currentPosition may move the cursor, and the two
  // values after it must describe where it ends up. All three must be saved before clearCurrent
  // wipes them.
  savedPosition_ = hasCurrent_ ? currentPosition() : lastPosition_;
  savedHasCurrent_ = hasCurrent_;
  savedRowid_ = rowid_;
  error_ = {};
  clearCurrent();
  pending_ = Pending::Insert;
  return true;
}

bool CursorEngine::updateRecord() {
  if (!enter(NeedOpen)) return false;
  return post();
}

bool CursorEngine::cancelRecord() {
  if (!enter(NeedOpen)) return false;
  const Pending was = pending_;
  pending_ = Pending::None;
  if (was == Pending::Insert) {
    if (!savedHasCurrent_ || !loadRow(savedRowid_)) standNear(savedPosition_);
    error_ = {};
  } else if (was == Pending::Change) {
    if (!reloadCurrent()) {
      if (error_.code() == StatusCode::NotFound) {
        hasCurrent_ = false;
        standNear(lastPosition_);
      } else {
        // The record is there as far as anyone knows: the cursor keeps standing on
        // it (a form keeps its typed change to post once the store answers again).
        dirty_.fill(false);
        staleCurrent_ = true;
      }
      error_ = {};
    }
  }
  locks().releaseImplicit();
  return true;
}

bool CursorEngine::deleteRecord() {
  if (!enter(NeedOpen | NeedEdit | NeedWrite)) return false;
  // A record still being inserted is not in the table yet, so deleting it is the same as
  // cancelling it.
  if (pending_ == Pending::Insert) return cancelRecord();
  if (!hasCurrent_) return fail(StatusCode::WrongMode, QStringLiteral("No current record to delete"));
  if (pending_ == Pending::Change) {
    pending_ = Pending::None;
    reloadCurrent();
  }
  if (!ensureChangeLock()) return false;
  const qint64 position = currentPosition();
  if (!hasCurrent_) return fail(StatusCode::NotFound, QStringLiteral("The record is no longer in the table"));
  if (!removeCurrent()) return false;
  hasCurrent_ = false;
  // Uses the position taken before the removal. Deleting record 3 of 5 lands on the former record
  // 4; deleting record 5 of 5 is clamped to 4.
  standNear(position);
  error_ = {};
  return true;
}

// ---------------------------------------------------------------------------
// Fields

int CursorEngine::fieldIndex(const QString& name) const {
  // The name is trimmed before the lookup. error_ is written only when the field is missing; a
  // successful lookup leaves an earlier error in place.
  const int index = structure().fieldIndex(name.trimmed());
  if (index < 0) error_ = {StatusCode::NotFound, QStringLiteral("%1 has no field %2").arg(displayName(), name)};
  return index;
}

QVariant CursorEngine::fieldValue(int index) const {
  if (!open_) {
    fail(StatusCode::WrongMode, QStringLiteral("No table is open"));
    return {};
  }
  if (index < 0 || index >= structure().fields.size()) {
    fail(StatusCode::NotFound, QStringLiteral("%1 has no field number %2").arg(displayName()).arg(index + 1));
    return {};
  }
  error_ = {};
  // With no record to read, the result is an invalid value and no error, unlike a closed table or
  // a wrong index.
  if (!hasCurrent_ && pending_ != Pending::Insert) return {};
  return currentValue(index);
}

bool CursorEngine::setFieldValue(int index, const QVariant& value) {
  if (!enter(NeedOpen | NeedEdit | NeedWrite)) return false;
  const TableStructure& structure = this->structure();
  if (index < 0 || index >= structure.fields.size()) {
    return fail(StatusCode::NotFound, QStringLiteral("%1 has no field number %2").arg(displayName()).arg(index + 1));
  }
  if (!hasCurrent_ && pending_ != Pending::Insert)
    return fail(StatusCode::WrongMode, QStringLiteral("No current record"));
  // Checked before the lock is asked for, so a value that does not fit takes no lock and changes
  // nothing.
  const Status check = structure.checkValue(index, value);
  if (!check.isOk()) {
    error_ = check;
    return false;
  }
  // Must come before the assignment: taking the lock may reread the row, which would overwrite a
  // value already set.
  if (!ensureChangeLock()) return false;
  values_[index] = structure.storedValue(index, value);
  dirty_[index] = true;
  // A pending insert stays an insert, so its fields can be set one after another before it is
  // posted.
  if (pending_ == Pending::None) pending_ = Pending::Change;
  return true;
}

bool CursorEngine::recordValues(QVariantList* values) const {
  if (!open_ || (!hasCurrent_ && pending_ != Pending::Insert)) return false;
  materialize();
  *values = values_;
  return true;
}

bool CursorEngine::copyRecord(const StoreCursor& other) {
  if (!enter(NeedOpen | NeedEdit | NeedWrite)) return false;
  if (!other.isOpen()) return fail(StatusCode::WrongMode, QStringLiteral("The cursor to copy from is not open"));
  QVariantList source;  // other may be this cursor
  if (!other.recordValues(&source)) {
    return fail(StatusCode::NotFound, QStringLiteral("The cursor to copy from has no current record"));
  }
  if (!hasCurrent_ && pending_ != Pending::Insert)
    return fail(StatusCode::WrongMode, QStringLiteral("No current record"));
  const TableStructure& structure = this->structure();
  // Fields are paired by position, not by name, and only as many as both sides have. Copying five
  // fields into a table of three takes the first three; with three into five, the last two keep
  // their values.
  const int count = std::min<int>(structure.fields.size(), source.size());
  // All values are checked before the first is assigned, so one that does not fit leaves the
  // record as it was.
  for (int i = 0; i < count; ++i) {
    const Status check = structure.checkValue(i, source[i]);
    if (!check.isOk()) {
      error_ = check;
      return false;
    }
  }
  if (!ensureChangeLock()) return false;
  for (int i = 0; i < count; ++i) {
    values_[i] = structure.storedValue(i, source[i]);
    dirty_[i] = true;
  }
  if (pending_ == Pending::None) pending_ = Pending::Change;
  return true;
}

// ---------------------------------------------------------------------------
// Moves

bool CursorEngine::home() {
  if (!enter(NeedOpen) || !post()) return false;
  return loadFirst(false);
}

bool CursorEngine::end() {
  if (!enter(NeedOpen) || !post()) return false;
  return loadFirst(true);
}

bool CursorEngine::nextRecord() {
  if (!enter(NeedOpen) || !post()) return false;
  const qint64 position = currentPosition();
  // Position 0 with no error means there is no record to go on from; if the map could not be read,
  // that error is kept instead of being replaced.
  if (position == 0) return error_.isOk() ? fail(StatusCode::NotFound, QStringLiteral("No current record")) : false;
  if (position >= mapSize()) return fail(StatusCode::NotFound, QStringLiteral("At the last record"));
  return loadAt(position + 1);
}

bool CursorEngine::priorRecord() {
  if (!enter(NeedOpen) || !post()) return false;
  const qint64 position = currentPosition();
  if (position == 0) return error_.isOk() ? fail(StatusCode::NotFound, QStringLiteral("No current record")) : false;
  if (position <= 1) return fail(StatusCode::NotFound, QStringLiteral("At the first record"));
  return loadAt(position - 1);
}

bool CursorEngine::atLast() {
  if (!enter(NeedOpen)) return false;
  const qint64 position = currentPosition();
  if (!error_.isOk()) return false;  // the map could not be read: no answer
  // No current record counts as being at the last one, so a loop that runs until atLast ends on an
  // empty table.
  return position == 0 || position == mapSize();
}

qint64 CursorEngine::recNo() {
  if (!enter(NeedOpen)) return 0;
  // A record being inserted is numbered one past the existing ones: with 10 records it is 11.
  if (pending_ == Pending::Insert) return ensureMap() ? mapSize() + 1 : 0;
  // Standing where loadFirst put it, with no map and no change since: record 1, and
  // no map needs reading to say so.
  if (hasCurrent_ && !mapIsValid() && position_ == 1 && positionStamp_ == mapStamp() && firstStillStands()) return 1;
  return currentPosition();
}

bool CursorEngine::moveToRecord(qint64 recordNumber) {
  if (!enter(NeedOpen) || !post()) return false;
  if (!ensureMap()) return false;
  // A number out of range is refused and the cursor stays put, whereas standNear clamps it. The
  // map must have been read before its size can be compared.
  if (recordNumber < 1 || recordNumber > mapSize()) {
    return fail(StatusCode::NotFound,
                QStringLiteral("No record number %1 (%2 records)").arg(recordNumber).arg(mapSize()));
  }
  return loadAt(recordNumber);
}

bool CursorEngine::locate(int index, const QVariant& value, bool next) {
  if (!enter(NeedOpen | KeepRead) || !post()) return false;
  const TableStructure& structure = this->structure();
  if (index < 0 || index >= structure.fields.size()) {
    return fail(StatusCode::NotFound, QStringLiteral("%1 has no field number %2").arg(displayName()).arg(index + 1));
  }
  const Status check = structure.checkValue(index, value);
  if (!check.isOk()) {
    error_ = check;
    return false;
  }
  if (next && !hasCurrent_) return fail(StatusCode::NotFound, QStringLiteral("No current record to go on from"));
  // The search uses the value in the form the table stores, the same conversion that assignment
  // applies.
  const QVariant stored = structure.storedValue(index, value);
  bool found = false;
  // A false return is a failed search with its own error; a search that ran but matched nothing
  // comes back through found and becomes NotFound below.
  if (!findRecord(index, stored, next, &found)) return false;
  if (found) return true;
  return fail(StatusCode::NotFound, QStringLiteral("No %1record with %2 %3")
                                        .arg(next ? QStringLiteral("further ") : QString(),
                                             structure.fields[index].name, displayValue(stored)));
}

// ---------------------------------------------------------------------------
// Record locks

bool CursorEngine::lockRecord() {
  if (!enter(NeedOpen | NeedEdit | NeedWrite) || !post()) return false;
  if (!hasCurrent_) return fail(StatusCode::WrongMode, QStringLiteral("No current record to lock"));
  Status status;
  bool taken = false;
  if (!locks().takeExplicit(rowid_, &taken, &status)) {
    error_ = status;
    return false;
  }
  // The holder of the lock reads what the table holds now: another user may have
  // changed the record between this cursor's read and the lock.
  if (taken && !reloadCurrent()) {
    const Status failure = error_;
    // Gives back the lock taken just above, so a failed call does not leave the record locked. The
    // reread's error is restored afterwards as the reason.
    locks().releaseExplicit(rowid_, &status);
    error_ = failure;
    return false;
  }
  return true;
}

bool CursorEngine::unlockRecord() {
  // Pending changes are posted first, while the lock is still held. If that fails, the lock is
  // kept.
  if (!enter(NeedOpen) || !post()) return false;
  // With no current record there is nothing to release, and the call succeeds.
  if (hasCurrent_) {
    Status status;
    if (!locks().releaseExplicit(rowid_, &status)) {
      error_ = status;
      return false;
    }
  }
  return true;
}

}  // namespace host
