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
  return openOnFirst();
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

bool CursorImpl::refresh(unsigned needs) {
  Q_ASSERT_X(!open_ || thread_ == QThread::currentThread(), "tCursor", "used on a thread that did not open it");
  materialize();  // whatever comes next may move or reset the statement on the row
  // What another cursor of this process wrote to the work table is committed first.
  if (open_ && scratch_) {
    ScratchWrites::instance().commit(path_, &transactions_);
    if (!takeKeptFailure()) return false;
  }
  // A copy made in another process renames a new file in, which that process cannot
  // tell this one about: the file is looked at now and then, and before anything is
  // written (a pending change is posted by the next move).
  if (open_ && !scratch_ && database().isOpen() &&
      connection_.fileReplaced((needs & NeedWrite) || pending_ != Pending::None))
    dropConnection();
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
  return true;
}

bool CursorImpl::takeKeptFailure() {
  Status failure;
  if (!ScratchWrites::instance().takeFailure(path_, &failure)) return true;
  error_ = failure;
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
    dropRow();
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
  dropRow();
  values_.resize(structure_.fields.size());
  for (int i = 0; i < structure_.fields.size(); ++i) values_[i] = statement.value(i + 1);
  rowid_ = rowid;
  dirty_.fill(false);
  hasCurrent_ = true;
  entry_ = entryOf(rowid, values_);
  positionStamp_ = 0;
}

void CursorImpl::takeRowLazily(Statement& statement, qint64 rowid, bool resetAfter) {
  dropRow();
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
  dropRow();
}

QVariant CursorImpl::currentValue(int index) const {
  if (lazyRow_ && !decoded_[static_cast<size_t>(index)]) {
    values_[index] = lazyRow_->value(index + 1);
    decoded_[static_cast<size_t>(index)] = true;
  }
  return values_[index];
}

void CursorImpl::dropRow() const {
  if (!lazyRow_) return;
  if (lazyReset_) lazyRow_->reset();
  lazyRow_ = nullptr;
}

bool CursorImpl::loadRecordAt(qint64 position) {
  const qint64 entry = map().entryAt(position);
  if (positions_.mode() != PositionMap::Mode::IntegerKey) return loadRow(entry);
  Statement* statement = prepared(rowidOfKeySql_);
  if (!statement) return false;
  qint64 rowid = 0;
  {
    Use use(statement);
    statement->bind(1, entry);
    if (!statement->step()) {
      if (statement->done()) return fail(StatusCode::NotFound, QStringLiteral("The record is no longer in the table"));
      return failSql(QStringLiteral("Cannot read a record"));
    }
    rowid = statement->integer(0);
  }
  return loadRow(rowid);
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
// Posting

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
  return insertPosted(rowid, visible);
}

bool CursorImpl::postChange() {
  if (!writes_.keyFilled(values_, &dirty_, &error_)) return false;
  if (!dirty_.contains(true)) return nothingToPost();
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
  return changePosted(visible, oldPosition);
}

// ---------------------------------------------------------------------------
// Records

bool CursorImpl::emptyTable() {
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
    if (!ok) database().rollBack();
  } else {
    ok = database().exec(QStringLiteral("BEGIN IMMEDIATE; DELETE FROM records; DELETE FROM quennet_locks; COMMIT"),
                         &status);
    if (!ok) database().rollBack();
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

bool CursorImpl::removeCurrent() {
  const bool removed = writes_.remove(rowid_, &error_);
  positions_.forgetWholeKeys();
  if (!removed) {
    // A record another user took away since it was read leaves its lock with it.
    if (error_.code() == StatusCode::NotFound) locks_.releaseDeleted(rowid_);
    return false;
  }
  locks_.releaseDeleted(rowid_);
  const qint64 version = dataVersion();
  const bool mapCurrent = map().isValid() && map().dataVersion() == version;
  mapAfterWrite(mapCurrent);
  if (mapCurrent) map().removeEntry(entry_);
  return true;
}

// ---------------------------------------------------------------------------
// Locates and scans

bool CursorImpl::findRecord(int index, const QVariant& stored, bool next, bool* found) {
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
    const bool folded = structure_.fields[index].type == FieldType::Alpha;
    statement->bind(++position, folded ? QVariant(foldText(stored.toString())) : stored);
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
    *found = false;
    return true;
  }
  // The record is read from the same step; its fields are decoded when asked for,
  // and the statement is reset by the cursor's next operation.
  takeRowLazily(*statement, statement->integer(0), true);
  *found = true;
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
// Filter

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
  return firstAfterFilter();
}

}  // namespace host
