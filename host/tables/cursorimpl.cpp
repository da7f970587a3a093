#include "host/tables/cursorimpl.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "host/tables/changelog.h"
#include "host/tables/keymapcache.h"
#include "host/tables/keyorder.h"
#include "host/tables/recordlock.h"
#include "host/tables/tablefile.h"
#include "host/tables/tablelocation.h"

namespace host {

namespace {

// Resets a statement when the scope ends: a stepped statement that is not reset keeps
// its read transaction (and so an old snapshot) open.
class Use {
 public:
  explicit Use(Statement* statement) : statement_(statement) {}
  ~Use() {
    if (statement_) statement_->reset();
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;

 private:
  Statement* statement_;
};

QString displayValue(const QVariant& value) {
  if (value.isNull()) return QStringLiteral("(blank)");
  return value.toString();
}

}  // namespace

CursorImpl::CursorImpl() : alive_(std::make_shared<int>(0)) {}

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
  if (db_.isOpen()) {
    endLingeringRead();
    if (!post()) return false;
  }
  abandon();  // keeps the reason when the group cannot be committed or a lock freed
  return error_.isOk();
}

void CursorImpl::abandon() {
  if (!open_) return;
  pending_ = Pending::None;
  commitGroup();
  if (db_.isOpen()) {
    releaseAllLocks();
    scanDepth_ = 0;
    endRead();
    filter_.drop(db_);
  }
  disconnect();
  TableRegistry::instance().detach(path_, this);
  open_ = false;
  edit_ = false;
  genFilter_.clear();
  filter_ = CursorFilter();
  map_.invalidate();
  hasCurrent_ = false;
  explicitLocks_.clear();
  implicitLock_ = 0;
  name_.clear();
  path_.clear();
}

bool CursorImpl::connect() {
  Status status;
  if (!db_.open(path_, Database::Mode::ReadWrite, &status) && !db_.open(path_, Database::Mode::ReadOnly, &status)) {
    error_ = status;
    return false;
  }
  readOnly_ = db_.isReadOnly();
  if (!TableFile::configure(db_, scratch_, &status)) {
    error_ = status;
    db_.close();
    return false;
  }
  // TEMP filter tables in memory. No memory map: every page of the file that a
  // mapped connection touched counts as the process's resident memory (the record
  // form reached 500 MB at 1M documents), and at 1M documents the searches' scans
  // measured as fast reading through the page cache (4.9 s against 4.8 s with no
  // criterion, 6.1 s against 6.2 s for the date pass).
  db_.exec(QStringLiteral("PRAGMA temp_store=MEMORY; PRAGMA mmap_size=0;"), &status);
  if (!TableFile::readStructure(db_, &structure_, &status)) {
    error_ = status;
    db_.close();
    return false;
  }
  QStringList columns;
  for (const FieldDef& field : structure_.fields) columns << quoteIdentifier(field.name);
  columns_ = columns.join(QStringLiteral(", "));
  selectRow_ = QStringLiteral("SELECT rowid, %1 FROM records").arg(columns_);
  // Made once: a scan that posts a record per visit would otherwise build them each time.
  loadRowSql_ = selectRow_ + QStringLiteral(" WHERE rowid = ?");
  insertSql_ = QStringLiteral("INSERT INTO records(%1) VALUES(%2)")
                   .arg(columns_, QStringList(structure_.fields.size(), QStringLiteral("?")).join(','));
  rowidOfKeySql_ =
      QStringLiteral("SELECT rowid FROM records WHERE %1 = ?").arg(quoteIdentifier(structure_.fields[0].name));
  orderBy_ = TableFile::orderBy(structure_);
  QStringList backwards = orderBy_.split(QStringLiteral(", "));
  for (QString& column : backwards) column += QStringLiteral(" DESC");
  orderByDesc_ = backwards.join(QStringLiteral(", "));
  const bool unique = structure_.keyKind == KeyKind::Unique && structure_.keyFieldCount > 0;
  if (unique && structure_.keyFieldCount == 1 && structure_.fields[0].type != FieldType::Alpha) {
    mapMode_ = PositionMap::Mode::IntegerKey;
  } else if (unique) {
    mapMode_ = PositionMap::Mode::OtherOrder;
  } else {
    mapMode_ = PositionMap::Mode::RowidOrder;
  }
  map_.setMode(mapMode_);
  logKey_.clear();
  logId_.clear();
  if (!scratch_ && mapMode_ != PositionMap::Mode::OtherOrder) {
    // Work tables are read by this process only, and a text key's order cannot be
    // rebuilt from keys alone; the other tables keep a change log.
    logKey_ = mapMode_ == PositionMap::Mode::IntegerKey ? quoteIdentifier(structure_.fields[0].name)
                                                        : QStringLiteral("rowid");
    logId_ = ChangeLog::ensure(db_, logKey_);
  }
  values_ = QVariantList(structure_.fields.size());
  dirty_ = QList<bool>(structure_.fields.size(), false);
  return true;
}

void CursorImpl::disconnect() {
  if (group_) {
    // Only a file about to be replaced gets here with a group open: what it held goes.
    group_ = false;
    ScratchWrites::instance().closed(path_, this);
  }
  materialize();
  for (Statement* walk : walks_) walk->reset();
  walks_.clear();
  statements_.clear();
  locateStatements_.clear();
  readOpen_ = lingering_ = resumeRead_ = false;
  wholeKeys_.reset();  // versions of another connection do not compare
  firstVersion_ = -1;
  logId_.clear();
  db_.close();
}

void CursorImpl::dropConnection() {
  // The file is about to be replaced whole: what this cursor held in it goes with it.
  pending_ = Pending::None;
  explicitLocks_.clear();
  implicitLock_ = 0;
  filter_ = CursorFilter();  // its TEMP tables end with the connection
  disconnect();
  map_.invalidate();
  hasCurrent_ = false;
}

bool CursorImpl::enter(unsigned needs) {
  Q_ASSERT_X(!open_ || thread_ == QThread::currentThread(), "tCursor", "used on a thread that did not open it");
  materialize();  // whatever comes next may move or reset the statement on the row
  error_ = {};
  if ((needs & NeedOpen) && !open_) return fail(StatusCode::WrongMode, QStringLiteral("No table is open"));
  // What another cursor of this process wrote to the work table is committed first.
  if (open_ && scratch_) {
    ScratchWrites::instance().commit(path_, this);
    if (!takeKeptFailure()) return false;
  }
  if (open_ && !db_.isOpen()) {
    // The file was replaced by a copy since the last operation: read the new one.
    if (!connect()) return false;
    if (!genFilter_.isEmpty() && !CursorFilter::build(db_, structure_, genFilter_, &filter_, &error_)) {
      genFilter_.clear();
    }
    error_ = {};
    loadFirst(false);
    error_ = {};
  }
  if (!(needs & KeepRead)) endLingeringRead();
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
  error_ = {StatusCode::Io, QStringLiteral("%1 in %2: %3").arg(what, displayName_, db_.lastStatus().message())};
  return false;
}

Statement* CursorImpl::prepared(const QString& sql) {
  auto found = statements_.find(sql);
  if (found == statements_.end()) {
    Statement statement(db_, sql);
    if (!statement.isValid()) {
      failSql(QStringLiteral("Cannot read"));
      return nullptr;
    }
    found = statements_.emplace(sql, std::move(statement)).first;
  }
  found->second.reset();
  return &found->second;
}

qint64 CursorImpl::dataVersion() {
  // While this cursor holds a grouped write transaction no other connection can
  // commit to the file, so the version read when the group began still holds.
  if (group_) return groupVersion_;
  Statement* statement = prepared(QStringLiteral("PRAGMA data_version"));
  if (!statement) return -1;
  Use use(statement);
  if (!statement->step()) {
    failSql(QStringLiteral("Cannot read"));
    return -1;
  }
  return statement->integer(0);
}

// ---------------------------------------------------------------------------
// Read transactions

void CursorImpl::beginRead(bool lingering) {
  if (readOpen_ || group_) return;  // the grouped write transaction serves the reads
  Status ignored;
  if (!db_.exec(QStringLiteral("BEGIN"), &ignored)) return;
  readOpen_ = true;
  lingering_ = lingering;
  readAge_.start();
  readGeneration_ = TableRegistry::instance().writeGeneration(path_);
  if (lingering && QCoreApplication::instance()) {
    // End the run of locates once control is back in the event loop.
    std::weak_ptr<int> alive = alive_;
    QTimer::singleShot(0, QCoreApplication::instance(), [alive, this] {
      if (alive.lock()) endLingeringRead();
    });
  }
}

void CursorImpl::endRead() {
  materialize();
  if (!readOpen_) return;
  Status ignored;
  if (!db_.exec(QStringLiteral("COMMIT"), &ignored)) db_.exec(QStringLiteral("ROLLBACK"), &ignored);
  readOpen_ = false;
  lingering_ = false;
}

void CursorImpl::endLingeringRead() {
  if (readOpen_ && lingering_ && scanDepth_ == 0) endRead();
}

void CursorImpl::beforeWrite(bool groupable) {
  for (Statement* walk : walks_) walk->reset();
  walks_.clear();
  if (groupable && scratch_) {
    if (group_) return;
    endLingeringRead();
    endRead();
    Status ignored;
    if (db_.exec(QStringLiteral("BEGIN IMMEDIATE"), &ignored)) {
      groupVersion_ = dataVersion();
      group_ = true;
      ScratchWrites::instance().opened(path_, this);
    } else if (scanDepth_ > 0) {
      beginRead(false);  // writes in their own transactions; the scan reads on
    }
    return;
  }
  commitGroup();
  endLingeringRead();
  if (readOpen_) {
    endRead();
    resumeRead_ = true;
  }
}

void CursorImpl::commitGroup() {
  if (!group_) return;
  group_ = false;
  ScratchWrites::instance().closed(path_, this);
  Status status;
  if (!db_.exec(QStringLiteral("COMMIT"), &status)) {
    dropLazyRow();  // the rollback ends the statement the current record was read from
    Status ignored;
    db_.exec(QStringLiteral("ROLLBACK"), &ignored);
    const Status failure{StatusCode::Io, QStringLiteral("The last changes to %1 could not be written and are lost: %2")
                                             .arg(displayName_, status.message())};
    // The posts each returned true: the failure is told now and kept for the next
    // operation on the table. The map and the current record are read again from
    // what the table holds without them.
    ScratchWrites::instance().lost(path_, failure);
    map_.invalidate();
    wholeKeys_.reset();
    firstVersion_ = -1;
    if (hasCurrent_ && pending_ == Pending::None && !loadRow(rowid_)) {
      hasCurrent_ = false;
      standNear(lastPosition_);
    }
    error_ = failure;
  }
  if (scanDepth_ > 0) beginRead(false);  // a running scan goes on reading one snapshot
}

void CursorImpl::afterWrite() {
  TableRegistry::instance().noteWrite(path_);
  wholeKeys_.reset();  // this connection's own writes leave data_version as it was
  if (resumeRead_) {
    resumeRead_ = false;
    beginRead(false);
  }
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
  return mapMode_ == PositionMap::Mode::IntegerKey ? values.value(0).toLongLong() : rowid;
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
  if (mapMode_ == PositionMap::Mode::IntegerKey) {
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
  const qint64 entry = map_.entryAt(position);
  qint64 rowid = entry;
  if (mapMode_ == PositionMap::Mode::IntegerKey) {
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
  positionStamp_ = map_.stamp();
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
    positionStamp_ = map_.stamp();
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
  if (map_.isValid() && map_.dataVersion() == version) return true;
  const bool changedElsewhere = map_.isValid();
  if (!logId_.isEmpty() && filter_.isEmpty()) {
    if (!ensureLoggedMap(version)) return false;
    if (changedElsewhere && hasCurrent_ && pending_ == Pending::None) {
      // Another connection wrote the file, perhaps this record's fields.
      loadRow(rowid_);
      error_ = {};
    }
    return true;
  }
  if (!logId_.isEmpty() && mapMode_ == PositionMap::Mode::IntegerKey && filter_.firstFieldSet() &&
      !(wholeKeys_ && wholeKeysVersion_ == version)) {
    // A set of key values: those of them that the process's whole map, caught up,
    // holds. (A filtered map does not follow the log; it is made again this way.)
    if (const KeyMapCache::Snapshot* cached = cachedWholeMap()) {
      const std::vector<qint64>& set = *filter_.firstFieldSet();
      std::vector<qint64> entries;
      entries.reserve(std::min(set.size(), cached->entries.size()));
      std::set_intersection(cached->entries.begin(), cached->entries.end(), set.begin(), set.end(),
                            std::back_inserter(entries));
      map_.assign(std::move(entries), version);
      if (changedElsewhere && hasCurrent_ && pending_ == Pending::None) {
        loadRow(rowid_);
        error_ = {};
      }
      return true;
    }
  }
  if (mapMode_ == PositionMap::Mode::IntegerKey && wholeKeys_ && wholeKeysVersion_ == version &&
      (filter_.isEmpty() || filter_.firstFieldSet())) {
    // The whole table's keys at this version are known: the map is those keys, or
    // those of them that the filter's set names.
    std::vector<qint64> entries;
    if (filter_.isEmpty()) {
      entries = *wholeKeys_;
    } else {
      const std::vector<qint64>& set = *filter_.firstFieldSet();
      entries.reserve(std::min(set.size(), wholeKeys_->size()));
      std::set_intersection(wholeKeys_->begin(), wholeKeys_->end(), set.begin(), set.end(),
                            std::back_inserter(entries));
    }
    map_.assign(std::move(entries), version);
    return true;
  }
  if (!map_.build(db_, mapQuery(), filter_.parameters(), version, &error_)) return false;
  if (changedElsewhere && hasCurrent_ && pending_ == Pending::None) {
    // Another connection wrote the file: show its values. A record that is gone is
    // dealt with by currentPosition().
    loadRow(rowid_);
    error_ = {};
  }
  return true;
}

QString CursorImpl::mapQuery() const {
  return mapMode_ == PositionMap::Mode::IntegerKey
             ? QStringLiteral("SELECT %1 FROM records%2 ORDER BY %1")
                   .arg(quoteIdentifier(structure_.fields[0].name), where())
             : QStringLiteral("SELECT rowid FROM records%1 ORDER BY %2").arg(where(), orderBy_);
}

bool CursorImpl::ensureLoggedMap(qint64 version) {
  std::vector<ChangeLog::Change> changes;
  qint64 last = 0;
  if (map_.isValid() && ChangeLog::since(db_, map_.logSeq(), &changes, &last)) {
    map_.catchUp(changes, last, version);
    return true;
  }
  if (const KeyMapCache::Snapshot* cached = cachedWholeMap()) {
    map_.assign(cached->entries, version, cached->seq);
    return true;
  }
  return rebuildLoggedMap(version);
}

const KeyMapCache::Snapshot* CursorImpl::cachedWholeMap() {
  KeyMapCache::Snapshot* cached = KeyMapCache::instance().find(path_, logId_);
  if (!cached) return nullptr;
  std::vector<ChangeLog::Change> changes;
  qint64 last = 0;
  if (!ChangeLog::since(db_, cached->seq, &changes, &last)) return nullptr;
  ChangeLog::apply(changes, &cached->entries);
  cached->seq = last;
  return cached;
}

bool CursorImpl::rebuildLoggedMap(qint64 version) {
  // The keys and the end of the log from one snapshot, so that the map is exactly
  // the table at that sequence number.
  const bool ownRead = !readOpen_ && !group_;
  Status ignored;
  if (ownRead) db_.exec(QStringLiteral("BEGIN"), &ignored);
  qint64 seq = 0;
  const bool logged = ChangeLog::newest(db_, &seq);
  const bool ok = map_.build(db_, mapQuery(), {}, version, &error_);
  if (ownRead) db_.exec(QStringLiteral("COMMIT"), &ignored);
  if (!ok) return false;
  if (!logged) {
    logId_.clear();  // the log went (the file is no longer what it was): plain rebuilds from now on
    return true;
  }
  map_.setLogSeq(seq);
  KeyMapCache::instance().store(path_, logId_, seq, map_.entries());
  return true;
}

void CursorImpl::mapAfterWrite(bool current) {
  // A logged map that missed another connection's write stays as it is: it catches
  // up from the log, this write included, on its next use.
  if (!current && (logId_.isEmpty() || !filter_.isEmpty())) map_.invalidate();
}

qint64 CursorImpl::currentPosition() {
  if (!hasCurrent_) return 0;
  if (!ensureMap()) return 0;
  if (positionStamp_ == map_.stamp() && position_ > 0) return position_;
  const qint64 position = map_.positionOf(entry_);
  if (position == 0) {
    // The record left the table (or the view) meanwhile: stand on its neighbour.
    if (!standNear(lastPosition_)) return 0;
    return hasCurrent_ ? position_ : 0;
  }
  position_ = position;
  positionStamp_ = map_.stamp();
  lastPosition_ = position;
  return position;
}

bool CursorImpl::standNear(qint64 position) {
  if (!ensureMap()) {
    clearCurrent();
    return false;
  }
  if (map_.size() == 0) {
    clearCurrent();
    lastPosition_ = 1;
    return true;
  }
  return loadAt(std::clamp<qint64>(position, 1, map_.size()));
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

Status CursorImpl::keyViolation(const QVariantList& values) const {
  QStringList parts;
  for (int i = 0; i < structure_.keyFieldCount && i < structure_.fields.size(); ++i) {
    parts << QStringLiteral("%1 %2").arg(structure_.fields[i].name, displayValue(values.value(i)));
  }
  return {StatusCode::KeyViolation,
          QStringLiteral("Key violation: a record with %1 exists").arg(parts.join(QStringLiteral(", ")))};
}

bool CursorImpl::postInsert() {
  if (structure_.keyKind == KeyKind::Unique) {
    for (int i = 0; i < structure_.keyFieldCount && i < structure_.fields.size(); ++i) {
      if (values_[i].isNull()) {
        return fail(StatusCode::KeyViolation,
                    QStringLiteral("Key violation: the key field %1 is blank").arg(structure_.fields[i].name));
      }
    }
  }
  Statement* statement = prepared(insertSql_);
  if (!statement) return false;
  beforeWrite(true);
  int result = SQLITE_OK;
  {
    Use use(statement);
    for (int i = 0; i < values_.size(); ++i) statement->bind(i + 1, values_[i]);
    statement->step();
    result = statement->lastResult();
  }
  afterWrite();
  if (result != SQLITE_DONE) {
    if ((result & 0xff) == SQLITE_CONSTRAINT) {
      error_ = keyViolation(values_);
      return false;
    }
    return failSql(QStringLiteral("Cannot write the record"));
  }
  const qint64 rowid = sqlite3_last_insert_rowid(db_.handle());
  const qint64 version = dataVersion();
  const bool mapCurrent = map_.isValid() && map_.dataVersion() == version;
  const bool visible = isVisible(rowid);
  mapAfterWrite(mapCurrent);
  if (mapCurrent && visible) map_.insertEntry(entryOf(rowid, values_));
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
  QStringList assignments;
  QVariantList values;
  for (int i = 0; i < values_.size(); ++i) {
    if (!dirty_[i]) continue;
    if (structure_.keyKind == KeyKind::Unique && i < structure_.keyFieldCount && values_[i].isNull()) {
      return fail(StatusCode::KeyViolation,
                  QStringLiteral("Key violation: the key field %1 is blank").arg(structure_.fields[i].name));
    }
    assignments << quoteIdentifier(structure_.fields[i].name) + QStringLiteral(" = ?");
    values << values_[i];
  }
  if (assignments.isEmpty()) {
    pending_ = Pending::None;
    releaseImplicitLock();
    return true;
  }
  const qint64 oldPosition = filter_.isEmpty() ? 0 : currentPosition();
  const qint64 oldEntry = entry_;
  Statement* statement =
      prepared(QStringLiteral("UPDATE records SET %1 WHERE rowid = ?").arg(assignments.join(QStringLiteral(", "))));
  if (!statement) return false;
  beforeWrite(true);
  int result = SQLITE_OK;
  int changes = 0;
  {
    Use use(statement);
    for (int i = 0; i < values.size(); ++i) statement->bind(i + 1, values[i]);
    statement->bind(values.size() + 1, rowid_);
    statement->step();
    result = statement->lastResult();
    changes = sqlite3_changes(db_.handle());
  }
  afterWrite();
  if (result != SQLITE_DONE) {
    if ((result & 0xff) == SQLITE_CONSTRAINT) {
      error_ = keyViolation(values_);
      return false;
    }
    return failSql(QStringLiteral("Cannot write the record"));
  }
  if (changes == 0) {
    return fail(StatusCode::NotFound, QStringLiteral("The record was deleted by another user; it was not written"));
  }
  const qint64 version = dataVersion();
  const bool mapCurrent = map_.isValid() && map_.dataVersion() == version;
  const qint64 newEntry = entryOf(rowid_, values_);
  const bool visible = isVisible(rowid_);
  mapAfterWrite(mapCurrent);
  if (mapCurrent && (newEntry != oldEntry || !visible)) {
    map_.removeEntry(oldEntry);
    if (visible) map_.insertEntry(newEntry);
  }
  pending_ = Pending::None;
  releaseImplicitLock();
  if (visible) {
    loadRow(rowid_);
  } else {
    hasCurrent_ = false;
    standNear(oldPosition);
  }
  error_ = {};
  return true;
}

bool CursorImpl::holdsLock(qint64 rowid) const { return explicitLocks_.count(rowid) > 0 || implicitLock_ == rowid; }

bool CursorImpl::ensureChangeLock() {
  if (scratch_ || pending_ != Pending::None || !hasCurrent_) return true;
  if (holdsLock(rowid_)) return true;
  Status status;
  beforeWrite();
  const bool ok = acquireRecordLock(db_, path_, rowid_, this, &status);
  afterWrite();
  if (!ok) {
    error_ = status;
    return false;
  }
  implicitLock_ = rowid_;
  // Change what is on disk now, not what was read before the lock was had.
  if (!reloadCurrent()) {
    const Status failure = error_;
    releaseImplicitLock();
    error_ = failure;
    return false;
  }
  return true;
}

void CursorImpl::releaseImplicitLock() {
  if (implicitLock_ == 0) return;
  const qint64 record = implicitLock_;
  implicitLock_ = 0;
  if (explicitLocks_.count(record) || !db_.isOpen()) return;
  Status ignored;
  beforeWrite();
  releaseRecordLock(db_, path_, record, this, &ignored);
  afterWrite();
}

bool CursorImpl::releaseAllLocks() {
  bool ok = true;
  Status status;
  releaseImplicitLock();
  if (!explicitLocks_.empty()) {
    beforeWrite();
    for (qint64 record : explicitLocks_) ok = releaseRecordLock(db_, path_, record, this, &status) && ok;
    afterWrite();
  }
  explicitLocks_.clear();
  if (!ok) error_ = status;
  return ok;
}

// ---------------------------------------------------------------------------
// Records

bool CursorImpl::empty() {
  if (!enter(NeedOpen | NeedWrite)) return false;
  pending_ = Pending::None;
  releaseImplicitLock();
  beforeWrite(true);
  Status status;
  bool ok = true;
  if (group_) {
    ok = db_.exec(QStringLiteral("DELETE FROM records; DELETE FROM quennet_locks"), &status);
  } else if (!logId_.isEmpty()) {
    // One log entry for the whole emptying, not one per record.
    ok = db_.exec(QStringLiteral("BEGIN IMMEDIATE"), &status) && ChangeLog::emptyRecords(db_, logKey_, &status) &&
         db_.exec(QStringLiteral("DELETE FROM quennet_locks; COMMIT"), &status);
    if (!ok) db_.exec(QStringLiteral("ROLLBACK"), &status);
  } else {
    ok = db_.exec(QStringLiteral("BEGIN IMMEDIATE; DELETE FROM records; DELETE FROM quennet_locks; COMMIT"), &status);
    if (!ok) db_.exec(QStringLiteral("ROLLBACK"), &status);
  }
  afterWrite();
  if (!ok) return failSql(QStringLiteral("Cannot empty the table"));
  TableRegistry::instance().clearLockOwners(path_);
  explicitLocks_.clear();
  const qint64 version = dataVersion();
  if (map_.isValid() && map_.dataVersion() == version) {
    map_.clear();
  } else {
    map_.invalidate();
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
  return map_.size();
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
  releaseImplicitLock();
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
  Statement* statement = prepared(QStringLiteral("DELETE FROM records WHERE rowid = ?"));
  if (!statement) return false;
  beforeWrite(true);
  int result = SQLITE_OK;
  {
    Use use(statement);
    statement->bind(1, rowid_);
    statement->step();
    result = statement->lastResult();
  }
  afterWrite();
  if (result != SQLITE_DONE) return failSql(QStringLiteral("Cannot delete the record"));
  const qint64 record = rowid_;
  if (explicitLocks_.erase(record) || implicitLock_ == record) {
    implicitLock_ = 0;
    Status ignored;
    beforeWrite();
    releaseRecordLock(db_, path_, record, this, &ignored);
    afterWrite();
  }
  const qint64 version = dataVersion();
  const bool mapCurrent = map_.isValid() && map_.dataVersion() == version;
  mapAfterWrite(mapCurrent);
  if (mapCurrent) map_.removeEntry(entry_);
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

bool CursorImpl::copyRecord(const CursorImpl& other) {
  if (!enter(NeedOpen | NeedEdit | NeedWrite)) return false;
  if (!other.open_) return fail(StatusCode::WrongMode, QStringLiteral("The cursor to copy from is not open"));
  if (!other.hasCurrent_ && other.pending_ != Pending::Insert) {
    return fail(StatusCode::NotFound, QStringLiteral("The cursor to copy from has no current record"));
  }
  if (!hasCurrent_ && pending_ != Pending::Insert)
    return fail(StatusCode::WrongMode, QStringLiteral("No current record"));
  other.materialize();
  const QVariantList source = other.values_;  // other may be this cursor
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
  if (position >= map_.size()) return fail(StatusCode::NotFound, QStringLiteral("At the last record"));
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
  return position == 0 || position == map_.size();
}

qint64 CursorImpl::recNo() {
  if (!enter(NeedOpen)) return 0;
  if (pending_ == Pending::Insert) return ensureMap() ? map_.size() + 1 : 0;
  // Standing where loadFirst put it, with no map and no write since: record 1, and
  // no map needs building to say so.
  if (hasCurrent_ && !map_.isValid() && position_ == 1 && positionStamp_ == map_.stamp() && firstVersion_ >= 0 &&
      firstVersion_ == dataVersion()) {
    return 1;
  }
  return currentPosition();
}

bool CursorImpl::moveToRecord(qint64 recordNumber) {
  if (!enter(NeedOpen) || !post()) return false;
  if (!ensureMap()) return false;
  if (recordNumber < 1 || recordNumber > map_.size()) {
    return fail(StatusCode::NotFound,
                QStringLiteral("No record number %1 (%2 records)").arg(recordNumber).arg(map_.size()));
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
  if (readOpen_ && lingering_ &&
      (readAge_.elapsed() > kLingeringReadMs || TableRegistry::instance().writeGeneration(path_) != readGeneration_)) {
    endRead();
  }
  beginRead(true);
  Statement* statement = locateStatement(index, next, stored.isNull());
  if (!statement) return false;
  int position = 0;
  const QVariantList& parameters = filter_.parameters();
  for (const QVariant& parameter : parameters) statement->bind(++position, parameter);
  if (!stored.isNull()) {
    statement->bind(++position, field.type == FieldType::Alpha ? QVariant(foldText(stored.toString())) : stored);
  }
  if (next) {
    if (mapMode_ != PositionMap::Mode::RowidOrder) {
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
  auto found = locateStatements_.find(slot);
  if (found != locateStatements_.end()) {
    found->second.reset();
    return &found->second;
  }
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
    if (mapMode_ == PositionMap::Mode::RowidOrder) {
      conditions << QStringLiteral("rowid > ?");
    } else {
      QStringList keys;
      for (int i = 0; i < structure_.keyFieldCount; ++i) keys << quoteIdentifier(structure_.fields[i].name);
      keys << QStringLiteral("rowid");
      conditions << QStringLiteral("(%1) > (%2)")
                        .arg(keys.join(QStringLiteral(", ")), QStringList(keys.size(), QStringLiteral("?")).join(','));
    }
  }
  Statement statement(db_, QStringLiteral("%1%2 ORDER BY %3 LIMIT 1").arg(selectRow_, where(conditions), orderBy_));
  if (!statement.isValid()) {
    failSql(QStringLiteral("Cannot read"));
    return nullptr;
  }
  return &locateStatements_.emplace(slot, std::move(statement)).first->second;
}

bool CursorImpl::refusedInScan(const char* operation) const {
  if (scanDepth_ == 0) return false;
  fail(StatusCode::WrongMode, QStringLiteral("%1 is not allowed while a scan visits the records of %2")
                                  .arg(QLatin1String(operation), displayName_));
  return true;
}

bool CursorImpl::scan(const std::function<bool()>& body) {
  if (!enter(NeedOpen) || !post()) return false;
  beginRead(false);
  ++scanDepth_;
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
  Statement walk(db_, selectRow_ + order);
  for (int i = 0; i < parameters.size(); ++i) walk.bind(i + 1, parameters[i]);
  if (walk.isValid()) walks_.push_back(&walk);
  auto walking = [&] { return std::find(walks_.begin(), walks_.end(), &walk) != walks_.end(); };
  for (size_t i = 0; ok && i < rowids.size(); ++i) {
    if (!db_.isOpen()) {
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
        walks_.erase(std::find(walks_.begin(), walks_.end(), &walk));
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
  if (walking()) walks_.erase(std::find(walks_.begin(), walks_.end(), &walk));
  walk.reset();
  if (scanDepth_ > 0) --scanDepth_;
  if (scanDepth_ == 0 && db_.isOpen()) endRead();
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
    beforeWrite();
    Status ignored;
    KeyOrder::ensureIndex(path_, structure_, fields, &ignored);
    afterWrite();
  }
  Database side;
  const Database& db = orderConnection(&side) ? side : db_;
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
  const Database& db = orderConnection(&side) ? side : db_;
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
  if (explicitLocks_.count(rowid_)) return true;
  if (implicitLock_ == rowid_) {
    implicitLock_ = 0;
    explicitLocks_.insert(rowid_);
    return true;
  }
  Status status;
  beforeWrite();
  const bool ok = acquireRecordLock(db_, path_, rowid_, this, &status);
  afterWrite();
  if (!ok) {
    error_ = status;
    return false;
  }
  explicitLocks_.insert(rowid_);
  // The holder of the lock reads what is on disk now: another user may have changed
  // the record between this cursor's read and the lock.
  if (!reloadCurrent()) {
    const Status failure = error_;
    const qint64 record = rowid_;
    explicitLocks_.erase(record);
    beforeWrite();
    releaseRecordLock(db_, path_, record, this, &status);
    afterWrite();
    error_ = failure;
    return false;
  }
  return true;
}

bool CursorImpl::unlockRecord() {
  if (!enter(NeedOpen) || !post()) return false;
  if (hasCurrent_ && explicitLocks_.erase(rowid_)) {
    Status status;
    beforeWrite();
    const bool ok = releaseRecordLock(db_, path_, rowid_, this, &status);
    afterWrite();
    if (!ok) {
      error_ = status;
      return false;
    }
  }
  return true;
}

bool CursorImpl::setGenFilter(const GenFilter& filter) {
  if (!enter(NeedOpen) || !post()) return false;
  CursorFilter built;
  if (!CursorFilter::build(db_, structure_, filter, &built, &error_)) return false;
  statements_.clear();  // cached statements may name the old filter's TEMP tables
  locateStatements_.clear();
  if (mapMode_ == PositionMap::Mode::IntegerKey && filter_.isEmpty() && map_.isValid()) {
    const qint64 version = dataVersion();
    if (map_.dataVersion() == version) {
      wholeKeys_ = std::make_shared<const std::vector<qint64>>(map_.entries());
      wholeKeysVersion_ = version;
    }
  }
  filter_.drop(db_);
  filter_ = std::move(built);
  genFilter_ = filter;
  map_.invalidate();
  if (!loadFirst(false) && error_.code() == StatusCode::NotFound) error_ = {};
  return error_.isOk();
}

}  // namespace host
