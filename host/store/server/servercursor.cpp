#include "host/store/server/servercursor.h"

#include <algorithm>

#include "host/criteria/criterion.h"
#include "host/store/recordrules.h"
#include "host/store/server/changelog.h"
#include "host/store/server/servertable.h"
#include "host/values/textfold.h"

namespace host::server {

namespace {

// The order of the ordered key lists: text ignoring the case of ASCII letters (as
// SQLite's NOCASE), blank first.
QString caseFreeTerm(const ServerDialect& dialect, const FieldDef& field) {
  const QString column = dialect.quoteIdentifier(field.name);
  return field.type == FieldType::Alpha
             ? QStringLiteral("pg_catalog.lower(%1 COLLATE \"C\") COLLATE \"C\" NULLS FIRST").arg(column)
             : column + QStringLiteral(" NULLS FIRST");
}

}  // namespace

ServerCursor::ServerCursor(ServerStore& store) : store_(store), db_(store.connection()) {}

ServerCursor::~ServerCursor() {
  if (!close()) abandon();
}

// ---------------------------------------------------------------------------
// Opening and closing

bool ServerCursor::open(const QString& tableName) {
  if (open_ && !close()) abandon();
  error_ = {};
  ResolvedTable resolved;
  if (!store_.resolve(tableName, &resolved, &error_)) return false;
  table_ = std::move(resolved);
  name_ = tableName;
  replacedSeen_ = store_.tablesReplaced();
  setUp();
  const Result writable =
      db_.query(QStringLiteral("SELECT pg_catalog.has_table_privilege(CAST($1 AS oid), 'INSERT')"), {qint64(oid())});
  if (!writable.isOk()) {
    const Status failure = {writable.status().code(),
                            QStringLiteral("Cannot read %1: %2").arg(table_.displayName, writable.status().message())};
    abandon();
    error_ = failure;
    return false;
  }
  readOnly_ = !writable.boolean(0, 0);
  open_ = true;
  edit_ = false;
  if (!loadFirst(false) && error_.code() != StatusCode::NotFound) {
    const Status failure = error_;
    abandon();
    error_ = failure;
    return false;
  }
  error_ = {};
  return true;
}

void ServerCursor::setUp() {
  const TableStructure& structure = table_.table.structure;
  const ServerDialect& dialect = store_.serverDialect();
  QStringList columns;
  for (const FieldDef& field : structure.fields) columns << dialect.quoteIdentifier(field.name);
  columns_ = columns.join(QStringLiteral(", "));
  selectRow_ = QStringLiteral("SELECT quennet_row, %1 FROM %2").arg(columns_, table_.qualified);
  const bool unique = structure.keyKind == KeyKind::Unique && structure.keyFieldCount > 0;
  mode_ = Mode::RowidOrder;
  if (unique && structure.keyFieldCount == 1 && structure.fields[0].type != FieldType::Alpha) {
    mode_ = Mode::IntegerKey;
  } else if (unique) {
    mode_ = Mode::OtherOrder;
  }
  // Work tables have no change log; a text key's order cannot be kept from keys alone.
  logged_ = !scratch() && mode_ != Mode::OtherOrder;
  keyTerms_ = orderTerms(dialect, structure);
  orderBy_ = keyTerms_.join(QStringLiteral(", "));
  QStringList backwards = keyTerms_;
  for (QString& term : backwards) term += QStringLiteral(" DESC");
  orderByDesc_ = backwards.join(QStringLiteral(", "));
  statements_.clear();
  values_ = QVariantList(structure.fields.size());
  dirty_ = QList<bool>(structure.fields.size(), false);
  invalidateMap();
}

bool ServerCursor::close() {
  if (!open_) return true;
  error_ = {};
  if (!post()) return false;
  abandon();
  return error_.isOk();
}

void ServerCursor::abandon() {
  if (!open_ && table_.table.oid == 0) return;
  pending_ = Pending::None;
  releaseAllLocks();
  statements_.clear();
  open_ = false;
  edit_ = false;
  genFilter_.clear();
  filter_.clear();
  filterValues_.clear();
  invalidateMap();
  hasCurrent_ = false;
  implicit_ = 0;
  explicit_.clear();
  name_.clear();
  table_ = {};
}

bool ServerCursor::enter(unsigned needs) {
  error_ = {};
  if ((needs & NeedOpen) && !open_) return fail(StatusCode::WrongMode, QStringLiteral("No table is open"));
  if (open_ && store_.tablesReplaced() != replacedSeen_) {
    // This process dropped or replaced a table: when it was this one, read the new one.
    replacedSeen_ = store_.tablesReplaced();
    ResolvedTable again;
    if (!store_.resolve(name_, &again, &error_)) return false;
    if (again.table.oid != oid()) {
      pending_ = Pending::None;
      implicit_ = 0;
      explicit_.clear();
      table_ = std::move(again);
      setUp();
      if (!genFilter_.isEmpty()) {
        const GenFilter kept = genFilter_;
        genFilter_.clear();
        filter_.clear();
        filterValues_.clear();
        setGenFilter(kept);
      }
      error_ = {};
      loadFirst(false);
      error_ = {};
    }
  }
  if ((needs & NeedEdit) && !edit_) return fail(StatusCode::WrongMode, QStringLiteral("Not in edit mode"));
  if ((needs & NeedWrite) && readOnly_) {
    return fail(StatusCode::ReadOnly, scratch() ? QStringLiteral("Table %1 is read-only").arg(table_.displayName)
                                                : QStringLiteral("The catalogue is read-only"));
  }
  return true;
}

bool ServerCursor::fail(StatusCode code, const QString& message) const {
  error_ = {code, message};
  return false;
}

bool ServerCursor::failResult(const QString& what, const Result& result) const {
  StatusCode code = result.status().code();
  if (code == StatusCode::Ok || code == StatusCode::KeyViolation || code == StatusCode::InvalidValue)
    code = StatusCode::Io;
  error_ = {code, QStringLiteral("%1 in %2: %3").arg(what, table_.displayName, result.status().message())};
  return false;
}

Result ServerCursor::run(const QString& sql, const QVariantList& values) {
  auto it = statements_.find(sql);
  if (it == statements_.end())
    it = statements_.emplace(sql, std::make_unique<Statement>(db_, numberedParameters(sql))).first;
  return it->second->run(values);
}

QString ServerCursor::where(const QStringList& extra) const {
  QStringList parts;
  if (!filter_.isEmpty()) parts << filter_;
  parts << extra;
  if (parts.isEmpty()) return {};
  return QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

// ---------------------------------------------------------------------------
// Current record

qint64 ServerCursor::entryOf(qint64 rowid, const QVariantList& values) const {
  return mode_ == Mode::IntegerKey ? values.value(0).toLongLong() : rowid;
}

void ServerCursor::takeRow(const Result& result, int row) {
  const int count = int(table_.table.structure.fields.size());
  values_.resize(count);
  for (int i = 0; i < count; ++i) values_[i] = result.value(row, i + 1);
  rowid_ = result.integer(row, 0);
  dirty_.fill(false);
  hasCurrent_ = true;
  entry_ = entryOf(rowid_, values_);
  positionStamp_ = 0;
}

bool ServerCursor::loadRow(qint64 rowid) {
  const Result found = run(selectRow_ + QStringLiteral(" WHERE quennet_row = ?"), {rowid});
  if (!found.isOk()) return failResult(QStringLiteral("Cannot read a record"), found);
  if (found.rowCount() == 0) return fail(StatusCode::NotFound, QStringLiteral("The record is no longer in the table"));
  takeRow(found, 0);
  return true;
}

bool ServerCursor::loadAt(qint64 position) {
  const qint64 entry = entries_[size_t(position - 1)];
  if (mode_ == Mode::IntegerKey) {
    const Result found =
        run(selectRow_ +
                QStringLiteral(" WHERE %1 = ?").arg(store_.serverDialect().quoteIdentifier(structure().fields[0].name)),
            {entry});
    if (!found.isOk()) return failResult(QStringLiteral("Cannot read a record"), found);
    if (found.rowCount() == 0)
      return fail(StatusCode::NotFound, QStringLiteral("The record is no longer in the table"));
    takeRow(found, 0);
  } else if (!loadRow(entry)) {
    return false;
  }
  position_ = position;
  positionStamp_ = stamp_;
  lastPosition_ = position;
  return true;
}

bool ServerCursor::loadFirst(bool last) {
  const quint64 count = store_.changeCount(oid());
  const Result found =
      run(selectRow_ + QStringLiteral("%1 ORDER BY %2 LIMIT 1").arg(where(), last ? orderByDesc_ : orderBy_),
          filterValues_);
  if (!found.isOk()) return failResult(QStringLiteral("Cannot read"), found);
  if (found.rowCount() == 0) {
    clearCurrent();
    return fail(StatusCode::NotFound, QStringLiteral("%1 has no record to show").arg(table_.displayName));
  }
  takeRow(found, 0);
  if (!last) {
    // Record 1 whatever the map holds; a map built later has a new stamp.
    firstCount_ = count;
    position_ = 1;
    positionStamp_ = stamp_;
    lastPosition_ = 1;
  }
  return true;
}

bool ServerCursor::standNear(qint64 position) {
  if (!ensureMap()) {
    clearCurrent();
    return false;
  }
  if (entries_.empty()) {
    clearCurrent();
    lastPosition_ = 1;
    return true;
  }
  return loadAt(std::clamp<qint64>(position, 1, qint64(entries_.size())));
}

void ServerCursor::clearCurrent() {
  hasCurrent_ = false;
  rowid_ = 0;
  entry_ = 0;
  for (QVariant& value : values_) value = QVariant();
  dirty_.fill(false);
  positionStamp_ = 0;
}

bool ServerCursor::reloadCurrent() {
  if (!hasCurrent_) return true;
  return loadRow(rowid_);
}

bool ServerCursor::isVisible(qint64 rowid) {
  if (filter_.isEmpty()) return true;
  QVariantList values{rowid};
  values << filterValues_;
  const Result found =
      run(QStringLiteral("SELECT 1 FROM %1 WHERE quennet_row = ? AND %2").arg(table_.qualified, filter_), values);
  return found.isOk() && found.rowCount() > 0;
}

// ---------------------------------------------------------------------------
// Position map

void ServerCursor::invalidateMap() {
  mapValid_ = false;
  entries_.clear();
  ++stamp_;
  locateRun_.clear();
  runRow_ = -1;
}

QString ServerCursor::mapQuery() const {
  if (mode_ == Mode::IntegerKey) {
    const QString key = store_.serverDialect().quoteIdentifier(structure().fields[0].name);
    return QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %1").arg(key, table_.qualified, where());
  }
  return QStringLiteral("SELECT quennet_row FROM %1%2 ORDER BY %3").arg(table_.qualified, where(), orderBy_);
}

bool ServerCursor::rebuildMap() {
  // The keys and the end of the log from one snapshot, so that the map is the table
  // exactly at that number of the log.
  const bool follow = logged_ && filter_.isEmpty();
  if (follow && !db_.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")))
    return fail(StatusCode::Io,
                QStringLiteral("Cannot read %1: %2").arg(table_.displayName, db_.lastError().message()));
  qint64 seq = 0;
  Status why;
  if (follow) {
    ServerChangeLog log(db_, store_.schema());
    if (!log.newest(oid(), &seq, &why)) {
      db_.execQuietly(QStringLiteral("ROLLBACK"));
      return fail(why.code(), QStringLiteral("Cannot read %1: %2").arg(table_.displayName, why.message()));
    }
  }
  const Result keys = run(mapQuery(), filterValues_);
  if (follow) db_.execQuietly(QStringLiteral("COMMIT"));
  if (!keys.isOk()) return failResult(QStringLiteral("Cannot read"), keys);
  entries_.clear();
  entries_.reserve(size_t(keys.rowCount()));
  for (int row = 0; row < keys.rowCount(); ++row) entries_.push_back(keys.integer(row, 0));
  logSeq_ = seq;
  mapValid_ = true;
  ++stamp_;
  if (follow) store_.keyMaps().keep(oid(), entries_, seq);
  return true;
}

bool ServerCursor::adoptSharedMap() {
  if (!logged_ || !filter_.isEmpty()) return false;
  const SharedKeyMaps::Map kept = store_.keyMaps().find(oid());
  if (!kept.keys) return false;
  entries_ = *kept.keys;
  logSeq_ = kept.logSeq;
  mapValid_ = true;
  ++stamp_;
  return true;
}

bool ServerCursor::ensureMap() {
  const quint64 count = store_.changeCount(oid());
  if (mapValid_ && mapCount_ == count) return true;
  const bool changedElsewhere = mapValid_;
  // The process's last map of the table, caught up below like one of this cursor's own.
  if (!mapValid_) adoptSharedMap();
  bool caughtUp = false;
  if (mapValid_ && logged_ && filter_.isEmpty()) {
    ServerChangeLog log(db_, store_.schema());
    std::vector<ServerChangeLog::Change> changes;
    qint64 last = 0;
    Status why;
    if (log.since(oid(), logSeq_, &changes, &last, &why)) {
      for (const ServerChangeLog::Change& change : changes) {
        if (change.op == ServerChangeLog::Emptied) {
          entries_.clear();
        } else if (change.op == ServerChangeLog::Added) {
          insertEntry(change.key);
        } else {
          removeEntry(change.key);
        }
      }
      logSeq_ = last;
      ++stamp_;
      caughtUp = true;
      // A long catch-up is kept, so that the next cursor does not repeat it.
      if (changes.size() >= kKeepAfterChanges) store_.keyMaps().keep(oid(), entries_, logSeq_);
    } else if (why.code() != StatusCode::Conflict) {
      return fail(why.code(), QStringLiteral("Cannot read %1: %2").arg(table_.displayName, why.message()));
    }
  }
  if (!caughtUp && !rebuildMap()) return false;
  mapCount_ = count;
  if (changedElsewhere && hasCurrent_ && pending_ == Pending::None) {
    // Another user may have changed this record: show what it holds now. A record
    // that is gone is dealt with where its position is asked for.
    loadRow(rowid_);
    error_ = {};
  }
  return true;
}

qint64 ServerCursor::positionOf(qint64 entry) const {
  if (mode_ == Mode::OtherOrder) {
    const auto it = std::find(entries_.begin(), entries_.end(), entry);
    return it == entries_.end() ? 0 : qint64(it - entries_.begin()) + 1;
  }
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), entry);
  return it != entries_.end() && *it == entry ? qint64(it - entries_.begin()) + 1 : 0;
}

void ServerCursor::insertEntry(qint64 entry) {
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), entry);
  if (it == entries_.end() || *it != entry) entries_.insert(it, entry);
}

