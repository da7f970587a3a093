#include "host/store/folder/internal/cursorimpl.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "host/store/folder/internal/changelog.h"
#include "host/store/folder/internal/keymapcache.h"
#include "host/store/folder/internal/keyorder.h"
#include "host/store/folder/internal/tablefile.h"
#include "host/store/folder/internal/tablelocation.h"
#include "host/store/recordrules.h"
#include "host/values/textfold.h"

namespace host {

namespace {

using Use = StatementReset;

}  // namespace

CursorImpl::CursorImpl()
    : transactions_(connection_, *this),
      locks_(connection_, transactions_, this),
      writes_(connection_, transactions_) {}

CursorImpl::~CursorImpl() {
  if (!close()) abandon();
}

// ---------------------------------------------------------------------------
// Opening, closing, connection

bool CursorImpl::open(const QString& tableName) {
  if (open_ && !close()) abandon();
  error_ = {};
  const TableLocation location = locateTable(tableName);
  if (!location.exists)
    return fail(StatusCode::NotFound, QStringLiteral("Table %1 does not exist").arg(location.displayName));
  path_ = location.path;
  displayName_ = location.displayName;
  scratch_ = location.scratch;
  if (!connect()) {
    path_.clear();
    return false;
  }
  name_ = tableName;
  open_ = true;
  edit_ = false;
  thread_ = QThread::currentThread();
  TableRegistry::instance().attach(path_, this);
  if (scratch_ && !takeKeptFailure()) {
    const Status failure = error_;
    abandon();
    error_ = failure;
    return false;
  }
  if (!loadFirst(false) && error_.code() != StatusCode::NotFound) {
    const Status failure = error_;
    abandon();
    error_ = failure;
    return false;
  }
  error_ = {};
  return true;
}

bool CursorImpl::close() {
  if (!open_) return true;
  error_ = {};
  if (database().isOpen()) {
    transactions_.endLingeringRead();
    if (!post()) return false;
  }
  abandon();  // keeps the reason when the group cannot be committed or a lock freed
  return error_.isOk();
}

void CursorImpl::abandon() {
  if (!open_) return;
  pending_ = Pending::None;
  transactions_.commitGroup();
  if (database().isOpen()) {
    releaseAllLocks();
    transactions_.resetScans();
    transactions_.endRead();
    filter_.drop(database());
  }
  disconnect();
  TableRegistry::instance().detach(path_, this);
  open_ = false;
  edit_ = false;
  genFilter_.clear();
  filter_ = CursorFilter();
  map().invalidate();
  hasCurrent_ = false;
  locks_.forget();
  name_.clear();
  path_.clear();
}

bool CursorImpl::connect() {
  Status status;
  if (!connection_.open(path_, scratch_, &structure_, &status)) {
    error_ = status;
    return false;
  }
  readOnly_ = connection_.isReadOnly();
  transactions_.setTable(path_, displayName_, scratch_);
  locks_.setTable(path_);
  writes_.setTable(structure_, displayName_);
  QStringList columns;
  for (const FieldDef& field : structure_.fields) columns << quoteIdentifier(field.name);
  columns_ = columns.join(QStringLiteral(", "));
  selectRow_ = QStringLiteral("SELECT rowid, %1 FROM records").arg(columns_);
  // Made once: a scan that posts a record per visit would otherwise build them each time.
  loadRowSql_ = selectRow_ + QStringLiteral(" WHERE rowid = ?");
  rowidOfKeySql_ =
      QStringLiteral("SELECT rowid FROM records WHERE %1 = ?").arg(quoteIdentifier(structure_.fields[0].name));
  orderBy_ = TableFile::orderBy(structure_);
  QStringList backwards = orderBy_.split(QStringLiteral(", "));
  for (QString& column : backwards) column += QStringLiteral(" DESC");
  orderByDesc_ = backwards.join(QStringLiteral(", "));
  positions_.setUp(database(), path_, structure_, scratch_);
  values_ = QVariantList(structure_.fields.size());
  dirty_ = QList<bool>(structure_.fields.size(), false);
  return true;
}

void CursorImpl::disconnect() {
  materialize();  // the row may stand on a walk that is reset now
  transactions_.connectionClosing();
  positions_.connectionClosed();
  firstVersion_ = -1;
  connection_.close();
}

void CursorImpl::dropConnection() {
  // The file is about to be replaced whole: what this cursor held in it goes with it.
  pending_ = Pending::None;
  locks_.forget();
  filter_ = CursorFilter();  // its TEMP tables end with the connection
  disconnect();
  map().invalidate();
  hasCurrent_ = false;
}

bool CursorImpl::enter(unsigned needs) {
  Q_ASSERT_X(!open_ || thread_ == QThread::currentThread(), "tCursor", "used on a thread that did not open it");
  materialize();  // whatever comes next may move or reset the statement on the row
  error_ = {};
  if ((needs & NeedOpen) && !open_) return fail(StatusCode::WrongMode, QStringLiteral("No table is open"));
  // What another cursor of this process wrote to the work table is committed first.
  if (open_ && scratch_) {
    ScratchWrites::instance().commit(path_, &transactions_);
    if (!takeKeptFailure()) return false;
  }
  if (open_ && !database().isOpen()) {
    // The file was replaced by a copy since the last operation: read the new one.
    if (!connect()) return false;
    if (!genFilter_.isEmpty() && !CursorFilter::build(database(), structure_, genFilter_, &filter_, &error_)) {
      genFilter_.clear();
    }
    error_ = {};
    loadFirst(false);
    error_ = {};
  }
  if (!(needs & KeepRead)) transactions_.endLingeringRead();
  if ((needs & NeedEdit) && !edit_) return fail(StatusCode::WrongMode, QStringLiteral("Not in edit mode"));
  if ((needs & NeedWrite) && readOnly_) {
    // Refused before anything is begun, so no lock is taken and nothing is half-done.
    return fail(StatusCode::ReadOnly, scratch_ ? QStringLiteral("Table %1 is read-only").arg(displayName_)
                                               : QStringLiteral("The catalogue is read-only"));
  }
  return true;
}

bool CursorImpl::takeKeptFailure() {
  Status failure;
  if (!ScratchWrites::instance().takeFailure(path_, &failure)) return true;
  error_ = failure;
  return false;
}

bool CursorImpl::fail(StatusCode code, const QString& message) const {
  error_ = {code, message};
  return false;
}

bool CursorImpl::failSql(const QString& what) const {
  error_ = connection_.failure(what, displayName_);
  return false;
}

Statement* CursorImpl::prepared(const QString& sql) {
  Statement* statement = connection_.prepared(sql);
  if (!statement) failSql(QStringLiteral("Cannot read"));
  return statement;
}

qint64 CursorImpl::dataVersion() {
  const qint64 version = transactions_.dataVersion();
  if (version < 0) failSql(QStringLiteral("Cannot read"));
  return version;
}

void CursorImpl::afterWrite() {
  transactions_.afterWrite();
  positions_.forgetWholeKeys();
}

void CursorImpl::beforeTransactionEnds(bool keep) {
  if (keep) {
    materialize();
  } else {
    dropLazyRow();
  }
}

void CursorImpl::groupLost(const Status& failure) {
  // The map and the current record are read again from what the table holds
  // without the lost posts.
  map().invalidate();
  positions_.forgetWholeKeys();
  firstVersion_ = -1;
  if (hasCurrent_ && pending_ == Pending::None && !loadRow(rowid_)) {
    hasCurrent_ = false;
    standNear(lastPosition_);
  }
  error_ = failure;
}

// ---------------------------------------------------------------------------
// Current record and positions

QString CursorImpl::where(const QStringList& extra) const {
  QStringList parts;
  if (!filter_.isEmpty()) parts << filter_.condition();
  parts << extra;
  if (parts.isEmpty()) return {};
  return QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

qint64 CursorImpl::entryOf(qint64 rowid, const QVariantList& values) const {
  return positions_.mode() == PositionMap::Mode::IntegerKey ? values.value(0).toLongLong() : rowid;
}

bool CursorImpl::loadRow(qint64 rowid) {
  Statement* statement = prepared(loadRowSql_);
  if (!statement) return false;
  Use use(statement);
  statement->bind(1, rowid);
  if (!statement->step()) {
    if (statement->done()) return fail(StatusCode::NotFound, QStringLiteral("The record is no longer in the table"));
    return failSql(QStringLiteral("Cannot read a record"));
  }
  takeRow(*statement, rowid);
  return true;
}

void CursorImpl::takeRow(const Statement& statement, qint64 rowid) {
  dropLazyRow();
  values_.resize(structure_.fields.size());
  for (int i = 0; i < structure_.fields.size(); ++i) values_[i] = statement.value(i + 1);
  rowid_ = rowid;
  dirty_.fill(false);
  hasCurrent_ = true;
  entry_ = entryOf(rowid, values_);
  positionStamp_ = 0;
}

void CursorImpl::takeRowLazily(Statement& statement, qint64 rowid, bool resetAfter) {
  dropLazyRow();
  // In place: a scan takes one row per record, and reusing the list spares an
  // allocation each time. Only the key is read now (the map needs it).
  const int count = static_cast<int>(structure_.fields.size());
  values_.resize(count);
  decoded_.assign(static_cast<size_t>(count), false);
  if (positions_.mode() == PositionMap::Mode::IntegerKey) {
    values_[0] = statement.value(1);
    decoded_[0] = true;
  }
  lazyRow_ = &statement;
  lazyReset_ = resetAfter;
  rowid_ = rowid;
  dirty_.fill(false);
  hasCurrent_ = true;
  entry_ = entryOf(rowid, values_);
  positionStamp_ = 0;
}

void CursorImpl::materialize() const {
  if (!lazyRow_) return;
  for (int i = 0; i < values_.size(); ++i) {
    if (!decoded_[static_cast<size_t>(i)]) values_[i] = lazyRow_->value(i + 1);
  }
  dropLazyRow();
}

void CursorImpl::dropLazyRow() const {
  if (!lazyRow_) return;
  if (lazyReset_) lazyRow_->reset();
  lazyRow_ = nullptr;
}

bool CursorImpl::loadAt(qint64 position) {
  const qint64 entry = map().entryAt(position);
  qint64 rowid = entry;
  if (positions_.mode() == PositionMap::Mode::IntegerKey) {
    Statement* statement = prepared(rowidOfKeySql_);
    if (!statement) return false;
    Use use(statement);
    statement->bind(1, entry);
    if (!statement->step()) {
      if (statement->done()) return fail(StatusCode::NotFound, QStringLiteral("The record is no longer in the table"));
      return failSql(QStringLiteral("Cannot read a record"));
    }
    rowid = statement->integer(0);
  }
  if (!loadRow(rowid)) return false;
  position_ = position;
  positionStamp_ = map().stamp();
  lastPosition_ = position;
  return true;
}

bool CursorImpl::loadFirst(bool last) {
  Statement* statement = prepared(
      QStringLiteral("SELECT rowid FROM records%1 ORDER BY %2 LIMIT 1").arg(where(), last ? orderByDesc_ : orderBy_));
  if (!statement) return false;
  qint64 rowid = 0;
  {
    Use use(statement);
    const QVariantList& parameters = filter_.parameters();
    for (int i = 0; i < parameters.size(); ++i) statement->bind(i + 1, parameters[i]);
    if (!statement->step()) {
      if (!statement->done()) return failSql(QStringLiteral("Cannot read"));
      clearCurrent();
      return fail(StatusCode::NotFound, QStringLiteral("%1 has no record to show").arg(displayName_));
    }
    rowid = statement->integer(0);
  }
  if (!loadRow(rowid)) return false;
  if (!last) {
    // The first record is at 1 whatever the map holds; a map built later that
    // disagrees has a new stamp, and the position is then looked up again.
    firstVersion_ = dataVersion();
    position_ = 1;
    positionStamp_ = map().stamp();
    lastPosition_ = 1;
  }
  return true;
}

void CursorImpl::clearCurrent() {
  dropLazyRow();
  hasCurrent_ = false;
  rowid_ = 0;
  entry_ = 0;
  values_.resize(structure_.fields.size());
  for (QVariant& value : values_) value = QVariant();
  dirty_.fill(false);
  positionStamp_ = 0;
}

bool CursorImpl::reloadCurrent() {
  if (!hasCurrent_) return true;
  return loadRow(rowid_);
}

bool CursorImpl::ensureMap() {
  const qint64 version = dataVersion();
  if (version < 0) return false;
  bool reread = false;
  if (!positions_.ensure(database(), version, filter_, mapQuery(), transactions_.inTransaction(), &reread, &error_)) {
    return false;
  }
  if (reread && hasCurrent_ && pending_ == Pending::None) {
    // Another connection wrote the file, perhaps this record's fields: show its
    // values. A record that is gone is dealt with by currentPosition().
    loadRow(rowid_);
    error_ = {};
  }
  return true;
}

QString CursorImpl::mapQuery() const {
  return positions_.mode() == PositionMap::Mode::IntegerKey
             ? QStringLiteral("SELECT %1 FROM records%2 ORDER BY %1")
                   .arg(quoteIdentifier(structure_.fields[0].name), where())
             : QStringLiteral("SELECT rowid FROM records%1 ORDER BY %2").arg(where(), orderBy_);
}

void CursorImpl::mapAfterWrite(bool current) { positions_.afterWrite(current, !filter_.isEmpty()); }

qint64 CursorImpl::currentPosition() {
  if (!hasCurrent_) return 0;
  if (!ensureMap()) return 0;
  if (positionStamp_ == map().stamp() && position_ > 0) return position_;
  const qint64 position = map().positionOf(entry_);
  if (position == 0) {
    // The record left the table (or the view) meanwhile: stand on its neighbour.
    if (!standNear(lastPosition_)) return 0;
    return hasCurrent_ ? position_ : 0;
  }
  position_ = position;
  positionStamp_ = map().stamp();
  lastPosition_ = position;
  return position;
}

bool CursorImpl::standNear(qint64 position) {
  if (!ensureMap()) {
    clearCurrent();
    return false;
  }
  if (map().size() == 0) {
    clearCurrent();
    lastPosition_ = 1;
    return true;
  }
  return loadAt(std::clamp<qint64>(position, 1, map().size()));
}

bool CursorImpl::isVisible(qint64 rowid) {
  if (filter_.isEmpty()) return true;
  Statement* statement =
      prepared(QStringLiteral("SELECT 1 FROM records WHERE rowid = ? AND %1").arg(filter_.condition()));
  if (!statement) return false;
  Use use(statement);
  statement->bind(1, rowid);
  const QVariantList& parameters = filter_.parameters();
  for (int i = 0; i < parameters.size(); ++i) statement->bind(i + 2, parameters[i]);
  return statement->step();
}

// ---------------------------------------------------------------------------
// Edit mode and posting

bool CursorImpl::edit() {
  if (!enter(NeedOpen)) return false;
  edit_ = true;
  return true;
}

bool CursorImpl::endEdit() {
  if (!enter(NeedOpen)) return false;
  if (!post()) return false;
  edit_ = false;
  return true;
}

bool CursorImpl::post() {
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

bool CursorImpl::postInsert() {
  qint64 rowid = 0;
  const bool written = writes_.insert(values_, &rowid, &error_);
  positions_.forgetWholeKeys();  // this connection's own writes leave data_version as it was
  if (!written) return false;
  const qint64 version = dataVersion();
  const bool mapCurrent = map().isValid() && map().dataVersion() == version;
  const bool visible = isVisible(rowid);
  mapAfterWrite(mapCurrent);
  if (mapCurrent && visible) map().insertEntry(entryOf(rowid, values_));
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
  error_ = {};
  return true;
}

bool CursorImpl::postChange() {
  if (!writes_.keyFilled(values_, &dirty_, &error_)) return false;
  if (!dirty_.contains(true)) {
    pending_ = Pending::None;
    locks_.releaseImplicit();
    return true;
  }
  const qint64 oldPosition = filter_.isEmpty() ? 0 : currentPosition();
  const qint64 oldEntry = entry_;
  bool wrote = false;
  const bool written = writes_.update(rowid_, values_, dirty_, &wrote, &error_);
  positions_.forgetWholeKeys();
  if (!written) return false;
  const qint64 version = dataVersion();
  const bool mapCurrent = map().isValid() && map().dataVersion() == version;
  const qint64 newEntry = entryOf(rowid_, values_);
  const bool visible = isVisible(rowid_);
  mapAfterWrite(mapCurrent);
  if (mapCurrent && (newEntry != oldEntry || !visible)) {
    map().removeEntry(oldEntry);
    if (visible) map().insertEntry(newEntry);
  }
  pending_ = Pending::None;
  locks_.releaseImplicit();
  if (visible) {
    loadRow(rowid_);
  } else {
    hasCurrent_ = false;
    standNear(oldPosition);
  }
  error_ = {};
  return true;
}

bool CursorImpl::ensureChangeLock() {
  if (scratch_ || pending_ != Pending::None || !hasCurrent_) return true;
  if (locks_.holds(rowid_)) return true;
  Status status;
  if (!locks_.takeImplicit(rowid_, &status)) {
    error_ = status;
    return false;
  }
  // Change what is on disk now, not what was read before the lock was had.
  if (!reloadCurrent()) {
    const Status failure = error_;
    locks_.releaseImplicit();
    error_ = failure;
    return false;
  }
  return true;
}

bool CursorImpl::releaseAllLocks() {
  Status status;
  const bool ok = locks_.releaseAll(&status);
  if (!ok) error_ = status;
  return ok;
}

// ---------------------------------------------------------------------------
// Records

bool CursorImpl::empty() {
  if (!enter(NeedOpen | NeedWrite)) return false;
  pending_ = Pending::None;
  locks_.releaseImplicit();
  transactions_.beforeWrite(true);
  Status status;
  bool ok = true;
  if (transactions_.inGroup()) {
    ok = database().exec(QStringLiteral("DELETE FROM records; DELETE FROM quennet_locks"), &status);
  } else if (positions_.isLogged()) {
    // One log entry for the whole emptying, not one per record.
    ok = database().exec(QStringLiteral("BEGIN IMMEDIATE"), &status) &&
         ChangeLog::emptyRecords(database(), positions_.logKey(), &status) &&
         database().exec(QStringLiteral("DELETE FROM quennet_locks; COMMIT"), &status);
    if (!ok) database().exec(QStringLiteral("ROLLBACK"), &status);
  } else {
    ok = database().exec(QStringLiteral("BEGIN IMMEDIATE; DELETE FROM records; DELETE FROM quennet_locks; COMMIT"),
                         &status);
    if (!ok) database().exec(QStringLiteral("ROLLBACK"), &status);
  }
  afterWrite();
  if (!ok) return failSql(QStringLiteral("Cannot empty the table"));
  TableRegistry::instance().clearLockOwners(path_);
  locks_.forget();
  const qint64 version = dataVersion();
  if (map().isValid() && map().dataVersion() == version) {
    map().clear();
  } else {
    map().invalidate();
  }
  clearCurrent();
  lastPosition_ = 1;
  return true;
}

bool CursorImpl::isEmpty() {
  // A failure answers false: "empty" would pass for "no records" with the caller.
  if (!enter(NeedOpen)) return false;
  Statement* statement = prepared(QStringLiteral("SELECT 1 FROM records%1 LIMIT 1").arg(where()));
  if (!statement) return false;
  Use use(statement);
  const QVariantList& parameters = filter_.parameters();
  for (int i = 0; i < parameters.size(); ++i) statement->bind(i + 1, parameters[i]);
  if (statement->step()) return false;
  if (!statement->done()) return failSql(QStringLiteral("Cannot read"));
  return true;
}

qint64 CursorImpl::nRecords() {
  if (!enter(NeedOpen)) return 0;
  if (!ensureMap()) return 0;
  return map().size();
}

bool CursorImpl::insertRecord() {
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

bool CursorImpl::updateRecord() {
  if (!enter(NeedOpen)) return false;
  return post();
}

bool CursorImpl::cancelRecord() {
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
  locks_.releaseImplicit();
  return true;
}

bool CursorImpl::deleteRecord() {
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
  const bool removed = writes_.remove(rowid_, &error_);
  positions_.forgetWholeKeys();
  if (!removed) return false;
  const qint64 record = rowid_;
  locks_.releaseDeleted(record);
  const qint64 version = dataVersion();
  const bool mapCurrent = map().isValid() && map().dataVersion() == version;
  mapAfterWrite(mapCurrent);
  if (mapCurrent) map().removeEntry(entry_);
  hasCurrent_ = false;
  standNear(position);
  error_ = {};
  return true;
}

int CursorImpl::fieldIndex(const QString& name) const {
  const int index = structure_.fieldIndex(name.trimmed());
  if (index < 0) error_ = {StatusCode::NotFound, QStringLiteral("%1 has no field %2").arg(displayName_, name)};
  return index;
}

QVariant CursorImpl::fieldValue(int index) const {
  if (!open_) {
    fail(StatusCode::WrongMode, QStringLiteral("No table is open"));
    return {};
  }
  if (index < 0 || index >= structure_.fields.size()) {
    fail(StatusCode::NotFound, QStringLiteral("%1 has no field number %2").arg(displayName_).arg(index + 1));
    return {};
  }
  error_ = {};
  if (!hasCurrent_ && pending_ != Pending::Insert) return {};
  if (lazyRow_ && !decoded_[static_cast<size_t>(index)]) {
    values_[index] = lazyRow_->value(index + 1);
    decoded_[static_cast<size_t>(index)] = true;
  }
  return values_[index];
}

bool CursorImpl::setFieldValue(int index, const QVariant& value) {
  if (!enter(NeedOpen | NeedEdit | NeedWrite)) return false;
  if (index < 0 || index >= structure_.fields.size()) {
    return fail(StatusCode::NotFound, QStringLiteral("%1 has no field number %2").arg(displayName_).arg(index + 1));
  }
  if (!hasCurrent_ && pending_ != Pending::Insert)
    return fail(StatusCode::WrongMode, QStringLiteral("No current record"));
  const Status check = structure_.checkValue(index, value);
  if (!check.isOk()) {
    error_ = check;
    return false;
  }
  if (!ensureChangeLock()) return false;
  values_[index] = structure_.storedValue(index, value);
  dirty_[index] = true;
  if (pending_ == Pending::None) pending_ = Pending::Change;
  return true;
}

bool CursorImpl::recordValues(QVariantList* values) const {
  if (!open_ || (!hasCurrent_ && pending_ != Pending::Insert)) return false;
  materialize();
  *values = values_;
  return true;
}

bool CursorImpl::copyRecord(const StoreCursor& other) {
  if (!enter(NeedOpen | NeedEdit | NeedWrite)) return false;
  if (!other.isOpen()) return fail(StatusCode::WrongMode, QStringLiteral("The cursor to copy from is not open"));
  QVariantList source;  // other may be this cursor
  if (!other.recordValues(&source)) {
    return fail(StatusCode::NotFound, QStringLiteral("The cursor to copy from has no current record"));
  }
  if (!hasCurrent_ && pending_ != Pending::Insert)
    return fail(StatusCode::WrongMode, QStringLiteral("No current record"));
  const int count = std::min<int>(structure_.fields.size(), source.size());
  for (int i = 0; i < count; ++i) {
    const Status check = structure_.checkValue(i, source[i]);
    if (!check.isOk()) {
      error_ = check;
      return false;
    }
  }
  if (!ensureChangeLock()) return false;
  for (int i = 0; i < count; ++i) {
    values_[i] = structure_.storedValue(i, source[i]);
    dirty_[i] = true;
  }
  if (pending_ == Pending::None) pending_ = Pending::Change;
  return true;
}

// ---------------------------------------------------------------------------
// Moves

bool CursorImpl::home() {
  if (!enter(NeedOpen) || !post()) return false;
  return loadFirst(false);
}

bool CursorImpl::end() {
  if (!enter(NeedOpen) || !post()) return false;
  return loadFirst(true);
}

bool CursorImpl::nextRecord() {
  if (!enter(NeedOpen) || !post()) return false;
  const qint64 position = currentPosition();
  if (position == 0) return error_.isOk() ? fail(StatusCode::NotFound, QStringLiteral("No current record")) : false;
  if (position >= map().size()) return fail(StatusCode::NotFound, QStringLiteral("At the last record"));
  return loadAt(position + 1);
}

bool CursorImpl::priorRecord() {
  if (!enter(NeedOpen) || !post()) return false;
  const qint64 position = currentPosition();
  if (position == 0) return error_.isOk() ? fail(StatusCode::NotFound, QStringLiteral("No current record")) : false;
  if (position <= 1) return fail(StatusCode::NotFound, QStringLiteral("At the first record"));
  return loadAt(position - 1);
}

bool CursorImpl::atLast() {
  if (!enter(NeedOpen)) return false;
  const qint64 position = currentPosition();
  if (!error_.isOk()) return false;  // the map could not be read: no answer
  return position == 0 || position == map().size();
}

qint64 CursorImpl::recNo() {
  if (!enter(NeedOpen)) return 0;
  if (pending_ == Pending::Insert) return ensureMap() ? map().size() + 1 : 0;
  // Standing where loadFirst put it, with no map and no write since: record 1, and
  // no map needs building to say so.
  if (hasCurrent_ && !map().isValid() && position_ == 1 && positionStamp_ == map().stamp() && firstVersion_ >= 0 &&
      firstVersion_ == dataVersion()) {
    return 1;
  }
  return currentPosition();
}

bool CursorImpl::moveToRecord(qint64 recordNumber) {
  if (!enter(NeedOpen) || !post()) return false;
  if (!ensureMap()) return false;
  if (recordNumber < 1 || recordNumber > map().size()) {
    return fail(StatusCode::NotFound,
                QStringLiteral("No record number %1 (%2 records)").arg(recordNumber).arg(map().size()));
  }
  return loadAt(recordNumber);
}

bool CursorImpl::locate(int index, const QVariant& value, bool next) {
  if (!enter(NeedOpen | KeepRead) || !post()) return false;
  if (index < 0 || index >= structure_.fields.size()) {
    return fail(StatusCode::NotFound, QStringLiteral("%1 has no field number %2").arg(displayName_).arg(index + 1));
  }
  const Status check = structure_.checkValue(index, value);
  if (!check.isOk()) {
    error_ = check;
    return false;
  }
  if (next && !hasCurrent_) return fail(StatusCode::NotFound, QStringLiteral("No current record to go on from"));
  const FieldDef& field = structure_.fields[index];
  const QVariant stored = structure_.storedValue(index, value);
  // A run of locates shares one read transaction; start a fresh one when it is old or
  // another cursor of this process has written the file since.
  transactions_.refreshLingeringRead();
  transactions_.beginRead(true);
  Statement* statement = locateStatement(index, next, stored.isNull());
  if (!statement) return false;
  int position = 0;
  const QVariantList& parameters = filter_.parameters();
  for (const QVariant& parameter : parameters) statement->bind(++position, parameter);
  if (!stored.isNull()) {
    statement->bind(++position, field.type == FieldType::Alpha ? QVariant(foldText(stored.toString())) : stored);
  }
  if (next) {
    if (positions_.mode() != PositionMap::Mode::RowidOrder) {
      for (int i = 0; i < structure_.keyFieldCount; ++i) statement->bind(++position, values_[i]);
    }
    statement->bind(++position, rowid_);
  }
  if (!statement->step()) {
    Use use(statement);
    if (!statement->done()) return failSql(QStringLiteral("Cannot read"));
    return fail(StatusCode::NotFound,
                QStringLiteral("No %1record with %2 %3")
                    .arg(next ? QStringLiteral("further ") : QString(), field.name, displayValue(stored)));
  }
  // The record is read from the same step; its fields are decoded when asked for,
  // and the statement is reset by the cursor's next operation.
  takeRowLazily(*statement, statement->integer(0), true);
  return true;
}

Statement* CursorImpl::locateStatement(int index, bool next, bool blank) {
  // Found by (field, next, blank) rather than by its SQL text: a detail pass locates
  // once per hit, and building the text each time cost a quarter of the locate.
  const int slot = index * 4 + (next ? 2 : 0) + (blank ? 1 : 0);
  if (Statement* kept = connection_.inSlot(slot)) return kept;
  const FieldDef& field = structure_.fields[index];
  const QString column = quoteIdentifier(field.name);
  QStringList conditions;
  if (blank) {
    conditions << column + QStringLiteral(" IS NULL");
  } else if (field.type == FieldType::Alpha) {
    conditions << QStringLiteral("quennet_fold(%1) = ?").arg(column);
  } else {
    conditions << column + QStringLiteral(" = ?");
  }
  if (next) {
    // After the current record in record order.
    if (positions_.mode() == PositionMap::Mode::RowidOrder) {
      conditions << QStringLiteral("rowid > ?");
    } else {
      QStringList keys;
      for (int i = 0; i < structure_.keyFieldCount; ++i) keys << quoteIdentifier(structure_.fields[i].name);
      keys << QStringLiteral("rowid");
      conditions << QStringLiteral("(%1) > (%2)")
                        .arg(keys.join(QStringLiteral(", ")), QStringList(keys.size(), QStringLiteral("?")).join(','));
    }
  }
  Statement* statement = connection_.prepareInSlot(
      slot, QStringLiteral("%1%2 ORDER BY %3 LIMIT 1").arg(selectRow_, where(conditions), orderBy_));
  if (!statement) failSql(QStringLiteral("Cannot read"));
  return statement;
}

bool CursorImpl::refusedInScan(const char* operation) const {
  if (transactions_.scanDepth() == 0) return false;
  fail(StatusCode::WrongMode, QStringLiteral("%1 is not allowed while a scan visits the records of %2")
                                  .arg(QLatin1String(operation), displayName_));
  return true;
}

bool CursorImpl::scan(const std::function<bool()>& body) {
  if (!enter(NeedOpen) || !post()) return false;
  transactions_.beginRead(false);
  transactions_.enterScan();
  // The rowids first, so that each record is visited once even when the body moves
  // records; the records themselves come from one statement walking in record order
  // for as long as the body writes nothing through this cursor.
  std::vector<qint64> rowids;
  bool ok = true;
  const QString order = QStringLiteral("%1 ORDER BY %2").arg(where(), orderBy_);
  const QVariantList& parameters = filter_.parameters();
  {
    Statement* statement = prepared(QStringLiteral("SELECT rowid FROM records") + order);
    if (!statement) {
      ok = false;
    } else {
      Use use(statement);
      for (int i = 0; i < parameters.size(); ++i) statement->bind(i + 1, parameters[i]);
      while (statement->step()) rowids.push_back(statement->integer(0));
      if (!statement->done()) ok = failSql(QStringLiteral("Cannot read"));
    }
  }
  Statement walk(database(), selectRow_ + order);
  for (int i = 0; i < parameters.size(); ++i) walk.bind(i + 1, parameters[i]);
  if (walk.isValid()) transactions_.addWalk(&walk);
  auto walking = [&] { return transactions_.isWalking(&walk); };
  for (size_t i = 0; ok && i < rowids.size(); ++i) {
    if (!database().isOpen()) {
      ok = fail(StatusCode::Io, QStringLiteral("%1 was replaced during the scan").arg(displayName_));
      break;
    }
    if (pending_ != Pending::None && !post()) {
      ok = false;
      break;
    }
    // The record before is left behind on the walk's row: its fields not yet read
    // are read by rowid if it stays current.
    const bool leftBehind = lazyRow_ == &walk;
    if (leftBehind) lazyRow_ = nullptr;
    if (walking() && walk.step() && walk.integer(0) == rowids[i]) {
      takeRowLazily(walk, rowids[i], false);
    } else {
      if (walking()) {
        walk.reset();
        transactions_.removeWalk(&walk);
      }
      if (!loadRow(rowids[i])) {  // deleted meanwhile
        if (leftBehind && !loadRow(rowid_)) clearCurrent();
        error_ = {};
        continue;
      }
    }
    if (!body()) break;
  }
  if (lazyRow_ == &walk) materialize();  // the last record visited stays current
  transactions_.removeWalk(&walk);
  walk.reset();
  transactions_.leaveScan();
  if (transactions_.scanDepth() == 0 && database().isOpen()) transactions_.endRead();
  return ok;
}

// ---------------------------------------------------------------------------
// Ordered key lists

bool CursorImpl::orderFields(const QStringList& names, QList<int>* fields) {
  if (structure_.fields.isEmpty() || structure_.fields[0].type == FieldType::Alpha) {
    return fail(StatusCode::WrongMode, QStringLiteral("%1 has no number as its first field").arg(displayName_));
  }
  for (const QString& name : names) {
    const int index = fieldIndex(name);
    if (index < 0) return fail(StatusCode::NotFound, QStringLiteral("%1 has no field %2").arg(displayName_, name));
    fields->append(index);
  }
  return true;
}

bool CursorImpl::orderConnection(Database* side) {
  // Without a filter the order is read on a connection of its own that sorts in
  // temporary files: this one keeps its temporary data in memory (for filters), and
  // a sort of a million values would take that much memory for the while.
  if (!filter_.isEmpty() || scratch_) return false;
  Status status;
  if (!side->open(path_, Database::Mode::ReadOnly, &status)) return false;
  side->exec(QStringLiteral("PRAGMA temp_store=FILE; PRAGMA mmap_size=0;"), &status);
  return true;
}

bool CursorImpl::orderedKeys(const QStringList& fieldNames, std::vector<qint64>* keys) {
  if (!enter(NeedOpen) || !post()) return false;
  QList<int> fields;
  if (!orderFields(fieldNames, &fields)) return false;
  if (!scratch_ && !fields.isEmpty()) {
    // Without the index the order costs a sort of every record (a second at a
    // million); a file that cannot take it is still read, only more slowly.
    transactions_.beforeWrite();
    Status ignored;
    KeyOrder::ensureIndex(path_, structure_, fields, &ignored);
    afterWrite();
  }
  Database side;
  const Database& db = orderConnection(&side) ? side : database();
  if (!KeyOrder::ordered(db, structure_, fields, where(), filter_.parameters(), keys, &error_)) {
    error_ = {StatusCode::Io, QStringLiteral("Cannot read the order of %1: %2").arg(displayName_, error_.message())};
    return false;
  }
  return true;
}

bool CursorImpl::orderedGroupKeys(const QString& fieldName, const QString& separator, std::vector<qint64>* keys) {
  if (!enter(NeedOpen) || !post()) return false;
  QList<int> fields;
  if (!orderFields({fieldName}, &fields)) return false;
  Database side;
  const Database& db = orderConnection(&side) ? side : database();
  if (!KeyOrder::grouped(db, structure_, fields.first(), separator, where(), filter_.parameters(), keys, &error_)) {
    error_ = {StatusCode::Io, QStringLiteral("Cannot read the order of %1: %2").arg(displayName_, error_.message())};
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Locks and filter

bool CursorImpl::lockRecord() {
  if (!enter(NeedOpen | NeedEdit | NeedWrite) || !post()) return false;
  if (!hasCurrent_) return fail(StatusCode::WrongMode, QStringLiteral("No current record to lock"));
  Status status;
  bool taken = false;
  if (!locks_.takeExplicit(rowid_, &taken, &status)) {
    error_ = status;
    return false;
  }
  // The holder of the lock reads what is on disk now: another user may have changed
  // the record between this cursor's read and the lock.
  if (taken && !reloadCurrent()) {
    const Status failure = error_;
    locks_.releaseExplicit(rowid_, &status);
    error_ = failure;
    return false;
  }
  return true;
}

bool CursorImpl::unlockRecord() {
  if (!enter(NeedOpen) || !post()) return false;
  if (hasCurrent_) {
    Status status;
    if (!locks_.releaseExplicit(rowid_, &status)) {
      error_ = status;
      return false;
    }
  }
  return true;
}

bool CursorImpl::setGenFilter(const GenFilter& filter) {
  if (!enter(NeedOpen) || !post()) return false;
  CursorFilter built;
  if (!CursorFilter::build(database(), structure_, filter, &built, &error_)) return false;
  connection_.clearStatements();  // cached statements may name the old filter's TEMP tables
  if (positions_.mode() == PositionMap::Mode::IntegerKey && filter_.isEmpty() && map().isValid()) {
    positions_.keepWholeKeys(dataVersion());
  }
  filter_.drop(database());
  filter_ = std::move(built);
  genFilter_ = filter;
  map().invalidate();
  if (!loadFirst(false) && error_.code() == StatusCode::NotFound) error_ = {};
  return error_.isOk();
}

}  // namespace host