void ServerCursor::removeEntry(qint64 entry) {
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), entry);
  if (it != entries_.end() && *it == entry) entries_.erase(it);
}

bool ServerCursor::mapIsCurrent() { return mapValid_ && mapCount_ == store_.changeCount(oid()); }

void ServerCursor::mapWritten(bool wasCurrent) {
  store_.noteWrite(oid());
  ++ownWrites_;
  if (!mapValid_) return;
  if (wasCurrent && mode_ != Mode::OtherOrder) {
    mapCount_ = store_.knownCount(oid());
    ++stamp_;
  } else if (!logged_ || !filter_.isEmpty() || mode_ == Mode::OtherOrder) {
    invalidateMap();
  }
  // A logged map that missed another write catches up from the log, this one included.
}

qint64 ServerCursor::currentPosition() {
  if (!hasCurrent_) return 0;
  if (!ensureMap()) return 0;
  if (positionStamp_ == stamp_ && position_ > 0) return position_;
  const qint64 position = positionOf(entry_);
  if (position == 0) {
    // The record left the table (or the view) meanwhile: stand on its neighbour.
    if (!standNear(lastPosition_)) return 0;
    return hasCurrent_ ? position_ : 0;
  }
  position_ = position;
  positionStamp_ = stamp_;
  lastPosition_ = position;
  return position;
}

// ---------------------------------------------------------------------------
// Edit mode and posting

bool ServerCursor::edit() {
  if (!enter(NeedOpen)) return false;
  edit_ = true;
  return true;
}

bool ServerCursor::endEdit() {
  if (!enter(NeedOpen)) return false;
  if (!post()) return false;
  edit_ = false;
  return true;
}

bool ServerCursor::post() {
  switch (pending_) {
    case Pending::None:
      return true;
    case Pending::Insert:
      return postInsert();
    case Pending::Change:
      return postChange();
  }
  return true;
}

bool ServerCursor::postInsert() {
  const TableStructure& structure = this->structure();
  if (const int blank = blankKeyField(structure, values_); blank >= 0) {
    error_ = blankKeyViolation(structure, blank);
    return false;
  }
  const bool current = mapIsCurrent();
  const QStringList places(structure.fields.size(), QStringLiteral("?"));
  const Result inserted = run(QStringLiteral("INSERT INTO %1(%2) VALUES (%3) RETURNING quennet_row")
                                  .arg(table_.qualified, columns_, places.join(QStringLiteral(", "))),
                              values_);
  if (!inserted.isOk()) {
    if (inserted.status().code() == StatusCode::KeyViolation) {
      error_ = takenKeyViolation(structure, values_);
      return false;
    }
    return failResult(QStringLiteral("Cannot write the record"), inserted);
  }
  const qint64 rowid = inserted.integer(0, 0);
  const bool visible = isVisible(rowid);
  mapWritten(current);
  if (current && mapValid_ && visible) {
    if (mode_ == Mode::OtherOrder)
      invalidateMap();
    else
      insertEntry(entryOf(rowid, values_));
  }
  pending_ = Pending::None;
  if (visible) {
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
  error_ = {};
  return true;
}

bool ServerCursor::postChange() {
  const TableStructure& structure = this->structure();
  const ServerDialect& dialect = store_.serverDialect();
  if (const int blank = blankKeyField(structure, values_, &dirty_); blank >= 0) {
    error_ = blankKeyViolation(structure, blank);
    return false;
  }
  QStringList assignments;
  QVariantList values;
  for (int i = 0; i < values_.size(); ++i) {
    if (!dirty_[i]) continue;
    assignments << dialect.quoteIdentifier(structure.fields[i].name) + QStringLiteral(" = ?");
    values << values_[i];
  }
  if (assignments.isEmpty()) {
    pending_ = Pending::None;
    releaseImplicit();
    return true;
  }
  const qint64 oldPosition = filter_.isEmpty() ? 0 : currentPosition();
  const qint64 oldEntry = entry_;
  const bool current = mapIsCurrent();
  values << rowid_;
  const Result updated = run(QStringLiteral("UPDATE %1 SET %2 WHERE quennet_row = ?")
                                 .arg(table_.qualified, assignments.join(QStringLiteral(", "))),
                             values);
  if (!updated.isOk()) {
    if (updated.status().code() == StatusCode::KeyViolation) {
      error_ = takenKeyViolation(structure, values_);
      return false;
    }
    return failResult(QStringLiteral("Cannot write the record"), updated);
  }
  if (updated.affectedRows() == 0)
    return fail(StatusCode::NotFound, QStringLiteral("The record was deleted by another user; it was not written"));
  const qint64 newEntry = entryOf(rowid_, values_);
  const bool visible = isVisible(rowid_);
  mapWritten(current);
  if (current && mapValid_ && (newEntry != oldEntry || !visible)) {
    if (mode_ == Mode::OtherOrder) {
      invalidateMap();
    } else {
      removeEntry(oldEntry);
      if (visible) insertEntry(newEntry);
    }
  } else if (current && mapValid_ && mode_ == Mode::OtherOrder &&
             dirty_.mid(0, structure.keyFieldCount).contains(true)) {
    invalidateMap();  // a text key changed: its place in the order may have moved
  }
  pending_ = Pending::None;
  releaseImplicit();
  if (visible) {
    loadRow(rowid_);
  } else {
    hasCurrent_ = false;
    standNear(oldPosition);
  }
  error_ = {};
  return true;
}

bool ServerCursor::ensureChangeLock() {
  if (scratch() || pending_ != Pending::None || !hasCurrent_) return true;
  if (implicit_ == rowid_ || explicit_.contains(rowid_)) return true;
  Status status;
  if (!store_.lock(oid(), rowid_, this, &status)) {
    error_ = status;
    return false;
  }
  implicit_ = rowid_;
  // Change what the table holds now, not what was read before the lock was had.
  if (!reloadCurrent()) {
    const Status failure = error_;
    releaseImplicit();
    error_ = failure;
    return false;
  }
  return true;
}

void ServerCursor::releaseImplicit() {
  if (implicit_ == 0) return;
  const qint64 record = implicit_;
  implicit_ = 0;
  if (explicit_.contains(record)) return;
  Status ignored;
  store_.unlock(oid(), record, this, &ignored);
}

bool ServerCursor::releaseAllLocks() {
  implicit_ = 0;
  explicit_.clear();
  if (oid() == 0) return true;
  Status status;
  if (store_.unlockAll(this, oid(), &status)) return true;
  error_ = status;
  return false;
}

// ---------------------------------------------------------------------------
// Records

bool ServerCursor::empty() {
  if (!enter(NeedOpen | NeedWrite)) return false;
  pending_ = Pending::None;
  releaseImplicit();
  const Result emptied = run(QStringLiteral("DELETE FROM %1").arg(table_.qualified), {});
  if (!emptied.isOk()) return failResult(QStringLiteral("Cannot empty the table"), emptied);
  const bool current = mapIsCurrent();
  store_.forgetLocks(oid());
  explicit_.clear();
  implicit_ = 0;
  mapWritten(current);
  if (current && mapValid_) {
    entries_.clear();
    ++stamp_;
  } else {
    invalidateMap();
  }
  clearCurrent();
  lastPosition_ = 1;
  return true;
}

bool ServerCursor::isEmpty() {
  if (!enter(NeedOpen)) return false;
  const Result found = run(QStringLiteral("SELECT 1 FROM %1%2 LIMIT 1").arg(table_.qualified, where()), filterValues_);
  if (!found.isOk()) return failResult(QStringLiteral("Cannot read"), found);
  return found.rowCount() == 0;
}

qint64 ServerCursor::nRecords() {
  if (!enter(NeedOpen)) return 0;
  if (!ensureMap()) return 0;
  return qint64(entries_.size());
}

bool ServerCursor::insertRecord() {
  if (!enter(NeedOpen | NeedEdit | NeedWrite)) return false;
  if (!post()) return false;
  savedPosition_ = hasCurrent_ ? currentPosition() : lastPosition_;
  savedHasCurrent_ = hasCurrent_;
  savedRowid_ = rowid_;
  error_ = {};
  clearCurrent();
  pending_ = Pending::Insert;
  return true;
}

bool ServerCursor::updateRecord() {
  if (!enter(NeedOpen)) return false;
  return post();
}

bool ServerCursor::cancelRecord() {
  if (!enter(NeedOpen)) return false;
  const Pending was = pending_;
  pending_ = Pending::None;
  if (was == Pending::Insert) {
    if (!savedHasCurrent_ || !loadRow(savedRowid_)) standNear(savedPosition_);
    error_ = {};
  } else if (was == Pending::Change) {
    if (!reloadCurrent()) {
      hasCurrent_ = false;
      standNear(lastPosition_);
      error_ = {};
    }
  }
  releaseImplicit();
  return true;
}

bool ServerCursor::deleteRecord() {
  if (!enter(NeedOpen | NeedEdit | NeedWrite)) return false;
  if (pending_ == Pending::Insert) return cancelRecord();
  if (!hasCurrent_) return fail(StatusCode::WrongMode, QStringLiteral("No current record to delete"));
  if (pending_ == Pending::Change) {
    pending_ = Pending::None;
    reloadCurrent();
  }
  if (!ensureChangeLock()) return false;
  const qint64 position = currentPosition();
  if (!hasCurrent_) return fail(StatusCode::NotFound, QStringLiteral("The record is no longer in the table"));
  const bool current = mapIsCurrent();
  const Result deleted = run(QStringLiteral("DELETE FROM %1 WHERE quennet_row = ?").arg(table_.qualified), {rowid_});
  if (!deleted.isOk()) return failResult(QStringLiteral("Cannot delete the record"), deleted);
  const qint64 record = rowid_;
  implicit_ = 0;
  explicit_.remove(record);
  Status ignored;
  if (!scratch()) store_.unlock(oid(), record, this, &ignored);
  mapWritten(current);
  if (current && mapValid_) {
    if (mode_ == Mode::OtherOrder) {
      const auto it = std::find(entries_.begin(), entries_.end(), entry_);
      if (it != entries_.end()) entries_.erase(it);
    } else {
      removeEntry(entry_);
    }
  }
  hasCurrent_ = false;
  standNear(position);
  error_ = {};
  return true;
}

int ServerCursor::fieldIndex(const QString& name) const {
  const int index = structure().fieldIndex(name.trimmed());
  if (index < 0) error_ = {StatusCode::NotFound, QStringLiteral("%1 has no field %2").arg(table_.displayName, name)};
  return index;
}

QVariant ServerCursor::fieldValue(int index) const {
  if (!open_) {
    fail(StatusCode::WrongMode, QStringLiteral("No table is open"));
    return {};
  }
  if (index < 0 || index >= structure().fields.size()) {
    fail(StatusCode::NotFound, QStringLiteral("%1 has no field number %2").arg(table_.displayName).arg(index + 1));
    return {};
  }
  error_ = {};
  if (!hasCurrent_ && pending_ != Pending::Insert) return {};
  return values_[index];
}

bool ServerCursor::setFieldValue(int index, const QVariant& value) {
  if (!enter(NeedOpen | NeedEdit | NeedWrite)) return false;
  if (index < 0 || index >= structure().fields.size())
    return fail(StatusCode::NotFound,
                QStringLiteral("%1 has no field number %2").arg(table_.displayName).arg(index + 1));
  if (!hasCurrent_ && pending_ != Pending::Insert)
    return fail(StatusCode::WrongMode, QStringLiteral("No current record"));
  const Status check = structure().checkValue(index, value);
  if (!check.isOk()) {
    error_ = check;
    return false;
  }
  if (!ensureChangeLock()) return false;
  values_[index] = structure().storedValue(index, value);
  dirty_[index] = true;
  if (pending_ == Pending::None) pending_ = Pending::Change;
  return true;
}

bool ServerCursor::recordValues(QVariantList* values) const {
  if (!open_ || (!hasCurrent_ && pending_ != Pending::Insert)) return false;
  *values = values_;
  return true;
}

bool ServerCursor::copyRecord(const StoreCursor& other) {
  if (!enter(NeedOpen | NeedEdit | NeedWrite)) return false;
  if (!other.isOpen()) return fail(StatusCode::WrongMode, QStringLiteral("The cursor to copy from is not open"));
  QVariantList source;
  if (!other.recordValues(&source))
    return fail(StatusCode::NotFound, QStringLiteral("The cursor to copy from has no current record"));
  if (!hasCurrent_ && pending_ != Pending::Insert)
    return fail(StatusCode::WrongMode, QStringLiteral("No current record"));
  const int count = std::min<int>(structure().fields.size(), source.size());
  for (int i = 0; i < count; ++i) {
    const Status check = structure().checkValue(i, source[i]);
    if (!check.isOk()) {
      error_ = check;
      return false;
    }
  }
  if (!ensureChangeLock()) return false;
  for (int i = 0; i < count; ++i) {
    values_[i] = structure().storedValue(i, source[i]);
    dirty_[i] = true;
  }
  if (pending_ == Pending::None) pending_ = Pending::Change;
  return true;
}

// ---------------------------------------------------------------------------
// Moves

bool ServerCursor::home() {
  if (!enter(NeedOpen) || !post()) return false;
  return loadFirst(false);
}

bool ServerCursor::end() {
  if (!enter(NeedOpen) || !post()) return false;
  return loadFirst(true);
}

bool ServerCursor::nextRecord() {
  if (!enter(NeedOpen) || !post()) return false;
  const qint64 position = currentPosition();
  if (position == 0) return error_.isOk() ? fail(StatusCode::NotFound, QStringLiteral("No current record")) : false;
  if (position >= qint64(entries_.size())) return fail(StatusCode::NotFound, QStringLiteral("At the last record"));
  return loadAt(position + 1);
}

bool ServerCursor::priorRecord() {
  if (!enter(NeedOpen) || !post()) return false;
  const qint64 position = currentPosition();
  if (position == 0) return error_.isOk() ? fail(StatusCode::NotFound, QStringLiteral("No current record")) : false;
  if (position <= 1) return fail(StatusCode::NotFound, QStringLiteral("At the first record"));
  return loadAt(position - 1);
}

bool ServerCursor::atLast() {
  if (!enter(NeedOpen)) return false;
  const qint64 position = currentPosition();
  if (!error_.isOk()) return false;
  return position == 0 || position == qint64(entries_.size());
}

qint64 ServerCursor::recNo() {
  if (!enter(NeedOpen)) return 0;
  if (pending_ == Pending::Insert) return ensureMap() ? qint64(entries_.size()) + 1 : 0;
  // Standing where loadFirst put it, with no map and no change since: record 1, and
  // no map needs reading to say so.
  if (hasCurrent_ && !mapValid_ && position_ == 1 && positionStamp_ == stamp_ &&
      firstCount_ == store_.changeCount(oid()))
    return 1;
  return currentPosition();
}

bool ServerCursor::moveToRecord(qint64 recordNumber) {
  if (!enter(NeedOpen) || !post()) return false;
  if (!ensureMap()) return false;
  const qint64 size = qint64(entries_.size());
  if (recordNumber < 1 || recordNumber > size)
    return fail(StatusCode::NotFound, QStringLiteral("No record number %1 (%2 records)").arg(recordNumber).arg(size));
  return loadAt(recordNumber);
}

bool ServerCursor::locate(int index, const QVariant& value, bool next) {
  if (!enter(NeedOpen) || !post()) return false;
  const TableStructure& structure = this->structure();
  if (index < 0 || index >= structure.fields.size())
    return fail(StatusCode::NotFound,
                QStringLiteral("%1 has no field number %2").arg(table_.displayName).arg(index + 1));
  const Status check = structure.checkValue(index, value);
  if (!check.isOk()) {
    error_ = check;
    return false;
  }
  if (next && !hasCurrent_) return fail(StatusCode::NotFound, QStringLiteral("No current record to go on from"));
  const FieldDef& field = structure.fields[index];
  const QVariant stored = structure.storedValue(index, value);
  const auto notFound = [&] {
    return fail(StatusCode::NotFound,
                QStringLiteral("No %1record with %2 %3")
                    .arg(next ? QStringLiteral("further ") : QString(), field.name, displayValue(stored)));
  };
  bool found = false;
  if (field.type != FieldType::Alpha && !stored.isNull() && locateFromRun(index, stored.toLongLong(), next, &found))
    return found || notFound();
  const ServerDialect& dialect = store_.serverDialect();
  const QString column = dialect.quoteIdentifier(field.name);
  QStringList conditions;
  QVariantList values = filterValues_;
  if (stored.isNull()) {
    conditions << column + QStringLiteral(" IS NULL");
  } else if (field.type == FieldType::Alpha) {
    conditions << QStringLiteral("%1.quennet_fold(%2) = ?").arg(table_.functions, column);
    values << foldText(stored.toString());
  } else {
    conditions << column + QStringLiteral(" = ?");
    values << stored;
  }
  if (next) {
    // After the current record in record order.
    conditions << QStringLiteral("(%1) > (%2)")
                      .arg(keyTerms_.join(QStringLiteral(", ")),
                           QStringList(keyTerms_.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    for (int i = 0; i + 1 < keyTerms_.size(); ++i) values << values_[i];
    values << rowid_;
  }
  const Result result =
      run(selectRow_ + QStringLiteral("%1 ORDER BY %2 LIMIT 1").arg(where(conditions), orderBy_), values);
  if (!result.isOk()) return failResult(QStringLiteral("Cannot read"), result);
  if (result.rowCount() == 0) return notFound();
  takeRow(result, 0);
  return true;
}

bool ServerCursor::locateFromRun(int index, qint64 value, bool next, bool* found) {
  const quint64 count = store_.changeCount(oid());
  const auto answer = [&](int row, bool absent) {
    if (row < 0 && !absent) return false;
    locateRun_.answered();
    *found = row >= 0;
    if (*found) {
      takeRow(locateRun_.rows(), row);
      runRow_ = row;
      runRowid_ = rowid_;
    }
    return true;
  };
  bool absent = false;
  if (next) {
    if (!hasCurrent_ || runRow_ < 0 || rowid_ != runRowid_) return false;
    const int row = locateRun_.next(index, value, runRow_, count, &absent);
    return answer(row, absent);
  }
  int row = locateRun_.first(index, value, count, &absent);
  if (answer(row, absent)) return true;
  if (!locateRun_.wantsWindow(index, value)) return false;
  // A run of locates: the next records from this value upwards, in one statement.
  const QString column = store_.serverDialect().quoteIdentifier(structure().fields[index].name);
  QVariantList values = filterValues_;
  values << value;
  Result rows = run(selectRow_ + QStringLiteral("%1 ORDER BY %2, %3 LIMIT %4")
                                     .arg(where({column + QStringLiteral(" >= ?")}), column, orderBy_)
                                     .arg(LocateRun::kRows),
                    values);
  if (!rows.isOk()) return false;  // the single locate says why, if it fails too
  locateRun_.fill(index, value, count, std::move(rows));
  row = locateRun_.first(index, value, count, &absent);
  return answer(row, absent);
}

bool ServerCursor::refusedInScan(const char* operation) const {
  if (scanDepth_ == 0) return false;
  fail(StatusCode::WrongMode, QStringLiteral("%1 is not allowed while a scan visits the records of %2")
                                  .arg(QLatin1String(operation), table_.displayName));
  return true;
}

bool ServerCursor::scan(const std::function<bool()>& body) {
  if (!enter(NeedOpen) || !post()) return false;
  // A server-side cursor in the store's snapshot reads the visible records a batch at
  // a time: one state of the table, and never the whole table in memory at once.
  Status why;
  Connection* reader = store_.beginSnapshot(&why);
  if (!reader) return fail(why.code(), QStringLiteral("Cannot read %1: %2").arg(table_.displayName, why.message()));
  const QString portal = store_.nextScanName();
  const Result declared = reader->query(
      QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR %2")
          .arg(portal, numberedParameters(selectRow_ + QStringLiteral("%1 ORDER BY %2").arg(where(), orderBy_))),
      filterValues_);
  if (!declared.isOk()) {
    store_.endSnapshot();
    return failResult(QStringLiteral("Cannot read"), declared);
  }
  ++scanDepth_;
  // What other cursors of this process write to the table meanwhile is read again.
  const quint64 localStart = store_.localWrites(oid());
  const qint64 ownStart = ownWrites_;
  bool ok = true;
  bool stopped = false;
  while (ok && !stopped) {
    const Result rows = reader->query(QStringLiteral("FETCH %1 FROM %2").arg(kScanBatch).arg(portal));
    if (!rows.isOk()) {
      ok = failResult(QStringLiteral("Cannot read"), rows);
      break;
    }
    for (int row = 0; row < rows.rowCount(); ++row) {
      if (pending_ != Pending::None && !post()) {
        ok = false;
        break;
      }
      const bool othersWrote = qint64(store_.localWrites(oid()) - localStart) != ownWrites_ - ownStart;
      if (othersWrote) {
        const qint64 previous = rowid_;
        const bool had = hasCurrent_;
        if (!loadRow(rows.integer(row, 0))) {
          if (error_.code() != StatusCode::NotFound) {
            ok = false;
            break;
          }
          if (had && !loadRow(previous)) clearCurrent();
          error_ = {};
          continue;  // deleted meanwhile
        }
      } else {
        takeRow(rows, row);
      }
      if (!body()) {
        stopped = true;
        break;
      }
    }
    if (rows.rowCount() < kScanBatch) break;
  }
  reader->execQuietly(QStringLiteral("CLOSE %1").arg(portal));
  --scanDepth_;
  store_.endSnapshot();
  return ok;
}

// ---------------------------------------------------------------------------
// Ordered key lists

bool ServerCursor::orderFields(const QStringList& names, QList<int>* fields) {
  if (structure().fields.isEmpty() || structure().fields[0].type == FieldType::Alpha)
    return fail(StatusCode::WrongMode, QStringLiteral("%1 has no number as its first field").arg(table_.displayName));
  for (const QString& name : names) {
    const int index = fieldIndex(name);
    if (index < 0)
      return fail(StatusCode::NotFound, QStringLiteral("%1 has no field %2").arg(table_.displayName, name));
    fields->append(index);
  }
  return true;
}

bool ServerCursor::readKeys(const QString& sql, const QVariantList& values, std::vector<qint64>* keys) {
  const Result found = db_.query(numberedParameters(sql), values);
  if (!found.isOk())
    return fail(StatusCode::Io,
                QStringLiteral("Cannot read the order of %1: %2").arg(table_.displayName, found.status().message()));
  keys->clear();
  keys->reserve(size_t(found.rowCount()));
  for (int row = 0; row < found.rowCount(); ++row) keys->push_back(found.integer(row, 0));
  return true;
}

bool ServerCursor::orderedKeys(const QStringList& fieldNames, std::vector<qint64>* keys) {
  if (!enter(NeedOpen) || !post()) return false;
  QList<int> fields;
  if (!orderFields(fieldNames, &fields)) return false;
  const ServerDialect& dialect = store_.serverDialect();
  const QString key = dialect.quoteIdentifier(structure().fields[0].name);
  QStringList terms;
  for (int field : fields) terms << caseFreeTerm(dialect, structure().fields[field]);
  terms << key;
  return readKeys(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                      .arg(key, table_.qualified, where(), terms.join(QStringLiteral(", "))),
                  filterValues_, keys);
}

bool ServerCursor::orderedGroupKeys(const QString& fieldName, const QString& separator, std::vector<qint64>* keys) {
  if (!enter(NeedOpen) || !post()) return false;
  QList<int> fields;
  if (!orderFields({fieldName}, &fields)) return false;
  const ServerDialect& dialect = store_.serverDialect();
  const QString key = dialect.quoteIdentifier(structure().fields[0].name);
  const QString value = dialect.quoteIdentifier(structure().fields[fields.first()].name);
  // Each group joins its values in the order the records were added.
  QVariantList values{separator};
  values << filterValues_;
  return readKeys(QStringLiteral("SELECT k FROM (SELECT %1 AS k, pg_catalog.string_agg(CAST(%2 AS text), "
                                 "CAST(? AS text) ORDER BY quennet_row) AS joined FROM %3%4 GROUP BY %1) g "
                                 "ORDER BY pg_catalog.lower(joined COLLATE \"C\") COLLATE \"C\" NULLS FIRST, k")
                      .arg(key, value, table_.qualified, where()),
                  values, keys);
}

// ---------------------------------------------------------------------------
// Locks and filter

bool ServerCursor::lockRecord() {
  if (!enter(NeedOpen | NeedEdit | NeedWrite) || !post()) return false;
  if (!hasCurrent_) return fail(StatusCode::WrongMode, QStringLiteral("No current record to lock"));
  if (explicit_.contains(rowid_)) return true;
  if (implicit_ == rowid_) {
    implicit_ = 0;
    explicit_.insert(rowid_);
    return true;
  }
  if (!scratch()) {
    Status status;
    if (!store_.lock(oid(), rowid_, this, &status)) {
      error_ = status;
      return false;
    }
  }
  explicit_.insert(rowid_);
  // The holder reads what the table holds now: another user may have changed the
  // record between this cursor's read and the lock.
  if (!reloadCurrent()) {
    const Status failure = error_;
    explicit_.remove(rowid_);
    Status ignored;
    store_.unlock(oid(), rowid_, this, &ignored);
    error_ = failure;
    return false;
  }
  return true;
}

bool ServerCursor::unlockRecord() {
  if (!enter(NeedOpen) || !post()) return false;
  if (hasCurrent_ && explicit_.remove(rowid_) && !scratch()) {
    Status status;
    if (!store_.unlock(oid(), rowid_, this, &status)) {
      error_ = status;
      return false;
    }
  }
  return true;
}

bool ServerCursor::setGenFilter(const GenFilter& filter) {
  if (!enter(NeedOpen) || !post()) return false;
  const TableStructure& structure = this->structure();
  const ServerDialect& dialect = store_.serverDialect();
  QStringList conditions;
  QVariantList values;
  for (auto it = filter.begin(); it != filter.end(); ++it) {
    const int index = structure.fieldIndex(it.key().trimmed());
    if (index < 0) return fail(StatusCode::NotFound, QStringLiteral("Filter: no field %1 in the table").arg(it.key()));
    const FieldDef& field = structure.fields[index];
    qbe::SqlCondition condition;
    if (!qbe::translateCriterion(it.value(), dialect.quoteIdentifier(field.name), field.type, dialect, &condition,
                                 &error_))
      return false;
    if (condition.sql.isEmpty()) continue;
    conditions << QStringLiteral("(%1)").arg(condition.sql);
    values << condition.parameters;
  }
  genFilter_ = filter;
  filter_ = conditions.join(QStringLiteral(" AND "));
  filterValues_ = values;
  invalidateMap();
  if (!loadFirst(false) && error_.code() == StatusCode::NotFound) error_ = {};
  return error_.isOk();
}

}  // namespace host::server
